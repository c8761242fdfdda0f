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

TEST(GifDelay, HundredthsOfASecondPerFrameWithoutDrift) {
    // Browsers stretch delays under 2 to 10: none is shorter.
    const struct {
        int framesPerSecond;
        std::vector<int> delays; // of frames 0, 1, 2, ...
    } cases[] = {
        {25, {4, 4, 4, 4}},       {10, {10, 10, 10}},
        {30, {3, 4, 3, 3, 4, 3}}, {7, {14, 15, 14, 14, 14, 15, 14}},
        {1, {100, 100}},          {50, {2, 2, 2}},
        {200, {2, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.framesPerSecond);
        for (size_t i = 0; i < c.delays.size(); ++i)
            EXPECT_EQ(GifFrameDelay(c.framesPerSecond, int(i)), c.delays[i]) << "frame " << i;
    }
    // However long the animation, the delays end where its time does.
    for (const int rate : {3, 7, 24, 30, 45}) {
        int total = 0;
        for (int i = 0; i < 100000; ++i)
            total += GifFrameDelay(rate, i);
        EXPECT_EQ(total, (100000 * 100 + rate / 2) / rate) << rate;
    }
}

} // namespace
