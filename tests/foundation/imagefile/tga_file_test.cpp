// The program's own TGA codec: the bytes it writes, the kinds and
// orientations it reads, and what it leaves to the general TGA decoder.
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/imagefile/tga_file.h"
#include "image_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A TGA file: the 18-byte header, an ID field, a colour map and the data.
std::vector<uint8_t> TgaBytes(uint8_t type, uint8_t depth, uint8_t descriptor, int width,
                              int height, const std::vector<uint8_t>& data, int idLength = 0,
                              const std::vector<uint8_t>& map = {}, int firstIndex = 0,
                              int mapEntries = 0, int entrySize = 0) {
    // Multi-byte fields go low byte first, so a width of 258 is stored as 2, 1. The colour map
    // flag follows from whether map is empty, while mapEntries and entrySize are written as given,
    // so a test can make them disagree with the bytes that follow. Sizes above 65535 would lose
    // their high bits here.
    std::vector<uint8_t> out = {uint8_t(idLength),
                                uint8_t(map.empty() ? 0 : 1),
                                type,
                                uint8_t(firstIndex),
                                uint8_t(firstIndex >> 8),
                                uint8_t(mapEntries),
                                uint8_t(mapEntries >> 8),
                                uint8_t(entrySize),
                                0,
                                0,
                                0,
                                0,
                                uint8_t(width),
                                uint8_t(width >> 8),
                                uint8_t(height),
                                uint8_t(height >> 8),
                                depth,
                                descriptor};
    // The filler is letters, not zeros, so a reader that failed to skip the field would show it as
    // wrong pixels. The count must stay within 255, since the header keeps it in one byte.
    for (int i = 0; i < idLength; ++i)
        out.push_back(uint8_t('a' + i % 26));
    out.insert(out.end(), map.begin(), map.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Width and height size the caller's buffer and are independent of the header's, which lets a test
// ask for a mismatch. A failed read gives an empty vector and fills error if one was passed; on
// success error is left untouched.
std::vector<uint32_t> ReadTga(const std::vector<uint8_t>& bytes, int width, int height,
                              std::string* error = nullptr) {
    CTempFolder folder;
    const std::string path = folder.File("t.tga");
    WriteFileBytes(path, bytes);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    CTgaFile tga;
    if (!tga.ReadPixels(path, pixels.data(), width, height)) {
        if (error)
            *error = tga.GetError();
        return {};
    }
    return pixels;
}

// 32-bit pixel bytes of a picture in the given row and column order.
std::vector<uint8_t> StoredPixels(const CArgbImage& picture, bool bottomUp, bool rightToLeft) {
    std::vector<uint8_t> out;
    for (int r = 0; r < picture.Height(); ++r) {
        // The first stored row is the picture's last when bottomUp is set: with 3 rows, r = 0
        // takes y = 2. Columns mirror the same way.
        const int y = bottomUp ? picture.Height() - 1 - r : r;
        for (int c = 0; c < picture.Width(); ++c) {
            const int x = rightToLeft ? picture.Width() - 1 - c : c;
            const uint32_t v = picture.Row(y)[x];
            // The low byte goes first, so 0xAARRGGBB is stored as blue, green, red, alpha.
            for (int k = 0; k < 4; ++k)
                out.push_back(uint8_t(v >> (8 * k)));
        }
    }
    return out;
}

TEST(TgaFile, WritesTheDocumentedHeaderAndRawPixels) {
    CTempFolder folder;
    const std::string path = folder.File("out.tga");
    const CArgbImage picture = MakePicture(3, 2, true);
    CTgaFile tga;
    // The four bytes of the two origins all differ, so a swapped byte order or swapped fields
    // would show: 0x102 must come out as 02 01 and 0x304 as 04 03.
    ASSERT_EQ(tga.Write(path, 0x102, 0x304, 3, 2, 32, picture.Pixels()), 1) << tga.GetError();
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    const std::vector<uint8_t> header = {0,    0,    2,    0, 0, 0, 0, 0,  0x02,
                                         0x01, 0x04, 0x03, 3, 0, 2, 0, 32, 0x28};
    // 18 header bytes and 24 pixel bytes make 42, so nothing may follow the pixels. The check also
    // has to stop the test before the slices below, which need at least 18 bytes.
    ASSERT_EQ(bytes.size(), 18u + 3 * 2 * 4);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 18), header);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 18, bytes.end()),
              StoredPixels(picture, false, false));
}

