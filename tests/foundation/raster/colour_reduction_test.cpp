#include "banded_rows.h"
#include "foundation/io/random_generator.h"
#include "foundation/raster/colour_reduction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

uint32_t Rgb(int r, int g, int b) {
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

uint32_t EntryColour(const CPaletteEntry& e) {
    return Rgb(e.red, e.green, e.blue);
}

// The palette walked in order: the first entry at the smallest distance.
int BruteNearest(const std::vector<CPaletteEntry>& palette, uint32_t p) {
    int best = -1, bestDistance = 0;
    for (size_t i = 0; i < palette.size(); ++i) {
        const int dr = palette[i].red - int((p >> 16) & 0xFF);
        const int dg = palette[i].green - int((p >> 8) & 0xFF);
        const int db = palette[i].blue - int(p & 0xFF);
        const int d = dr * dr + dg * dg + db * db;
        if (best < 0 || d < bestDistance) {
            best = int(i);
            bestDistance = d;
        }
    }
    return best;
}

struct Reduced {
    std::vector<CPaletteEntry> palette;
    std::unique_ptr<CPaletteImage> image;
};

Reduced Reduce(const std::vector<uint32_t>& pixels, int w, int h, int colours, float strength) {
    Reduced r;
    CMedianCutQuantizer quantizer(colours);
    const int n = quantizer.Build(pixels.data(), w, h);
    EXPECT_EQ(quantizer.GetPalette(r.palette), n);
    CPaletteMapper mapper;
    r.image = mapper.CreatePaletteImage(pixels.data(), w, h, 8, n, r.palette.data(), strength);
    return r;
}

TEST(ColourReduction, FewColoursAreKeptExactly) {
    // Ten colours spread over the cube, and ten within a box of volume 64:
    // only the second keeps them in order of first appearance, the first
    // gets one box per colour.
    const std::vector<std::vector<uint32_t>> sets = {
        {Rgb(200, 10, 10), Rgb(10, 200, 10), Rgb(10, 10, 200), Rgb(0, 0, 0), Rgb(255, 255, 255),
         Rgb(128, 64, 32), Rgb(1, 2, 3), Rgb(250, 250, 0), Rgb(0, 250, 250), Rgb(77, 77, 77)},
        {Rgb(10, 20, 30), Rgb(11, 20, 30), Rgb(12, 23, 30), Rgb(13, 21, 31), Rgb(10, 22, 33),
         Rgb(12, 20, 31), Rgb(11, 23, 32), Rgb(13, 20, 33), Rgb(10, 21, 32), Rgb(12, 22, 30)},
    };
    for (size_t set = 0; set < sets.size(); ++set) {
        const int w = 13, h = 7;
        std::vector<uint32_t> pixels;
        for (int i = 0; i < w * h; ++i)
            pixels.push_back(sets[set][size_t(i * 7 / 3) % 10] & (i % 2 ? 0x80FFFFFFu : ~0u));
        const std::vector<uint32_t> before = pixels;
        const Reduced r = Reduce(pixels, w, h, 256, 1.0f);
        std::vector<uint32_t> firstSeen;
        for (uint32_t p : pixels)
            if (std::find(firstSeen.begin(), firstSeen.end(), p | 0xFF000000u) == firstSeen.end())
                firstSeen.push_back(p | 0xFF000000u);
        std::vector<uint32_t> got;
        for (const CPaletteEntry& e : r.palette)
            got.push_back(EntryColour(e));
        if (set == 0) {
            std::sort(got.begin(), got.end());
            std::sort(firstSeen.begin(), firstSeen.end());
        }
        EXPECT_EQ(got, firstSeen) << "set " << set;
        ASSERT_TRUE(r.image);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(EntryColour(r.palette[r.image->PixelIndex(x, y)]),
                          pixels[size_t(y * w + x)] | 0xFF000000u);
        EXPECT_EQ(pixels, before);
    }
}

TEST(ColourReduction, SingleColourGivesOneEntry) {
    const std::vector<uint32_t> pixels(20, Rgb(9, 8, 7));
    const Reduced r = Reduce(pixels, 5, 4, 16, 1.0f);
    ASSERT_EQ(r.palette.size(), 1u);
    EXPECT_EQ(EntryColour(r.palette[0]), Rgb(9, 8, 7));
}

TEST(ColourReduction, BoxSplitsAtTheMidpointOfItsWidestChannel) {
    // Only green differs: 10 .. 200, more values than two boxes can hold.
    std::vector<uint32_t> pixels;
    for (int g = 10; g <= 200; ++g)
        pixels.push_back(Rgb(50, g, 60));
    CMedianCutQuantizer quantizer(2);
    ASSERT_EQ(quantizer.Build(pixels.data(), int(pixels.size()), 1), 2);
    const auto& boxes = quantizer.Boxes();
    const int cut = (10 + 200) / 2;
    int below = 0, above = 0;
    for (const CColorBox& box : boxes) {
        EXPECT_EQ(box.rMin, 50);
        EXPECT_EQ(box.rMax, 50);
        if (box.gMax <= cut)
            ++below;
        if (box.gMin > cut)
            ++above;
    }
    EXPECT_EQ(below, 1);
    EXPECT_EQ(above, 1);
}

TEST(ColourReduction, TwoColoursOfBlackAndWhiteHalves) {
    std::vector<uint32_t> pixels(64, Rgb(0, 0, 0));
    std::fill(pixels.begin() + 32, pixels.end(), Rgb(255, 255, 255));
    // A few greys keep the cube larger than the target.
    pixels[40] = Rgb(250, 250, 250);
    pixels[3] = Rgb(5, 5, 5);
    CMedianCutQuantizer quantizer(2);
    ASSERT_EQ(quantizer.Build(pixels.data(), 8, 8), 2);
    std::vector<CPaletteEntry> palette;
    ASSERT_EQ(quantizer.GetPalette(palette), 2);
    std::vector<uint32_t> got = {EntryColour(palette[0]), EntryColour(palette[1])};
    std::sort(got.begin(), got.end());
    // Means: (5 + 31 x 0) / 32 = 0 and (250 + 31 x 255) / 32 = 254.
    EXPECT_EQ(got, (std::vector<uint32_t>{Rgb(0, 0, 0), Rgb(254, 254, 254)}));
}

TEST(ColourReduction, TargetOfOneGivesTheMeanColour) {
    const std::vector<uint32_t> pixels = {Rgb(0, 0, 0), Rgb(100, 50, 20), Rgb(200, 100, 40)};
    CMedianCutQuantizer quantizer(1);
    ASSERT_EQ(quantizer.Build(pixels.data(), 3, 1), 1);
    std::vector<CPaletteEntry> palette;
    ASSERT_EQ(quantizer.GetPalette(palette), 1);
    EXPECT_EQ(EntryColour(palette[0]), Rgb(100, 50, 20));
}

TEST(ColourReduction, EmptyPicturesAndUnknownDepths) {
    CMedianCutQuantizer quantizer(256);
    EXPECT_EQ(quantizer.Build(nullptr, 10, 10), 0);
    const uint32_t one = Rgb(1, 1, 1);
    EXPECT_EQ(quantizer.Build(&one, 0, 5), 0);
    std::vector<CPaletteEntry> palette;
    EXPECT_EQ(quantizer.GetPalette(palette), 0);
    CPaletteMapper mapper;
    const CPaletteEntry entry{1, 1, 1, 0};
    EXPECT_EQ(mapper.CreatePaletteImage(&one, 1, 1, 2, 1, &entry, 1.0f), nullptr);
    EXPECT_EQ(mapper.CreatePaletteImage(&one, 0, 1, 8, 1, &entry, 1.0f), nullptr);
    for (int bits : {1, 4, 8}) {
        const auto image = mapper.CreatePaletteImage(&one, 1, 1, bits, 1, &entry, 1.0f);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->ColourCount(), 1 << bits);
    }
}

