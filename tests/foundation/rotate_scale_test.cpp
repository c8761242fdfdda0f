/*
 * Checks rotation, scaling and alpha scaling of an image whose pixels encode their own position,
 * so a misplaced pixel shows up as a wrong value.
 */
#include "argb_image.h"
#include "rotate_scale.h"

#include <gtest/gtest.h>

namespace {

CArgbImage Numbered(int w, int h) {
    CArgbImage image(RECT{0, 0, w, h});
    // The row goes in the second byte and the column in the lowest, under full alpha; both must
    // stay below 256.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.Row(y)[x] = 0xFF000000u | uint32_t(y << 8) | uint32_t(x);
    return image;
}

TEST(RotateScaleImage, IdentityAddsAClearOnePixelMargin) {
    const CArgbImage source = Numbered(10, 6);
    CArgbImage out;
    RotateScaleImage(source, out, 0, 1, 1);
    // The 10 x 6 source plus a pixel on each side gives 12 x 8, centred on the origin.
    EXPECT_EQ(out.rect, (RECT{-6, -4, 6, 4}));
    for (int x = 0; x < 12; ++x) {
        EXPECT_EQ(out.Row(0)[x], 0u);
        EXPECT_EQ(out.Row(7)[x], 0u);
    }
    for (int y = 1; y < 7; ++y) {
        EXPECT_EQ(out.Row(y)[0], 0u);
        EXPECT_EQ(out.Row(y)[11], 0u);
        for (int k = 0; k < 10; ++k) {
            // Output column 1 + k shows source column k + 1, the last repeated.
            const uint32_t expected =
                0xFF000000u | uint32_t((y - 1) << 8) | uint32_t(std::min(k + 1, 9));
            ASSERT_EQ(out.Row(y)[1 + k], expected) << k << "," << y;
        }
    }
}

TEST(RotateScaleImage, QuarterTurnAndScaleChangeTheBounds) {
    const CArgbImage source = Numbered(10, 6);
    CArgbImage turned;
    RotateScaleImage(source, turned, 90, 1, 1);
    // The sides swap and gain the margin, 6 + 2 and 10 + 2, give or take a pixel.
    EXPECT_NEAR(turned.Width(), 8, 1);
    EXPECT_NEAR(turned.Height(), 12, 1);
    CArgbImage doubled;
    RotateScaleImage(source, doubled, 0, 1, 2);
    EXPECT_EQ(doubled.Width(), 22);
    EXPECT_EQ(doubled.Height(), 14);
}

TEST(RotateScaleImage, AlphaFactorScalesWrittenAlphas) {
    const CArgbImage source = Numbered(4, 4);
    CArgbImage out;
    RotateScaleImage(source, out, 0, 0.5f, 1);
    // Half of 255 is 127.5, truncated to 127.
    EXPECT_EQ(out.Row(2)[2] >> 24, 127u);
    EXPECT_EQ(out.Row(0)[0], 0u);
}

} // namespace
