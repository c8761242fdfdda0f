// Glyph outlines into an outline raster.
#include "foundation/geometry/int_conversions.h"
#include "foundation/raster/outline_raster.h"
#include "foundation/text/glyph_font.h"

#include <algorithm>
#include <cmath>

void CellFromWidths(float a, float b, float c, RECT& metrics) {
    float width;
    if (a > 0) {
        metrics.left = 0;
        width = a + b + c;
    } else {
        metrics.left = -SaturateInt(std::trunc(double(a) - 0.5));
        width = b + c;
    }
    metrics.right = RoundHalfAway(width);
}

bool ImportGlyph(COutlineRaster& raster, char32_t code, const CFont& font, RECT& metrics,
                 int turned) {
    metrics.top = -font.GetAscent();
    metrics.bottom = font.GetDescent();
    CGlyphOutline glyph;
    const bool loaded = font.GetGlyphOutline(code, turned, glyph);
    if (!loaded || glyph.contours.empty()) {
        CellFromWidths(glyph.abcA, glyph.abcB, glyph.abcC, metrics);
        raster.SetBounds(0, 0, 0, 0);
        return false;
    }
    raster.SetGlyphContours(glyph.contours);

    RECT bounds;
    raster.GetBounds(bounds);
    metrics.left = bounds.left <= 0 ? -bounds.left : 0;
    if (!turned) {
        // A glyph that does not advance (a combining mark) has an empty cell
        // rather than the turned glyph's rules.
        metrics.right = std::max(RoundHalfAway(glyph.advance), 0);
        return true;
    }
    // On its side: across the column from the descent to the ascent, down
    // it from the glyph's top to its advance.
    metrics.left = -metrics.bottom;
    metrics.right = -metrics.top;
    metrics.top = bounds.top <= 0 ? -bounds.top : 0;
    const int32_t advance = RoundHalfAway(glyph.advance);
    if (advance > 0)
        metrics.bottom = advance;
    return true;
}
