/*
 * Checks how a picture is placed in a texture whose sides are powers of two. GetTextureSize picks
 * the sides, PadImageToTexture centres the picture in them, and ExtractTextureUpdate shifts a
 * changed rectangle by the same margins. CGLTexture's coordinate range then has to leave those
 * margins out. A picture of 100 by 50 in a texture of 128 by 64, with margins of 14 and 7, recurs
 * in the tests, so the functions must agree on these numbers.
 */
#include "foundation/gl/gl_renderer.h"
#include "foundation/gl/gl_texture.h"

#include <gtest/gtest.h>

#include <vector>

// These run without any OpenGL context: the size rules, padding and
// coordinate ranges are plain arithmetic on the pixels. No upload has probed
// the driver in this executable, so sizes other than powers of two count as
// unsupported.
namespace {

TEST(GetTextureSize, PowersOfTwoStrictlyAbove) {
    struct Case {
        int width, height, allow, textureWidth, textureHeight;
    };
    // A side that is already a power of two still moves to the next one: 256 gives 512 and 64
    // gives 128, while 255 gives 256 and 0 gives 1. With allow set the size passes through
    // unchanged.
    const Case cases[] = {{300, 256, 0, 512, 512}, {300, 256, 1, 300, 256}, {255, 1, 0, 256, 2},
                          {100, 50, 0, 128, 64},   {64, 100, 0, 128, 128},  {0, 3, 0, 1, 4}};
    for (const Case& c : cases) {
        int w = 0, h = 0;
        GetTextureSize(w, h, c.width, c.height, c.allow);
        EXPECT_EQ(w, c.textureWidth) << c.width << " x " << c.height;
        EXPECT_EQ(h, c.textureHeight) << c.width << " x " << c.height;
    }
}

// Each pixel holds its own position, y from bit 12 up and x below it, so a misplaced pixel cannot
// match by chance. The set top bit keeps pixel (0, 0) different from the blank value 0.
std::vector<uint32_t> Picture(int width, int height) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(0x80000000u | uint32_t(y) << 12 | uint32_t(x));
    return pixels;
}

TEST(PadImageToTexture, CentresAndExtendsThePicture) {
    // The expected padding holds only while the driver has not been probed; with support known,
    // the sizes could come out differently.
    ASSERT_EQ(GetNonPowerOfTwoSupport(), -1);
    const std::vector<uint32_t> picture = Picture(100, 50);
    int tw = 0, th = 0;
    const std::vector<uint32_t> block = PadImageToTexture(picture.data(), 100, 50, tw, th, 0);
    ASSERT_EQ(tw, 128);
    ASSERT_EQ(th, 64);
    ASSERT_EQ(block.size(), size_t(128 * 64));
    const auto at = [&](int x, int y) { return block[size_t(y * 128 + x)]; };
    const auto source = [&](int x, int y) { return picture[size_t(y * 100 + x)]; };
    // 14 columns left and right, 7 rows above and below.
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            uint32_t expected;
            // The margins are not treated alike: the rows below the picture are blank, while those
            // above repeat row 0 and the side columns repeat the nearest edge pixel. So (120, 3)
            // shows source pixel (99, 0), but (120, 60) is 0.
            if (y >= 57)
                expected = 0;
            else {
                const int sy = y < 7 ? 0 : y - 7;
                const int sx = x < 14 ? 0 : x >= 114 ? 99 : x - 14;
                expected = source(sx, sy);
            }
            ASSERT_EQ(at(x, y), expected) << x << ", " << y;
        }
    }
}

TEST(PadImageToTexture, AllowedSizeLeavesThePictureAlone) {
    const std::vector<uint32_t> picture = Picture(11, 13);
    int tw = 0, th = 0;
    EXPECT_EQ(PadImageToTexture(picture.data(), 11, 13, tw, th, 1), picture);
    EXPECT_EQ(tw, 11);
    EXPECT_EQ(th, 13);
}

TEST(PadImageToTexture, PictureLargerThanTheLargestTextureGivesNothing) {
    // One column too many, with any size allowed, so only the size limit can refuse the picture.
    // The sizes start at 5 to show that a refusal resets them to 0.
    const int side = GetMaxTextureSize() + 1;
    const std::vector<uint32_t> picture(size_t(side) * 2, 7);
    int tw = 5, th = 5;
    EXPECT_TRUE(PadImageToTexture(picture.data(), side, 2, tw, th, 1).empty());
    EXPECT_EQ(tw, 0);
    EXPECT_EQ(th, 0);
}

