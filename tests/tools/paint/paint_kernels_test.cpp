// The pixel kernels of the paint tools: flood fill, eraser dabs, spray
// cells and the retouch dabs, on small blocks whose results are counted by
// hand.
#include "tools/paint/paint_kernels.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct CTestBlock {
    CTestBlock(int w, int h, uint32_t fill)
        : pixels(size_t(w) * size_t(h), fill), width(w), height(h) {}
    CPixelBlock Block() {
        return CPixelBlock{pixels.data(), selection.empty() ? nullptr : selection.data(), width,
                           height};
    }
    uint32_t& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> selection;
    int width;
    int height;
};

// A mask of w x h bytes centred on the dab point, all of value.
CByteMask Mask(int w, int h, uint8_t value) {
    CByteMask mask;
    mask.Allocate(w, h, value);
    mask.left = -(w / 2);
    mask.top = -(h / 2);
    return mask;
}

TEST(FloodFill, ToleranceZeroFillsOnlyExactlyEqualPixelsAlphaIncluded) {
    CTestBlock t(5, 1, 0xFF112233u);
    t.At(2, 0) = 0xFE112233u; // differs in alpha alone
    FloodFill(t.Block(), 0, 0, 0xFF0000FFu, 0);
    EXPECT_EQ(t.At(0, 0), 0xFF0000FFu);
    EXPECT_EQ(t.At(1, 0), 0xFF0000FFu);
    EXPECT_EQ(t.At(2, 0), 0xFE112233u);
    EXPECT_EQ(t.At(3, 0), 0xFF112233u); // beyond the wall
}

// A full-height column already of the fill colour (within tolerance of
// the clicked grey) does not stop the fill: the far side is reached.
TEST(FloodFill, PassesPixelsThatAlreadyHaveTheFillColour) {
    const uint32_t fill = 0xFF909090u;
    CTestBlock t(8, 4, 0xFF808080u);
    for (int y = 0; y < 4; ++y)
        t.At(3, y) = fill;
    const RECT reached = FloodFill(t.Block(), 0, 0, fill, 36);
    for (uint32_t p : t.pixels)
        ASSERT_EQ(p, fill);
    EXPECT_TRUE((reached == RECT{0, 0, 8, 4}));
}

// A selection that cuts the area in two: the fill reaches the far part
// through the unselected column and leaves that column as it was; a half
// selected transparent pixel gets the colour at half its alpha, a half
// selected opaque one stays opaque.
TEST(FloodFill, SpreadsThroughUnselectedPixelsAndBlendsPartlySelectedOnes) {
    CTestBlock t(6, 2, 0x00000000u);
    t.selection.assign(12, 255);
    t.selection[2] = t.selection[8] = 0; // column 2 unselected
    t.selection[5] = 128;                // (5, 0): transparent, half selected
    FloodFill(t.Block(), 0, 0, 0xFF00FF00u, 0);
    EXPECT_EQ(t.At(0, 1), 0xFF00FF00u);
    EXPECT_EQ(t.At(2, 0), 0u);
    EXPECT_EQ(t.At(4, 1), 0xFF00FF00u);
    EXPECT_EQ(t.At(5, 0), 0x7F00FF00u);

    CTestBlock opaque(1, 1, 0xFFFF0000u);
    opaque.selection.assign(1, 128);
    FloodFill(opaque.Block(), 0, 0, 0xFF0000FFu, 0);
    EXPECT_EQ(opaque.At(0, 0) >> 24, 0xFFu);
    EXPECT_NE(opaque.At(0, 0), 0xFFFF0000u);
}

TEST(EraseDab, WeighsTheTipBySelectionAndLeavesPixelsOutsideTheTip) {
    struct Case {
        uint8_t selection, mask;
        uint32_t before, after;
    };
    const Case cases[] = {
        {128, 0, 0xC8102030u, (uint32_t((127 * 200) >> 8) << 24) | 0x102030u}, // 127/256 kept
        {255, 0, 0xFF102030u, 0u},                                             // cleared entirely
        {255, 255, 0xC8102030u, 0xC8102030u},                                  // outside the tip
        {128, 255, 0xC8102030u, 0xC8102030u},
        {0, 0, 0xC8102030u, 0xC8102030u},
        {255, 128, 0xFF102030u, (uint32_t((128 * 255) >> 8) << 24) | 0x102030u},
    };
    for (const Case& c : cases) {
        CTestBlock t(1, 1, c.before);
        t.selection.assign(1, c.selection);
        EraseDab(t.Block(), POINT{0, 0}, Mask(1, 1, c.mask));
        EXPECT_EQ(t.At(0, 0), c.after) << int(c.selection) << " " << int(c.mask);
    }
}

TEST(BlurDab, NeverChangesTheOutermostPixelsOfTheBlock) {
    CTestBlock t(6, 6, 0);
    for (int i = 0; i < 36; ++i)
        t.pixels[size_t(i)] = (i % 2) ? 0xFFFFFFFFu : 0xFF000000u;
    const std::vector<uint32_t> before = t.pixels;
    CArgbImage snapshot(RECT{0, 0, 6, 6});
    std::copy(before.begin(), before.end(), snapshot.Pixels());
    BlurDab(t.Block(), snapshot, Mask(16, 16, 255), POINT{3, 3});
    int innerChanged = 0;
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            const bool edge = x == 0 || y == 0 || x == 5 || y == 5;
            if (edge)
                EXPECT_EQ(t.At(x, y), before[size_t(y * 6 + x)]) << x << "," << y;
            else
                innerChanged += t.At(x, y) != before[size_t(y * 6 + x)];
        }
    }
    EXPECT_EQ(innerChanged, 16);
}

