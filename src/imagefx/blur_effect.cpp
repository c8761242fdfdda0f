#include "imagefx/blur_effect.h"

#include "foundation/io/archive.h"
#include "foundation/raster/pixel_rows.h"

#include <cmath>
#include <vector>

namespace {

// Running sums of the four channels of a window of pixels.
struct CChannelSums {
    uint32_t a = 0, r = 0, g = 0, b = 0;

    void Add(uint32_t p) {
        a += ArgbAlpha(p);
        r += ArgbRed(p);
        g += ArgbGreen(p);
        b += ArgbBlue(p);
    }
    void Subtract(uint32_t p) {
        a -= ArgbAlpha(p);
        r -= ArgbRed(p);
        g -= ArgbGreen(p);
        b -= ArgbBlue(p);
    }
    uint32_t Mean(uint32_t divisor) const {
        return MakeArgb(a / divisor, r / divisor, g / divisor, b / divisor);
    }
};

// One line of n pixels (stride apart) blurred with the extent e, 1 <= e
// <= n - 1. The window starts with q[0] .. q[e - 1] and takes one pixel in
// (the last one again past the end) and, from i = e on, one out per step,
// so the sums never go below 0 and never pass 2 e x 255.
void BlurLine(const uint32_t* in, size_t inStride, uint32_t* out, size_t outStride, int n, int e) {
    const uint32_t divisor = uint32_t(2 * e);
    CChannelSums sums;
    for (int k = 0; k < e; ++k)
        sums.Add(in[size_t(k) * inStride]);
    int i = 0;
    for (; i < e; ++i) {
        out[size_t(i) * outStride] = sums.Mean(divisor);
        sums.Add(in[size_t(std::min(i + e, n - 1)) * inStride]);
    }
    for (; i < n - e; ++i) {
        out[size_t(i) * outStride] = sums.Mean(divisor);
        sums.Subtract(in[size_t(i - e) * inStride]);
        sums.Add(in[size_t(i + e) * inStride]);
    }
    for (; i < n; ++i) {
        out[size_t(i) * outStride] = sums.Mean(divisor);
        sums.Subtract(in[size_t(i - e) * inStride]);
    }
}

// |trunc(v)| held to 0..limit; NaN gives 0 (a stored project can hold any
// float).
int ExtentOf(double v, int limit) {
    v = std::fabs(v);
    if (!(v >= 1.0) || limit <= 0)
        return 0;
    return v >= double(limit) ? limit : int(v);
}

} // namespace

void CBlurEffect::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << direction;
    else
        ar >> direction;
    key.Serialize(ar);
}

CPixelSize CBlurEffect::Extents(CPixelSize size) const {
    const float a = direction * 0.017453292f;
    return CPixelSize{ExtentOf(double(std::cos(a) * key.value), size.cx - 1),
                      ExtentOf(double(std::sin(a) * key.value), size.cy - 1)};
}

void CBlurEffect::Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                          CPixelSize destinationSize) {
    const size_t count = SameSizePixelCount(sourceSize, destinationSize);
    if (count == 0)
        return;
    const int w = sourceSize.cx, h = sourceSize.cy;
    const CPixelSize extents = Extents(sourceSize);
    const int bx = extents.cx, by = extents.cy;
    if (bx == 0 && by == 0) {
        CopyDwords(destination, source, count);
        return;
    }
    std::vector<uint32_t> temporary;
    const uint32_t* verticalSource = source;
    if (bx > 0) {
        uint32_t* horizontalOut = destination;
        if (by > 0) {
            temporary.resize(count);
            horizontalOut = temporary.data();
            verticalSource = horizontalOut;
        }
        for (int y = 0; y < h; ++y)
            BlurLine(source + size_t(y) * size_t(w), 1, horizontalOut + size_t(y) * size_t(w), 1, w,
                     bx);
    }
    if (by > 0) {
        for (int x = 0; x < w; ++x)
            BlurLine(verticalSource + x, size_t(w), destination + x, size_t(w), h, by);
    }
}
