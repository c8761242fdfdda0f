/*
 * Pins down the byte and pixel arithmetic of masks, 32-bit pictures, blurs and colour conversions,
 * mostly with small inputs whose results can be worked out by hand. Pictures and masks carry a
 * rectangle or position as well as their data, and several operations use it to align or clip one
 * against the other. Archive tests write into a memory file and load from it, or feed in damaged
 * headers, where a failed load must mark the archive bad and leave the target empty. Many expected
 * values depend on truncation, so a change of rounding will show up here.
 */
#include "foundation/io/archive.h"
#include "foundation/raster/argb_image.h"
#include "foundation/raster/byte_mask.h"
#include "foundation/raster/colour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

// The seed's type is the type accumulate adds in; a byte seed would wrap at 256.
uint64_t Sum(const std::vector<uint8_t>& bytes) {
    return std::accumulate(bytes.begin(), bytes.end(), uint64_t(0));
}

// The result counts the non-zero weights. At radius 0, s = 48^2 / 961 = 2 in whole numbers, and
// the values match 256 / sqrt(pi * s) * exp(-d * d / s) cut to whole numbers. Taken on both sides
// of the centre they add up to 102 + 2 * (61 + 13 + 1) = 252, a little under 256.
TEST(GaussianKernel, WorkedValues) {
    int w[33];
    EXPECT_EQ(BuildGaussianKernel(w, 0), 4);
    EXPECT_EQ(w[0], 102);
    EXPECT_EQ(w[1], 61);
    EXPECT_EQ(w[2], 13);
    EXPECT_EQ(w[3], 1);
    EXPECT_EQ(w[4], 0);
    // Radius 32 gives s = (14 * 32 + 48)^2 / 961 = 256: a much wider kernel.
    const int n32 = BuildGaussianKernel(w, 32);
    // By the same formula the centre weight is about 9 and falls below 1 at distance 24, which
    // fits the 33 slots.
    EXPECT_GT(n32, 20);
}

TEST(GaussianBlur, KeepsTotalOfASinglePixel) {
    const int size = 101;
    std::vector<uint8_t> bytes(size * size, 0);
    bytes[50 * size + 50] = 255;
    GaussianBlurMask(bytes.data(), CByteSize{size, size}, 2);
    // The tolerance is wide because whole-number weights and bytes lose part of so small a total.
    // The pixel sits 50 away from the borders, so nothing spreads off the mask.
    EXPECT_NEAR(double(Sum(bytes)), 255.0, 255.0 * 0.15);
    EXPECT_LT(bytes[50 * size + 50], 255);
    EXPECT_GT(bytes[50 * size + 51], 0);
}

TEST(GaussianBlur, ZeroMaskStaysZeroAndRadiusIsCapped) {
    std::vector<uint8_t> zero(64 * 64, 0);
    GaussianBlurMask(zero.data(), CByteSize{64, 64}, 5);
    EXPECT_EQ(Sum(zero), 0u);
    std::vector<uint8_t> a(128 * 128, 0), b;
    for (int y = 40; y < 90; ++y)
        for (int x = 40; x < 90; ++x)
            a[y * 128 + x] = 200;
    b = a;
    // Radius 50 must act exactly like the cap of 32, byte for byte.
    GaussianBlurMask(a.data(), CByteSize{128, 128}, 50);
    GaussianBlurMask(b.data(), CByteSize{128, 128}, 32);
    EXPECT_EQ(a, b);
}

TEST(GaussianBlur, KeepsSumOfLargeSquare) {
    std::vector<uint8_t> m(200 * 200, 0);
    for (int y = 50; y < 150; ++y)
        for (int x = 50; x < 150; ++x)
            m[y * 200 + x] = 255;
    const uint64_t before = Sum(m);
    GaussianBlurMask(m.data(), CByteSize{200, 200}, 8);
    // The square has 50 empty pixels around it, more than the longest kernel reaches, so the sum
    // can only change through rounding.
    EXPECT_NEAR(double(Sum(m)), double(before), double(before) * 0.01);
}

