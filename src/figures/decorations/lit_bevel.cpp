// The lit bevel: a quarter round of the part's depth along the outline,
// shaded pixel by pixel by the part's light.
#include "figures/decorations/adron_part.h"
#include "figures/decorations/decoration_compose.h"
#include "figures/decorations/relief.h"
#include "foundation/fill/light_params.h"
#include "foundation/geometry/segment_grid.h"
#include "foundation/raster/outline_raster.h"

#include <cmath>

namespace {

// What a pixel knows of the outline: its share k of the bevel's radius
// (1 at the radius and beyond), the surface height z there, and the nearest
// outline point.
struct CBevelSample {
    float k;
    float z;
    CFPoint nearest;
};

// The nearest listed segment of the pixel's cell; false for an empty cell.
bool MeasurePixel(const COutlineRaster& raster, const CSegmentGrid& grid, int x, int y,
                  float radius, CBevelSample& out) {
    const CSegmentGridEntry* entry = grid.First(x, y);
    if (!entry)
        return false;
    float distance = 10000.0f;
    CFPoint nearest{float(x), float(y)};
    for (; entry; entry = grid.Next(*entry)) {
        CFPoint point;
        const float d = raster.DistanceToSegment(x, y, *entry, point);
        if (d < distance) {
            distance = d;
            nearest = point;
        }
    }
    // A bevel of no depth has no rounded part: every pixel lies beyond it.
    out.k = radius > 0.0f ? std::min(distance, radius) / radius : 1.0f;
    out.z = std::sqrt(std::max(0.0f, 1.0f - out.k * out.k));
    out.nearest = nearest;
    return true;
}

} // namespace

void ComposeLitBevel(const CLightPart& part, const COutlineRaster& raster, const CSegmentGrid& grid,
                     const CByteMask& mask, CArgbImage& layer, CArgbImage& result) {
    const int mw = mask.width, mh = mask.height;
    if (!mask.HasData() || layer.Width() != mw || layer.Height() != mh || result.Width() != mw ||
        result.Height() != mh || !layer.HasPixels() || !result.HasPixels())
        return;
    const float radius = part.depth;
    // Pixels farther from the outline than the grid's margin list no
    // segment and keep what the pixel before them measured. The pixels
    // before the first measured one take that one's values; with none at
    // all, the surface faces the viewer.
    CBevelSample last{0.0f, 1.0f, CFPoint(0, 0)};
    bool seeded = false;
    for (int y = 0; y < mh && !seeded; ++y)
        for (int x = 0; x < mw && !seeded; ++x)
            seeded = MeasurePixel(raster, grid, x, y, radius, last);

    const uint8_t* coverage = mask.Data();
    for (int y = 0; y < mh; ++y) {
        uint32_t* layerRow = layer.Row(y);
        uint32_t* resultRow = result.Row(y);
        for (int x = 0; x < mw; ++x) {
            const uint32_t m = coverage[size_t(y) * size_t(mw) + size_t(x)];
            if (m == 0)
                continue;
            MeasurePixel(raster, grid, x, y, radius, last);
            CVector3 position(float(x - mw / 2), float(y - mh / 2), last.z * radius);
            position.w = 1.0f;
            CFPoint u = seeded ? CFPoint(float(x), float(y)) - last.nearest : CFPoint(0, 0);
            u.Normalize();
            const CVector3 normal(u.x * last.k, u.y * last.k, last.z);
            const uint32_t lit = ShadeLitPixel(position, normal, part.light, layerRow[x]);
            layerRow[x] = ScaleAlphaByMask(lit, m);
            resultRow[x] = PlacePixelUnder(layerRow[x], resultRow[x]);
        }
    }
}
