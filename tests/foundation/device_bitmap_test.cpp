#include "argb_image.h"
#include "device_bitmap.h"

#include <gtest/gtest.h>

namespace {

TEST(CreateBitmapFromImage, RowOrderAndPremultiplication) {
    CArgbImage image(RECT{5, 5, 7, 7});
    image.Row(0)[0] = 0xFF102030;
    image.Row(0)[1] = 0x80FF8040;
    image.Row(1)[0] = 0x00FFFFFF;
    image.Row(1)[1] = 0x40804020;

    const CDeviceBitmap topDown = CreateBitmapFromImage(image, 1, 0);
    EXPECT_EQ(topDown.width, 2);
    EXPECT_EQ(topDown.height, 2);
    EXPECT_TRUE(std::equal(topDown.pixels.begin(), topDown.pixels.end(), image.Pixels()));

    const CDeviceBitmap bottomUp = CreateBitmapFromImage(image, 0, 0);
    EXPECT_FALSE(bottomUp.topDown);
    EXPECT_EQ(bottomUp.pixels[0], 0x00FFFFFFu);
    EXPECT_EQ(bottomUp.pixels[3], 0x80FF8040u);

    // channel x alpha >> 8, opaque: the picture over black.
    const CDeviceBitmap over = CreateBitmapFromImage(image, 1, 1);
    EXPECT_EQ(over.pixels[0], 0xFF0F1F2Fu);
    EXPECT_EQ(over.pixels[1], 0xFF7F4020u);
    EXPECT_EQ(over.pixels[2], 0xFF000000u);
    EXPECT_EQ(over.pixels[3], 0xFF201008u);
}

TEST(CreateBitmapFromImage, ImageWithoutPixelsGivesNoBitmap) {
    EXPECT_TRUE(CreateBitmapFromImage(CArgbImage(), 1, 0).IsNull());
}

} // namespace