TEST(TgaFile, WritesOnlyThirtyTwoBits) {
    CTempFolder folder;
    const std::string path = folder.File("out.tga");
    const CArgbImage picture = MakePicture(2, 2, true);
    CTgaFile tga;
    EXPECT_EQ(tga.Write(path, 0, 0, 2, 2, 24, picture.Pixels()), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    // 70000 does not fit the header's 16-bit width and would wrap to 4464. The picture holds just
    // four pixels, so the refusal has to come before the pixels are read.
    EXPECT_EQ(tga.Write(path, 0, 0, 70000, 1, 32, picture.Pixels()), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// In the descriptor, bit 0x20 means the top row comes first and bit 0x10 that columns run right to
// left; the low 8 is the count of alpha bits. The picture is stored in each order, and all four
// files must decode to the same pixels.
TEST(TgaFile, EveryRowAndColumnOrderGivesThePicture) {
    const CArgbImage picture = MakePicture(5, 3, true);
    const struct {
        uint8_t descriptor;
        bool bottomUp, rightToLeft;
    } orders[] = {
        {0x28, false, false}, {0x08, true, false}, {0x38, false, true}, {0x18, true, true}};
    for (const auto& order : orders) {
        const auto bytes = TgaBytes(2, 32, order.descriptor, 5, 3,
                                    StoredPixels(picture, order.bottomUp, order.rightToLeft));
        EXPECT_EQ(ReadTga(bytes, 5, 3), PixelsOf(picture)) << int(order.descriptor);
    }
}

// Each 5-bit channel is shifted left by three with no bits filled in below, so full intensity 31
// becomes 0xF8, not 0xFF, and 16 becomes 0x80. The top bit is not taken as alpha: 0x8000 is opaque
// black, and the others are opaque with it clear.
TEST(TgaFile, SixteenBitChannelsWidenByThreeBits) {
    const struct {
        uint16_t stored;
        uint32_t expected;
    } cases[] = {{0x7C00, 0xFFF80000u},
                 {0x03E0, 0xFF00F800u},
                 {0x001F, 0xFF0000F8u},
                 {0x8000, 0xFF000000u},
                 {0x4210, 0xFF808080u}};
    for (const auto& c : cases) {
        const auto bytes = TgaBytes(2, 16, 0x20, 1, 1, {uint8_t(c.stored), uint8_t(c.stored >> 8)});
        EXPECT_EQ(ReadTga(bytes, 1, 1), std::vector<uint32_t>{c.expected}) << c.stored;
    }
}

TEST(TgaFile, GreyAndTwentyFourBitPixelsAreOpaque) {
    EXPECT_EQ(ReadTga(TgaBytes(3, 8, 0x20, 3, 1, {0, 0x7F, 0xFF}), 3, 1),
              (std::vector<uint32_t>{0xFF000000u, 0xFF7F7F7Fu, 0xFFFFFFFFu}));
    // Stored order is blue, green, red, so bytes 1, 2, 3 become 0xFF030201.
    EXPECT_EQ(ReadTga(TgaBytes(2, 24, 0x20, 2, 1, {1, 2, 3, 4, 5, 6}), 2, 1),
              (std::vector<uint32_t>{0xFF030201u, 0xFF060504u}));
}

TEST(TgaFile, ColourMapEntriesOutsideTheMapAreTransparentBlack) {
    // Entries 2 to 4 of a 24-bit map; indices 0 and 1 lie before it.
    const std::vector<uint8_t> map = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    // The first index is subtracted before the lookup: index 2 takes the bytes 10, 20, 30, which
    // read as blue, green, red give 0xFF1E140A.
    const auto bytes = TgaBytes(1, 8, 0x20, 5, 1, {0, 1, 2, 3, 4}, 0, map, 2, 3, 24);
    EXPECT_EQ(ReadTga(bytes, 5, 1),
              (std::vector<uint32_t>{0, 0, 0xFF1E140Au, 0xFF3C3228u, 0xFF5A5046u}));
}

TEST(TgaFile, ImageIdFieldIsSkipped) {
    const CArgbImage picture = MakePicture(4, 2, true);
    const auto plain = TgaBytes(2, 32, 0x28, 4, 2, StoredPixels(picture, false, false));
    const auto withId = TgaBytes(2, 32, 0x28, 4, 2, StoredPixels(picture, false, false), 30);
    EXPECT_EQ(ReadTga(withId, 4, 2), ReadTga(plain, 4, 2));
    // Two failed reads would both be empty and pass the comparison above, so the result is also
    // held against the picture itself.
    EXPECT_EQ(ReadTga(withId, 4, 2), PixelsOf(picture));
}

// The descriptor is 0x00, which for 32-bit pixels would mean bottom-up, yet the first stored row
// is expected at the top. The padding is 0xEE so that reading it as pixels would show. The
// leftmost pixel is the highest bit: 0xA0, 0x40 sets pixels 0, 2 and 9.
TEST(TgaFile, OneBitRowsArePaddedToFourBytesAndTakenTopDown) {
    // Width 10: two bytes of bits per row, padded to four.
    const std::vector<uint8_t> rows = {0xA0, 0x40, 0xEE, 0xEE, 0x01, 0x80, 0xEE, 0xEE};
    std::vector<uint32_t> expected;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool set = rows[size_t(y * 4 + x / 8)] & (0x80 >> (x % 8));
            expected.push_back(set ? 0xFFFFFFFFu : 0xFF000000u);
        }
    EXPECT_EQ(ReadTga(TgaBytes(3, 1, 0x00, 10, 2, rows), 10, 2), expected);
}

// Every file is read into a 1x1 buffer that matches its header where it has a whole one, so a size
// mismatch cannot be what stops it. Matching the reason text shows that the intended check refused
// it. The map case starts at 255 with 3 entries and so ends at 258.
TEST(TgaFile, RefusesWhatItDoesNotDecode) {
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"run-length", TgaBytes(10, 32, 0x28, 1, 1, {0x80, 1, 2, 3, 4}), "image type 10"},
        {"depth 15", TgaBytes(2, 15, 0x20, 1, 1, {0, 0}), "pixel depth 15"},
        {"16-bit colour map", TgaBytes(1, 8, 0x20, 1, 1, {0}, 0, {0, 0}, 0, 1, 16),
         "entry size 16"},
        {"map past 256", TgaBytes(1, 8, 0x20, 1, 1, {0}, 0, std::vector<uint8_t>(9, 0), 255, 3, 24),
         "colour-map end 258"},
        {"short data", TgaBytes(2, 32, 0x28, 1, 1, {1, 2, 3}), "exceeds the 3 bytes left"},
        {"short header", {0, 0, 2, 0, 0}, "18-byte header"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_TRUE(ReadTga(c.bytes, 1, 1, &error).empty()) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

// At 4 bytes a pixel, 65535x65535 would need about 17 GB. The files hold a header and no pixels,
// and ReadHeader must refuse them from the size fields.
TEST(TgaFile, HeaderSizesAreCheckedBeforeAnyAllocation) {
    CTempFolder folder;
    const struct {
        int width, height;
        const char* reason;
    } cases[] = {{65535, 65535, "exceeds the largest picture"}, {0, 5, "holds no pixels"}};
    for (const auto& c : cases) {
        const std::string path = folder.File("big.tga");
        WriteFileBytes(path, TgaBytes(2, 32, 0x28, c.width, c.height, {}));
        CTgaFile tga;
        ImageFileInfo info;
        EXPECT_EQ(tga.ReadHeader(path, info), 0);
        EXPECT_NE(tga.GetError().find(c.reason), std::string::npos) << tga.GetError();
    }
}

TEST(TgaFile, RunLengthFilesAreReadOpaqueThroughTheGeneralDecoder) {
    // Two pixels in a run packet, then two raw ones, all with alpha 0x40.
    const std::vector<uint8_t> data = {0x81, 1, 2, 3, 0x40, 0x01, 4, 5, 6, 0x40, 7, 8, 9, 0x40};
    CTempFolder folder;
    const std::string path = folder.File("rle.tga");
    WriteFileBytes(path, TgaBytes(10, 32, 0x28, 2, 2, data));

    CTgaFile own;
    std::vector<uint32_t> pixels(4);
    // The program's own codec has to turn type 10 down; the same file then opens through
    // CImageFileReader, where the stored alpha 0x40 comes out as 0xFF.
    EXPECT_EQ(own.ReadPixels(path, pixels.data(), 2, 2), 0);

    CImageFileReader reader;
    int x, y, w, h;
    // GetInfo sets w and h, so the test must stop here on failure rather than pass them on unset.
    ASSERT_TRUE(reader.Open(path) && reader.GetInfo(x, y, w, h));
    ASSERT_EQ(reader.ReadPixels(pixels.data(), w, h), 1) << reader.GetError();
    EXPECT_EQ(pixels, (std::vector<uint32_t>{0xFF030201u, 0xFF030201u, 0xFF060504u, 0xFF090807u}));
}

// 4x3 and 3x4 both hold 12 pixels, so comparing pixel counts would let this through; width and
// height must each match.
TEST(TgaFile, BufferOfAnotherSizeIsRefused) {
    const CArgbImage picture = MakePicture(4, 3, true);
    std::string error;
    EXPECT_TRUE(
        ReadTga(TgaBytes(2, 32, 0x28, 4, 3, StoredPixels(picture, false, false)), 3, 4, &error)
            .empty());
    EXPECT_NE(error.find("differs from the 3x4 buffer"), std::string::npos) << error;
}

} // namespace
