// The arithmetic of the relief: chamfer distances, height fields, the
// profile curves, the shading of one point, and the HSV adjustment.
#include "figures/decorations/relief.h"
#include "figures/decorations/relief_passes.h"
#include "foundation/raster/blend_over.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

uint32_t PlacePixelUnder(uint32_t source, uint32_t destination) {
    return BlendPixelOver(destination, source);
}

uint32_t ShadePixel(uint32_t colour, const float specular[3], float exponent,
                    const CVector3& position, const CVector3& normal, const CShadeLight* lights,
                    int count, const CVector3& eye) {
    return relief_detail::Shade(colour, specular, exponent, position, normal, lights, count, eye);
}

namespace {

// The running largest values of a scan: the outer two rings count as they
// are, inner values whole. Truncation keeps the order, so the inner values'
// largest is truncated once at the end.
struct CChamferLargest {
    float ring = 0.0f;
    float inner = 0.0f;

    float Value() const { return std::max(ring, std::trunc(inner)); }
};

// One pixel of either pass, the outer rings included.
void VisitPixel(float* field, int width, int height, int x, int y, CChamferLargest& largest) {
    const ptrdiff_t w = width;
    float* p = field + size_t(y) * size_t(width) + size_t(x);
    if (!(*p > 0.0f))
        return;
    if (x == 0 || y == 0 || x == width - 1 || y == height - 1) {
        *p = kChamferOrthogonal;
        largest.ring = std::max(largest.ring, *p);
        return;
    }
    const float nearest =
        std::min(std::min(p[-1], p[1]), std::min(p[-w], p[w])) + kChamferOrthogonal;
    const float diagonal =
        std::min(std::min(p[-w - 1], p[-w + 1]), std::min(p[w - 1], p[w + 1])) + kChamferDiagonal;
    const float best = std::min(nearest, diagonal);
    // The second ring has no knight moves (they would leave the field);
    // its values count with their fractions.
    if (x == 1 || y == 1 || x == width - 2 || y == height - 2) {
        *p = best;
        largest.ring = std::max(largest.ring, best);
        return;
    }
    const float a =
        std::min(std::min(p[-2 * w - 1], p[-2 * w + 1]), std::min(p[-w - 2], p[-w + 2]));
    const float b = std::min(std::min(p[w - 2], p[w + 2]), std::min(p[2 * w - 1], p[2 * w + 1]));
    *p = std::min(best, std::min(a, b) + kChamferKnight);
    largest.inner = std::max(largest.inner, *p);
}

// The inner pixels first to last of one inner row, visited in the
// direction step (+1 or -1). The neighbour just visited is kept in a
// register and joins last: rounding keeps the order, so min(a, b) + cost
// is min(a + cost, b + cost), and the minimum of the same sums is the same
// whatever order takes it.
template <int step>
void VisitInnerRun(float* row, ptrdiff_t w, int first, int last, CChamferLargest& largest) {
    const float* up = row - w;
    const float* up2 = row - 2 * w;
    const float* down = row + w;
    const float* down2 = row + 2 * w;
    float previous = row[first - step];
    float inner = largest.inner;
    for (int x = first; x != last + step; x += step) {
        const float old = row[x];
        if (!(old > 0.0f)) {
            previous = old;
            continue;
        }
        const float nearest =
            std::min(std::min(row[x + step], up[x]), down[x]) + kChamferOrthogonal;
        const float diagonal =
            std::min(std::min(up[x - 1], up[x + 1]), std::min(down[x - 1], down[x + 1])) +
            kChamferDiagonal;
        const float knight =
            std::min(std::min(std::min(up2[x - 1], up2[x + 1]), std::min(up[x - 2], up[x + 2])),
                     std::min(std::min(down[x - 2], down[x + 2]),
                              std::min(down2[x - 1], down2[x + 1]))) +
            kChamferKnight;
        const float v =
            std::min(std::min(std::min(nearest, diagonal), knight), previous + kChamferOrthogonal);
        row[x] = v;
        previous = v;
        inner = std::max(inner, v);
    }
    largest.inner = inner;
}

// One row of a pass, from the left (step 1) or from the right.
void VisitRow(float* field, int width, int height, int y, int step, CChamferLargest& largest) {
    const bool innerRow = y >= 2 && y < height - 2 && width >= 5;
    if (!innerRow) {
        if (step > 0)
            for (int x = 0; x < width; ++x)
                VisitPixel(field, width, height, x, y, largest);
        else
            for (int x = width - 1; x >= 0; --x)
                VisitPixel(field, width, height, x, y, largest);
        return;
    }
    float* row = field + size_t(y) * size_t(width);
    if (step > 0) {
        VisitPixel(field, width, height, 0, y, largest);
        VisitPixel(field, width, height, 1, y, largest);
        VisitInnerRun<1>(row, width, 2, width - 3, largest);
        VisitPixel(field, width, height, width - 2, y, largest);
        VisitPixel(field, width, height, width - 1, y, largest);
    } else {
        VisitPixel(field, width, height, width - 1, y, largest);
        VisitPixel(field, width, height, width - 2, y, largest);
        VisitInnerRun<-1>(row, width, width - 3, 2, largest);
        VisitPixel(field, width, height, 1, y, largest);
        VisitPixel(field, width, height, 0, y, largest);
    }
}

// The transposed field of the column passes, kept per thread; it only
// grows.
std::vector<float>& TransposedScratch() {
    thread_local std::vector<float> scratch;
    return scratch;
}

} // namespace