TEST(BoxBlur, AveragesAndFadesBorders) {
    const std::vector<uint8_t> src(8, 100);
    std::vector<uint8_t> dst(8, 0);
    BoxBlurBytes(src.data(), CByteSize{8, 1}, 2, 0, dst.data());
    // Interior windows hold 4 bytes of 100; the first holds 2.
    EXPECT_EQ(dst[0], 50);
    // The divisor stays 4 at the borders. The window runs from two bytes before to one after, so
    // byte 1 sees three bytes: 300 / 4 = 75.
    EXPECT_EQ(dst[1], 75);
    EXPECT_EQ(dst[3], 100);
    std::vector<uint8_t> copy(8, 0);
    // With both radii 0 the source is copied unchanged.
    BoxBlurBytes(src.data(), CByteSize{8, 1}, 0, 0, copy.data());
    EXPECT_EQ(copy, src);
}

TEST(ByteMask, ArithmeticWorkedValues) {
    CByteMask a(1, 1), b(1, 1);
    a.Data()[0] = 5;
    b.Data()[0] = 10;
    a.Subtract(b);
    // Subtract gives the absolute difference: 5 - 10 leaves 5, the same as 10 - 5 below, instead
    // of stopping at 0 or wrapping.
    EXPECT_EQ(a.Data()[0], 5);
    b.Data()[0] = 10;
    a.Data()[0] = 5;
    b.Subtract(a);
    EXPECT_EQ(b.Data()[0], 5);
    a.Data()[0] = 200;
    b.Data()[0] = 100;
    a.AddScaled(b, 1.0f);
    // The sum 300 keeps its low byte, 300 - 256 = 44, and does not stop at 255. Invert then gives
    // 255 - 44 = 211.
    EXPECT_EQ(a.Data()[0], 44);
    a.Invert();
    EXPECT_EQ(a.Data()[0], 211);
}

TEST(ByteMask, ArchiveRoundTripAndHostileSizes) {
    // The arguments are left, top, right and bottom, so the mask is 3 wide and 2 high: 6 bytes
    // after a header of four 32-bit numbers.
    CByteMask m(3, 4, 6, 6);
    for (size_t i = 0; i < m.ByteCount(); ++i)
        m.Data()[i] = uint8_t(i * 7);
    CMemFile file;
    {
        CArchive out(&file, CArchive::store);
        m.Serialize(out);
    }
    EXPECT_EQ(file.Bytes().size(), 16u + 6u);
    // Storing leaves the position behind the last byte written; loading has to start at the
    // header.
    file.Seek(0);
    CArchive in(&file, CArchive::load);
    CByteMask back;
    back.Serialize(in);
    ASSERT_TRUE(in.IsOk());
    EXPECT_EQ(back.left, 3);
    EXPECT_EQ(back.top, 4);
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(0, std::memcmp(back.Data(), m.Data(), 6));

    // A header that claims 2^31 x 2^31 bytes fails without allocating.
    std::vector<uint8_t> hostile(16, 0);
    const int32_t huge = 0x7FFFFFFF;
    // Left and top stay 0; right and bottom, at offsets 8 and 12, are set to 2^31 - 1. No data
    // follows the header.
    std::memcpy(hostile.data() + 8, &huge, 4);
    std::memcpy(hostile.data() + 12, &huge, 4);
    CMemFile bad(hostile.data(), hostile.size());
    CArchive badIn(&bad, CArchive::load);
    CByteMask victim;
    victim.Serialize(badIn);
    EXPECT_TRUE(badIn.IsBad());
    EXPECT_FALSE(victim.HasData());
}

