/*
 * Checks the pixel arithmetic behind painting a dab: weighted mixing, averaging, and stamping a
 * dab into a pixel block. The stamping tests build a small canvas with a selection byte per pixel,
 * hand it over as a block, stamp into a rectangle and read the pixels back. They cover partial
 * selection, kept alpha, clipping and a block without a selection, and compare opaque rows with a
 * plain per-pixel calculation. The wet variant also carries cells from one dab to the next.
 */
#include "foundation/raster/blend_over.h"
#include "paint/pixel_blend.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each channel is p + ((q - p) x weight >> 7), so weight 0 gives p and 128 gives q. The shift
// rounds down for negative differences too: in the last case 255 to 0 at 32 is 255 + floor(-63.75)
// = 191, or BF.
TEST(BlendPixelsMmx, MixesEveryChannelWithSevenBitWeight) {
    struct Case {
        uint32_t p, q;
        int weight;
        uint32_t expected;
    } cases[] = {
        {0x00000000, 0xFFFFFFFF, 128, 0xFFFFFFFF},
        {0x00000000, 0xFFFFFFFF, 64, 0x7F7F7F7F}, // 255 x 64 >> 7 = 127
        {0xFFFFFFFF, 0x00000000, 64, 0x7F7F7F7F}, // 255 + floor(-127.5) = 127
        {0x12345678, 0x9ABCDEF0, 0, 0x12345678},
        {0x10FF0080, 0x20008040, 32, 0x14BF2070},
    };
    for (const Case& c : cases) {
        uint32_t out = 0;
        BlendPixelsMmx(c.p, c.q, out, c.weight);
        EXPECT_EQ(out, c.expected) << std::hex << c.p << " " << c.q << " " << c.weight;
    }
}

TEST(AverageArgb, RoundsHalvesUp) {
    uint32_t out = 0;
    AverageArgb(0x01FF0004, 0x02000004, out);
    // 1,2 -> 2; 255,0 -> 128; 0,0 -> 0; 4,4 -> 4.
    EXPECT_EQ(out, 0x02800004u);
}

struct Canvas {
    int width, height;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> selection;
    Canvas(int w, int h, uint32_t fill, uint8_t selected = 255)
        : width(w), height(h), pixels(size_t(w * h), fill), selection(size_t(w * h), selected) {}
    // The block points into the two vectors, so it is valid only while the canvas lives and
    // neither vector reallocates.
    CPixelBlock Block() { return CPixelBlock{pixels.data(), selection.data(), width, height}; }
    uint32_t At(int x, int y) const { return pixels[size_t(y * width + x)]; }
};

TEST(StampColorDab, PartialSelectionScalesTheDabAlpha) {
    Canvas canvas(3, 1, 0xFFFFFFFF);
    canvas.selection = {0, 128, 255};
    const uint32_t dab[3] = {0xFF000000, 0xFF000000, 0xFF000000};
    StampColorDab(dab, canvas.Block(), RECT{0, 0, 3, 1}, false);
    EXPECT_EQ(canvas.At(0, 0), 0xFFFFFFFFu); // unselected
    // alpha (128 x 255) >> 8 = 127; 255 + floor(-255 x 127 / 256) = 128.
    EXPECT_EQ(canvas.At(1, 0), 0xFF808080u);
    EXPECT_EQ(canvas.At(2, 0), 0xFF000000u);
}

