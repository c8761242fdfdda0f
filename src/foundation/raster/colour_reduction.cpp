#include "foundation/raster/colour_reduction.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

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

// Slots of a set of up to 256 distinct 24-bit colours.
constexpr size_t kColourSetSlots = 1024;

// Adds the colour to the open-addressing set of kColourSetSlots slots; true
// when it was not in it yet.
bool AddToColourSet(uint32_t* slots, uint32_t rgb) {
    const uint32_t key = rgb + 1; // 0 marks an empty slot
    size_t slot = (key * 0x9E3779B1u) >> 22;
    while (slots[slot]) {
        if (slots[slot] == key)
            return false;
        slot = (slot + 1) & (kColourSetSlots - 1);
    }
    slots[slot] = key;
    return true;
}

class CColourSet {
public:
    // True when the colour was not in the set yet.
    bool Add(uint32_t rgb) { return AddToColourSet(m_slots, rgb); }

private:
    uint32_t m_slots[kColourSetSlots] = {};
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
    const bool empty = !pixels || width <= 0 || height <= 0;
    const int64_t n = empty ? 0 : int64_t(width) * height;
    Begin(n);
    if (n > 0)
        Add(pixels, size_t(n));
    return Finish();
}

void CMedianCutQuantizer::Begin(int64_t pixelCount) {
    m_boxes.clear();
    m_keepDistinct = false;
    m_pixelCount = std::max<int64_t>(pixelCount, 0);
    m_seen = 0;
    m_whole = CColorBox{};
    m_sampled = m_pixelCount > kMaxQuantizedColours;
    // Kept from one picture to the next: a picture of the same size
    // allocates nothing.
    m_colours.clear();
    m_colours.reserve(size_t(std::min(m_pixelCount, kMaxQuantizedColours)));
    m_firstSeen.clear();
    m_seenSlots.assign(kColourSetSlots, 0);
    // The same sequence for every picture: a frame's palette depends on
    // the frame alone.
    m_random = 0x9E3779B97F4A7C15ull;
    m_nextSample = std::numeric_limits<int64_t>::max();
    if (m_sampled)
        PickNextSample();
}

void CMedianCutQuantizer::PickNextSample() {
    const int64_t k = int64_t(m_colours.size());
    if (k >= kMaxQuantizedColours) {
        m_nextSample = std::numeric_limits<int64_t>::max();
        return;
    }
    // Run k of the picture's pixels: [k n / S, (k + 1) n / S), each product
    // taken apart so that it stays within 64 bits.
    const int64_t n = m_pixelCount, s = kMaxQuantizedColours;
    const auto runStart = [n, s](int64_t run) { return run * (n / s) + run * (n % s) / s; };
    const int64_t start = runStart(k);
    const int64_t length = std::max<int64_t>(1, runStart(k + 1) - start);
    // SplitMix64.
    m_random += 0x9E3779B97F4A7C15ull;
    uint64_t z = m_random;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    m_nextSample = start + int64_t(z % uint64_t(length));
}

void CMedianCutQuantizer::Add(const uint32_t* pixels, size_t count) {
    if (!pixels || count == 0)
        return;
    if (!m_sampled) {
        m_colours.insert(m_colours.end(), pixels, pixels + count);
        m_seen += int64_t(count);
        return;
    }
    const int64_t end = m_seen + int64_t(count);
    while (m_nextSample < end) {
        m_colours.push_back(pixels[m_nextSample - m_seen]);
        PickNextSample();
    }
    // The box of every pixel, and the distinct colours while they are few,
    // decide as for a picture held whole whether its colours are kept as
    // they are.
    const bool counting = m_firstSeen.size() <= size_t(kMaxColours);
    uint32_t last = counting ? pixels[0] + 1 : 0;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        Widen(m_whole, p);
        if (!counting || ((p ^ last) & 0xFFFFFFu) == 0)
            continue;
        last = p;
        if (m_firstSeen.size() <= size_t(kMaxColours) &&
            AddToColourSet(m_seenSlots.data(), p & 0xFFFFFFu))
            m_firstSeen.push_back(p);
    }
    m_seen = end;
}