namespace relief_detail {

float ChamferRows(float* field, int width, int height, bool upward) {
    CChamferLargest largest;
    if (upward) {
        for (int y = height - 1; y >= 0; --y)
            VisitRow(field, width, height, y, 1, largest);
        for (int y = 0; y < height; ++y)
            VisitRow(field, width, height, y, -1, largest);
    } else {
        for (int y = 0; y < height; ++y)
            VisitRow(field, width, height, y, 1, largest);
        for (int y = height - 1; y >= 0; --y)
            VisitRow(field, width, height, y, -1, largest);
    }
    return largest.Value();
}

void BoxBlurRow(const float* above, const float* current, const float* below, float* row,
                size_t w) {
    row[0] = current[0];
    for (size_t x = 1; x + 1 < w; ++x) {
        float sum = 0.0f;
        sum += above[x - 1] + above[x] + above[x + 1];
        sum += current[x - 1] + current[x] + current[x + 1];
        sum += below[x - 1] + below[x] + below[x + 1];
        row[x] = sum / 9.0f;
    }
    row[w - 1] = current[w - 1];
}

void BoxBlurRows(const float* source, float* target, int width, int height, int y0, int y1) {
    const size_t w = size_t(width);
    for (int y = y0; y < y1; ++y) {
        const float* current = source + size_t(y) * w;
        float* row = target + size_t(y) * w;
        if (y == 0 || y == height - 1 || width < 3 || height < 3)
            std::copy_n(current, w, row);
        else
            BoxBlurRow(current - w, current, current + w, row, w);
    }
}

void HeightTable(int divisor, float table[256]) {
    const float d = float(divisor);
    for (int i = 0; i < 256; ++i)
        table[i] = kChamferOrthogonal * float(i) / d;
}

} // namespace relief_detail

float ChamferDistance(float* field, int width, int height, bool rowWise) {
    if (width <= 0 || height <= 0)
        return 0.0f;
    if (rowWise)
        return relief_detail::ChamferRows(field, width, height, false);
    // Columns from the right, each from the top, are the transposed rows
    // from the bottom, each from the left; the way back likewise.
    std::vector<float>& transposed = TransposedScratch();
    const size_t n = size_t(width) * size_t(height);
    if (transposed.size() < n)
        transposed.resize(n);
    auto assign = [](float& out, float in) { out = in; };
    relief_detail::Transposed(field, transposed.data(), width, height, assign);
    const float largest = relief_detail::ChamferRows(transposed.data(), height, width, true);
    relief_detail::Transposed(transposed.data(), field, height, width, assign);
    return largest;
}

void MaskToHeights(const uint8_t* bytes, float* field, int width, int height, int divisor) {
    const size_t n = width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
    // A byte has 256 values: each height worked out once, the same way.
    float table[256];
    relief_detail::HeightTable(divisor, table);
    for (size_t i = 0; i < n; ++i)
        field[i] = table[bytes[i]];
}

void BoxBlur3x3(float* field, int width, int height) {
    if (width < 3 || height < 3)
        return;
    // Only the row above is overwritten before it is read: two rows of the
    // original are enough.
    thread_local std::vector<float> rows;
    const size_t w = size_t(width);
    if (rows.size() < 2 * w)
        rows.resize(2 * w);
    float* above = rows.data();
    float* current = rows.data() + w;
    std::copy_n(field, w, above);
    for (int y = 1; y < height - 1; ++y) {
        float* row = field + size_t(y) * w;
        std::copy_n(row, w, current);
        relief_detail::BoxBlurRow(above, current, row + w, row, w);
        std::swap(above, current);
    }
}

