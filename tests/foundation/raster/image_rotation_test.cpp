/*
 * Checks the rotation and scaling of ARGB images and byte masks, and the polygon bounds helpers.
 * Most sources give each pixel its own value, so a test can tell where a pixel went and whether it
 * was dropped or repeated. The results are centred on the origin and carry a cleared margin of one
 * pixel, which is why the expected sizes are two larger than the scaled source and the comparisons
 * shift by one.
 */
#include "foundation/raster/argb_image.h"
#include "foundation/raster/byte_mask.h"
#include "foundation/raster/image_rotation.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace {

// Every pixel different: 0xFF000000 | y << 8 | x.
CArgbImage Numbered(int w, int h) {
    // The opaque alpha keeps each value non-zero, so a zero in a result means no source pixel
    // landed there. Coordinates must stay below 256 to remain distinct.
    CArgbImage image(RECT{0, 0, w, h});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.Row(y)[x] = 0xFF000000u | uint32_t(y) << 8 | uint32_t(x);
    return image;
}

TEST(RotateScaleImage, IdentityAddsAOnePixelMargin) {
    const CArgbImage source = Numbered(10, 6);
    CArgbImage out;
    RotateScaleImage(source, out, 0, 1, 1);
    // Half of 10 x 6 is 5 and 3; the margin makes that 6 and 4 on either side of the origin.
    EXPECT_EQ(out.rect, (RECT{-6, -4, 6, 4}));
    ASSERT_EQ(out.Width(), 12);
    ASSERT_EQ(out.Height(), 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 1 && x <= 10 && y >= 1 && y <= 6;
            // Each output pixel shows the source pixel under its centre.
            const uint32_t expected = inside ? source.Row(y - 1)[x - 1] : 0;
            EXPECT_EQ(out.Row(y)[x], expected) << x << "," << y;
        }
}

TEST(RotateScaleImage, QuarterAndHalfTurnsMoveEveryPixelOnce) {
    for (const CArgbImage& source : {Numbered(10, 6), Numbered(7, 5), Numbered(1, 4)}) {
        const int w = source.Width(), h = source.Height();
        for (float angle : {0.0f, 90.0f, 180.0f, 270.0f, -90.0f}) {
            CArgbImage out;
            RotateScaleImage(source, out, angle, 1, 1);
            std::multiset<uint32_t> seen;
            for (size_t i = 0; i < out.PixelCount(); ++i)
                if (out.Pixels()[i])
                    seen.insert(out.Pixels()[i]);
            // The total together with a count of one for each source value rules out both lost and
            // doubled pixels.
            ASSERT_EQ(seen.size(), size_t(w * h)) << w << "x" << h << " at " << angle;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    EXPECT_EQ(seen.count(source.Row(y)[x]), 1u) << angle << ": " << x << "," << y;
        }
    }
    const CArgbImage source = Numbered(10, 6);
    CArgbImage turned;
    RotateScaleImage(source, turned, 90, 1, 1);
    // The sides swap, 6 + 2 = 8 wide and 10 + 2 = 12 high, with one more column or row accepted.
    EXPECT_GE(turned.Width(), 8);
    EXPECT_LE(turned.Width(), 9);
    EXPECT_GE(turned.Height(), 12);
    EXPECT_LE(turned.Height(), 13);
    // Clockwise on the screen: the source's top-left corner goes to the
    // top-right.
    int cornerX = -1, cornerY = -1;
    for (int y = 0; y < turned.Height(); ++y)
        for (int x = 0; x < turned.Width(); ++x)
            if (turned.Row(y)[x] == source.Row(0)[0]) {
                cornerX = x;
                cornerY = y;
            }
    // If the corner pixel were missing, cornerX would still be -1 and fail here.
    EXPECT_GT(cornerX, turned.Width() / 2);
    EXPECT_LT(cornerY, turned.Height() / 2);
}

TEST(RotateScaleImage, ScaleTwoRepeatsEachPixelTwoByTwo) {
    const CArgbImage source = Numbered(5, 3);
    CArgbImage out;
    RotateScaleImage(source, out, 0, 1, 2);
    // 5 x 3 doubles to 10 x 6, and the margin stays one pixel wide at any scale tested: 12 x 8.
    ASSERT_EQ(out.Width(), 12);
    ASSERT_EQ(out.Height(), 8);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(out.Row(y + 1)[x + 1], source.Row(y / 2)[x / 2]) << x << "," << y;
}