// With alpha kept, a selection of 1 already takes the dab's full colour, although scaling by it
// would give (1 x 255) >> 8 = 0. A selection of 0 still protects the pixel, and a fully clear
// pixel is left as it is.
TEST(StampColorDab, KeepAlphaLeavesClearPixelsAndPaintsHalfSelectedOnesFully) {
    Canvas canvas(3, 1, 0x80FFFFFF, 1);
    canvas.pixels[0] = 0x00FFFFFF;
    canvas.selection[2] = 0;
    const uint32_t dab[3] = {0xFF102030, 0xFF102030, 0xFF102030};
    StampColorDab(dab, canvas.Block(), RECT{0, 0, 3, 1}, true);
    EXPECT_EQ(canvas.At(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(canvas.At(1, 0), 0x80102030u); // colour taken, alpha kept
    EXPECT_EQ(canvas.At(2, 0), 0x80FFFFFFu);
}

// The rectangle's right and bottom edges are exclusive, so one that starts at x = 4 misses a block
// four pixels wide. The dab is a single colour, so this checks how many pixels change, not which
// dab pixel lands where.
TEST(StampColorDab, ClipsToTheBlock) {
    struct Case {
        RECT rect;
        int changed;
    } cases[] = {
        {RECT{-1, -1, 1, 1}, 1}, // only its bottom-right pixel lies inside
        {RECT{3, 3, 5, 5}, 1},   // only its top-left pixel
        {RECT{4, 0, 6, 2}, 0},   // wholly right of the block
        {RECT{-2, -2, 0, 0}, 0}, // wholly above and left
        {RECT{1, 1, 3, 3}, 4},
    };
    for (const Case& c : cases) {
        Canvas canvas(4, 4, 0xFFFFFFFF);
        const uint32_t dab[4] = {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000};
        StampColorDab(dab, canvas.Block(), c.rect, false);
        int changed = 0;
        for (uint32_t p : canvas.pixels)
            changed += p != 0xFFFFFFFF;
        EXPECT_EQ(changed, c.changed) << c.rect.left << "," << c.rect.top;
    }
}

// Rows over an opaque canvas take a branch-free path; it must give what the
// per-pixel rule gives, for every dab alpha and selection value.
TEST(StampColorDab, OpaqueRowsMatchThePerPixelRule) {
    // The fixed seed repeats the same rounds on each run, so a failing round number can be
    // reproduced.
    CRandomGenerator random(20240601);
    auto word = [&] {
        return (uint32_t(random.Next()) << 17) ^ (uint32_t(random.Next()) << 2) ^
               uint32_t(random.Next());
    };
    for (int round = 0; round < 50; ++round) {
        const int w = 1 + random.Next() % 40, h = 1 + random.Next() % 5;
        Canvas canvas(w, h, 0);
        std::vector<uint32_t> dab(size_t(w * h));
        for (size_t i = 0; i < dab.size(); ++i) {
            canvas.pixels[i] = 0xFF000000u | word();
            // Dab alphas around the edge cases 0, 1, 254 and 255 as well as at random.
            const uint32_t alphas[] = {0, 1, 254, 255, uint32_t(random.Next() & 0xFF)};
            dab[i] = (alphas[random.Next() % 5] << 24) | (word() & 0xFFFFFF);
            const uint8_t selections[] = {0, 1, 128, 255, uint8_t(random.Next())};
            canvas.selection[i] = selections[random.Next() % 5];
        }
        // The copy must be taken before stamping, because the expected result is worked out from
        // the untouched canvas.
        std::vector<uint32_t> expected = canvas.pixels;
        for (size_t i = 0; i < dab.size(); ++i) {
            const uint32_t sel = canvas.selection[i], a = dab[i] >> 24;
            if (sel == 0 || a == 0)
                continue;
            // Full selection is a case of its own because (255 x 255) >> 8 is 254, which would
            // make an opaque dab slightly transparent.
            const uint32_t scaled = sel == 255 ? a : (sel * a) >> 8;
            expected[i] = BlendPixelOver((dab[i] & 0xFFFFFF) | (scaled << 24), expected[i]);
        }
        StampColorDab(dab.data(), canvas.Block(), RECT{0, 0, w, h}, false);
        ASSERT_EQ(canvas.pixels, expected) << "round " << round;
    }
}

TEST(StampColorDab, ABlockWithoutSelectionIsWhollySelected) {
    CArgbImage image(RECT{0, 0, 3, 2});
    image.Fill(0xFFFFFFFF);
    const uint32_t dab[2] = {0x80000000, 0xFF000000};
    StampColorDab(dab, BlockOf(image), RECT{1, 1, 3, 2}, false);
    EXPECT_EQ(image.Row(0)[1], 0xFFFFFFFFu);
    // Half alpha over white: 255 + floor(-255 x 128 / 256) = 255 - 128 = 127, or 7F.
    EXPECT_EQ(image.Row(1)[1], 0xFF7F7F7Fu);
    EXPECT_EQ(image.Row(1)[2], 0xFF000000u);
}

TEST(StampWetColorDab, FirstDabOnlyLoadsThePaintAndLaterDabsMixIt) {
    Canvas canvas(2, 1, 0xFF000000);
    canvas.pixels[1] = 0xFFFFFFFF;
    const uint32_t dab[2] = {0xFF0000FF, 0xFF0000FF};
    std::vector<COilCell> wet(2);
    // This cell looks loaded from an earlier stroke. The first dab must overwrite it with the
    // canvas colour rather than mix with it.
    wet[0].loaded = 1;
    wet[0].colour = 0x12345678;
    StampWetColorDab(dab, canvas.Block(), RECT{0, 0, 2, 1}, false, true, wet.data());
    EXPECT_EQ(canvas.At(0, 0), 0xFF000000u);
    EXPECT_EQ(canvas.At(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(wet[0].colour, 0xFF000000u);
    EXPECT_EQ(wet[1].colour, 0xFFFFFFFFu);
    EXPECT_EQ(wet[1].loaded, 1);

    // Changing the canvas between the dabs shows that the second one picks up the current pixel:
    // (0 + 128 + 1) >> 1 = 64, or 40, in each colour channel. The mixture goes to the cell, while
    // the canvas takes the opaque dab's own blue.
    canvas.pixels[0] = 0xFF808080;
    StampWetColorDab(dab, canvas.Block(), RECT{0, 0, 2, 1}, false, false, wet.data());
    EXPECT_EQ(wet[0].colour, 0xFF404040u); // half way from black to the canvas grey
    EXPECT_EQ(canvas.At(0, 0), 0xFF0000FFu);
}

} // namespace