void PadMask(const uint8_t* bytes, uint8_t* padded, int x, int y, CByteSize size,
             CByteSize paddedSize) {
    PlaceBytes(padded, paddedSize, bytes, size, CByteOffset{x, y});
}

float Smoothstep(float a, float b, float x) {
    if (x < a)
        return 0.0f;
    if (x >= b)
        return 1.0f;
    const float s = (x - a) / (b - a);
    return s * s * (3.0f - 2.0f * s);
}

float ConvexCircleProfile(float x) {
    return relief_detail::Profile<1>(x);
}

float ConcaveCircleProfile(float x) {
    return relief_detail::Profile<2>(x);
}

float ApplyReliefProfile(int profile, float x) {
    switch (profile) {
    case 1:
        return relief_detail::Profile<1>(x);
    case 2:
        return relief_detail::Profile<2>(x);
    case 3:
        return relief_detail::Profile<3>(x);
    default:
        return x;
    }
}

namespace {

// The hue in degrees of channels r, g and b (0..1) whose largest is v and
// whose smallest is delta (> 0) below it.
double HueOfChannels(double r, double g, double b, double v, double delta) {
    double h = r == v ? (g - b) / delta : g == v ? 2.0 + (b - r) / delta : 4.0 + (r - g) / delta;
    h *= 60.0;
    return h < 0.0 ? h + 360.0 : h;
}

} // namespace

void ColorToHsv(uint32_t colour, double& h, double& s, double& v) {
    const double r = double((colour >> 16) & 0xFF) / 255.0;
    const double g = double((colour >> 8) & 0xFF) / 255.0;
    const double b = double(colour & 0xFF) / 255.0;
    v = std::max({r, g, b});
    const double low = std::min({r, g, b});
    h = -1.0;
    if (v == 0.0) {
        s = 0.0;
        return;
    }
    s = (v - low) / v;
    if (s == 0.0)
        return;
    h = HueOfChannels(r, g, b, v, v - low);
}

namespace {

// The turn of hue and the other three changes of AdjustImageHsv, worked out
// once per picture. A pixel's result depends on its colour alone, so a
// small table of recent colours spares the arithmetic for repeated ones.
class CHsvAdjuster {
public:
    CHsvAdjuster(const float params[4], double mean)
        : m_brightness(params[0]), m_hue(params[1]), m_saturation(params[2]), m_contrast(params[3]),
          m_keep(1.0 - std::fabs(double(params[0]))), m_turn(180.0 * double(params[1])),
          m_mean(mean) {}

    uint32_t Adjust(uint32_t p) {
        const uint32_t key = (p & 0x00FFFFFFu) | kKnown;
        CEntry& entry = m_recent[Hash(key)];
        if (entry.key != key) {
            entry.key = key;
            entry.colour = AdjustColour(p);
        }
        return (p & 0xFF000000u) | entry.colour;
    }

private:
    static constexpr uint32_t kKnown = 0x01000000u;
    static constexpr int kRecentBits = 14;
    struct CEntry {
        uint32_t key = 0; // colour | kKnown once filled
        uint32_t colour = 0;
    };
    // double(level) / 255.0 of every byte, exactly as ColorToHsv divides.
    static constexpr std::array<double, 256> kLevels = [] {
        std::array<double, 256> levels{};
        for (size_t i = 0; i < levels.size(); ++i)
            levels[i] = double(i) / 255.0;
        return levels;
    }();

    static size_t Hash(uint32_t key) { return size_t((key * 0x9E3779B1u) >> (32 - kRecentBits)); }