int CMedianCutQuantizer::Finish() {
    m_boxes.clear();
    m_keepDistinct = false;
    if (m_colours.empty())
        return 0;
    // A palette cannot hold more than 256 entries, nor fewer than one.
    const int target = std::clamp(m_targetCount, 1, kMaxColours);
    if (m_sampled && target >= Volume(m_whole))
        m_colours = m_firstSeen;
    CColorBox all;
    all.count = int32_t(m_colours.size());
    Bound(all);
    Insert(all);
    if (target >= (m_sampled ? Volume(m_whole) : m_boxes.front().volume)) {
        m_keepDistinct = true;
        return DistinctColours(m_boxes.front(), nullptr);
    }
    m_scratch.resize(m_colours.size());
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

namespace {

// What Floyd-Steinberg diffusion hands on of an error e (-255 to 255) at
// the strength: 7/16 to the next pixel of the row, 3/16, 5/16 and 1/16 to
// the three below it (the row mapped next).
struct CErrorShares {
    explicit CErrorShares(float strength) {
        for (int e = 0; e < 256; ++e) {
            right[e] = int(float(e) * (strength * 0.4375f));
            diag1[e] = int(float(e) * (strength * 0.1875f));
            below[e] = int(float(e) * (strength * 0.3125f));
            diag2[e] = int(float(e) * (strength * 0.0625f));
        }
    }
    int right[256];
    int diag1[256];
    int below[256];
    int diag2[256];
};

// Maps rows bottom down to top of a picture width x height pixels, from
// current holding row bottom with the error it has received. Rows run from
// the picture's bottom up, alternately left to right and right to left
// (counted from the picture's last row, wherever the run starts), the error
// going to the row above; row top hands none on unless intoAboveTop, and
// then leaves row top - 1 with its error in current. before(y, current)
// sees each row's start, after(y, current) its pixels with the error
// diffused into them; store(x, y, index) takes each index. rowOf(y) gives
// row y's pixels, null when it could not: false then.
template <class TRowOf, class TBefore, class TStore, class TAfter>
bool DiffuseRows(CPaletteImage& image, int width, int height, int bottom, int top,
                 bool intoAboveTop, const CErrorShares& shares, std::vector<uint32_t>& current,
                 std::vector<uint32_t>& above, TRowOf rowOf, TBefore before, TStore store,
                 TAfter after) {
    const int w = width;
    const std::vector<CPaletteEntry>& palette = image.Palette();
    above.resize(size_t(w));
    for (int y = bottom; y >= top; --y) {
        before(y, current);
        const int k = height - 1 - y;
        const bool intoAbove = y > 0 && (y > top || intoAboveTop);
        if (intoAbove) {
            const uint32_t* next = rowOf(y - 1);
            if (!next)
                return false;
            std::memcpy(above.data(), next, size_t(w) * 4);
        }
        const int step = k % 2 == 0 ? 1 : -1;
        for (int i = 0; i < w; ++i) {
            const int x = step > 0 ? i : w - 1 - i;
            const uint32_t v = current[size_t(x)];
            const uint8_t index = image.NearestPaletteIndex(v);
            store(x, y, index);
            if (palette.empty())
                continue;
            const CPaletteEntry& c = palette[index];
            const int er = int(Red(v)) - c.red, eg = int(Green(v)) - c.green,
                      eb = int(Blue(v)) - c.blue;
            const int ahead = x + step, behind = x - step;
            const bool hasAhead = ahead >= 0 && ahead < w, hasBehind = behind >= 0 && behind < w;
            if (hasAhead)
                current[size_t(ahead)] = AddError(current[size_t(ahead)], er, eg, eb, shares.right);
            if (!intoAbove)
                continue;
            if (hasBehind)
                above[size_t(behind)] = AddError(above[size_t(behind)], er, eg, eb, shares.diag1);
            above[size_t(x)] = AddError(above[size_t(x)], er, eg, eb, shares.below);
            if (hasAhead)
                above[size_t(ahead)] = AddError(above[size_t(ahead)], er, eg, eb, shares.diag2);
        }
        after(y, current);
        current.swap(above);
    }
    return true;
}

} // namespace

void CPaletteMapper::DitherFloydSteinberg(CPaletteImage& image, float strength,
                                          uint32_t* diffused) {
    const int w = m_width, h = m_height;
    if (!m_pixels || w <= 0 || h <= 0 || image.Width() != w || image.Height() != h)
        return;
    const CErrorShares shares(strength);
    image.InitColorIndexCache();
    // The row being mapped and the row above it, each with the error it has
    // received so far; the caller's pixels stay as they are.
    const uint32_t* pixels = m_pixels;
    m_current.assign(pixels + size_t(h - 1) * size_t(w), pixels + size_t(h) * size_t(w));
    DiffuseRows(
        image, w, h, h - 1, 0, false, shares, m_current, m_above,
        [pixels, w](int y) { return pixels + size_t(y) * size_t(w); },
        [](int, const std::vector<uint32_t>&) {},
        [&image](int x, int y, uint8_t index) { image.SetPixelIndex(x, y, index); },
        [diffused, w](int y, const std::vector<uint32_t>& row) {
            if (diffused)
                std::memcpy(diffused + size_t(y) * size_t(w), row.data(), size_t(w) * 4);
        });
}

bool CPaletteMapper::BeginBands(CPaletteImage& image, int colourCount, const CPaletteEntry* palette,
                                CPictureRows& rows, int width, int height, float strength) {
    m_bandStarts.clear();
    m_strength = strength;
    m_width = width;
    m_height = height;
    m_pixels = nullptr;
    const int band = image.Height();
    if (!image.IsValid() || image.Width() != width || height < 1 || band > rows.BandRows())
        return false;
    image.SetPalette(palette, palette ? colourCount : 0);
    image.InitColorIndexCache();
    const CErrorShares shares(strength);
    CRowCursor cursor(rows, width, height, CRowCursor::Direction::Up);
    const uint32_t* last = cursor.Row(height - 1);
    if (!last)
        return false;
    m_current.assign(last, last + width);
    // Band b holds rows b x band to (b + 1) x band - 1: its mapping starts at
    // its bottom row, with the error the band below handed it.
    const int bands = (height + band - 1) / band;
    m_bandStarts.resize(size_t(bands) * size_t(width));
    return DiffuseRows(
        image, width, height, height - 1, 0, false, shares, m_current, m_above,
        [&cursor](int y) { return cursor.Row(y); },
        [this, band, height, width](int y, const std::vector<uint32_t>& row) {
            const int b = y / band;
            if (y == std::min((b + 1) * band, height) - 1)
                std::copy(row.begin(), row.end(),
                          m_bandStarts.begin() + ptrdiff_t(size_t(b) * size_t(width)));
        },
        [](int, int, uint8_t) {}, [](int, const std::vector<uint32_t>&) {});
}

bool CPaletteMapper::MapBand(CPaletteImage& image, CPictureRows& rows, int band) {
    const int w = m_width, h = m_height, bandRows = image.Height();
    const int top = band * bandRows;
    if (top < 0 || top >= h || image.Width() != w ||
        m_bandStarts.size() < size_t((top / bandRows + 1)) * size_t(w))
        return false;
    const int count = std::min(bandRows, h - top);
    const uint32_t* pixels = rows.Rows(top, count);
    if (!pixels)
        return false;
    const CErrorShares shares(m_strength);
    const auto start = m_bandStarts.begin() + ptrdiff_t(size_t(band) * size_t(w));
    m_current.assign(start, start + w);
    return DiffuseRows(
        image, w, h, top + count - 1, top, false, shares, m_current, m_above,
        [pixels, top, w](int y) { return pixels + size_t(y - top) * size_t(w); },
        [](int, const std::vector<uint32_t>&) {},
        [&image, top](int x, int y, uint8_t index) { image.SetPixelIndex(x, y - top, index); },
        [](int, const std::vector<uint32_t>&) {});
}
