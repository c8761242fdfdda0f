// FreeType as the outside judge of the outline rasteriser: glyph outlines
// loaded from a font, their conversion into outline polygons, and FreeType's
// own anti-aliased gray rendering of the same outlines. Used by the tests
// and the benchmarks only.
#pragma once

#include "foundation/raster/outline_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdint>
#include <string>
#include <vector>

class CFreeTypeReference {
public:
    CFreeTypeReference();
    ~CFreeTypeReference();
    CFreeTypeReference(const CFreeTypeReference&) = delete;
    CFreeTypeReference& operator=(const CFreeTypeReference&) = delete;

    bool Ok() const { return m_library != nullptr; }
    FT_Library Library() const { return m_library; }
    // Renders the outline into a width x height gray bitmap, top row first:
    // bitmap pixel (x, row) covers FreeType's [x, x + 1) x [height - row - 1,
    // height - row) in pixels.
    std::vector<uint8_t> Render(const FT_Outline& outline, int width, int height) const;

private:
    FT_Library m_library = nullptr;
};

// An outline FreeType owns, copied so that it outlives its face.
class CFreeTypeOutline {
public:
    CFreeTypeOutline(FT_Library library, const FT_Outline& source);
    // A single closed contour from points and FreeType tags (1 on-curve,
    // 0 conic control) in 26.6 pixels.
    CFreeTypeOutline(FT_Library library, const std::vector<FT_Vector>& points,
                     const std::vector<char>& tags);
    ~CFreeTypeOutline();
    CFreeTypeOutline(CFreeTypeOutline&& other) noexcept;
    CFreeTypeOutline(const CFreeTypeOutline&) = delete;
    CFreeTypeOutline& operator=(const CFreeTypeOutline&) = delete;
    CFreeTypeOutline& operator=(CFreeTypeOutline&&) = delete;

    FT_Outline& Outline() { return m_outline; }
    const FT_Outline& Outline() const { return m_outline; }
    // Moves the outline by whole 1/64 pixels.
    void Translate(FT_Pos dx, FT_Pos dy) { FT_Outline_Translate(&m_outline, dx, dy); }
    FT_BBox ControlBox() const;

private:
    FT_Library m_library;
    FT_Outline m_outline{};
};

// The glyph outlines of the characters of text (spaces skipped), unhinted,
// at the pixel size. Empty when the font cannot be loaded.
std::vector<CFreeTypeOutline> LoadGlyphOutlines(const CFreeTypeReference& freetype,
                                                const std::string& fontPath, int pixelSize,
                                                const std::string& text);

// Adds the outline's contours to the raster in outline units (16 per
// pixel), flipped so that FreeType's y = height pixels is row 0: the
// rasteriser's mask then covers the same pixels as CFreeTypeReference::Render.
void AddFreeTypeOutline(COutlineRaster& raster, const FT_Outline& outline, int height);