// Assignment gives the other picture's place and pixels whatever was held
// before: the same pixel count in another shape, another count, none.
TEST(ArgbImage, AssignmentTakesThePlaceAndEveryPixel) {
    CArgbImage wide(RECT{0, 0, 3, 1});
    const uint32_t row[3] = {0x11223344u, 0x55667788u, 0x99AABBCCu};
    std::copy(row, row + 3, wide.Pixels());
    // One wide and three high: the same three pixels as the other picture, so an assignment that
    // looked only at the pixel count would keep the wrong shape.
    CArgbImage tall(RECT{5, 5, 6, 8});
    tall.Fill(0xFFFFFFFFu);
    tall = wide;
    EXPECT_EQ(tall.rect.left, 0);
    EXPECT_EQ(tall.Width(), 3);
    EXPECT_EQ(tall.Height(), 1);
    EXPECT_TRUE(std::equal(row, row + 3, tall.Pixels()));
    CArgbImage larger(RECT{0, 0, 4, 4});
    larger.Fill(7);
    tall = larger;
    ASSERT_EQ(tall.PixelCount(), 16u);
    EXPECT_TRUE(std::all_of(tall.Pixels(), tall.Pixels() + 16, [](uint32_t p) { return p == 7; }));
    tall = CArgbImage{};
    EXPECT_FALSE(tall.HasPixels());
    // A const picture cannot be moved from, so copy assignment is covered too, after the temporary
    // above.
    const CArgbImage empty;
    wide = empty;
    EXPECT_FALSE(wide.HasPixels());
    EXPECT_EQ(wide.PixelCount(), 0u);
}

TEST(ArgbImage, BlendWorkedValue) {
    CArgbImage dst(RECT{0, 0, 1, 1}), src(RECT{0, 0, 1, 1});
    dst.Fill(0xFF0000FF);
    src.Fill(0x80FF0000);
    dst.BlendFrom(src);
    const uint32_t p = dst.Pixels()[0];
    EXPECT_EQ(ArgbAlpha(p), 255u);
    // Alpha 128 gives both pictures the same share: 255 * 128 / 256 = 127.5, cut to 127.
    EXPECT_EQ(ArgbRed(p), 127u);
    EXPECT_EQ(ArgbBlue(p), 127u);
    EXPECT_EQ(ArgbGreen(p), 0u);
}

TEST(ArgbImage, BlendOverColor) {
    CArgbImage img(RECT{0, 0, 2, 1});
    img.Pixels()[0] = 0x00123456;
    img.Pixels()[1] = 0xFF102030;
    img.BlendOverColor(0xFFFFFFFF);
    // Alpha 0 lets the background through completely, and the colour left in the pixel does not
    // show. The opaque pixel keeps its value.
    EXPECT_EQ(img.Pixels()[0], 0xFFFFFFFFu);
    EXPECT_EQ(img.Pixels()[1], 0xFF102030u);
}

TEST(ArgbImage, BlendFromUsesSceneRects) {
    CArgbImage dst(RECT{10, 10, 14, 14}), src(RECT{12, 12, 20, 20});
    dst.Fill(0xFF000000);
    src.Fill(0xFFFFFFFF);
    dst.BlendFrom(src);
    EXPECT_EQ(dst.Row(0)[0], 0xFF000000u);
    // The rectangles share scene 12..14 on both axes, which is rows and columns 2 and 3 of the
    // target. Row 1 lies just above that and keeps its black.
    EXPECT_EQ(dst.Row(2)[2], 0xFFFFFFFFu);
    EXPECT_EQ(dst.Row(3)[3], 0xFFFFFFFFu);
    EXPECT_EQ(dst.Row(1)[3], 0xFF000000u);
}

