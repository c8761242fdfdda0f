#include "imagefx/recursive_gaussian_blur.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

// Two channels of a pixel as doubles: SSE2 works on them in one step.
using V2 = double __attribute__((vector_size(16)));

// The four channels of a pixel in memory order: blue and green, red and
// alpha.
struct CPix {
    V2 lo;
    V2 hi;
};

inline CPix Load(uint32_t p) {
    return CPix{V2{double(p & 0xFF), double((p >> 8) & 0xFF)},
                V2{double((p >> 16) & 0xFF), double(p >> 24)}};
}
inline CPix operator+(const CPix& a, const CPix& b) {
    return CPix{a.lo + b.lo, a.hi + b.hi};
}
inline CPix operator-(const CPix& a, const CPix& b) {
    return CPix{a.lo - b.lo, a.hi - b.hi};
}
inline CPix operator*(double k, const CPix& a) {
    return CPix{k * a.lo, k * a.hi};
}

inline uint32_t StoreByte(double v) {
    if (!(v > 0.0))
        return 0;
    return v >= 255.0 ? 255u : uint32_t(v);
}

// The sum of the two passes, each channel held to 0..255 and truncated.
inline uint32_t StoreFilteredPixel(const CPix& forward, const CPix& backward) {
    const CPix s = forward + backward;
    return StoreByte(s.lo[0]) | StoreByte(s.lo[1]) << 8 | StoreByte(s.hi[0]) << 16 |
           StoreByte(s.hi[1]) << 24;
}

// Each colour channel times alpha / 255, truncated.
void PremultiplyAlpha(uint32_t* line, int n) {
    for (int i = 0; i < n; ++i) {
        const uint32_t p = line[i];
        const uint32_t a = p >> 24;
        if (a == 255)
            continue;
        const double f = double(a) / 255.0;
        line[i] = a << 24 | uint32_t(f * double((p >> 16) & 0xFF)) << 16 |
                  uint32_t(f * double((p >> 8) & 0xFF)) << 8 | uint32_t(f * double(p & 0xFF));
    }
}

// Each colour channel times 255 / alpha, truncated and held to 255, for
// alpha strictly between 0 and 255.
void UnpremultiplyAlpha(uint32_t* line, int n) {
    for (int i = 0; i < n; ++i) {
        const uint32_t p = line[i];
        const uint32_t a = p >> 24;
        if (a == 0 || a == 255)
            continue;
        const double f = 255.0 / double(a);
        const auto channel = [f](uint32_t c) { return std::min(255u, uint32_t(f * double(c))); };
        line[i] = a << 24 | channel((p >> 16) & 0xFF) << 16 | channel((p >> 8) & 0xFF) << 8 |
                  channel(p & 0xFF);
    }
}

// The working lines of one call, sized for the longer side.
struct CLineBuffers {
    std::vector<CPix> x, forward, backward;
    explicit CLineBuffers(int n) : x(size_t(n)), forward(size_t(n)), backward(size_t(n)) {}
};

// One line of n premultiplied pixels through the causal and the
// anti-causal filter, all four channels alike. Taps before the first and
// after the last pixel take those pixels' values (through the boundary
// terms), so a one-colour line stays as it is and the borders do not
// darken.
void FilterLine(const uint32_t* in, uint32_t* out, int n, const CGaussianCoefficients& c,
                CLineBuffers& buffers) {
    CPix* x = buffers.x.data();
    CPix* f = buffers.forward.data();
    CPix* b = buffers.backward.data();
    for (int i = 0; i < n; ++i)
        x[i] = Load(in[i]);
    const CPix zero{V2{0, 0}, V2{0, 0}};
    const int head = std::min(n, 4);

    // Causal: the first four outputs lean on the first pixel.
    for (int i = 0; i < head; ++i) {
        CPix v = zero;
        for (int k = 0; k <= i; ++k)
            v = v + (c.np[k] * x[i - k] - c.dp[k] * f[i - k]);
        for (int k = i + 1; k <= 4; ++k)
            v = v + (c.np[k] - c.bdp[k]) * x[0];
        f[i] = v;
    }
    // np[4] and dp[0] are 0 by construction. The newest output enters last:
    // each step waits on the one before only for one multiply and one add.
    for (int i = 4; i < n; ++i)
        f[i] = c.np[0] * x[i] + c.np[1] * x[i - 1] + c.np[2] * x[i - 2] + c.np[3] * x[i - 3] -
               c.dp[4] * f[i - 4] - c.dp[3] * f[i - 3] - c.dp[2] * f[i - 2] - c.dp[1] * f[i - 1];

    // Anti-causal: the last four outputs lean on the last pixel.
    for (int r = 0; r < head; ++r) {
        const int j = n - 1 - r;
        CPix v = zero;
        for (int k = 1; k <= r; ++k)
            v = v + (c.nm[k] * x[j + k] - c.dm[k] * b[j + k]);
        for (int k = r + 1; k <= 4; ++k)
            v = v + (c.nm[k] - c.bdm[k]) * x[n - 1];
        b[j] = v;
    }
    // nm[0] and dm[0] are 0 by construction.
    for (int j = n - 5; j >= 0; --j)
        b[j] = c.nm[1] * x[j + 1] + c.nm[2] * x[j + 2] + c.nm[3] * x[j + 3] + c.nm[4] * x[j + 4] -
               c.dm[4] * b[j + 4] - c.dm[3] * b[j + 3] - c.dm[2] * b[j + 2] - c.dm[1] * b[j + 1];

    for (int i = 0; i < n; ++i)
        out[i] = StoreFilteredPixel(f[i], b[i]);
}

