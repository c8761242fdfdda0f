// Animations, movies and packages of a few hundred bytes that declare
// gigabytes of frames: each is refused from its header, naming the field,
// before the frames are made; files just inside the bounds still open.
#include "foundation/raster/pixel_budget.h"
#include "media/byte_order_p.h"
#include "media/flic_file.h"
#include "media/media_import_gif.h"
#include "media/package_file.h"
#include "media_test_files.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const std::vector<uint32_t> kPalette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

// Memory these tests may take on top of what the process held: a refused
// file must not have made the frames it declares (hundreds of megabytes).
constexpr long kSmallKilobytes = 48 * 1024;

::testing::AssertionResult Mentions(const std::string& error, const std::string& what) {
    if (error.find(what) != std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << error << "\" does not name \"" << what << "\"";
}

// One frame drawn far off a small screen grows the screen it is drawn on:
// a GIF of a hundred bytes asking for an 8004 x 4004 picture is refused,
// decoded whole or played as a movie, by what its bytes can code.
TEST(AnimationBudget, AGifScreenGrownFarBeyondItsBytesIsRefused) {
    const std::vector<uint8_t> far =
        MakeTestGif(16, 16, kPalette, {SolidFrame(8000, 4000, 4, 4, 1)});
    ASSERT_LT(far.size(), 200u);
    const long before = PeakKilobytes();
    CGifAnimation animation;
    std::string error;
    EXPECT_FALSE(DecodeGifAnimation(far.data(), far.size(), animation, error));
    EXPECT_TRUE(Mentions(error, "screen size 8004x4004 is more than its " +
                                    std::to_string(far.size()) + " bytes can hold"));
    CGifMovie movie;
    error.clear();
    EXPECT_FALSE(movie.Open(far, error));
    EXPECT_TRUE(Mentions(error, "screen size 8004x4004"));
    EXPECT_LT(PeakKilobytes() - before, kSmallKilobytes);

    // The same frame on its screen decodes.
    const std::vector<uint8_t> near = MakeTestGif(16, 16, kPalette, {SolidFrame(8, 8, 4, 4, 1)});
    EXPECT_TRUE(DecodeGifAnimation(near.data(), near.size(), animation, error)) << error;
    EXPECT_EQ(animation.width, 16);
}

// Decoded whole, an animation's frames together are held to the animation
// budget: 32 frames of a 2048 x 2048 screen are 2^27 pixels and fit, 33 do
// not. Played as a movie, one frame at a time, the 33 still open.
TEST(AnimationBudget, AGifDecodedWholeIsHeldToTheAnimationBudget) {
    constexpr int kSide = 2048;
    std::vector<CTestGifFrame> dots;
    for (int j = 0; j < 33; ++j)
        dots.push_back(SolidFrame(j, 0, 1, 1, uint8_t(1 + j % 3)));
    const std::vector<uint8_t> bytes = MakeTestGif(kSide, kSide, kPalette, dots);
    ASSERT_LT(bytes.size(), 4096u);
    const long before = PeakKilobytes();
    CGifAnimation animation;
    std::string error;
    EXPECT_FALSE(DecodeGifAnimation(bytes.data(), bytes.size(), animation, error));
    EXPECT_TRUE(
        Mentions(error, "frame count 33 times the size 2048x2048 is more than the 134217728"));
    EXPECT_LT(PeakKilobytes() - before, kSmallKilobytes);
    CGifMovie movie;
    EXPECT_TRUE(movie.Open(bytes, error)) << error;
    EXPECT_EQ(movie.FrameCount(), 33);
}

// A FLIC header alone: the frame size, the frame count and the finished
// flags; the file holds nothing more.
std::vector<uint8_t> FlicHeaderOnly(uint16_t magic, int width, int height, int frames) {
    CFlicHeader header;
    header.SetFrameCount(frames);
    header.SetSize(width, height);
    std::vector<uint8_t> bytes(header.bytes.begin(), header.bytes.end());
    WriteLe16(bytes.data() + 4, magic);
    WriteLe16(bytes.data() + 12, 8);
    WriteLe16(bytes.data() + 14, 3);
    WriteLe32(bytes.data() + 80, 128);
    return bytes;
}

// A FLIC's frame is held to the picture budget, and its frames together to
// the movie budget, from the header: 8192 x 8192 is refused, and so are
// 4097 frames of 4096 x 4096 (2^36 pixels and a frame more); 8192 x 4096,
// an 8K UHD frame and 4096 frames of 4096 x 4096 open.
TEST(AnimationBudget, FlicHeadersBeyondThePictureOrMovieBudgetAreRefused) {
    const struct {
        int width, height, frames;
        bool opens;
        const char* message;
    } cases[] = {
        {16384, 16384, 1, false, "frame size 16384x16384 is more than the 33554432 pixels"},
        {8192, 8192, 1, false, "frame size 8192x8192 is more than the 33554432 pixels"},
        {8192, 4097, 1, false, "frame size 8192x4097"},
        {4096, 4096, 4097, false, "frame count 4097 times the size 4096x4096"},
        {8192, 4096, 1, true, ""},
        {7680, 4320, 1, true, ""},
        {4096, 4096, 4096, true, ""},
    };
    for (const uint16_t magic : {kFliMagic, kFlcMagic}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(magic) + ": " + std::to_string(c.width) + "x" +
                         std::to_string(c.height) + " x " + std::to_string(c.frames));
            const std::vector<uint8_t> bytes = FlicHeaderOnly(magic, c.width, c.height, c.frames);
            const long before = PeakKilobytes();
            CFlicFile flic;
            EXPECT_EQ(flic.OpenMemory(bytes.data(), bytes.size(), nullptr), c.opens)
                << flic.GetError();
            if (!c.opens) {
                EXPECT_TRUE(Mentions(flic.GetError(), c.message));
            }
            // The fuzz entry draws a file that opens into one frame's pixels.
            FuzzFlic(bytes.data(), bytes.size());
            const long frameKilobytes = c.opens ? long(c.width) * c.height * 4 / 1024 : 0;
            EXPECT_LT(PeakKilobytes() - before, kSmallKilobytes + frameKilobytes);
        }
    }
}