TEST(ArgbImage, ArchiveWorkedBytes) {
    CArgbImage img(RECT{0, 0, 2, 1});
    img.Pixels()[0] = MakeArgb(255, 16, 32, 48);
    img.Pixels()[1] = 0;
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    img.Serialize(ar);
    // The rectangle comes first as four little-endian 32-bit numbers. Each pixel is also
    // little-endian, so its bytes run blue, green, red, alpha.
    const std::vector<uint8_t> expected = {0, 0, 0, 0, 0,  0,  0,  0,   2, 0, 0, 0,
                                           1, 0, 0, 0, 48, 32, 16, 255, 0, 0, 0, 0};
    EXPECT_EQ(file.Bytes(), expected);

    CMemFile in(file.Bytes());
    CArchive load(&in, CArchive::load);
    CArgbImage back;
    back.Serialize(load);
    ASSERT_TRUE(load.IsOk());
    EXPECT_EQ(back.ComparePixels(img), 1);
}

TEST(ArgbImage, TruncatedArchiveFailsCleanly) {
    // The header announces 100 x 100 pixels, 40000 bytes, but only three bytes follow.
    const std::vector<uint8_t> bytes = {0, 0, 0,   0, 0, 0, 0, 0, 100, 0,
                                        0, 0, 100, 0, 0, 0, 1, 2, 3};
    CMemFile in(bytes.data(), bytes.size());
    CArchive load(&in, CArchive::load);
    CArgbImage img;
    img.Serialize(load);
    EXPECT_TRUE(load.IsBad());
    EXPECT_FALSE(img.HasPixels());
    // The size read from the header must not survive the failure, or the picture would claim
    // pixels it does not hold.
    EXPECT_EQ(img.Width(), 0);
}

TEST(ArgbImage, ArchivedRectWithASideBeyondIntFails) {
    // No pixels to read, but a side that Width() or Height() cannot hold.
    const RECT rects[] = {{0, INT32_MIN, 0, 1065353279},
                          {INT32_MIN, 5, INT32_MAX, 5},
                          {-2, INT32_MIN, INT32_MAX, INT32_MAX}};
    // In the first two rectangles one side is 0, so a check of the pixel count alone would accept
    // them. The first is 1065353279 + 2^31 = 3212836927 high, which does not fit a signed 32-bit
    // number.
    for (const RECT& r : rects) {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        // Written by hand in the order Serialize reads: left, top, right, bottom.
        ar << r.left << r.top << r.right << r.bottom;
        CMemFile in(file.Bytes());
        CArchive load(&in, CArchive::load);
        CArgbImage img;
        img.Serialize(load);
        EXPECT_TRUE(load.IsBad()) << r.left << " " << r.top << " " << r.right << " " << r.bottom;
        EXPECT_EQ(img.Width(), 0);
        EXPECT_EQ(img.Height(), 0);
        EXPECT_EQ(img.PixelCount(), 0u);
    }
}

TEST(ArgbImage, ApplyMaskToAlpha) {
    CArgbImage img(RECT{0, 0, 4, 4});
    img.Fill(0xFF808080);
    CByteMask mask(2, 2);
    mask.Data()[0] = 0;
    mask.Data()[1] = 255;
    mask.Data()[2] = 128;
    mask.Data()[3] = 64;
    // The offset puts the 2 x 2 mask over rows and columns 1 and 2. The picture starts with alpha
    // 255, so the result there equals the mask byte.
    img.ApplyMaskToAlpha(mask, 1, 1);
    EXPECT_EQ(ArgbAlpha(img.Row(1)[1]), 0u);
    EXPECT_EQ(ArgbAlpha(img.Row(1)[2]), 255u);
    EXPECT_EQ(ArgbAlpha(img.Row(2)[1]), 128u);
    EXPECT_EQ(ArgbAlpha(img.Row(2)[2]), 64u);
    // The one-pixel border is cleared.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ArgbAlpha(img.Row(0)[i]), 0u);
        EXPECT_EQ(ArgbAlpha(img.Row(3)[i]), 0u);
        EXPECT_EQ(ArgbAlpha(img.Row(i)[0]), 0u);
        EXPECT_EQ(ArgbAlpha(img.Row(i)[3]), 0u);
    }
    // A mask wider than the image minus dx is ignored.
    CArgbImage untouched(RECT{0, 0, 4, 4});
    untouched.Fill(0xFF808080);
    CByteMask wide(4, 1);
    // The mask is 4 wide, but only 4 - 1 = 3 columns remain right of the offset.
    untouched.ApplyMaskToAlpha(wide, 1, 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(untouched.Pixels()[i], 0xFF808080u);
}