TEST(ColourReduction, NearestIndexMatchesAWalkOverThePalette) {
    CRandomGenerator random(77);
    for (int round = 0; round < 20; ++round) {
        // Coarse palettes with repeated entries, so ties are common.
        std::vector<CPaletteEntry> palette;
        const int n = 1 + random.Next() % 256;
        for (int i = 0; i < n; ++i)
            palette.push_back({uint8_t(random.Next() % 8 * 32), uint8_t(random.Next() % 8 * 32),
                               uint8_t(random.Next() % 8 * 32), 0});
        CPaletteImage image(1, 1, 8);
        image.SetPalette(palette.data(), n);
        for (int i = 0; i < 2000; ++i) {
            const uint32_t p = Rgb(random.Next() % 256, random.Next() % 256, random.Next() % 256);
            ASSERT_EQ(image.NearestPaletteIndex(p), BruteNearest(palette, p));
            // Cached: the same answer again.
            ASSERT_EQ(image.NearestPaletteIndex(p), BruteNearest(palette, p));
        }
    }
}

TEST(ColourReduction, StrengthZeroMapsEachPixelToItsNearestColour) {
    CRandomGenerator random(5);
    const int w = 31, h = 17;
    std::vector<uint32_t> pixels;
    for (int i = 0; i < w * h; ++i)
        pixels.push_back(Rgb(random.Next() % 256, random.Next() % 256, random.Next() % 256));
    const std::vector<CPaletteEntry> palette = {
        {0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}};
    CPaletteMapper mapper;
    const auto image = mapper.CreatePaletteImage(pixels.data(), w, h, 4, 5, palette.data(), 0.0f);
    ASSERT_TRUE(image);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(image->PixelIndex(x, y), BruteNearest(palette, pixels[size_t(y * w + x)]));
}