    // ColorToHsv, then the changes, then back: the colour bits only.
    uint32_t AdjustColour(uint32_t p) const {
        const uint32_t red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
        const uint32_t high = std::max({red, green, blue}), low = std::min({red, green, blue});
        double h = -1.0, s = 0.0, v = kLevels[high];
        if (high != 0) {
            s = (v - kLevels[low]) / v;
            if (high != low)
                h = HueOfChannels(kLevels[red], kLevels[green], kLevels[blue], v, v - kLevels[low]);
        }
        if (m_brightness != 0.0f) {
            s *= m_keep;
            v *= m_keep;
            if (m_brightness > 0.0f)
                v += m_brightness;
        }
        if (m_contrast != 0.0f)
            v = std::clamp(m_mean + (v - m_mean) * (double(m_contrast) + 1.0), 0.0, 1.0);
        if (m_hue != 0.0f) {
            // Any turn, either way, lands in 0..360. Within two turns of
            // the circle the remainder is a subtraction, and an exact one.
            h = h + m_turn + 360.0;
            if (h >= 360.0 && h < 720.0)
                h -= 360.0;
            else if (h >= 720.0 && h < 1080.0)
                h -= 720.0;
            else if (!(h >= 0.0 && h < 360.0))
                h = std::fmod(h, 360.0);
            if (h < 0.0)
                h += 360.0;
        }
        if (m_saturation != 0.0f)
            s = m_saturation > 0.0f ? s + double(m_saturation) * (1.0 - s)
                                    : s * (double(m_saturation) + 1.0);
        return ToRgb(h, s, v);
    }

    // HsvToRgb without a branch on the sector, which a picture's colours
    // make unforeseeable: each sector picks its channels from a table.
    static uint32_t ToRgb(double h, double s, double v) {
        auto byte = [](double value) { return uint32_t(std::clamp(value, 0.0, 255.0)); };
        if (s == 0.0) {
            const uint32_t grey = byte(v * 255.0);
            return (grey << 16) | (grey << 8) | grey;
        }
        const double hue = h == 360.0 ? 0.0 : h;
        const int i = int(hue / 60.0);
        const double f = hue / 60.0 - i;
        const uint32_t levels[4] = {byte(v * 255.0 + 0.5), byte(v * (1.0 - s) * 255.0 + 0.5),
                                    byte(v * (1.0 - s * f) * 255.0 + 0.5),
                                    byte(v * (1.0 - s * (1.0 - f)) * 255.0 + 0.5)};
        // Red, green and blue of each sector as V 0, P 1, Q 2, T 3; any
        // other sector takes the last row.
        static constexpr uint8_t kSectors[6][3] = {{0, 3, 1}, {2, 0, 1}, {1, 0, 3},
                                                   {1, 2, 0}, {3, 1, 0}, {0, 1, 2}};
        const uint8_t* pick = kSectors[i >= 0 && i < 5 ? i : 5];
        return (levels[pick[0]] << 16) | (levels[pick[1]] << 8) | levels[pick[2]];
    }

    float m_brightness, m_hue, m_saturation, m_contrast;
    double m_keep, m_turn, m_mean;
    std::array<CEntry, size_t(1) << kRecentBits> m_recent{};
};

} // namespace

int AdjustImageHsv(const CPixelArea& source, CPixelArea& target, const RECT& region,
                   const float params[4]) {
    // The region is cut to both areas, so that nothing outside them is read
    // or written.
    const int x0 = std::max(0, int(region.left)), y0 = std::max(0, int(region.top));
    const int x1 = std::min({int(region.right), source.width, target.width});
    const int y1 = std::min({int(region.bottom), source.height, target.height});
    if (x1 <= x0 || y1 <= y0)
        return 0;
    auto sourceRow = [&](int y) { return source.pixels + size_t(y) * size_t(source.stride); };
    auto targetRow = [&](int y) { return target.pixels + size_t(y) * size_t(target.stride); };
    if (source.pixels != target.pixels || source.stride != target.stride) {
        for (int y = y0; y < y1; ++y)
            std::memmove(targetRow(y) + x0, sourceRow(y) + x0, size_t(x1 - x0) * sizeof(uint32_t));
    }

    const float brightness = params[0], hue = params[1], saturation = params[2],
                contrast = params[3];
    if (brightness == 0.0f && hue == 0.0f && saturation == 0.0f && contrast == 0.0f)
        return 0;

    double mean = 0.0;
    if (contrast != 0.0f) {
        double sum = 0.0;
        for (int y = y0; y < y1; ++y) {
            const uint32_t* row = targetRow(y);
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = row[x];
                sum += double(std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF})) / 255.0;
            }
        }
        mean = sum / (double(x1 - x0) * double(y1 - y0));
    }
    auto adjuster = std::make_unique<CHsvAdjuster>(params, mean);
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = targetRow(y);
        for (int x = x0; x < x1; ++x)
            row[x] = adjuster->Adjust(row[x]);
    }
    return 1;
}