TEST(ExtractTextureUpdate, CutsAndMovesIntoTheTexture) {
    const std::vector<uint32_t> picture = Picture(100, 50);
    // The rectangle goes in as picture coordinates and comes back as texture coordinates.
    RECT rect{90, 45, 120, 60};
    const std::vector<uint32_t> block = ExtractTextureUpdate(picture.data(), 100, 50, 0, rect);
    // Cut to (90, 45, 100, 50), then moved by the margins (14, 7).
    EXPECT_EQ(rect, (RECT{104, 52, 114, 57}));
    ASSERT_EQ(block.size(), size_t(10 * 5));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(block[size_t(y * 10 + x)], picture[size_t((45 + y) * 100 + 90 + x)]);

    // Starts at column 200 of a picture 100 wide, so nothing is left after the cut.
    RECT outside{200, 0, 210, 10};
    EXPECT_TRUE(ExtractTextureUpdate(picture.data(), 100, 50, 0, outside).empty());
    // With any size allowed there are no margins, so the rectangle stays where it was.
    RECT allowed{1, 2, 3, 4};
    ExtractTextureUpdate(picture.data(), 100, 50, 1, allowed);
    EXPECT_EQ(allowed, (RECT{1, 2, 3, 4}));
}

TEST(CGLTexture, CoordinateRangeOfAPaddedPicture) {
    CGLTexture texture;
    texture.SetImageRect(RECT{0, 0, 100, 50}, 1);
    EXPECT_EQ(texture.GetTextureWidth(), 128);
    EXPECT_EQ(texture.GetTextureHeight(), 64);
    CFPoint u, v;
    texture.GetTexCoordRange(u, v);
    // The range runs from margin to margin: 14/128 and 114/128 across, 7/64 and 57/64 down.
    EXPECT_FLOAT_EQ(u.x, 0.109375f);
    EXPECT_FLOAT_EQ(u.y, 0.890625f);
    EXPECT_FLOAT_EQ(v.x, 0.109375f);
    EXPECT_FLOAT_EQ(v.y, 0.890625f);
    float sx = 0, sy = 0;
    texture.GetTexScale(sx, sy);
    // The scale is the share of the texture that the picture covers, without regard to where it
    // lies.
    EXPECT_FLOAT_EQ(sx, 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(sy, 50.0f / 64.0f);
}

TEST(CGLTexture, ImageRectSetsSizeAndMipmaps) {
    struct Case {
        RECT rect;
        int fit, textureWidth, textureHeight, mipmaps;
    };
    // Fit works the opposite way to allow above: 1 rounds up to powers of two and 0 keeps the
    // picture's size. Sizes are edge differences, so -5 to 5 is 10 wide and gives 16. The same 600
    // by 300 picture has mipmaps unfitted but not at 1024 by 512.
    const Case cases[] = {{{0, 0, 600, 300}, 1, 1024, 512, 0},
                          {{0, 0, 300, 300}, 1, 512, 512, 1},
                          {{10, 20, 610, 320}, 0, 600, 300, 1},
                          {{-5, -5, 5, 5}, 1, 16, 16, 1}};
    for (const Case& c : cases) {
        CGLTexture texture;
        texture.SetImageRect(c.rect, c.fit);
        EXPECT_EQ(texture.GetImageRect(), c.rect);
        EXPECT_EQ(texture.GetTextureWidth(), c.textureWidth);
        EXPECT_EQ(texture.GetTextureHeight(), c.textureHeight);
        EXPECT_EQ(texture.GetMipmaps(), c.mipmaps);
    }
}

TEST(CGLTexture, NewTextureHasNoName) {
    CGLTexture texture;
    EXPECT_EQ(texture.GetTextureName(), -1);
    EXPECT_EQ(texture.GetImageRect(), (RECT{0, 0, 256, 256}));
    EXPECT_EQ(texture.GetMipmaps(), 1);
    // Without a current context nothing can be uploaded.
    const uint32_t pixel = 0xFF00FF00;
    EXPECT_EQ(texture.SetImage(&pixel, 0, 0, 1, 1, 1), 0);
    EXPECT_EQ(texture.GetTextureName(), -1);
}

} // namespace
