// A palette picture of 2, 16 or 256 colours (one index byte per pixel, rows
// top down), what colour reduction produces for the frame renderer, the
// package writer and the GIF writer. It keeps a cache from 32-bit pixel
// values to their nearest palette index, valid for its palette only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Stored as the 4-byte palette entries of BMP and GIF writers expect.
struct CPaletteEntry {
    uint8_t blue;
    uint8_t green;
    uint8_t red;
    uint8_t reserved;
};

class CPaletteImage {
public:
    // bits 1, 4 or 8 give 2, 16 or 256 colours; other depths give no colour
    // and IsValid() is false.
    CPaletteImage(int width, int height, int bits);

    bool IsValid() const { return m_colourCount > 0 && m_width > 0 && m_height > 0; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Bits() const { return m_bits; }
    // The colours the depth allows.
    int ColourCount() const { return m_colourCount; }

    // Copies at most ColourCount() entries and empties the index cache.
    void SetPalette(const CPaletteEntry* entries, int count);
    const std::vector<CPaletteEntry>& Palette() const { return m_palette; }

    uint8_t PixelIndex(int x, int y) const {
        return m_indices[size_t(y) * size_t(m_width) + size_t(x)];
    }
    void SetPixelIndex(int x, int y, uint8_t index) {
        m_indices[size_t(y) * size_t(m_width) + size_t(x)] = index;
    }

    // Empties the colour-index cache.
    void InitColorIndexCache();
    // The palette entry nearest the pixel's red, green and blue (squared
    // distance; the first entry on ties). 0 with an empty palette.
    uint8_t NearestPaletteIndex(uint32_t pixel);

private:
    uint8_t SearchPalette(uint32_t pixel) const;

    int m_width;
    int m_height;
    int m_bits;
    int m_colourCount;
    std::vector<CPaletteEntry> m_palette;
    std::vector<uint8_t> m_indices;
    // The palette sorted by green (stable), for a search that stops once
    // the green difference alone exceeds the best distance found; and where
    // each green value's run starts.
    struct SortedEntry {
        int32_t red;
        int32_t green;
        int32_t blue;
        int32_t index;
    };
    std::vector<SortedEntry> m_byGreen;
    int16_t m_greenStart[257] = {};
    // Direct-mapped by colour: generation << 32 | rgb << 8 | index. An entry
    // of an older generation is empty, so emptying the cache is one
    // increment instead of clearing it.
    std::vector<uint64_t> m_cache;
    uint32_t m_generation = 1;
};
