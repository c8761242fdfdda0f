/*
 * Changes a picture in place, either pixel by pixel, by moving whole pixels, or by 3 x 3
 * convolution. The per-pixel filters run a function or a 256-entry table through ForEachPixel. The
 * convolutions meet in one dispatcher that picks 16-bit or 32-bit sums by the largest value the
 * kernel can reach, then roll three buffered source rows down the picture, so each output row can
 * overwrite its source. Colour reduction goes another way: it builds a palette, maps the picture
 * to it and writes the palette colours back. The colour work leaves the alpha alone; the blur is
 * passed on to GaussianBlurImage.
 */
#include "imagefx/filters/image_filters.h"

#include "foundation/raster/colour_reduction.h"
#include "imagefx/recursive_gaussian_blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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
// Integer weights that add up to 100, so the result stays within 0..255 and can index a 256-entry
// table; pure red gives 7650 / 100 = 76.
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

// The colour channels of source rows, one plane each, with one pixel of
// border on either side. Three of them roll down the picture, so that a
// pass needs no copy of the picture: row y + 1 is read before row y is
// written.
template <class Level> class CChannelRows {
public:
    CChannelRows(int width, Edge edge)
        : m_width(width), m_stride(size_t(width) + 2), m_edge(edge), m_planes(9 * m_stride) {}

    // Plane c (0 red, 1 green, 2 blue) of the row in slot `slot`.
    const Level* Plane(int slot, int c) const {
        // Index 0 of a plane is the border left of the picture, and pixel x sits at x + 1. With
        // width 4 the stride is 6, so slot 1, blue starts at (3 + 2) x 6 = 30.
        return m_planes.data() + (size_t(slot) * 3 + size_t(c)) * m_stride;
    }
    // Fills a slot with a source row; null is a black row beyond the edge.
    void Load(int slot, const uint32_t* row) {
        Level* r = m_planes.data() + size_t(slot) * 3 * m_stride;
        Level* g = r + m_stride;
        Level* b = g + m_stride;
        if (!row) {
            std::fill(r, r + 3 * m_stride, Level(0));
            return;
        }
        for (int x = 0; x < m_width; ++x) {
            const uint32_t p = row[x];
            r[x + 1] = Level((p >> 16) & 0xFF);
            g[x + 1] = Level((p >> 8) & 0xFF);
            b[x + 1] = Level(p & 0xFF);
        }
        const size_t last = size_t(m_width);
        // The borders are filled after the pixels because Repeat copies the first and last of
        // them; in a picture one pixel wide both borders copy the same pixel.
        for (Level* plane : {r, g, b}) {
            plane[0] = m_edge == Edge::Zero ? Level(0) : plane[1];
            plane[last + 1] = m_edge == Edge::Zero ? Level(0) : plane[last];
        }
    }

private:
    int m_width;
    size_t m_stride;
    Edge m_edge;
    // Must stay declared after m_stride: members are initialised in declaration order, and the
    // size, three slots of three planes, is taken from it.
    std::vector<Level> m_planes;
};

// One channel of an output row, in 32 bits: clamp(offset + the weighted
// sum of the three planes / divisor, 0, 255) (no division for divisor 0).
void ConvolveChannelRow32(const int32_t* const planes[3], const int k[9], int divisor, int offset,
                          uint8_t* out, int w) {
    for (int x = 0; x < w; ++x) {
        int sum = 0;
        // Since pixel x is stored at x + 1, x + dx runs over the pixels x - 1, x and x + 1, and
        // needs no edge test.
        for (int dy = 0; dy < 3; ++dy)
            for (int dx = 0; dx < 3; ++dx)
                sum += k[dx + 3 * dy] * planes[dy][x + dx];
        out[x] = uint8_t(std::clamp(offset + (divisor ? sum / divisor : sum), 0, 255));
    }
}

template <class T, int lanes> using Vector [[gnu::vector_size(sizeof(T) * lanes)]] = T;
using Levels16 = Vector<int16_t, 16>;

