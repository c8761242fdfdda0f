// Colour reduction of 32-bit pictures (0xAARRGGBB, rows top down; alpha
// takes no part in the colour choice) to 2, 16 or 256 palette colours:
// CMedianCutQuantizer chooses the palette by cutting the colour cube of the
// picture's pixels, CPaletteMapper maps every pixel to its nearest palette
// colour with serpentine Floyd-Steinberg error diffusion.
#pragma once

#include "foundation/raster/palette_image.h"
#include "foundation/raster/picture_rows.h"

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

// The most colours the quantizer cuts its boxes from: a picture of more
// pixels (4096 x 1024 and beyond) is sampled, one pixel of every run of
// pixels / kMaxQuantizedColours in picture order, at a place in the run
// that a fixed random sequence picks. The boxes of a 16384 x 12288 frame
// would otherwise hold 1.6 GB of colours, and a sample of 4 M pixels finds
// the same colours within a level or two.
inline constexpr int64_t kMaxQuantizedColours = int64_t(1) << 22;

class CMedianCutQuantizer {
public:
    explicit CMedianCutQuantizer(int targetCount) : m_targetCount(targetCount) {}

    // Builds the boxes; returns the number of entries GetPalette writes
    // (0 for a picture without pixels). The quantizer keeps a copy of the
    // colours (or of its sample of them); one quantizer used for picture
    // after picture of one size allocates nothing after the first.
    int Build(const uint32_t* pixels, int width, int height);
    // Build for a picture handed over in pieces in picture order (rows top
    // down): Begin with its pixel count, Add every piece, then Finish, which
    // returns what Build returns for the picture whole.
    void Begin(int64_t pixelCount);
    void Add(const uint32_t* pixels, size_t count);
    int Finish();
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

    // The next pixel the sample takes, counted from the picture's first.
    void PickNextSample();

    int m_targetCount;
    // The picture's colours (or the sample of them), in the boxes' order;
    // each box owns a range, and splitting rewrites that range only. The
    // walk reads them in order, where indices into the picture would jump
    // about it.
    std::vector<uint32_t> m_colours;
    std::vector<uint32_t> m_scratch;
    // Ascending volume.
    std::vector<CColorBox> m_boxes;
    bool m_keepDistinct = false;
    // The picture handed over in pieces: its pixel count, the pixels seen,
    // the box of all of them; for a sampled picture the next pixel taken,
    // the random state that places it, and its distinct colours in order of
    // first appearance (while there are at most 256).
    int64_t m_pixelCount = 0;
    int64_t m_seen = 0;
    CColorBox m_whole;
    bool m_sampled = false;
    int64_t m_nextSample = 0;
    uint64_t m_random = 0;
    std::vector<uint32_t> m_firstSeen;
    std::vector<uint32_t> m_seenSlots;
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

    // The same indices for a width x height picture too large to hold
    // whole, a band of image.Height() rows at a time (at most
    // rows.BandRows()), the rows asked of rows as they are needed.
    // BeginBands maps every row from the bottom up, as the diffusion runs,
    // keeping its state where each band's mapping starts, and gives image
    // the palette; MapBand then maps band b alone (rows b x image.Height()
    // on) into image's first rows. False when rows could not be had or the
    // sizes do not fit.
    bool BeginBands(CPaletteImage& image, int colourCount, const CPaletteEntry* palette,
                    CPictureRows& rows, int width, int height, float strength);
    bool MapBand(CPaletteImage& image, CPictureRows& rows, int band);

private:
    const uint32_t* m_pixels = nullptr;
    int m_width = 0;
    int m_height = 0;
    // The row being mapped and the row above it, kept between pictures.
    std::vector<uint32_t> m_current;
    std::vector<uint32_t> m_above;
    // BeginBands' state: where each band's mapping starts (its bottom row
    // with the error it received), a row per band.
    std::vector<uint32_t> m_bandStarts;
    float m_strength = 1.0f;
};
