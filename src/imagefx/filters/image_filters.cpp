#include "imagefx/filters/image_filters.h"

#include "foundation/raster/colour_reduction.h"
#include "imagefx/recursive_gaussian_blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr uint32_t kAlphaMask = 0xFF000000u;

int Red(uint32_t p) {
    return int((p >> 16) & 0xFF);
}
int Green(uint32_t p) {
    return int((p >> 8) & 0xFF);
}
int Blue(uint32_t p) {
    return int(p & 0xFF);
}
int Grey(uint32_t p) {
    return (Red(p) * 30 + Green(p) * 59 + Blue(p) * 11) / 100;
}
int Clamp255(int v) {
    return std::clamp(v, 0, 255);
}
uint32_t WithColour(uint32_t p, int r, int g, int b) {
    return (p & kAlphaMask) | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

template <class Op> void ForEachPixel(CArgbImage& work, Op&& op) {
    uint32_t* p = work.Pixels();
    const size_t count = work.PixelCount();
    for (size_t i = 0; i < count; ++i)
        p[i] = op(p[i]);
}

// Each colour channel through one table; alpha kept.
void MapChannels(CArgbImage& work, const uint8_t table[256]) {
    ForEachPixel(work, [table](uint32_t p) {
        return WithColour(p, table[Red(p)], table[Green(p)], table[Blue(p)]);
    });
}

// Pixels beyond the edge: black (the imaging kit's 3 x 3 filter) or the
// edge pixel repeated.
enum class Edge { Zero, Repeat };

// One 3 x 3 pass from source into target (w x h each, not the same
// buffer); alpha from the source's centre pixel.
void Convolve3x3(const uint32_t* source, uint32_t* target, int w, int h, const int k[9],
                 int divisor, int offset, Edge edge) {
    const std::vector<uint32_t> zeroRow(size_t(w) + 2, 0);
    std::vector<uint32_t> padded[3];
    for (auto& row : padded)
        row.resize(size_t(w) + 2);
    // Row y of the source with one pixel of border on each side.
    auto fill = [&](std::vector<uint32_t>& row, int y) {
        if (y < 0 || y >= h) {
            if (edge == Edge::Zero) {
                row = zeroRow;
                return;
            }
            y = std::clamp(y, 0, h - 1);
        }
        const uint32_t* s = source + size_t(y) * size_t(w);
        std::copy(s, s + w, row.begin() + 1);
        row[0] = edge == Edge::Zero ? 0 : s[0];
        row[size_t(w) + 1] = edge == Edge::Zero ? 0 : s[w - 1];
    };
    for (int y = 0; y < h; ++y) {
        fill(padded[0], y - 1);
        fill(padded[1], y);
        fill(padded[2], y + 1);
        uint32_t* out = target + size_t(y) * size_t(w);
        const uint32_t* rows[3] = {padded[0].data(), padded[1].data(), padded[2].data()};
        for (int x = 0; x < w; ++x) {
            int r = 0, g = 0, b = 0;
            for (int dy = 0; dy < 3; ++dy) {
                const uint32_t* row = rows[dy] + x;
                for (int dx = 0; dx < 3; ++dx) {
                    const int weight = k[dx + 3 * dy];
                    const uint32_t p = row[dx];
                    r += weight * Red(p);
                    g += weight * Green(p);
                    b += weight * Blue(p);
                }
            }
            if (divisor != 0) {
                r /= divisor;
                g /= divisor;
                b /= divisor;
            }
            const uint32_t centre = rows[1][x + 1];
            out[x] = WithColour(centre, Clamp255(offset + r), Clamp255(offset + g),
                                Clamp255(offset + b));
        }
    }
}

void KitFilter3x3(CArgbImage& work, const int k[9], int offset) {
    const CArgbImage source = work;
    Convolve3x3(source.Pixels(), work.Pixels(), work.Width(), work.Height(), k, 0, offset,
                Edge::Zero);
}

// Standard HSL to RGB, each channel in 0..1.
double HueToChannel(double p, double q, double t) {
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

void ConvolvePasses(CArgbImage& work, int passes, const int kernel[9], int divisor) {
    for (int i = 0; i < passes; ++i)
        Convolve3x3InPlace(work.Pixels(), work.Height(), work.Width(), kernel, 3, divisor, 0);
}

} // namespace

void Convolve3x3InPlace(uint32_t* pixels, int height, int width, const int kernel[9], int size,
                        int divisor, int offset) {
    if (!pixels || width <= 0 || height <= 0 || size != 3)
        return;
    const std::vector<uint32_t> source(pixels, pixels + size_t(width) * size_t(height));
    Convolve3x3(source.data(), pixels, width, height, kernel, divisor, offset, Edge::Repeat);
}

void CMirrorFilter::Filter(CArgbImage& work) {
    for (int y = 0; y < work.Height(); ++y)
        std::reverse(work.Row(y), work.Row(y) + work.Width());
}

void CFlipFilter::Filter(CArgbImage& work) {
    const int h = work.Height();
    for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(work.Row(y), work.Row(y) + work.Width(), work.Row(h - 1 - y));
}

void CNegativeFilter::Filter(CArgbImage& work) {
    ForEachPixel(work, [](uint32_t p) { return p ^ 0x00FFFFFFu; });
}

void CPseudoColorFilter::Filter(CArgbImage& work) {
    // The hue palette: grey g at hue g x 360 / 255, saturation 240 / 255,
    // lightness 120 / 255.
    uint32_t palette[256];
    const double s = 240.0 / 255, l = 120.0 / 255;
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    for (int g = 0; g < 256; ++g) {
        const double h = g / 255.0; // of the full turn
        const int r = int(HueToChannel(p, q, h + 1.0 / 3) * 255);
        const int gr = int(HueToChannel(p, q, h) * 255);
        const int b = int(HueToChannel(p, q, h - 1.0 / 3) * 255);
        palette[g] = WithColour(0, Clamp255(r), Clamp255(gr), Clamp255(b));
    }
    ForEachPixel(work, [&palette](uint32_t px) { return (px & kAlphaMask) | palette[Grey(px)]; });
}

void CEmbossFilter::Filter(CArgbImage& work) {
    static constexpr int kKernel[9] = {1, 0, 0, 0, 0, 0, 0, 0, -1};
    KitFilter3x3(work, kKernel, 127);
}

void CGrayFilter::Filter(CArgbImage& work) {
    ForEachPixel(work, [](uint32_t p) {
        const int g = Grey(p);
        return WithColour(p, g, g, g);
    });
}

void CEdgeFilter::Filter(CArgbImage& work) {
    static constexpr int kKernel[9] = {-1, -1, -1, -1, 8, -1, -1, -1, -1};
    KitFilter3x3(work, kKernel, 0);
}

void CReverseAlphaFilter::Filter(CArgbImage& work) {
    ForEachPixel(work, [](uint32_t p) { return p ^ kAlphaMask; });
}

void CBlurPaintFilter::Filter(CArgbImage& work) {
    if (Current() < 1)
        return;
    CGaussianBlurParams params;
    params.radius = Current();
    GaussianBlurImage(work.Pixels(), work.Width(), work.Height(), params);
}

void CThresholdFilter::Filter(CArgbImage& work) {
    const int level = Current();
    ForEachPixel(work, [level](uint32_t p) {
        const int g = Grey(p);
        return g > level ? WithColour(p, g, g, g) : p & kAlphaMask;
    });
}

void CGammaFilter::Filter(CArgbImage& work) {
    uint8_t table[256] = {};
    // Value 0 would be an infinite exponent: every channel becomes 0.
    if (Current() > 0) {
        const double e = 1.0 / (Current() * 0.01);
        const double scale = 255.0 / std::pow(255.0, e);
        for (int v = 0; v < 256; ++v) {
            const double mapped = std::pow(double(v), e) * scale;
            table[v] =
                uint8_t(std::isfinite(mapped) ? std::clamp(std::trunc(mapped), 0.0, 255.0) : 0.0);
        }
    }
    MapChannels(work, table);
}

void CSoftenFilter::Filter(CArgbImage& work) {
    static constexpr int kKernel[9] = {1, 1, 1, 1, 8, 1, 1, 1, 1};
    ConvolvePasses(work, Current(), kKernel, 16);
}

void CSharpenFilter::Filter(CArgbImage& work) {
    static constexpr int kKernel[9] = {-1, -1, -1, -1, 15, -1, -1, -1, -1};
    ConvolvePasses(work, Current(), kKernel, 7);
}

int QuantizeBitDepth(int colours) {
    if (colours > 16)
        return 8;
    return colours < 3 ? 1 : 4;
}

void CColorQuantizeFilter::Filter(CArgbImage& work) {
    const int colours = std::clamp(Current(), 2, 256);
    const int bits = QuantizeBitDepth(colours);
    CMedianCutQuantizer quantizer(colours);
    if (quantizer.Build(work.Pixels(), work.Width(), work.Height()) <= 0)
        return;
    std::vector<CPaletteEntry> palette;
    const int entries = quantizer.GetPalette(palette);
    // A one-colour picture still makes a two-colour palette image: the
    // second entry must exist.
    const int used = std::max(entries, 2);
    if (int(palette.size()) < used)
        palette.resize(size_t(used), CPaletteEntry{0, 0, 0, 0});
    CPaletteMapper mapper;
    std::unique_ptr<CPaletteImage> image = mapper.CreatePaletteImage(
        work.Pixels(), work.Width(), work.Height(), bits, used, palette.data(), 0.0f);
    if (!image)
        return;
    const std::vector<CPaletteEntry>& mapped = image->Palette();
    for (int y = 0; y < work.Height(); ++y) {
        uint32_t* row = work.Row(y);
        for (int x = 0; x < work.Width(); ++x) {
            const size_t index = image->PixelIndex(x, y);
            if (index >= mapped.size())
                continue;
            const CPaletteEntry& e = mapped[index];
            row[x] = WithColour(row[x], e.red, e.green, e.blue);
        }
    }
}
