/*
 * Checks how pictures become device bitmaps, from an image in memory and from a file on disk. The
 * in-memory cases fix row order and alpha arithmetic with hand-worked pixels. The file cases save
 * a small TGA into a temporary home and load it over a background colour, so they depend on the
 * image writer too. Failures must come back as a null bitmap.
 */
#include "foundation/imagefile/device_bitmap.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/raster/argb_image.h"
#include "foundation/raster/blend_over.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(CreateBitmapFromImage, RowOrderAndPremultiplication) {
    // The rectangle starts at (5, 5), yet rows and columns count from its own corner, so Row(0)[0]
    // is the pixel at (5, 5).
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
    // Bottom-up storage puts Row(1) first: index 0 is Row(1)[0], and index 3 is the second pixel
    // of Row(0).
    EXPECT_EQ(bottomUp.pixels[0], 0x00FFFFFFu);
    EXPECT_EQ(bottomUp.pixels[3], 0x80FF8040u);

    // channel x alpha >> 8, opaque: the picture over black.
    const CDeviceBitmap over = CreateBitmapFromImage(image, 1, 1);
    EXPECT_EQ(over.pixels[0], 0xFF0F1F2Fu);
    // Alpha 0x80 gives 255 x 128 >> 8 = 127 (0x7F), then 64 and 32. Even the opaque pixel above
    // loses one step per channel, as 16 x 255 >> 8 = 15.
    EXPECT_EQ(over.pixels[1], 0xFF7F4020u);
    EXPECT_EQ(over.pixels[2], 0xFF000000u);
    EXPECT_EQ(over.pixels[3], 0xFF201008u);
}

TEST(CreateBitmapFromImage, ImageWithoutPixelsGivesNoBitmap) {
    EXPECT_TRUE(CreateBitmapFromImage(CArgbImage(), 1, 0).IsNull());
}

TEST(LoadImageFileAsBitmap, PutsThePictureOnTheBackground) {
    CTempHome home;
    const std::string path = home.Path() + "/button.tga";
    // Transparent, opaque, half-transparent white, and a second row.
    const uint32_t pixels[] = {0x00123456, 0xFF102030, 0x80FFFFFF, 0xFF000000,
                               0xFFFFFFFF, 0x00000000, 0x40FF0000, 0xFF00FF00};
    ASSERT_EQ(CImageFileReader().Save(path, 0, 0, 4, 2, pixels, 0), 1);
    const uint32_t background = 0xFF000080;

    const CDeviceBitmap bitmap = LoadImageFileAsBitmap(path, background, 1, 0);
    ASSERT_EQ(bitmap.width, 4);
    ASSERT_EQ(bitmap.height, 2);
    EXPECT_EQ(bitmap.pixels[0], background);
    EXPECT_EQ(bitmap.pixels[1], 0xFF102030u);
    EXPECT_EQ(bitmap.pixels[2], BlendPixelOver(0x80FFFFFF, background));
    EXPECT_EQ(bitmap.pixels[5], background);
    EXPECT_EQ(bitmap.pixels[6], BlendPixelOver(0x40FF0000, background));

    // A margin of transparent black around it, rows bottom-up.
    const CDeviceBitmap framed = LoadImageFileAsBitmap(path, background, 0, 1);
    // The margin of 1 is added on both sides: 4 + 2 columns and 2 + 2 rows.
    ASSERT_EQ(framed.width, 6);
    ASSERT_EQ(framed.height, 4);
    EXPECT_EQ(framed.pixels[0], 0u);
    EXPECT_EQ(framed.pixels[1 * 6 + 1], 0xFFFFFFFFu); // bottom picture row, first pixel
    EXPECT_EQ(framed.pixels[2 * 6 + 2], 0xFF102030u); // top picture row, second pixel
}

TEST(LoadImageFileAsBitmap, UnreadableFilesGiveNoBitmap) {
    CTempHome home;
    CCapturingReportSink sink;
    EXPECT_TRUE(LoadImageFileAsBitmap("", 0, 1, 0).IsNull());
    EXPECT_TRUE(sink.entries.empty());
    const std::string missing = home.Path() + "/missing.tga";
    EXPECT_TRUE(LoadImageFileAsBitmap(missing, 0, 1, 0).IsNull());
    // The first call left the sink empty, so this one entry belongs to the missing file.
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, missing + " could not read!");
}

} // namespace
