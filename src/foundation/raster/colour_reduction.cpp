#include "foundation/raster/colour_reduction.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

uint8_t Red(uint32_t p) {
    return uint8_t(p >> 16);
}
uint8_t Green(uint32_t p) {
    return uint8_t(p >> 8);
}
uint8_t Blue(uint32_t p) {
    return uint8_t(p);
}

// The palette holds at most 256 entries.
constexpr int kMaxColours = 256;

// Up to 256 distinct 24-bit colours: a small open-addressing set.
class CColourSet {
public:
    // True when the colour was not in the set yet.
    bool Add(uint32_t rgb) {
        const uint32_t key = rgb + 1; // 0 marks an empty slot
        size_t slot = (key * 0x9E3779B1u) >> 22;
        while (m_slots[slot]) {
            if (m_slots[slot] == key)
                return false;
            slot = (slot + 1) & 1023;
        }
        m_slots[slot] = key;
        return true;
    }

private:
    uint32_t m_slots[1024] = {};
};

// The box grown to hold the colour.
inline void Widen(CColorBox& box, uint32_t p) {
    box.rMin = std::min(box.rMin, Red(p));
    box.rMax = std::max(box.rMax, Red(p));
    box.gMin = std::min(box.gMin, Green(p));
    box.gMax = std::max(box.gMax, Green(p));
    box.bMin = std::min(box.bMin, Blue(p));
    box.bMax = std::max(box.bMax, Blue(p));
}

int32_t Volume(const CColorBox& box) {
    return (int32_t(box.rMax) - box.rMin + 1) * (int32_t(box.gMax) - box.gMin + 1) *
           (int32_t(box.bMax) - box.bMin + 1);
}

// v + share[e], limited to the byte's range.
uint32_t AddShare(uint32_t v, int e, const int* share) {
    const int s = e >= 0 ? share[e] : -share[-e];
    return uint32_t(std::clamp(int(v) + s, 0, 255));
}

uint32_t AddError(uint32_t pixel, int er, int eg, int eb, const int* share) {
    return (pixel & 0xFF000000u) | AddShare(Red(pixel), er, share) << 16 |
           AddShare(Green(pixel), eg, share) << 8 | AddShare(Blue(pixel), eb, share);
}

} // namespace

void CMedianCutQuantizer::Bound(CColorBox& box) const {
    box.rMin = box.gMin = box.bMin = 255;
    box.rMax = box.gMax = box.bMax = 0;
    for (int32_t i = 0; i < box.count; ++i)
        Widen(box, m_colours[size_t(box.first + i)]);
}

void CMedianCutQuantizer::Insert(CColorBox box) {
    box.volume = Volume(box);
    // After every box of equal volume.
    const auto at = std::upper_bound(
        m_boxes.begin(), m_boxes.end(), box.volume,
        [](int32_t volume, const CColorBox& other) { return volume < other.volume; });
    m_boxes.insert(at, box);
}

void CMedianCutQuantizer::Split(const CColorBox& box) {
    const int r = box.rMax - box.rMin, g = box.gMax - box.gMin, b = box.bMax - box.bMin;
    const int axis = (r >= g && r >= b) ? 2 : (g >= b ? 1 : 0); // the byte: 2 red, 1 green, 0 blue
    const int lo = axis == 2 ? box.rMin : axis == 1 ? box.gMin : box.bMin;
    const int hi = axis == 2 ? box.rMax : axis == 1 ? box.gMax : box.bMax;
    const uint32_t cut = uint32_t((lo + hi) / 2);
    // Colours at or below the cut fill the front in walking order, the
    // others the back from its end; each half's bounds grow on the way.
    CColorBox low, high;
    const uint32_t* colours = m_colours.data() + box.first;
    uint32_t* scratch = m_scratch.data();
    int32_t front = 0, back = box.count - 1;
    for (int32_t i = 0; i < box.count; ++i) {
        const uint32_t p = colours[i];
        if (((p >> (8 * axis)) & 0xFF) <= cut) {
            scratch[front++] = p;
            Widen(low, p);
        } else {
            scratch[back--] = p;
            Widen(high, p);
        }
    }
    std::copy(m_scratch.begin(), m_scratch.begin() + box.count,
              m_colours.begin() + ptrdiff_t(box.first));
    low.first = box.first;
    low.count = front;
    high.first = box.first + front;
    high.count = box.count - front;
    Insert(low);
    Insert(high);
}

int CMedianCutQuantizer::DistinctColours(const CColorBox& box,
                                         std::vector<CPaletteEntry>* out) const {
    CColourSet seen;
    int found = 0;
    for (int32_t i = 0; i < box.count && found < kMaxColours; ++i) {
        const uint32_t p = m_colours[size_t(box.first + i)];
        if (!seen.Add(p & 0xFFFFFFu))
            continue;
        ++found;
        if (out)
            out->push_back({Blue(p), Green(p), Red(p), 0});
    }
    return found;
}