// An animation block that declares frames of width x height, count of
// them, followed by one picture block of that size whose packed pixels
// are a tiny zlib stream (never decoded when the header is refused).
std::vector<uint8_t> AnimationBlockHeader(int width, int height, int count) {
    std::vector<uint8_t> block(24, 0);
    std::memcpy(block.data(), "QVAN", 4);
    WriteLe32(block.data() + 4, 1);
    WriteLe32(block.data() + 8, uint32_t(width));
    WriteLe32(block.data() + 12, uint32_t(height));
    WriteLe32(block.data() + 16, uint32_t(count));
    WriteLe32(block.data() + 20, 25);
    return block;
}

std::vector<uint8_t> PictureBlockHeader(int width, int height) {
    std::vector<uint8_t> block(12 + 11 + 8, 0);
    WriteLe32(block.data(), uint32_t(width));
    WriteLe32(block.data() + 4, uint32_t(height));
    WriteLe32(block.data() + 8, 1);
    const uint64_t raw = 8 + 4 + uint64_t((width + 3) / 4 * 4) * uint64_t(height);
    WriteLe32(block.data() + 12, uint32_t(raw));
    WriteLe32(block.data() + 16, 8);
    return block;
}

// Every package frame is held decoded while it plays: 2000 frames of
// 1024 x 1024 (2 GiB of pixels) are refused before one is decoded, and a
// single 16384 x 16384 frame or background by the picture budget.
TEST(AnimationBudget, PackagesBeyondTheBudgetAreRefusedBeforeDecoding) {
    const auto entries = [](std::vector<uint8_t> animation) {
        return std::vector<CPackageEntry>{
            {"IMAGE_DATA", "IDR_IMAGE_DATA1", std::move(animation)},
            {"IMAGE_DATA", "IDR_ANIM_ATTRIB", CExeAnimAttrib{}.Encode()}};
    };
    std::vector<uint8_t> many = AnimationBlockHeader(1024, 1024, 2000);
    const std::vector<uint8_t> frame = PictureBlockHeader(1024, 1024);
    many.insert(many.end(), frame.begin(), frame.end());
    std::vector<uint8_t> huge = AnimationBlockHeader(16384, 16384, 1);
    const std::vector<uint8_t> hugeFrame = PictureBlockHeader(16384, 16384);
    huge.insert(huge.end(), hugeFrame.begin(), hugeFrame.end());
    const struct {
        const char* name;
        std::vector<CPackageEntry> entries;
        const char* message;
    } cases[] = {
        {"many frames", entries(many), "frame count 2000 times the size 1024x1024"},
        {"huge frame", entries(huge), "frame size 16384x16384 is more than the 33554432 pixels"},
    };
    for (const auto& c : cases) {
        const long before = PeakKilobytes();
        CAnimationPackage package;
        std::string error;
        EXPECT_FALSE(LoadAnimationPackage(c.entries, package, error)) << c.name;
        EXPECT_TRUE(Mentions(error, c.message)) << c.name;
        EXPECT_LT(PeakKilobytes() - before, kSmallKilobytes) << c.name;
    }
    // A picture block read on its own (the background) has the picture
    // budget.
    size_t offset = 0;
    CPackagePicture picture;
    std::string error;
    EXPECT_FALSE(ReadPictureBlock(hugeFrame.data(), hugeFrame.size(), offset, picture, error));
    EXPECT_TRUE(Mentions(error, "a picture's size 16384x16384 is more than the 33554432 pixels"));
}

} // namespace