TEST(ColourReduction, DitheringKeepsTheMeanTone) {
    const std::vector<CPaletteEntry> palette = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    for (int grey : {32, 100, 128, 200}) {
        const int w = 64, h = 64;
        const std::vector<uint32_t> pixels(size_t(w * h), Rgb(grey, grey, grey));
        CPaletteMapper mapper;
        const auto image = mapper.CreatePaletteImage(pixels.data(), w, h, 1, 2, palette.data(), 1);
        ASSERT_TRUE(image);
        int white = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                white += image->PixelIndex(x, y);
        EXPECT_NEAR(double(white) / (w * h), grey / 255.0, 0.02) << "grey " << grey;
    }
}

TEST(ColourReduction, DiffusedPixelsOnlyWhenAsked) {
    const int w = 20, h = 10;
    std::vector<uint32_t> pixels;
    for (int i = 0; i < w * h; ++i)
        pixels.push_back(Rgb(i % 256, (i * 3) % 256, 90) & 0x7FFFFFFFu);
    const std::vector<uint32_t> before = pixels;
    const std::vector<CPaletteEntry> palette = {{0, 0, 0, 0}, {200, 200, 200, 0}, {0, 0, 255, 0}};
    std::vector<uint32_t> diffused(pixels.size());
    CPaletteMapper mapper;
    const auto image =
        mapper.CreatePaletteImage(pixels.data(), w, h, 8, 3, palette.data(), 1, diffused.data());
    ASSERT_TRUE(image);
    EXPECT_EQ(pixels, before);
    EXPECT_NE(diffused, before);
    // Each pixel took the colour nearest to its value with the error it
    // received; alpha is left alone.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t d = diffused[size_t(y * w + x)];
            EXPECT_EQ(image->PixelIndex(x, y), BruteNearest(palette, d));
            EXPECT_EQ(d >> 24, before[size_t(y * w + x)] >> 24);
        }
    // The bottom-left pixel is mapped first and receives no error.
    EXPECT_EQ(diffused[size_t((h - 1) * w)], before[size_t((h - 1) * w)]);

    // Dithering in place: the source is the output.
    std::vector<uint32_t> inPlace = before;
    mapper.CreatePaletteImage(inPlace.data(), w, h, 8, 3, palette.data(), 1, inPlace.data());
    EXPECT_EQ(inPlace, diffused);
}

