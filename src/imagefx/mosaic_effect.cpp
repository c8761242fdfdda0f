/*
 * Averages each tile over the source and fills the same rectangle of the destination with the
 * result. Process requires equal sizes and rows packed without padding, and asks TileSize for the
 * edge length before it walks the tiles.
 */
#include "imagefx/mosaic_effect.h"

#include "foundation/raster/pixel_rows.h"

#include <algorithm>

// The cube makes small Degrees fine: 50 on an 800 x 600 picture gives 0.125 * 600 = 75, so the
// last of eleven columns is 50 wide. The negated test also catches NaN, and the cap keeps the
// value within int range.
int CMosaicEffect::TileSize(CPixelSize size) const {
    const double c = double(key.value) * 0.01;
    const double n = c * c * c * double(std::min(size.cx, size.cy));
    // A stored Degree far beyond 100 would make tiles larger than the
    // picture; one tile then covers it all.
    if (!(n >= 2.0))
        return 0;
    return int(std::min(n, double(std::max(size.cx, size.cy))));
}

void CMosaicEffect::Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                            CPixelSize destinationSize) {
    const size_t count = SameSizePixelCount(sourceSize, destinationSize);
    if (count == 0)
        return;
    const int n = TileSize(sourceSize);
    if (n < 2) {
        CopyDwords(destination, source, count);
        return;
    }
    const int w = sourceSize.cx, h = sourceSize.cy;
    for (int top = 0; top < h; top += n) {
        const int bottom = std::min(top + n, h);
        for (int left = 0; left < w; left += n) {
            const int right = std::min(left + n, w);
            // 64 bits: a tile can hold the whole picture.
            uint64_t a = 0, r = 0, g = 0, b = 0;
            for (int y = top; y < bottom; ++y) {
                const uint32_t* row = source + size_t(y) * size_t(w);
                for (int x = left; x < right; ++x) {
                    a += ArgbAlpha(row[x]);
                    r += ArgbRed(row[x]);
                    g += ArgbGreen(row[x]);
                    b += ArgbBlue(row[x]);
                }
            }
            // Clipped edge tiles divide by their own area, which is never zero. The division
            // truncates: 255 and 0 average to 127.
            const uint64_t pixels = uint64_t(bottom - top) * uint64_t(right - left);
            const uint32_t mean = MakeArgb(uint32_t(a / pixels), uint32_t(r / pixels),
                                           uint32_t(g / pixels), uint32_t(b / pixels));
            for (int y = top; y < bottom; ++y)
                FillDwords(destination + size_t(y) * size_t(w) + left, mean, size_t(right - left));
        }
    }
}