// Columns are filtered a block at a time: gathering a block's rows reads
// whole cache lines instead of one word of each.
constexpr int kColumnBlock = 16;

} // namespace

double GaussianSigmaForRadius(double radius) {
    const double s = std::fabs(radius) + 1.0;
    return std::sqrt(-(s * s) / (2.0 * std::log(1.0 / 255.0)));
}

CGaussianCoefficients ComputeGaussianCoefficients(double sigma) {
    const double q = std::sqrt(2.0 * std::numbers::pi) * sigma;
    const double c0 = -1.783 / sigma, c1 = -1.723 / sigma, c2 = 0.6318 / sigma, c3 = 1.997 / sigma,
                 c4 = 1.6803 / q, c5 = 3.735 / q, c6 = -0.6803 / q, c7 = -0.2598 / q;
    CGaussianCoefficients k{};
    k.np[0] = c4 + c6;
    k.np[1] = std::exp(c1) * (c7 * std::sin(c3) - (c6 + 2 * c4) * std::cos(c3)) +
              std::exp(c0) * (c5 * std::sin(c2) - (2 * c6 + c4) * std::cos(c2));
    k.np[2] = 2 * std::exp(c0 + c1) *
                  ((c4 + c6) * std::cos(c3) * std::cos(c2) - c5 * std::cos(c3) * std::sin(c2) -
                   c7 * std::cos(c2) * std::sin(c3)) +
              c6 * std::exp(2 * c0) + c4 * std::exp(2 * c1);
    k.np[3] = std::exp(c1 + 2 * c0) * (c7 * std::sin(c3) - c6 * std::cos(c3)) +
              std::exp(c0 + 2 * c1) * (c5 * std::sin(c2) - c4 * std::cos(c2));
    k.np[4] = 0.0;
    k.dp[0] = 0.0;
    k.dp[1] = -2 * std::exp(c1) * std::cos(c3) - 2 * std::exp(c0) * std::cos(c2);
    k.dp[2] =
        4 * std::cos(c3) * std::cos(c2) * std::exp(c0 + c1) + std::exp(2 * c1) + std::exp(2 * c0);
    k.dp[3] = -2 * std::cos(c2) * std::exp(c0 + 2 * c1) - 2 * std::cos(c3) * std::exp(c1 + 2 * c0);
    k.dp[4] = std::exp(2 * c0 + 2 * c1);
    k.nm[0] = 0.0;
    for (int i = 0; i < 5; ++i)
        k.dm[i] = k.dp[i];
    for (int i = 1; i < 5; ++i)
        k.nm[i] = k.np[i] - k.dp[i] * k.np[0];
    double sp = 0, sm = 0, d = 0;
    for (int i = 0; i < 5; ++i) {
        sp += k.np[i];
        sm += k.nm[i];
        d += k.dp[i];
    }
    for (int i = 0; i < 5; ++i) {
        k.bdp[i] = k.dp[i] * sp / (1.0 + d);
        k.bdm[i] = k.dm[i] * sm / (1.0 + d);
    }
    return k;
}