TEST(RotateScaleImage, AlphaFactor) {
    CArgbImage source(RECT{0, 0, 4, 4});
    source.Fill(0xC8102030u);
    struct Case {
        float factor;
        uint32_t alpha;
    };
    // Alpha 200 is multiplied by the factor and held within 0 to 255: 0.5 gives 100, 2 would give
    // 400 and stops at 255, -1 stops at 0.
    for (const Case& c : {Case{1, 0xC8}, Case{0.5f, 0x64}, Case{2, 0xFF}, Case{-1, 0}}) {
        CArgbImage out;
        RotateScaleImage(source, out, 0, c.factor, 1);
        // The colour channels are not scaled with alpha; they survive even where alpha becomes 0.
        EXPECT_EQ(out.Row(2)[2], c.alpha << 24 | 0x102030u) << c.factor;
        EXPECT_EQ(out.Row(0)[0], 0u);
    }
}

TEST(RotateScaleImage, DegenerateInputs) {
    CCapturingReportSink sink;
    // Starts with pixels, so that an empty source has to clear the old result rather than leave
    // it.
    CArgbImage out(RECT{0, 0, 3, 3});
    RotateScaleImage(CArgbImage(), out, 30, 1, 1);
    EXPECT_FALSE(out.HasPixels());

    // A zero scale leaves only the cleared margin.
    RotateScaleImage(Numbered(4, 4), out, 30, 1, 0);
    ASSERT_TRUE(out.HasPixels());
    for (size_t i = 0; i < out.PixelCount(); ++i)
        EXPECT_EQ(out.Pixels()[i], 0u);
    // An empty source and a zero scale are both valid input and report nothing.
    EXPECT_TRUE(sink.entries.empty());

    // Results too large or not finite are reported, out stays empty.
    for (float scale : {1e9f, std::numeric_limits<float>::quiet_NaN()}) {
        RotateScaleImage(Numbered(4, 4), out, 0, 1, scale);
        EXPECT_FALSE(out.HasPixels());
    }
    // One report for each of the two bad scales.
    ASSERT_EQ(sink.entries.size(), 2u);
    EXPECT_EQ(sink.entries[0].text, "error");
}

TEST(RotateScaleMask, OriginAndSize) {
    CByteMask one(1, 1);
    one.Data()[0] = 200;
    CByteMask out;
    RotateScaleMask(one, out, 45, 1);
    // The turned pixel reaches about 0.71 to each side of the origin. Truncated to 0 on the left,
    // rounded up to 1 on the right and widened by the margin, that runs from -1 to 2, three wide.
    EXPECT_EQ(out.width, 3);
    EXPECT_EQ(out.height, 3);
    EXPECT_EQ(out.left, -1);
    EXPECT_EQ(out.top, -1);

    CByteMask bar(6, 2);
    for (size_t i = 0; i < bar.ByteCount(); ++i)
        bar.Data()[i] = uint8_t(i + 1);
    RotateScaleMask(bar, out, 0, 1);
    ASSERT_EQ(out.width, 8);
    ASSERT_EQ(out.height, 4);
    EXPECT_EQ(out.left, -4);
    EXPECT_EQ(out.top, -2);
    for (int x = 0; x < 6; ++x) {
        // Rows are packed at the mask's width, so row 1 starts at byte 8 and the margin puts the
        // first source byte at 9.
        EXPECT_EQ(out.Data()[1 * 8 + x + 1], bar.Data()[x]);
        EXPECT_EQ(out.Data()[2 * 8 + x + 1], bar.Data()[6 + x]);
    }
}

TEST(PolygonBounds, TruncatesTheTopLeftAndRoundsUpTheBottomRight) {
    const CFPoint p[3] = {{-0.7f, 2.5f}, {3.2f, -1.5f}, {4.0f, 0}};
    // Truncation goes toward zero, not down: -0.7 gives 0 and -1.5 gives -1, so a vertex can lie
    // slightly outside the top or left edge. At the far side 2.5 rises to 3, while a whole 4.0
    // stays 4.
    EXPECT_EQ(PolygonBounds(p, 3), (RECT{0, -1, 4, 3}));
    float lo, hi;
    PolygonYRange(p, 3, lo, hi);
    // The range keeps the exact fractions that the bounds round away.
    EXPECT_EQ(lo, -1.5f);
    EXPECT_EQ(hi, 2.5f);
}

} // namespace