TEST(ArgbImage, SetAlphaFromMaskClipsToImage) {
    CArgbImage img(RECT{0, 0, 3, 3});
    img.Fill(0xFF112233);
    CByteMask mask(2, 2);
    mask.left = 2;
    mask.top = 2;
    mask.Fill(77);
    // The mask covers 2..4 on both axes, so only its first byte lands in the 3 x 3 picture. Pixels
    // outside the mask get alpha 0 but keep their colour.
    img.SetAlphaFromMask(mask);
    EXPECT_EQ(ArgbAlpha(img.Row(2)[2]), 77u);
    EXPECT_EQ(ArgbAlpha(img.Row(0)[0]), 0u);
    EXPECT_EQ(img.Row(0)[0] & 0xFFFFFFu, 0x112233u);
}

TEST(ArgbImage, InflateCropAndScale) {
    CArgbImage img(RECT{0, 0, 2, 2});
    img.Pixels()[0] = 1;
    img.Pixels()[1] = 2;
    img.Pixels()[2] = 3;
    img.Pixels()[3] = 4;
    CArgbImage big = img;
    // The border is added on both sides: 2 + 2 * 1 wide and 2 + 2 * 2 high. The old first pixel
    // moves to row 2, column 1, and new pixels are 0.
    big.Inflate(1, 2);
    EXPECT_EQ(big.Width(), 4);
    EXPECT_EQ(big.Height(), 6);
    EXPECT_EQ(big.Row(2)[1], 1u);
    EXPECT_EQ(big.Row(3)[2], 4u);
    EXPECT_EQ(big.Row(0)[0], 0u);

    CArgbImage crop;
    // The rectangle is clipped to the picture, leaving column 1 of both rows, the pixels 2 and 4.
    crop.CropFrom(img, RECT{1, 0, 5, 5});
    EXPECT_EQ(crop.Width(), 1);
    EXPECT_EQ(crop.Height(), 2);
    EXPECT_EQ(crop.Row(1)[0], 4u);

    CArgbImage scaled(RECT{0, 0, 4, 4});
    // Doubling repeats each pixel, so columns 0 and 1 come from source column 0, and 2 and 3 from
    // column 1.
    img.ScaleInto(scaled);
    EXPECT_EQ(scaled.Row(0)[1], 1u);
    EXPECT_EQ(scaled.Row(3)[3], 4u);
    EXPECT_EQ(scaled.Row(2)[0], 3u);
}

TEST(ArgbImage, ScaleNearestPicksThePixelsScaleIntoPicks) {
    CArgbImage picture(RECT{0, 0, 7, 5});
    for (size_t i = 0; i < picture.PixelCount(); ++i)
        picture.Pixels()[i] = uint32_t(i + 1);
    // Up, down, and up on one axis while down on the other.
    for (const RECT target : {RECT{0, 0, 16, 11}, RECT{0, 0, 3, 2}, RECT{0, 0, 2, 9}}) {
        // The pixel values are all different, so one wrongly picked source pixel is enough to make
        // the comparison fail.
        CArgbImage expected(target), scaled(target);
        picture.ScaleInto(expected);
        ScaleNearest(picture.Pixels(), 7, 5, scaled.Pixels(), scaled.Width(), scaled.Height());
        EXPECT_EQ(scaled.ComparePixels(expected), 1) << target.right << "x" << target.bottom;
    }
}

TEST(ArgbImage, SwapRedBlueAndCompare) {
    CArgbImage img(RECT{0, 0, 1, 1});
    img.Fill(0x80112233);
    img.SwapRedBlue();
    EXPECT_EQ(img.Pixels()[0], 0x80332211u);
    CArgbImage empty, other;
    // Two pictures without pixels count as equal.
    EXPECT_EQ(empty.ComparePixels(other), 1);
}

