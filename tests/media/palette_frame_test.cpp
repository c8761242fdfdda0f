// Frames reduced to palette pictures: depth by colour count, the crop area,
// and the colours kept when the frame has few.
#include "banded_rows.h"
#include "file_size_limit.h"
#include "media/gif_animation.h"
#include "media/palette_frame.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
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

// One reducer kept for frame after frame, as the animated GIF export keeps
// it, gives each frame the palette and indices a fresh reduction gives:
// nothing of the frame before (its palette's cached nearest colours, its
// boxes, its size) leaks into the next. The frames share colours with
// different neighbours, so stale cached indices would show.
TEST(PaletteFrame, AKeptReducerGivesEachFrameAFreshReductionsBytes) {
    struct CFrameCase {
        int width, height, colours;
        RECT crop;
        uint32_t seed;
    };
    const CFrameCase frames[] = {
        {40, 30, 256, RECT{0, 0, 0, 0}, 1}, {40, 30, 256, RECT{0, 0, 0, 0}, 2},
        {40, 30, 16, RECT{0, 0, 0, 0}, 3},  {40, 30, 256, RECT{5, 4, 25, 20}, 4},
        {23, 41, 256, RECT{0, 0, 0, 0}, 5}, {40, 30, 2, RECT{0, 0, 0, 0}, 6},
        {40, 30, 256, RECT{0, 0, 0, 0}, 7}, {3, 2, 256, RECT{0, 0, 0, 0}, 8},
        {40, 30, 256, RECT{0, 0, 0, 0}, 9},
    };
    CPaletteFrameReducer reducer;
    for (const CFrameCase& c : frames) {
        std::vector<uint32_t> pixels(size_t(c.width) * size_t(c.height));
        uint32_t state = c.seed * 2654435761u;
        for (size_t i = 0; i < pixels.size(); ++i) {
            state = state * 1664525u + 1013904223u;
            // Smooth ramps with noise: many colours, most of them near
            // colours of the other frames.
            const uint32_t x = uint32_t(i % size_t(c.width)), y = uint32_t(i / size_t(c.width));
            pixels[i] = 0xFF000000u | ((x * 6 + c.seed * 9 + (state >> 29)) & 0xFF) << 16 |
                        ((y * 5 + (state >> 27)) & 0xFF) << 8 | ((x + y) * 3 & 0xFF);
        }
        CFrameImageParams params;
        params.crop = c.crop;
        const CPaletteFrame fresh =
            CreatePaletteFrameImage(params, pixels.data(), c.width, c.height, c.colours);
        const CPaletteFrame& kept =
            reducer.Reduce(params, pixels.data(), c.width, c.height, c.colours);
        ASSERT_TRUE(fresh.image && kept.image) << "seed " << c.seed;
        EXPECT_EQ(kept.offset.x, fresh.offset.x);
        EXPECT_EQ(kept.offset.y, fresh.offset.y);
        ASSERT_EQ(kept.image->Width(), fresh.image->Width()) << "seed " << c.seed;
        ASSERT_EQ(kept.image->Height(), fresh.image->Height()) << "seed " << c.seed;
        EXPECT_EQ(kept.image->Bits(), fresh.image->Bits()) << "seed " << c.seed;
        const auto& a = kept.image->Palette();
        const auto& b = fresh.image->Palette();
        ASSERT_EQ(a.size(), b.size()) << "seed " << c.seed;
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_TRUE(a[i].red == b[i].red && a[i].green == b[i].green && a[i].blue == b[i].blue)
                << "seed " << c.seed << " entry " << i;
        int differing = 0;
        for (int y = 0; y < fresh.image->Height(); ++y)
            for (int x = 0; x < fresh.image->Width(); ++x)
                differing += kept.image->PixelIndex(x, y) != fresh.image->PixelIndex(x, y);
        EXPECT_EQ(differing, 0) << "seed " << c.seed;
    }
}

// A frame too large to hold twice is reduced and written band by band, as
// its rows come back from the surface: the GIF holds the bytes of the frame
// reduced and written whole, however the bands fall.
TEST(PaletteFrame, AFrameReducedInBandsIsWrittenAsTheFrameWhole) {
    const struct {
        int width, height, colours, band;
    } cases[] = {{40, 30, 256, 7}, {40, 30, 16, 1}, {23, 41, 2, 41}, {40, 30, 256, 30}};
    const std::string folder = ::testing::TempDir();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.colours) + " colours, bands of " + std::to_string(c.band));
        std::vector<uint32_t> pixels(size_t(c.width) * size_t(c.height));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0xFF000000u | uint32_t(i * 0x0A0503 + (i % 7) * 0x100401);
        const std::string whole = folder + "whole.gif", bands = folder + "bands.gif";
        CGifAnimationWriter wholeGif;
        CPaletteFrameReducer reducer;
        const CPaletteFrame& frame =
            reducer.Reduce({}, pixels.data(), c.width, c.height, c.colours);
        ASSERT_TRUE(frame.image);
        ASSERT_TRUE(wholeGif.Open(whole, c.width, c.height, true) &&
                    wholeGif.AddFrame(*frame.image, 0, 0, 4) && wholeGif.Close())
            << wholeGif.GetError();

        CGifAnimationWriter bandGif;
        ASSERT_TRUE(bandGif.Open(bands, c.width, c.height, true));
        CBandedTestRows rows(pixels, c.width, c.band);
        bool begun = false;
        int written = 0;
        ASSERT_TRUE(CPaletteFrameReducer().ReduceInBands(
            rows, c.width, c.height, c.colours, [&](const CPaletteImage& band, int count) {
                if (!begun && !bandGif.BeginFrame(band, 0, 0, c.width, c.height, 4))
                    return false;
                begun = true;
                written += count;
                return bandGif.AddRows(band, count);
            }));
        EXPECT_EQ(written, c.height);
        ASSERT_TRUE(bandGif.Close()) << bandGif.GetError();
        EXPECT_EQ(ReadFileBytes(bands), ReadFileBytes(whole));
    }
}

// A write the system refuses (a full disk; the file-size limit stands in
// for one) fails the GIF with the system's reason, not giflib's guess at it
// ("Write failed (disk full?)"), and leaves nothing behind.
TEST(PaletteFrame, AGifTheSystemCannotWriteGivesItsReason) {
    const std::string folder = ::testing::TempDir() + "quorvane_gif_full";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::vector<uint32_t> pixels(size_t(256) * 256);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    const CPaletteFrame frame = CreatePaletteFrameImage({}, pixels.data(), 256, 256, 256);
    ASSERT_TRUE(frame.image);
    std::string error;
    {
        CFileSizeLimit limit(4096);
        ASSERT_TRUE(limit.IsSet());
        CGifAnimationWriter gif;
        ASSERT_TRUE(gif.Open(folder + "/clip.gif", 256, 256, true)) << gif.GetError();
        const bool written = gif.AddFrame(*frame.image, 0, 0, 4) && gif.Close();
        EXPECT_FALSE(written);
        error = gif.GetError();
    }
    EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
    EXPECT_EQ(error.find("disk full"), std::string::npos) << error;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 0);
    std::filesystem::remove_all(folder);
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