int RecursiveGaussianBlur(const CBlurImageDesc* source, const CBlurImageDesc* destination,
                          const CGaussianBlurParams* params) {
    if (!source || !destination || !params || !source->pixels || !destination->pixels)
        return 0;
    const int w = source->width, h = source->height;
    if (w <= 0 || h <= 0 || destination->width != w || destination->height != h ||
        source->stride < w || destination->stride < w)
        return 0;
    const double rh = params->horizontal ? params->radius : 0.0;
    const double rv = params->vertical ? params->radius : 0.0;
    const bool horizontal = rh >= 1.0, vertical = rv >= 1.0;
    if (!horizontal && !vertical)
        return 0;

    CLineBuffers buffers(std::max(w, h));
    // Each pass reads a whole line before it writes that line back, and the
    // vertical pass writes only the columns it has read: so the passes work
    // in the destination, which may be the source itself, and need no
    // picture of their own.
    uint32_t* const out = destination->pixels;
    const size_t outStride = size_t(destination->stride);
    if (vertical) {
        const CGaussianCoefficients c = ComputeGaussianCoefficients(GaussianSigmaForRadius(rv));
        std::vector<uint32_t> columns(size_t(kColumnBlock) * size_t(h));
        std::vector<uint32_t> filtered(static_cast<size_t>(h));
        for (int x0 = 0; x0 < w; x0 += kColumnBlock) {
            const int block = std::min(kColumnBlock, w - x0);
            for (int y = 0; y < h; ++y) {
                const uint32_t* row = source->pixels + size_t(y) * size_t(source->stride) + x0;
                for (int k = 0; k < block; ++k)
                    columns[size_t(k) * size_t(h) + size_t(y)] = row[k];
            }
            for (int k = 0; k < block; ++k) {
                uint32_t* line = columns.data() + size_t(k) * size_t(h);
                PremultiplyAlpha(line, h);
                FilterLine(line, filtered.data(), h, c, buffers);
                // The horizontal pass goes on from premultiplied values.
                if (!horizontal)
                    UnpremultiplyAlpha(filtered.data(), h);
                std::copy(filtered.begin(), filtered.end(), line);
            }
            for (int y = 0; y < h; ++y) {
                uint32_t* row = out + size_t(y) * outStride + x0;
                for (int k = 0; k < block; ++k)
                    row[k] = columns[size_t(k) * size_t(h) + size_t(y)];
            }
        }
    }
    if (horizontal) {
        const CGaussianCoefficients c = ComputeGaussianCoefficients(GaussianSigmaForRadius(rh));
        const uint32_t* rows = vertical ? out : source->pixels;
        const size_t rowStride = vertical ? outStride : size_t(source->stride);
        std::vector<uint32_t> line(static_cast<size_t>(w));
        for (int y = 0; y < h; ++y) {
            std::memcpy(line.data(), rows + size_t(y) * rowStride, size_t(w) * 4);
            if (!vertical)
                PremultiplyAlpha(line.data(), w);
            uint32_t* target = out + size_t(y) * outStride;
            FilterLine(line.data(), target, w, c, buffers);
            UnpremultiplyAlpha(target, w);
        }
    }
    return 1;
}

void GaussianBlurImage(uint32_t* pixels, int32_t width, int32_t height,
                       const CGaussianBlurParams& params) {
    if (!pixels || width <= 0 || height <= 0)
        return;
    // The passes may work in place.
    const CBlurImageDesc picture{width, height, width, pixels};
    RecursiveGaussianBlur(&picture, &picture, &params);
}

void ConvolveGaussianReference(const uint32_t* source, uint32_t* destination, int32_t width,
                               int32_t height, double sigma) {
    if (!source || !destination || width <= 0 || height <= 0 || !(sigma > 0.0))
        return;
    const int radius = std::max(1, int(std::ceil(3.0 * sigma)));
    std::vector<double> taps(size_t(2 * radius + 1));
    double total = 0.0;
    for (int k = -radius; k <= radius; ++k)
        total += taps[size_t(k + radius)] = std::exp(-double(k * k) / (2.0 * sigma * sigma));
    for (double& t : taps)
        t /= total;

    const size_t count = size_t(width) * size_t(height);
    std::vector<uint32_t> premultiplied(source, source + count);
    PremultiplyAlpha(premultiplied.data(), int(count));
    std::vector<CPix> rows(count);
    // Rows first, kept as doubles; then columns, rounded as the recursive
    // filter rounds its result.
    for (int y = 0; y < height; ++y) {
        const uint32_t* in = premultiplied.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            CPix sum{V2{0, 0}, V2{0, 0}};
            for (int k = -radius; k <= radius; ++k)
                sum = sum + taps[size_t(k + radius)] * Load(in[std::clamp(x + k, 0, width - 1)]);
            rows[size_t(y) * size_t(width) + size_t(x)] = sum;
        }
    }
    const CPix zero{V2{0, 0}, V2{0, 0}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            CPix sum = zero;
            for (int k = -radius; k <= radius; ++k)
                sum =
                    sum +
                    taps[size_t(k + radius)] *
                        rows[size_t(std::clamp(y + k, 0, height - 1)) * size_t(width) + size_t(x)];
            destination[size_t(y) * size_t(width) + size_t(x)] = StoreFilteredPixel(sum, zero);
        }
    }
    UnpremultiplyAlpha(destination, int(count));
}