TEST(ByteMaps, ShiftAndPlace) {
    const uint8_t src[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    uint8_t dst[9] = {0};
    ShiftCopyBytes(dst, src, CByteSize{3, 3}, CByteOffset{1, 1});
    // Source byte (0, 0) moves to (1, 1), index 4. Whatever passes the right or bottom edge is
    // dropped.
    EXPECT_EQ(dst[4], 1);
    EXPECT_EQ(dst[8], 5);
    EXPECT_EQ(dst[0], 0);
    uint8_t big[16];
    std::memset(big, 9, sizeof big);
    // Offset (2, -1) drops the first source row above the target and the third column beyond its
    // right edge, so 4 lands at index 2. Filling with 9 beforehand shows that uncovered bytes are
    // set to 0.
    PlaceBytes(big, CByteSize{4, 4}, src, CByteSize{3, 3}, CByteOffset{2, -1});
    EXPECT_EQ(big[0], 0);
    EXPECT_EQ(big[2], 4);
    EXPECT_EQ(big[3], 5);
    EXPECT_EQ(big[6], 7);
}

TEST(Colour, LerpColor) {
    uint32_t out = 0x12345678;
    // A position outside 0..1 must leave the output alone, so the odd starting value has to
    // survive both calls.
    LerpColor(0xFF000000, 0xFFFFFFFF, out, 1.5f);
    EXPECT_EQ(out, 0x12345678u);
    LerpColor(0xFF000000, 0xFFFFFFFF, out, -0.1f);
    EXPECT_EQ(out, 0x12345678u);
    LerpColor(0xFF000000, 0xFFFFFFFF, out, 0.5f);
    EXPECT_EQ(out, 0xFF7F7F7Fu);
    // Negative differences truncate toward zero.
    LerpColor(0xFF0000FF, 0xFF000000, out, 0.5f);
    // Half of -255 is -127.5, which becomes -127, so 255 - 127 = 128. Rounding down would give
    // 127.
    EXPECT_EQ(out & 0xFF, 128u);
}

TEST(Colour, HsvConversions) {
    struct Case {
        float h, s, v, r, g, b;
    };
    const Case cases[] = {{360, 1, 1, 1, 0, 0},
                          {0, 1, 1, 1, 0, 0},
                          {120, 1, 1, 0, 1, 0},
                          {30, 0, 0.5f, 0.5f, 0.5f, 0.5f},
                          {240, 1, 1, 0, 0, 1}};
    for (const Case& c : cases) {
        // Starting at -1, outside the valid range, exposes a component that was not written.
        float r = -1, g = -1, b = -1;
        HsvToRgb(c.h, c.s, c.v, r, g, b);
        EXPECT_NEAR(r, c.r, 1e-5) << c.h;
        EXPECT_NEAR(g, c.g, 1e-5) << c.h;
        EXPECT_NEAR(b, c.b, 1e-5) << c.h;
    }
    float h, s, v;
    RgbToHsv(0, 0, 1, h, s, v);
    EXPECT_FLOAT_EQ(h, 240);
    RgbToHsv(1, 0, 0.5f, h, s, v);
    // Red is largest and blue exceeds green: 60 * (0 - 0.5) = -30, which is brought into range by
    // adding 360.
    EXPECT_FLOAT_EQ(h, 330);
    RgbToHsv(0, 0, 0, h, s, v);
    // Black has no largest component to take a hue from and nothing to divide by, so hue and
    // saturation are set to 0.
    EXPECT_EQ(h, 0);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(v, 0);
    // A hue past 360 writes nothing.
    float r = 7, g = 7, b = 7;
    HsvToRgb(400, 1, 1, r, g, b);
    EXPECT_EQ(r, 7);
}

} // namespace
