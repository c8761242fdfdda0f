// Frames reduced to palette pictures: depth by colour count, the crop area,
// and the colours kept when the frame has few.
#include "media/gif_animation.h"
#include "media/palette_frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PaletteFrame, DepthFollowsTheColourCount) {
    std::vector<uint32_t> pixels(12 * 5);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | uint32_t(i * 0x030507);
    const struct {
        int colours;
        int bits;
    } cases[] = {{2, 1}, {3, 4}, {16, 4}, {17, 8}, {256, 8}};
    for (const auto& c : cases) {
        const CPaletteFrame frame = CreatePaletteFrameImage({}, pixels.data(), 12, 5, c.colours);
        ASSERT_TRUE(frame.image) << c.colours;
        EXPECT_EQ(frame.image->Bits(), c.bits) << c.colours;
        EXPECT_EQ(frame.image->Width(), 12);
    }
}

TEST(PaletteFrame, CropOutsideTheFrameTakesTheWholeFrame) {
    std::vector<uint32_t> pixels(8 * 6, 0xFF336699u);
    pixels[8 * 3 + 5] = 0xFFFFFFFFu;
    CFrameImageParams params;
    params.crop = RECT{20, 20, 30, 30};
    CPaletteFrame frame = CreatePaletteFrameImage(params, pixels.data(), 8, 6, 256);
    ASSERT_TRUE(frame.image);
    EXPECT_EQ(frame.image->Width(), 8);
    EXPECT_EQ(frame.offset.x, 0);
    EXPECT_EQ(frame.offset.y, 0);

    params.crop = RECT{4, 2, 100, 5};
    frame = CreatePaletteFrameImage(params, pixels.data(), 8, 6, 256);
    ASSERT_TRUE(frame.image);
    EXPECT_EQ(frame.image->Width(), 4);
    EXPECT_EQ(frame.image->Height(), 3);
    EXPECT_EQ(frame.offset.x, 4);
    EXPECT_EQ(frame.offset.y, 2);
    // Two colours, kept exactly: the white pixel at (5, 3) is (1, 1) here.
    const CPaletteEntry white = frame.image->Palette()[frame.image->PixelIndex(1, 1)];
    const CPaletteEntry blue = frame.image->Palette()[frame.image->PixelIndex(0, 0)];
    EXPECT_EQ(white.red + white.green + white.blue, 3 * 255);
    EXPECT_EQ(blue.red, 0x33);
    EXPECT_EQ(blue.blue, 0x99);
}

TEST(GifDelay, HundredthsOfASecondPerFrame) {
    EXPECT_EQ(GifFrameDelay(25), 4);
    EXPECT_EQ(GifFrameDelay(10), 10);
    EXPECT_EQ(GifFrameDelay(30), 3);
    EXPECT_EQ(GifFrameDelay(200), 1);
}

} // namespace
