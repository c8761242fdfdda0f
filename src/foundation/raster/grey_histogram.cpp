#include "foundation/raster/grey_histogram.h"

#include "foundation/raster/argb_image.h"
#include "foundation/raster/colour.h"

#include <algorithm>

int CGreyHistogram::BarHeight(int level, int height) const {
    if (largest == 0 || level < 0 || level > 255 || height <= 0)
        return 0;
    // A count is at most the picture's pixel count, which allocation keeps
    // far below 2^32, and height is below 2^31: the product fits 64 bits.
    return int(uint64_t(height) * counts[size_t(level)] / largest);
}

CGreyHistogram ComputeGreyHistogram(const CArgbImage& picture) {
    CGreyHistogram histogram;
    if (!picture.HasPixels())
        return histogram;
    const uint32_t* pixels = picture.Pixels();
    const size_t n = picture.PixelCount();
    for (size_t i = 0; i < n; ++i)
        ++histogram.counts[GreyLevel(pixels[i])];
    histogram.largest = *std::max_element(histogram.counts.begin(), histogram.counts.end());
    return histogram;
}
