// Colour reduction of 32-bit pictures (0xAARRGGBB, rows top down; alpha
// takes no part in the colour choice) to 2, 16 or 256 palette colours:
// CMedianCutQuantizer chooses the palette by cutting the colour cube of the
// picture's pixels, CPaletteMapper maps every pixel to its nearest palette
// colour with serpentine Floyd-Steinberg error diffusion.
#pragma once

#include "foundation/raster/palette_image.h"

#include <cstdint>
#include <memory>
#include <vector>

// A box of the colour cube and the pixels whose colours lie in it.
struct CColorBox {
    uint8_t rMin = 255;
    uint8_t rMax = 0;
    uint8_t gMin = 255;
    uint8_t gMax = 0;
    uint8_t bMin = 255;
    uint8_t bMax = 0;
    // This box's pixels: [first, first + count) of the quantizer's copy of
    // the picture's colours.
    int32_t first = 0;
    int32_t count = 0;
    // (rMax - rMin + 1) x (gMax - gMin + 1) x (bMax - bMin + 1).
    int32_t volume = 0;
};

class CMedianCutQuantizer {
public:
    explicit CMedianCutQuantizer(int targetCount) : m_targetCount(targetCount) {}

    // Builds the boxes; returns the number of entries GetPalette writes
    // (0 for a picture without pixels). The quantizer keeps a copy of the
    // colours; one quantizer used for picture after picture of one size
    // allocates nothing after the first.
    int Build(const uint32_t* pixels, int width, int height);
    // When the picture has so few colours that the first box's volume is
    // within the target count, its distinct colours (at most 256, in order
    // of first appearance); otherwise each box's mean colour. Returns the
    // number of entries.
    int GetPalette(std::vector<CPaletteEntry>& palette) const;

    const std::vector<CColorBox>& Boxes() const { return m_boxes; }

private:
    void Bound(CColorBox& box) const;
    void Insert(CColorBox box);
    void Split(const CColorBox& box);
    int DistinctColours(const CColorBox& box, std::vector<CPaletteEntry>* out) const;

    int m_targetCount;
    // The picture's colours, in the boxes' order; each box owns a range, and
    // splitting rewrites that range only. The walk reads them in order,
    // where indices into the picture would jump about it.
    std::vector<uint32_t> m_colours;
    std::vector<uint32_t> m_scratch;
    // Ascending volume.
    std::vector<CColorBox> m_boxes;
    bool m_keepDistinct = false;
};

class CPaletteMapper {
public:
    // A palette picture of the pixels in 2, 16 or 256 colours by bits (1, 4
    // or 8) with the first colourCount palette entries, dithered at the
    // given strength (0 none, 1 full Floyd-Steinberg). Null for another
    // depth or an empty size. The caller's pixels are only read; with
    // diffused, that buffer (which may be the pixels themselves) receives
    // the pixels with the diffused error added.
    std::unique_ptr<CPaletteImage> CreatePaletteImage(const uint32_t* pixels, int width, int height,
                                                      int bits, int colourCount,
                                                      const CPaletteEntry* palette, float strength,
                                                      uint32_t* diffused = nullptr);
    // The same into a palette picture made before, of the pixels' size and
    // the wanted depth; false for an invalid picture or no pixels. A mapper
    // and a picture used for frame after frame allocate nothing after the
    // first, and the picture's nearest-colour cache is emptied, not freed.
    bool MapPaletteImage(CPaletteImage& image, const uint32_t* pixels, int colourCount,
                         const CPaletteEntry* palette, float strength,
                         uint32_t* diffused = nullptr);
    // Maps the pixels given to CreatePaletteImage into the image. Rows run
    // from the bottom up, alternately left to right and right to left.
    void DitherFloydSteinberg(CPaletteImage& image, float strength, uint32_t* diffused = nullptr);

private:
    const uint32_t* m_pixels = nullptr;
    int m_width = 0;
    int m_height = 0;
    // The row being mapped and the row above it, kept between pictures.
    std::vector<uint32_t> m_current;
    std::vector<uint32_t> m_above;
};