TEST(ToneTableDab, HalfSelectedPixelsMoveHalfwayInBothModes) {
    std::array<int, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = 200;
    for (int mode : {0, 1}) {
        CTestBlock t(1, 1, 0x80646464u);
        t.selection.assign(1, 128);
        ToneTableDab(t.Block(), Mask(1, 1, 255), POINT{0, 0}, table, mode);
        // 100 + trunc(100 x 128 / 255) = 150; alpha untouched.
        EXPECT_EQ(t.At(0, 0), 0x80969696u) << "mode " << mode;
    }
    // Full selection takes the table value outright.
    CTestBlock full(1, 1, 0xFF646464u);
    ToneTableDab(full.Block(), Mask(1, 1, 255), POINT{0, 0}, table, 0);
    EXPECT_EQ(full.At(0, 0), 0xFFC8C8C8u);
}

TEST(TextureDab, AnEmptyTexturePaintsNothingAndATextureTilesFromTheOrigin) {
    CTestBlock t(4, 1, 0u);
    TextureDab(t.Block(), CArgbImage{}, Mask(3, 3, 255), POINT{1, 0});
    EXPECT_EQ(t.At(1, 0), 0u);
    CArgbImage texture(RECT{0, 0, 2, 1});
    texture.Pixels()[0] = 0xFFFF0000u;
    texture.Pixels()[1] = 0xFF0000FFu;
    TextureDab(t.Block(), texture, Mask(5, 1, 255), POINT{2, 0});
    EXPECT_EQ(t.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(t.At(1, 0), 0xFF0000FFu);
    EXPECT_EQ(t.At(2, 0), 0xFFFF0000u);
    EXPECT_EQ(t.At(3, 0), 0xFF0000FFu);
}

// Degree 0 carries nothing: every deposit is the pixel's own colour.
TEST(DaubDab, DegreeZeroLeavesTheCanvasAsItWas) {
    CTestBlock t(8, 1, 0);
    for (int x = 0; x < 8; ++x)
        t.At(x, 0) = 0xFF000000u | uint32_t(x * 30);
    const std::vector<uint32_t> before = t.pixels;
    CRetouchStroke stroke;
    const CByteMask mask = Mask(3, 1, 255);
    DaubDab(t.Block(), mask, POINT{1, 0}, 0.0f, true, stroke);
    for (int x = 2; x < 7; ++x)
        DaubDab(t.Block(), mask, POINT{x, 0}, 0.0f, false, stroke);
    EXPECT_EQ(t.pixels, before);
    // Degree 1 carries the first pixel's colour along.
    CRetouchStroke carry;
    DaubDab(t.Block(), mask, POINT{1, 0}, 1.0f, true, carry);
    DaubDab(t.Block(), mask, POINT{2, 0}, 1.0f, false, carry);
    EXPECT_EQ(t.At(2, 0), before[1]);
}

TEST(Spray, SizeTwentyDegreeTwentyTriesEightyCellsInsideTheDisc) {
    CSprayPattern pattern;
    CRandomGenerator random(7);
    pattern.Build(20, random);
    EXPECT_EQ(pattern.CellsPerTick(20), 80);
    EXPECT_EQ(pattern.CellsPerTick(0), 400);
    EXPECT_EQ(SprayPeriodMs(90), 40);
    EXPECT_EQ(SprayPeriodMs(5), 125);
    CTestBlock t(40, 40, 0u);
    const int painted = pattern.Spray(t.Block(), 20, 20, 20, 0xFFFF0000u, false, random);
    int count = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            if (t.At(x, y) == 0)
                continue;
            ++count;
            const int dx = x - 20, dy = y - 20;
            EXPECT_LE(dx * dx + dy * dy, 100) << x << "," << y;
        }
    }
    // A cell may come round twice in one tick.
    EXPECT_LE(count, painted);
    EXPECT_GT(count, 0);
    EXPECT_LE(painted, 80);
    // The same seed sprays the same cells.
    CSprayPattern again;
    CRandomGenerator same(7);
    again.Build(20, same);
    CTestBlock u(40, 40, 0u);
    again.Spray(u.Block(), 20, 20, 20, 0xFFFF0000u, false, same);
    EXPECT_EQ(u.pixels, t.pixels);
}

// Spacing 10 along three segments of 4, 4 and 12 pixels: the first dab
// after the press lies 10 pixels on, in the third segment.
TEST(RetouchStrokeWalk, CarriesLeftoverPixelsAcrossSegments) {
    CPaintBrush brush;
    brush.size = 10.0f;
    brush.spacing = 100.0f;
    CRetouchStroke stroke;
    std::vector<std::pair<POINT, bool>> dabs;
    auto record = [&](const POINT& p, bool pickUp) { dabs.push_back({p, pickUp}); };
    RetouchStrokeWalk(brush, POINT{0, 0}, POINT{4, 0}, true, stroke, record);
    RetouchStrokeWalk(brush, POINT{4, 0}, POINT{8, 0}, false, stroke, record);
    RetouchStrokeWalk(brush, POINT{8, 0}, POINT{20, 0}, false, stroke, record);
    ASSERT_EQ(dabs.size(), 2u);
    EXPECT_EQ(dabs[0].first.x, 0);
    EXPECT_TRUE(dabs[0].second);
    EXPECT_EQ(dabs[1].first.x, 10);
    EXPECT_FALSE(dabs[1].second);
}

} // namespace
