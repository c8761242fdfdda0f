// Blur against a plain window sum, its worked extents and borders; Mosaic's
// tiles.
#include "effect_pass.h"
#include "foundation/io/random_generator.h"
#include "imagefx/blur_effect.h"
#include "imagefx/mosaic_effect.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Runs the blur and the mosaic over small pictures and compares the results with sums added up
// here pixel by pixel. The random pictures are drawn from a given seed. The blur's expected
// picture is made by averaging along the rows and then averaging that result down the columns,
// with extents asked of the effect itself, so a table of worked extents checks those separately.
// The mosaic is handled the same way: its tile size has its own table, and its tiles are compared
// with plain means.
CTestPicture RandomPicture(int width, int height, uint64_t seed) {
    CTestPicture picture = FilledPicture(width, height, 0);
    CRandomGenerator random(seed);
    for (uint32_t& p : picture.pixels)
        p = uint32_t(random.Next()) << 17 ^ uint32_t(random.Next()) << 2 ^ uint32_t(random.Next());
    return picture;
}

// The mean of q[i - e] .. q[i + e - 1] along one axis with pixels past
// either end counted as transparent black, channel by channel, the sums
// divided by 2 e: the blur's result wherever the picture is at least 2 e
// long.
CTestPicture WindowMean(const CTestPicture& in, int e, bool alongRows) {
    CTestPicture out = in;
    const int w = in.size.cx, h = in.size.cy;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t sums[4] = {0, 0, 0, 0};
            // The window holds 2 e pixels and reaches one pixel farther back than forward: with e
            // = 4, pixel 10 averages pixels 6 to 13.
            for (int k = -e; k < e; ++k) {
                const int xx = alongRows ? x + k : x, yy = alongRows ? y : y + k;
                // A skipped pixel still counts in the divisor, so an opaque line loses alpha near
                // its ends.
                if (xx < 0 || yy < 0 || xx >= w || yy >= h)
                    continue;
                for (int c = 0; c < 4; ++c)
                    sums[c] += in.At(xx, yy) >> (8 * c) & 0xFF;
            }
            // Each sum is at most 2 e x 255, so its truncated quotient fits a byte and cannot
            // spill into the next channel.
            uint32_t p = 0;
            for (int c = 0; c < 4; ++c)
                p |= sums[c] / uint32_t(2 * e) << (8 * c);
            out.At(x, y) = p;
        }
    }
    return out;
}

TEST(BlurEffect, ExtentsFollowDirectionAndDegree) {
    struct CCase {
        float direction, degree;
        CPixelSize size, extents;
    };
    // An extent is the degree times the cosine or sine of the direction, truncated, without its
    // sign and held to the side less one. 45 and 10 give 7.07, so 7 both ways; 180 and 4 give -4,
    // so 4; 500 along 40 pixels gives 39.
    const CCase cases[] = {
        {0, 4, {40, 30}, {4, 0}},
        {90, 4, {40, 30}, {0, 4}}, // cos 90 is a hair above 0: truncated away
        {45, 10, {40, 30}, {7, 7}},
        {180, 4, {40, 30}, {4, 0}},
        {0, 500, {40, 30}, {39, 0}},
        {90, 500, {40, 30}, {0, 29}},
        {0, 4, {1, 1}, {0, 0}},
        {0, std::numeric_limits<float>::quiet_NaN(), {40, 30}, {0, 0}},
        {0, 1e30f, {40, 30}, {39, 0}},
    };
    for (const CCase& c : cases) {
        CBlurEffect blur;
        blur.direction = c.direction;
        blur.Key().value = c.degree;
        EXPECT_EQ(blur.Extents(c.size), c.extents) << c.direction << " " << c.degree;
    }
}

TEST(BlurEffect, MatchesThePlainWindowMeanAlongEachAxis) {
    const CTestPicture in = RandomPicture(37, 23, 11);
    struct CCase {
        float direction, degree;
    };
    // Every extent here is at most half the side it runs along, as the plain mean requires: 8 at
    // 30 degrees gives 6.93, so 6, and a window of 12 in 37 columns.
    for (const CCase c : {CCase{0, 4}, CCase{90, 5}, CCase{30, 8}, CCase{0, 1}}) {
        SCOPED_TRACE(c.direction);
        CBlurEffect blur;
        blur.direction = c.direction;
        blur.Key().value = c.degree;
        const CPixelSize e = blur.Extents(in.size);
        CTestPicture expected = in;
        // The columns average the already truncated bytes of the rows, so swapping the two steps
        // could change the last level. An extent of 0 must be skipped, as the mean would divide by
        // 0.
        if (e.cx > 0)
            expected = WindowMean(expected, e.cx, true);
        if (e.cy > 0)
            expected = WindowMean(expected, e.cy, false);
        EXPECT_EQ(RunEffectPass(blur, in).pixels, expected.pixels);
    }
}