// A picture of more pixels than the quantizer cuts from is sampled, and
// keeps the palette rule of a picture held whole: few colours are kept as
// they are, in order of first appearance, even a colour of one pixel the
// sample passes by; many are cut from the sample, as near the picture's own
// means as a level or two. Handed over in pieces of any size, the picture
// gets the palette it gets whole.
TEST(ColourReduction, APictureBeyondTheSampleKeepsThePaletteRule) {
    const int w = 2053, h = 2053; // more pixels than kMaxQuantizedColours
    ASSERT_GT(int64_t(w) * h, kMaxQuantizedColours);
    const auto palettesOf = [&](const std::vector<uint32_t>& pixels, int colours) {
        std::vector<std::vector<CPaletteEntry>> palettes;
        for (const size_t piece : {pixels.size(), size_t(777)}) {
            CMedianCutQuantizer quantizer(colours);
            int n = 0;
            if (piece == pixels.size()) {
                n = quantizer.Build(pixels.data(), w, h);
            } else {
                quantizer.Begin(int64_t(pixels.size()));
                for (size_t at = 0; at < pixels.size(); at += piece)
                    quantizer.Add(pixels.data() + at, std::min(piece, pixels.size() - at));
                n = quantizer.Finish();
            }
            palettes.emplace_back();
            EXPECT_EQ(quantizer.GetPalette(palettes.back()), n) << piece;
        }
        for (size_t i = 1; i < palettes.size(); ++i) {
            EXPECT_EQ(palettes[i].size(), palettes[0].size()) << i;
            for (size_t e = 0; e < std::min(palettes[i].size(), palettes[0].size()); ++e)
                EXPECT_EQ(EntryColour(palettes[i][e]), EntryColour(palettes[0][e])) << i;
        }
        return palettes[0];
    };

    // Grey 10 everywhere, one pixel of grey 12 near the end and a row of
    // grey 11 after it: a box of volume 27, within 256.
    std::vector<uint32_t> few(size_t(w) * size_t(h), Rgb(10, 10, 10));
    few[few.size() - size_t(w) - 5] = Rgb(12, 12, 12);
    std::fill(few.end() - w, few.end(), Rgb(11, 11, 11));
    std::vector<uint32_t> got;
    for (const CPaletteEntry& e : palettesOf(few, 256))
        got.push_back(EntryColour(e));
    EXPECT_EQ(got, (std::vector<uint32_t>{Rgb(10, 10, 10), Rgb(12, 12, 12), Rgb(11, 11, 11)}));

    // Four quarters of a red ramp, a green ramp, a blue ramp and grey: each
    // of the 4 entries within two levels of the mean of its quarter.
    std::vector<uint32_t> many(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int ramp = 40 + (x * 7 + y * 3) % 60;
            const int quarter = (y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1);
            many[size_t(y) * size_t(w) + size_t(x)] = quarter == 0   ? Rgb(ramp + 150, 0, 0)
                                                      : quarter == 1 ? Rgb(0, ramp + 150, 0)
                                                      : quarter == 2 ? Rgb(0, 0, ramp + 150)
                                                                     : Rgb(ramp, ramp, ramp);
        }
    const std::vector<CPaletteEntry> palette = palettesOf(many, 4);
    ASSERT_EQ(palette.size(), 4u);
    for (const uint32_t mean : {Rgb(219, 0, 0), Rgb(0, 219, 0), Rgb(0, 0, 219), Rgb(69, 69, 69)}) {
        const bool found = std::any_of(palette.begin(), palette.end(), [&](const CPaletteEntry& e) {
            return std::abs(e.red - int(mean >> 16 & 0xFF)) <= 2 &&
                   std::abs(e.green - int(mean >> 8 & 0xFF)) <= 2 &&
                   std::abs(e.blue - int(mean & 0xFF)) <= 2;
        });
        EXPECT_TRUE(found) << std::hex << mean;
    }
}

// Rows that come a band at a time (a frame read back from its surface) are
// mapped to the indices the whole picture gets, however the bands fall:
// each band is mapped from the state the diffusion reached at its foot.
TEST(ColourReduction, BandsAreMappedAsThePictureWhole) {
    const std::vector<CPaletteEntry> palette = {
        {0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}, {0, 200, 0, 0}, {90, 90, 90, 0}};
    const int w = 37, h = 50;
    std::vector<uint32_t> pixels;
    for (int i = 0; i < w * h; ++i)
        pixels.push_back(Rgb(i * 7 % 256, i * 13 % 256, i / 7 % 256));
    CPaletteMapper whole;
    const auto expected = whole.CreatePaletteImage(pixels.data(), w, h, 8, 5, palette.data(), 1);
    ASSERT_TRUE(expected);

    for (const int band : {1, 7, 16, 49, 50}) {
        CBandedTestRows rows(pixels, w, band);
        CPaletteImage picture(w, band, 8);
        CPaletteMapper mapper;
        ASSERT_TRUE(mapper.BeginBands(picture, 5, palette.data(), rows, w, h, 1.0f)) << band;
        for (int b = 0; b * band < h; ++b) {
            ASSERT_TRUE(mapper.MapBand(picture, rows, b)) << band;
            for (int y = 0; y < std::min(band, h - b * band); ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(picture.PixelIndex(x, y), expected->PixelIndex(x, b * band + y))
                        << "bands of " << band << ", pixel " << x << "," << b * band + y;
        }
    }
}

} // namespace