// The same in 16 bits, 16 pixels at a time, for a kernel whose sums and
// offset stay within 16 bits; a divisor known here is a multiplication.
template <int kDivisor>
inline void ConvolveChannelRow16(const int16_t* const planes[3], const int k[9], int offset,
                                 uint8_t* out, int w) {
    int x = 0;
    // The furthest load ends at index x + 17, which is at most w + 1, the right border and last
    // entry of the plane. Hence the two extra entries per row.
    for (; x + 16 <= w; x += 16) {
        Levels16 sum = {};
        for (int dy = 0; dy < 3; ++dy)
            for (int dx = 0; dx < 3; ++dx) {
                const int weight = k[dx + 3 * dy];
                if (weight == 0)
                    continue;
                Levels16 in;
                std::memcpy(&in, planes[dy] + x + dx, sizeof(in));
                sum += int16_t(weight) * in;
            }
        // Dividing before the offset is added, and truncating toward zero, gives the same levels
        // as the 32-bit version.
        if constexpr (kDivisor > 1)
            sum /= int16_t(kDivisor);
        sum += int16_t(offset);
        // Each comparison picks per lane. Both limits must be applied before the conversion to
        // bytes, which would keep just the low eight bits: 256 would turn into 0.
        sum = sum < 0 ? 0 : sum;
        sum = sum > 255 ? 255 : sum;
        const Vector<uint8_t, 16> bytes = __builtin_convertvector(sum, Vector<uint8_t, 16>);
        std::memcpy(out + x, &bytes, sizeof(bytes));
    }
    // The pixels left over after the blocks of 16: at w = 35 two blocks cover 32 and this loop
    // does the last 3.
    for (; x < w; ++x) {
        int total = 0;
        for (int dy = 0; dy < 3; ++dy)
            for (int dx = 0; dx < 3; ++dx)
                total += k[dx + 3 * dy] * planes[dy][x + dx];
        out[x] = uint8_t(std::clamp(offset + total / kDivisor, 0, 255));
    }
}

// The usual divisors; wider vectors where the processor has them.
__attribute__((target_clones("avx2", "default"))) void
ConvolveChannelRow16(const int16_t* const planes[3], const int k[9], int divisor, int offset,
                     uint8_t* out, int w) {
    // Divisors 0 and 1 both end in the last branch and divide by nothing. Any other divisor must
    // be kept out by the caller, as it would be ignored here.
    if (divisor == 7)
        ConvolveChannelRow16<7>(planes, k, offset, out, w);
    else if (divisor == 16)
        ConvolveChannelRow16<16>(planes, k, offset, out, w);
    else
        ConvolveChannelRow16<1>(planes, k, offset, out, w);
}

// One 3 x 3 pass over w x h pixels in place; alpha from the centre pixel.
template <class Sum>
void Convolve3x3(uint32_t* pixels, int w, int h, const int k[9], int divisor, int offset,
                 Edge edge) {
    CChannelRows<Sum> rows(w, edge);
    std::vector<uint8_t> channels(3 * size_t(w));
    // Gives the source row for any y. With Repeat, y is clamped to the picture, so a picture one
    // row high is its own neighbour above and below.
    auto row = [&](int y) -> uint32_t* {
        if (y >= 0 && y < h)
            return pixels + size_t(y) * size_t(w);
        if (edge == Edge::Zero)
            return nullptr;
        return pixels + size_t(std::clamp(y, 0, h - 1)) * size_t(w);
    };
    // Slots of the rows above, at and below the output row.
    int above = 0, centre = 1, below = 2;
    rows.Load(above, row(-1));
    rows.Load(centre, row(0));
    for (int y = 0; y < h; ++y) {
        // Row y + 1 is loaded while still unwritten, and the rows above it are kept in their
        // slots, so the sums see source levels only. At the last row Repeat loads row h - 1
        // itself, which is also not yet written.
        rows.Load(below, row(y + 1));
        for (int c = 0; c < 3; ++c) {
            const Sum* const planes[3] = {rows.Plane(above, c), rows.Plane(centre, c),
                                          rows.Plane(below, c)};
            uint8_t* out = channels.data() + size_t(c) * size_t(w);
            if constexpr (sizeof(Sum) == 2) {
                ConvolveChannelRow16(planes, k, divisor, offset, out, w);
            } else {
                ConvolveChannelRow32(planes, k, divisor, offset, out, w);
            }
        }
        uint32_t* out = pixels + size_t(y) * size_t(w);
        const uint8_t* r = channels.data();
        const uint8_t* g = r + w;
        const uint8_t* b = g + w;
        for (int x = 0; x < w; ++x)
            out[x] = (out[x] & kAlphaMask) | uint32_t(r[x]) << 16 | uint32_t(g[x]) << 8 | b[x];
        // The slots change roles and no levels are copied: 0, 1, 2 become 1, 2, 0, and the next
        // load overwrites the row that is no longer needed.
        const int free = above;
        above = centre;
        centre = below;
        below = free;
    }
}

void Convolve3x3(uint32_t* pixels, int w, int h, const int k[9], int divisor, int offset,
                 Edge edge) {
    // 16 bits hold every sum of levels 0..255 and the offset.
    int64_t reach = offset < 0 ? -int64_t(offset) : int64_t(offset);
    // The worst case is every weight meeting 255. Weights of absolute sum 23 reach 5865 and fit;
    // with no offset, a sum of 128 reaches 32640 and fits, while 129 reaches 32895 and takes the
    // 32-bit path.
    for (int i = 0; i < 9; ++i)
        reach += 255 * (k[i] < 0 ? -int64_t(k[i]) : int64_t(k[i]));
    const bool known = divisor == 0 || divisor == 1 || divisor == 7 || divisor == 16;
    if (known && reach <= 32767)
        Convolve3x3<int16_t>(pixels, w, h, k, divisor, offset, edge);
    else
        Convolve3x3<int32_t>(pixels, w, h, k, divisor, offset, edge);
}

