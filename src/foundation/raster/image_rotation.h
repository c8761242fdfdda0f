// Rotating and uniformly scaling brush pictures and masks about their
// centre into a new picture just large enough for the result (nearest
// pixel, no filtering), for the paint brushes.
#pragma once

#include "foundation/geometry/geometry.h"

#include <cstdint>
#include <vector>

class CArgbImage;
class CByteMask;

// Bounds of a polygon: left and top truncated toward zero, right and bottom
// rounded up to the next integer.
RECT PolygonBounds(const CFPoint* points, int count);
void PolygonYRange(const CFPoint* points, int count, float& minY, float& maxY);
void OffsetPolygon(CFPoint* points, int count, float dx, float dy);

// Transforms the source's corners, scan-converts the quadrilateral they
// make row by row and fills each pixel inside it from the source pixel
// under its centre; positions outside the source take its edge pixel.
class CScanRasterizer {
public:
    // The source size; the corners are laid out centred on the origin.
    void Init(int width, int height);
    // Both return the output's rect (0, 0, width, height) and replace
    // destination with its pixels, 0 outside the picture. With an alpha
    // factor other than 1 the written alphas are scaled (limited to 0..255).
    RECT RenderImage(const uint32_t* source, float angle, std::vector<uint32_t>& destination,
                     float alphaFactor, float scale);
    RECT RenderMask(const uint8_t* source, float angle, std::vector<uint8_t>& destination,
                    float scale);
    // Where the output lies relative to the source's centre.
    const RECT& ResultRect() const { return m_resultRect; }

private:
    template <typename Pixel, typename Write>
    RECT Render(const Pixel* source, float angle, float scale, std::vector<Pixel>& destination,
                Write write);

    int m_width = 0;
    int m_height = 0;
    RECT m_resultRect{0, 0, 0, 0};
    CFPoint m_corners[4] = {};
    CFPoint m_transformed[4] = {};
};

// out becomes the source turned by angle degrees (clockwise on the y-down
// screen) and scaled, its rect placed relative to the source's centre. A
// source without pixels gives an empty out. Failures (a result too large to
// allocate) are reported with the message "error" and leave out empty.
void RotateScaleImage(const CArgbImage& source, CArgbImage& out, float angle, float alphaFactor,
                      float scale);
// The same for masks: out's origin is the result's top-left.
void RotateScaleMask(const CByteMask& source, CByteMask& out, float angle, float scale);
