// The outline of one character: a shape made from a glyph, with the glyph's
// cell metrics for the line layout.
#pragma once

#include "foundation/raster/shape.h"

class CFont;
class CQuadWarp;

class CTextShape : public CShape {
public:
    CTextShape() = default;
    ~CTextShape() override;

    // Replaces raster and contours by the character's glyph (a Unicode code
    // point); turned lays it on its side. The bounds become the glyph's. 1,
    // also for a character without an outline (no contours, bounds 0).
    int CreateGlyph(char32_t code, const CFont& font, int turned);
    void SetGlyphMetrics(const RECT& r) { metrics = r; }
    const RECT& GetGlyphMetrics() const { return metrics; }
    // Maps every anchor and handle through the warp, and the raster with them.
    void MapPoints(const CQuadWarp& warp);

    // The glyph's cell, pixels, baseline at y = 0: left is how far the glyph
    // reaches left of its origin, right its advance, top minus the ascent,
    // bottom the descent. Moving the shape leaves it alone.
    RECT metrics{0, 0, 0, 0};
};
