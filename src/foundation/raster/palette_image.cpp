#include "foundation/raster/palette_image.h"

#include <algorithm>
#include <climits>

namespace {

// 2^16 slots of 8 bytes stay in the second-level cache; a photograph's
// dithered colours that collide in a slot are simply searched again.
constexpr size_t kCacheBits = 16;

size_t Slot(uint32_t rgb) {
    // Fibonacci hashing spreads the neighbouring colours of a gradient.
    return size_t((uint64_t(rgb) * 0x9E3779B97F4A7C15ull) >> (64 - kCacheBits));
}

} // namespace

CPaletteImage::CPaletteImage(int width, int height, int bits)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_bits(bits),
      m_colourCount(bits == 1   ? 2
                    : bits == 4 ? 16
                    : bits == 8 ? 256
                                : 0) {
    if (m_colourCount > 0)
        m_indices.assign(size_t(m_width) * size_t(m_height), 0);
}

void CPaletteImage::SetPalette(const CPaletteEntry* entries, int count) {
    const int n = std::clamp(count, 0, m_colourCount);
    m_palette.assign(entries, entries + n);
    m_byGreen.clear();
    for (int i = 0; i < n; ++i)
        m_byGreen.push_back({entries[i].red, entries[i].green, entries[i].blue, i});
    std::stable_sort(m_byGreen.begin(), m_byGreen.end(),
                     [](const SortedEntry& a, const SortedEntry& b) { return a.green < b.green; });
    size_t next = 0;
    for (int g = 0; g <= 256; ++g) {
        while (next < m_byGreen.size() && m_byGreen[next].green < g)
            ++next;
        m_greenStart[g] = int16_t(next);
    }
    InitColorIndexCache();
}

void CPaletteImage::InitColorIndexCache() {
    if (++m_generation != 0)
        return;
    // The generation wrapped round: old entries could look current.
    std::fill(m_cache.begin(), m_cache.end(), 0);
    m_generation = 1;
}

uint8_t CPaletteImage::SearchPalette(uint32_t pixel) const {
    const int n = int(m_byGreen.size());
    if (n == 0)
        return 0;
    const int r = int((pixel >> 16) & 0xFF), g = int((pixel >> 8) & 0xFF), b = int(pixel & 0xFF);
    // The smallest squared distance, the first palette entry on ties: the
    // same answer as a walk over the whole palette in order. Outward from
    // the pixel's green; a side stops when its green difference alone is
    // beyond the best distance (equal may still tie with a lower index).
    int best = INT32_MAX, bestIndex = 0;
    auto consider = [&](const SortedEntry& e) {
        const int dr = e.red - r, dg = e.green - g, db = e.blue - b;
        const int d = db * db + dr * dr + dg * dg;
        if (d < best || (d == best && e.index < bestIndex)) {
            best = d;
            bestIndex = e.index;
        }
    };
    const int start = m_greenStart[g];
    for (int up = start, down = start - 1; up < n || down >= 0;) {
        if (up < n) {
            const int dg = m_byGreen[size_t(up)].green - g;
            if (dg * dg > best)
                up = n;
            else
                consider(m_byGreen[size_t(up++)]);
        }
        if (down >= 0) {
            const int dg = g - m_byGreen[size_t(down)].green;
            if (dg * dg > best)
                down = -1;
            else
                consider(m_byGreen[size_t(down--)]);
        }
    }
    return uint8_t(bestIndex);
}

uint8_t CPaletteImage::NearestPaletteIndex(uint32_t pixel) {
    if (m_cache.empty())
        m_cache.assign(size_t(1) << kCacheBits, 0);
    const uint32_t rgb = pixel & 0xFFFFFFu;
    uint64_t& entry = m_cache[Slot(rgb)];
    if (uint32_t(entry >> 32) == m_generation && uint32_t(entry >> 8 & 0xFFFFFFu) == rgb)
        return uint8_t(entry);
    const uint8_t index = SearchPalette(rgb);
    entry = uint64_t(m_generation) << 32 | uint64_t(rgb) << 8 | index;
    return index;
}