void KitFilter3x3(CArgbImage& work, const int k[9], int offset) {
    Convolve3x3(work.Pixels(), work.Width(), work.Height(), k, 0, offset, Edge::Zero);
}

// Standard HSL to RGB, each channel in 0..1.
double HueToChannel(double p, double q, double t) {
    // Callers pass the hue shifted by a third of a turn either way, so t can lie outside 0..1 by
    // up to that much; one step brings it back.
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

// Each pass works on the result of the one before, and a count of 0 or less leaves the picture as
// it is. The callee takes height before width.
void ConvolvePasses(CArgbImage& work, int passes, const int kernel[9], int divisor) {
    for (int i = 0; i < passes; ++i)
        Convolve3x3InPlace(work.Pixels(), work.Height(), work.Width(), kernel, 3, divisor, 0);
}

} // namespace

void Convolve3x3InPlace(uint32_t* pixels, int height, int width, const int kernel[9], int size,
                        int divisor, int offset) {
    if (!pixels || width <= 0 || height <= 0 || size != 3)
        return;
    Convolve3x3(pixels, width, height, kernel, divisor, offset, Edge::Repeat);
}

void CMirrorFilter::Filter(CArgbImage& work) {
    for (int y = 0; y < work.Height(); ++y)
        std::reverse(work.Row(y), work.Row(y) + work.Width());
}

void CFlipFilter::Filter(CArgbImage& work) {
    const int h = work.Height();
    // Stops at the middle, since going on would swap the rows back. With 5 rows, 0 and 4, then 1
    // and 3 change places and row 2 stays.
    for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(work.Row(y), work.Row(y) + work.Width(), work.Row(h - 1 - y));
}

void CNegativeFilter::Filter(CArgbImage& work) {
    // Flipping the bits of a level v gives 255 - v, so running the filter twice restores the
    // picture.
    ForEachPixel(work, [](uint32_t p) { return p ^ 0x00FFFFFFu; });
}

void CPseudoColorFilter::Filter(CArgbImage& work) {
    // The hue palette: grey g at hue g x 360 / 255, saturation 240 / 255,
    // lightness 120 / 255.
    uint32_t palette[256];
    // These give q = 0.913 and p = 0.028, so channels range from 7 to 232. Grey 0 and grey 255 lie
    // a full turn apart and both come out as the red 232, 7, 7.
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
    // Upper left neighbour minus lower right one, around 127: even areas turn mid-grey. Neighbours
    // beyond the edge count as 0, so in a white picture the top and left borders go to 0 or 255 by
    // which neighbour is missing.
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
    // The weights add up to 0, so even areas turn black. The black surround counts as an edge: a
    // white pixel on a side sums to 3 x 255 and is held at 255.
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
    // Not a two-tone result: pixels above the level keep their grey, while those equal to it or
    // below turn black.
    ForEachPixel(work, [level](uint32_t p) {
        const int g = Grey(p);
        return g > level ? WithColour(p, g, g, g) : p & kAlphaMask;
    });
}

void CGammaFilter::Filter(CArgbImage& work) {
    uint8_t table[256] = {};
    // Value 0 would be an infinite exponent: every channel becomes 0.
    if (Current() > 0) {
        // The value is in percent. At 200 the exponent is 0.5 and the scale 255 / sqrt(255) =
        // 15.97, so level 64 becomes 8 x 15.97, truncated to 127.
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
    // The weights add up to the divisor 16, so even areas keep their level; a lone white pixel on
    // black drops to 127 and its neighbours rise to 15.
    static constexpr int kKernel[9] = {1, 1, 1, 1, 8, 1, 1, 1, 1};
    ConvolvePasses(work, Current(), kKernel, 16);
}

void CSharpenFilter::Filter(CArgbImage& work) {
    // 15 - 8 = 7, the divisor, so even areas keep their level. A 100 among 90s becomes (1500 -
    // 720) / 7 = 111.
    static constexpr int kKernel[9] = {-1, -1, -1, -1, 15, -1, -1, -1, -1};
    ConvolvePasses(work, Current(), kKernel, 7);
}

int QuantizeBitDepth(int colours) {
    // The result must hold every index: 17 colours or more need 8 bits, 3 to 16 fit in 4, and 2
    // fit in 1.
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
            // An index past the end of the image's palette leaves that pixel with its old colour
            // instead of reading beyond the vector.
            const size_t index = image->PixelIndex(x, y);
            if (index >= mapped.size())
                continue;
            const CPaletteEntry& e = mapped[index];
            row[x] = WithColour(row[x], e.red, e.green, e.blue);
        }
    }
}