TEST(BlurEffect, LeftmostPixelIsTheFirstFourOverEight) {
    CTestPicture in = FilledPicture(10, 1, 0);
    for (int x = 0; x < 10; ++x)
        in.At(x, 0) = MakeArgb(255, uint32_t(10 * x), 0, 0);
    // The default direction and degree are used. The quotients 7.5 and 127.5 are truncated, not
    // rounded.
    CBlurEffect blur;
    const CTestPicture out = RunEffectPass(blur, in);
    // (0 + 10 + 20 + 30) / 8 and 1020 / 8.
    EXPECT_EQ(out.At(0, 0), MakeArgb(127, 7, 0, 0));
}

TEST(BlurEffect, AnOpaquePictureFadesAtItsBordersOnly) {
    const CTestPicture in = FilledPicture(20, 12, 0xFF336699);
    CBlurEffect blur;
    blur.direction = 45;
    // 5.7 x 0.7071 is 4.03, just enough to truncate to 4 on both axes.
    blur.Key().value = 5.7f; // 4 x 4
    const CTestPicture out = RunEffectPass(blur, in);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 20; ++x) {
            // The window q[i - 4] .. q[i + 3] is whole from i = 4 up to
            // i = 16, whose window ends on the last pixel.
            const bool border = x < 4 || x > 16 || y < 4 || y > 8;
            // Down the 12 rows the last whole window is that of y = 8, which ends on row 11. A
            // border pixel lacks at least one of its 8 samples, which leaves an alpha of at most
            // 1785 / 8 = 223.
            if (border)
                EXPECT_LT(ArgbAlpha(out.At(x, y)), 255u) << x << "," << y;
            else
                EXPECT_EQ(out.At(x, y), 0xFF336699u) << x << "," << y;
        }
    }
}

TEST(BlurEffect, NoExtentCopiesAndAHugeDegreeStaysInside) {
    const CTestPicture in = RandomPicture(9, 5, 3);
    CBlurEffect blur;
    // Half a pixel truncates to an extent of 0 on both axes.
    blur.Key().value = 0.5f;
    EXPECT_EQ(RunEffectPass(blur, in).pixels, in.pixels);
    blur.direction = 30;
    blur.Key().value = 1e6f;
    // Nothing is compared from here on: the runs only have to finish with windows longer than the
    // picture, and with sides of one pixel.
    RunEffectPass(blur, in);
    for (const CPixelSize size : {CPixelSize{1, 7}, CPixelSize{7, 1}, CPixelSize{2, 2}})
        RunEffectPass(blur, RandomPicture(size.cx, size.cy, 5));
}

TEST(MosaicEffect, TilesTakeTheirMeanAndTheLastOnesWhatIsLeft) {
    const CTestPicture in = RandomPicture(30, 20, 9);
    CMosaicEffect mosaic;
    mosaic.Key().value = 100;
    EXPECT_EQ(mosaic.TileSize(in.size), 20);
    const CTestPicture out = RunEffectPass(mosaic, in);
    const auto mean = [&](int x0, int x1) {
        uint64_t sums[4] = {0, 0, 0, 0};
        for (int y = 0; y < 20; ++y)
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 4; ++c)
                    sums[c] += in.At(x, y) >> (8 * c) & 0xFF;
        // The divisor is the number of pixels really in the tile: 400 for the left one, 200 for
        // the 10 columns left over.
        const uint64_t n = uint64_t(20 * (x1 - x0));
        uint32_t p = 0;
        for (int c = 0; c < 4; ++c)
            p |= uint32_t(sums[c] / n) << (8 * c);
        return p;
    };
    const uint32_t left = mean(0, 20), right = mean(20, 30);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(out.At(x, y), x < 20 ? left : right) << x << "," << y;
}

TEST(MosaicEffect, TileSizeIsTheCubeOfTheDegree) {
    struct CCase {
        float degree;
        CPixelSize size;
        int tile;
    };
    // The size is the cube of a hundredth of the degree times the shorter side: 50 gives 0.125 x
    // 200 = 25. The 1.6 of degree 20 counts as no tile, and the upper limit is the longer side.
    const CCase cases[] = {
        {4, {300, 200}, 0},     // 0.000064 x 200: copied
        {100, {300, 200}, 200}, // one 200 x 200 tile and one 100 x 200
        {50, {300, 200}, 25},
        {20, {300, 200}, 0},     // 1.6
        {1e6f, {300, 200}, 300}, // at most the whole picture
        {std::numeric_limits<float>::quiet_NaN(), {300, 200}, 0},
    };
    for (const CCase& c : cases) {
        CMosaicEffect mosaic;
        mosaic.Key().value = c.degree;
        EXPECT_EQ(mosaic.TileSize(c.size), c.tile) << c.degree;
    }
    CMosaicEffect mosaic;
    const CTestPicture in = RandomPicture(13, 11, 2);
    EXPECT_EQ(RunEffectPass(mosaic, in).pixels, in.pixels) << "the default Degree copies";
    // One tile now covers the whole picture, so all its pixels must share one mean.
    mosaic.Key().value = 1e6f;
    const CTestPicture one = RunEffectPass(mosaic, in);
    for (uint32_t p : one.pixels)
        EXPECT_EQ(p, one.pixels[0]);
}

} // namespace