int CMedianCutQuantizer::Build(const uint32_t* pixels, int width, int height) {
    m_boxes.clear();
    m_keepDistinct = false;
    if (!pixels || width <= 0 || height <= 0 || int64_t(width) * height > INT32_MAX)
        return 0;
    const int32_t n = width * height;
    // Kept from one picture to the next: resizing to the same size costs
    // nothing.
    m_colours.assign(pixels, pixels + n);
    m_scratch.resize(size_t(n));
    CColorBox all;
    all.count = n;
    Bound(all);
    Insert(all);
    // A palette cannot hold more than 256 entries, nor fewer than one.
    const int target = std::clamp(m_targetCount, 1, kMaxColours);
    if (target >= m_boxes.front().volume) {
        m_keepDistinct = true;
        return DistinctColours(m_boxes.front(), nullptr);
    }
    while (int(m_boxes.size()) < target && m_boxes.back().volume >= 2) {
        const CColorBox largest = m_boxes.back();
        m_boxes.pop_back();
        Split(largest);
    }
    return int(m_boxes.size());
}

int CMedianCutQuantizer::GetPalette(std::vector<CPaletteEntry>& palette) const {
    palette.clear();
    if (m_boxes.empty())
        return 0;
    if (m_keepDistinct)
        return DistinctColours(m_boxes.front(), &palette);
    for (const CColorBox& box : m_boxes) {
        // 64-bit sums: a channel total of a large picture passes 2^31.
        int64_t r = 0, g = 0, b = 0;
        for (int32_t i = 0; i < box.count; ++i) {
            const uint32_t p = m_colours[size_t(box.first + i)];
            r += Red(p);
            g += Green(p);
            b += Blue(p);
        }
        palette.push_back(
            {uint8_t(b / box.count), uint8_t(g / box.count), uint8_t(r / box.count), 0});
    }
    return int(palette.size());
}

std::unique_ptr<CPaletteImage>
CPaletteMapper::CreatePaletteImage(const uint32_t* pixels, int width, int height, int bits,
                                   int colourCount, const CPaletteEntry* palette, float strength,
                                   uint32_t* diffused) {
    auto image = std::make_unique<CPaletteImage>(width, height, bits);
    if (!MapPaletteImage(*image, pixels, colourCount, palette, strength, diffused))
        return nullptr;
    return image;
}

bool CPaletteMapper::MapPaletteImage(CPaletteImage& image, const uint32_t* pixels, int colourCount,
                                     const CPaletteEntry* palette, float strength,
                                     uint32_t* diffused) {
    if (!image.IsValid() || !pixels)
        return false;
    image.SetPalette(palette, palette ? colourCount : 0);
    m_pixels = pixels;
    m_width = image.Width();
    m_height = image.Height();
    DitherFloydSteinberg(image, strength, diffused);
    return true;
}

void CPaletteMapper::DitherFloydSteinberg(CPaletteImage& image, float strength,
                                          uint32_t* diffused) {
    const int w = m_width, h = m_height;
    if (!m_pixels || w <= 0 || h <= 0 || image.Width() != w || image.Height() != h)
        return;
    int right[256], diag1[256], below[256], diag2[256];
    for (int e = 0; e < 256; ++e) {
        right[e] = int(float(e) * (strength * 0.4375f));
        diag1[e] = int(float(e) * (strength * 0.1875f));
        below[e] = int(float(e) * (strength * 0.3125f));
        diag2[e] = int(float(e) * (strength * 0.0625f));
    }
    image.InitColorIndexCache();
    const std::vector<CPaletteEntry>& palette = image.Palette();

    // The row being mapped and the row above it, each with the error it has
    // received so far; the caller's pixels stay as they are.
    std::vector<uint32_t>& current = m_current;
    std::vector<uint32_t>& above = m_above;
    current.assign(m_pixels + size_t(h - 1) * size_t(w), m_pixels + size_t(h) * size_t(w));
    above.resize(size_t(w));
    for (int k = 0; k < h; ++k) {
        const int y = h - 1 - k;
        if (y > 0)
            std::memcpy(above.data(), m_pixels + size_t(y - 1) * size_t(w), size_t(w) * 4);
        const int step = k % 2 == 0 ? 1 : -1;
        for (int i = 0; i < w; ++i) {
            const int x = step > 0 ? i : w - 1 - i;
            const uint32_t v = current[size_t(x)];
            const uint8_t index = image.NearestPaletteIndex(v);
            image.SetPixelIndex(x, y, index);
            if (palette.empty())
                continue;
            const CPaletteEntry& c = palette[index];
            const int er = int(Red(v)) - c.red, eg = int(Green(v)) - c.green,
                      eb = int(Blue(v)) - c.blue;
            const int ahead = x + step, behind = x - step;
            const bool hasAhead = ahead >= 0 && ahead < w, hasBehind = behind >= 0 && behind < w;
            if (hasAhead)
                current[size_t(ahead)] = AddError(current[size_t(ahead)], er, eg, eb, right);
            if (y == 0)
                continue;
            if (hasBehind)
                above[size_t(behind)] = AddError(above[size_t(behind)], er, eg, eb, diag1);
            above[size_t(x)] = AddError(above[size_t(x)], er, eg, eb, below);
            if (hasAhead)
                above[size_t(ahead)] = AddError(above[size_t(ahead)], er, eg, eb, diag2);
        }
        if (diffused)
            std::memcpy(diffused + size_t(y) * size_t(w), current.data(), size_t(w) * 4);
        current.swap(above);
    }
}
