// The BMP writer's bytes and the bitmap kinds read back, the PNG writer's
// true width, and GIF transparency and interlacing.
#include "foundation/imagefile/bmp_file.h"
#include "foundation/imagefile/image_codecs.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/raster/colour.h"
#include "image_test_support.h"
#include "test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

// Checks the BMP, PNG and GIF code at two levels: the bytes that are written, and the pixels that
// come back. Files are hand-built from header fields, made by the program's encoders, or made by
// encoders that exist for tests. They go straight to a decoder through Decode, or through a
// temporary folder to CBmpFile and CImageFileReader. Expected pixels are 32-bit words with alpha
// in the top byte, top row first, whichever way up the file stores its rows. Header fields are
// picked out by fixed offset, low byte first for BMP and high byte first for PNG.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}
// PNG stores its numbers high byte first. The four bytes from at must lie inside the vector, which
// the chunk loops below ensure through their end conditions.
uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
           uint32_t(b[at + 3]);
}

// Runs a decoder into a buffer of the size the caller expects, so width and height must be the
// picture's own, both positive even for a top-down bitmap. The error text is filled in only on
// refusal.
std::vector<uint32_t> Decode(bool (*decoder)(const uint8_t*, size_t, CImageDecode&),
                             const std::vector<uint8_t>& bytes, int width, int height,
                             std::string* error = nullptr) {
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    CImageDecode decode(pixels.data(), width, height);
    if (!decoder(bytes.data(), bytes.size(), decode)) {
        if (error)
            *error = decode.Error();
        // An empty vector cannot equal the pixels of a real picture, so a refused file fails the
        // caller's comparison without a separate check.
        return {};
    }
    return pixels;
}

// A smooth left quarter (Sub, Up and Average win), noise beside.
CArgbImage MakeNoisyPicture(int width, int height) {
    CArgbImage picture(RECT{0, 0, width, height});
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The state steps on for smooth pixels too, and its unsigned product wraps modulo
            // 2^32. Noise pixels take all 32 bits, so their alpha varies as much as their colours.
            state = state * 1664525u + 1013904223u;
            picture.Row(y)[x] = x < width / 4 ? MakeArgb(255 - uint32_t(y) % 7, uint32_t(x) & 0xFF,
                                                         uint32_t(y) & 0xFF, uint32_t(x + y) & 0xFF)
                                              : state;
        }
    return picture;
}

// A bitmap file around the given info header, palette and pixel bytes.
std::vector<uint8_t> BmpBytes(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                              const std::vector<uint32_t>& palette,
                              const std::vector<uint8_t>& data,
                              const std::vector<uint32_t>& masks = {}) {
    std::vector<uint8_t> out = {'B', 'M'};
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    auto put16 = [&](unsigned v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    // The pixel rows start after the 14-byte file header, the 40-byte info header and 4 bytes for
    // each mask and palette entry. Three masks and no palette give 54 + 12 = 66.
    const uint32_t offset = uint32_t(54 + 4 * (palette.size() + masks.size()));
    put32(offset + uint32_t(data.size()));
    put32(0);
    put32(offset);
    // From here the order of the calls is the layout of the info header: size at byte 14, width at
    // 18, height at 22, bit count at 28, compression at 30, colours used at 46. A put added,
    // dropped or moved shifts every later field.
    put32(40);
    put32(uint32_t(width));
    // The cast keeps the two's complement bits, so a height of -2 is stored as FE FF FF FF, which
    // marks a top-down bitmap.
    put32(uint32_t(height));
    put16(1);
    put16(bits);
    put32(compression);
    put32(uint32_t(data.size()));
    put32(0);
    put32(0);
    put32(uint32_t(palette.size()));
    put32(0);
    // Bit field masks come directly after the 40-byte header, ahead of any palette.
    for (uint32_t m : masks)
        put32(m);
    // An entry written as 0x00RRGGBB goes out low byte first, which is the blue, green, red, zero
    // order of a bitmap palette.
    for (uint32_t c : palette)
        put32(c);
    // The data is copied as given: the caller pads the rows to 4 bytes and puts them in file
    // order, and may pass too few bytes on purpose.
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

TEST(BmpFile, WidthOneRowsArePaddedToFourBytes) {
    CTempFolder folder;
    const std::string path = folder.File("narrow.bmp");
    const CArgbImage picture = MakePicture(1, 5, true);
    CBmpFile bmp;
    ASSERT_EQ(bmp.Write(path, 1, 5, 24, picture.Pixels()), 1) << bmp.GetError();
    const std::vector<uint8_t> b = ReadFileBytes(path);
    // One pixel takes 3 bytes and is padded to 4, so five rows add 20 bytes to the 54 of the
    // headers.
    ASSERT_EQ(b.size(), 54u + 4 * 5);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(Le32(b, 2), 54u + 4 * 5);
    EXPECT_EQ(Le32(b, 10), 54u);
    EXPECT_EQ(Le32(b, 14), 40u);
    EXPECT_EQ(Le32(b, 18), 1u);
    EXPECT_EQ(Le32(b, 22), 5u);
    EXPECT_EQ(b[26] | b[27] << 8, 1);
    EXPECT_EQ(b[28] | b[29] << 8, 24);
    // These bytes hold the compression, image size, resolution and colour counts. An image size of
    // zero is allowed for an uncompressed bitmap.
    for (size_t i = 30; i < 54; ++i)
        EXPECT_EQ(b[i], 0) << "header byte " << i;
    // The first stored row is the bottom one: blue, green, red, one pad byte.
    for (int r = 0; r < 5; ++r) {
        // Stored row r is picture row 4 - r. The picture has alpha, but 24 bits hold only the
        // three colour bytes compared here.
        const uint32_t c = picture.Row(4 - r)[0];
        const size_t at = 54 + size_t(r) * 4;
        EXPECT_EQ(b[at], uint8_t(c));
        EXPECT_EQ(b[at + 1], uint8_t(c >> 8));
        EXPECT_EQ(b[at + 2], uint8_t(c >> 16));
        EXPECT_EQ(b[at + 3], 0);
    }
}

TEST(BmpFile, WritesOnlyTwentyFourBits) {
    CTempFolder folder;
    const CArgbImage picture = MakePicture(2, 2, false);
    CBmpFile bmp;
    EXPECT_EQ(bmp.Write(folder.File("x.bmp"), 2, 2, 32, picture.Pixels()), 0);
}

TEST(BmpFile, TopDownFileReportsNegativeHeightAndReadsUpright) {
    // Our own file, turned into a top-down one: height negated, rows reversed.
    const CArgbImage picture = MakePicture(3, 4, false);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(EncodeBmp24(picture.Pixels(), 3, 4, bytes, error));
    // Three pixels take 9 bytes, rounded up to 12.
    const size_t stride = 12;
    std::vector<uint8_t> flipped(bytes.begin(), bytes.begin() + 54);
    // The encoder stores the bottom row first, so copying its rows from last to first puts the top
    // row first. Negating the height alone would turn the picture upside down.
    for (int r = 3; r >= 0; --r)
        flipped.insert(flipped.end(), bytes.begin() + 54 + r * stride,
                       bytes.begin() + 54 + (r + 1) * stride);
    const int32_t negative = -4;
    // The height is at byte 22 of the file. The copy takes the host's byte order, which has to be
    // little-endian to match the format.
    std::memcpy(&flipped[22], &negative, 4);
    CTempFolder folder;
    const std::string path = folder.File("down.bmp");
    WriteFileBytes(path, flipped);

    CBmpFile bmp;
    ImageFileInfo info;
    ASSERT_EQ(bmp.ReadHeader(path, info), 1);
    // The header reader passes on the sign, so its callers can tell a top-down file, while GetInfo
    // below gives the plain height of 4.
    EXPECT_EQ(info.height, -4);
    EXPECT_EQ(info.bits, 24);
    CImageFileReader reader;
    int x, y, w, h;
    // GetInfo runs only once Open has succeeded, and the four numbers have no value until it fills
    // them in.
    ASSERT_TRUE(reader.Open(path) && reader.GetInfo(x, y, w, h));
    EXPECT_EQ(h, 4);
    std::vector<uint32_t> pixels(12);
    ASSERT_EQ(reader.ReadPixels(pixels.data(), w, h), 1) << reader.GetError();
    EXPECT_EQ(pixels, PixelsOf(picture));
}

TEST(BmpFile, HeaderReaderRefusesAWirelessBitmapWhichTheReaderStillOpens) {
    CTempFolder folder;
    const std::string path = folder.File("two.wbmp");
    const CArgbImage picture = MakeTwoColourPicture(9, 2);
    WriteFileBytes(path, EncodeWbmpForTest(picture));
    CBmpFile bmp;
    ImageFileInfo info;
    EXPECT_EQ(bmp.ReadHeader(path, info), 0);
    EXPECT_NE(bmp.GetError().find("\"BM\""), std::string::npos) << bmp.GetError();
    CImageFileReader reader;
    EXPECT_EQ(reader.Open(path), 1) << reader.GetError();
}

TEST(BmpDecoder, PaletteBitFieldsAndRunLengthKinds) {
    const std::vector<uint32_t> palette = {0x000000FF, 0x0000FF00, 0x00FF0000, 0x00102030};
    // The palette entries have a zero top byte, yet the decoded colours must be opaque.
    const uint32_t blue = 0xFF0000FFu, green = 0xFF00FF00u, red = 0xFFFF0000u, other = 0xFF102030u;
    // Packed pixels start at the high end of a byte. In the 1-bit case 0xA0 begins 101, so the
    // bottom row is green, blue, green, and 0x40 begins 010, so the top row is blue, green, blue.
    // In the 4-bit case 0x12, 0x30 gives indices 1, 2, 3 and an unused nibble.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int width, height;
        // Listed from the top row down, so for bottom-up files the second row here is the first in
        // the data. In the run-length 8 case 0, 0 ends the bottom row, 0, 3 announces the literals
        // 3, 0, 1, and one zero byte pads that odd count to an even one before the closing 0, 1.
        std::vector<uint32_t> expected;
    } cases[] = {
        // 1 bit: rows bottom up, each padded to 4 bytes.
        {"1-bit",
         BmpBytes(3, 2, 1, 0, {palette[0], palette[1]}, {0xA0, 0, 0, 0, 0x40, 0, 0, 0}),
         3,
         2,
         {blue, green, blue, green, blue, green}},
        {"4-bit", BmpBytes(3, 1, 4, 0, palette, {0x12, 0x30, 0, 0}), 3, 1, {green, red, other}},
        {"8-bit top-down",
         BmpBytes(2, -2, 8, 0, palette, {3, 2, 0, 0, 1, 0, 0, 0}),
         2,
         2,
         {other, red, green, blue}},
        // 5-6-5 bit fields: full red, full green, full blue.
        {"16-bit 565",
         BmpBytes(3, 1, 16, 3, {}, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0},
                  {0xF800, 0x07E0, 0x001F}),
         3,
         1,
         {red, green, blue}},
        // Default 5-5-5: 31 widens to 255.
        {"16-bit 555", BmpBytes(1, 1, 16, 0, {}, {0x00, 0x7C, 0, 0}), 1, 1, {red}},
        // Run-length 8: bottom row "run of 2 x index 1, 1 x index 2", then
        // a literal run of three on the top row, then the end of the bitmap.
        {"run-length 8",
         BmpBytes(3, 2, 8, 1, palette, {2, 1, 1, 2, 0, 0, 0, 3, 3, 0, 1, 0, 0, 1}),
         3,
         2,
         {other, blue, green, green, green, red}},
        // Run-length 4: a run of three alternating 2 and 3, then the end.
        {"run-length 4", BmpBytes(3, 1, 4, 2, palette, {3, 0x23, 0, 1}), 3, 1, {red, other, red}},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(Decode(DecodeBmp, c.bytes, c.width, c.height, &error), c.expected)
            << c.what << ": " << error;
    }
}

TEST(BmpDecoder, RefusesDamagedHeaders) {
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        // A part of the decoder's message, so that a file refused for some other reason fails the
        // test.
        const char* reason;
    } cases[] = {
        {"bit count", BmpBytes(1, 1, 7, 0, {}, {0, 0, 0, 0}), "bit count 7"},
        {"compression", BmpBytes(1, 1, 24, 4, {}, {0, 0, 0, 0}), "compression 4"},
        {"palette", BmpBytes(1, 1, 8, 0, std::vector<uint32_t>(300, 0), {0, 0, 0, 0}),
         "colours used 300"},
        {"rows", BmpBytes(4, 4, 24, 0, {}, {0, 0, 0}), "bitmap pixel rows"},
        {"size", BmpBytes(40000, 1, 24, 0, {}, {}), "exceeds the largest picture"},
    };
    for (const auto& c : cases) {
        // Without a buffer the decoder reads only the header; the second object asks for pixels
        // too. A fault may show up in either pass.
        CImageDecode decode;
        std::vector<uint32_t> pixels(16);
        // Only the "rows" case really is 4 x 4. Its rows need 4 x 12 = 48 bytes and get 3.
        CImageDecode full(pixels.data(), 4, 4);
        const bool headerOk = DecodeBmp(c.bytes.data(), c.bytes.size(), decode);
        const bool fullOk = DecodeBmp(c.bytes.data(), c.bytes.size(), full);
        // One refusal is enough, since a sound header with too few pixel bytes may pass the first
        // run.
        EXPECT_FALSE(headerOk && fullOk) << c.what;
        // The header pass's message is preferred, and the full pass's is used when the header was
        // accepted.
        const std::string error = decode.Error().empty() ? full.Error() : decode.Error();
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(PngFile, OddWidthsAreWrittenAtTheirTrueWidth) {
    CTempFolder folder;
    for (int width : {100, 101}) {
        const std::string path = folder.File("w" + std::to_string(width) + ".png");
        const CArgbImage picture = MakePicture(width, 3, true);
        CImageFileReader writer;
        ASSERT_EQ(writer.Save(path, 0, 0, width, 3, picture.Pixels(), 0), 1);
        const std::vector<uint8_t> b = ReadFileBytes(path);
        // IHDR follows the signature and the chunk's length and type.
        EXPECT_EQ(Be32(b, 16), uint32_t(width));
        EXPECT_EQ(Be32(b, 20), 3u);
        // Width and height end at byte 23 and the bit depth is byte 24, which leaves the colour
        // type at 25.
        EXPECT_EQ(b[25], 6) << "colour type RGBA";
    }
}

// A picture that does not compress: its deflate stream is larger than one
// IDAT chunk holds, and every row filter has to be undone exactly.
TEST(PngFile, LargeNoisyPictureSplitsIntoChunksAndDecodesExactly) {
    // The raw pixels take 1,638,400 bytes, of which the 480 noisy columns make 1,228,800.
    const int width = 640, height = 640;
    const CArgbImage picture = MakeNoisyPicture(width, height);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(EncodePng(picture.Pixels(), width, height, bytes, error)) << error;
    size_t idat = 0;
    // A chunk is 4 bytes of length, 4 of type, the data and a 4-byte checksum, so the next one
    // starts 12 bytes plus the length further on. The walk starts behind the 8-byte signature.
    for (size_t at = 8; at + 8 <= bytes.size(); at += 12 + Be32(bytes, at))
        idat += std::memcmp(&bytes[at + 4], "IDAT", 4) == 0;
    EXPECT_GE(idat, 2u);
    EXPECT_EQ(Decode(DecodePng, bytes, width, height), PixelsOf(picture));
}

// A picture beyond 4K is deflated row by row into the file as it goes:
// libpng reads back every pixel, from IDAT chunks of at most 1 MiB.
TEST(PngFile, APictureBeyondFourKIsWrittenRowByRowAndReadsBackExactly) {
    CTempFolder folder;
    // 8,394,753 pixels, past the 2^23 written whole.
    const int width = 4097, height = 2049;
    const CArgbImage picture = MakeNoisyPicture(width, height);
    const std::string path = folder.File("big.png");
    CImageFileReader writer;
    ASSERT_EQ(writer.Save(path, 0, 0, width, height, picture.Pixels(), 0), 1) << writer.GetError();
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    size_t idat = 0;
    // Declared outside the loop because its final value is checked afterwards.
    size_t at = 8;
    for (; at + 12 <= bytes.size(); at += 12 + Be32(bytes, at)) {
        if (std::memcmp(&bytes[at + 4], "IDAT", 4) == 0) {
            ++idat;
            // The length field counts the data alone, without the 12 bytes around it.
            EXPECT_LE(Be32(bytes, at), 1u << 20);
        }
    }
    // A wrong length would carry the walk past the end or stop it short, and stray bytes after the
    // last chunk would leave it short too.
    EXPECT_EQ(at, bytes.size()) << "the chunks end with the file";
    EXPECT_GE(idat, 2u);
    EXPECT_EQ(Decode(DecodePng, bytes, width, height), PixelsOf(picture));
}

// The row-by-row writer fails as the whole writer does, naming the path,
// and leaves no file behind and an existing one as it was.
TEST(PngFile, ARowByRowWriteThatCannotBeDoneNamesThePathAndKeepsTheOldFile) {
    CTempFolder folder;
    // The size must stay above 2^23 pixels for the row-by-row writer to be the one tested. A
    // height of 2047 would give 8,386,559 pixels, just below.
    const int width = 4097, height = 2049;
    const CArgbImage picture = MakePicture(width, height, true);
    const std::string readOnly = folder.File("kept.png");
    // Three bytes that are no PNG, so any write to the file shows in the comparison at the end.
    WriteFileBytes(readOnly, {1, 2, 3});
    // Only the file loses its write permission. The folder stays writable, so renaming a finished
    // file over this one would still work, and the writer has to look at the file's own mode.
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {{folder.File("no folder/big.png"), "cannot be created"}, {readOnly, "read-only"}};
    for (const auto& c : cases) {
        if (c.path == readOnly && access(readOnly.c_str(), W_OK) == 0)
            continue; // the superuser writes any file
        CImageFileReader writer;
        EXPECT_EQ(writer.Save(c.path, 0, 0, width, height, picture.Pixels(), 0), 0) << c.path;
        EXPECT_NE(writer.GetError().find(c.path), std::string::npos) << writer.GetError();
        EXPECT_NE(writer.GetError().find(c.reason), std::string::npos) << writer.GetError();
    }
    EXPECT_EQ(ReadFileBytes(readOnly), (std::vector<uint8_t>{1, 2, 3}));
    // The one entry is kept.png: a temporary file left behind, or the missing folder created on
    // the way, would raise the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(GifFile, TransparentIndexGivesTransparentBlack) {
    const CArgbImage picture = MakePalettePicture(13, 7);
    const auto bytes = EncodeGifForTest(picture, 5);
    const std::vector<uint32_t> read = Decode(DecodeGif, bytes, 13, 7);
    // Stops here when the decoder refused the file, as the loop below indexes the result by the
    // picture's pixel count.
    ASSERT_EQ(read.size(), picture.PixelCount());
    // The test encoder numbers colours in order of first use.
    std::vector<uint32_t> seen;
    int transparent = 0;
    // Rebuilds the encoder's numbering while walking the pixels: a colour's place in seen is its
    // palette index, and a new colour is appended and takes the next one.
    for (size_t i = 0; i < read.size(); ++i) {
        const uint32_t c = picture.Pixels()[i];
        auto at = std::find(seen.begin(), seen.end(), c);
        if (at == seen.end())
            at = seen.insert(seen.end(), c);
        if (at - seen.begin() == 5) {
            // The whole word is zero, so the colour under the transparent index is dropped along
            // with its alpha.
            EXPECT_EQ(read[i], 0u) << i;
            ++transparent;
        } else {
            EXPECT_EQ(read[i], c) << i;
        }
    }
    // Without a pixel of index 5 the loop would pass and prove nothing about transparency.
    EXPECT_GT(transparent, 0);
}

TEST(GifFile, InterlacedRowsArePutInPlace) {
    // With 19 rows all four interlace passes have work: rows 0, 8, 16, then 4 and 12, then 2, 6,
    // 10, 14, 18, then the nine odd rows.
    const CArgbImage picture = MakePalettePicture(5, 19);
    EXPECT_EQ(Decode(DecodeGif, EncodeGifForTest(picture, -1, true), 5, 19), PixelsOf(picture));
}

// The picture is read on the logical screen, which grows to hold the
// picture where the picture reaches beyond it; the rest shows the
// screen's background colour.
TEST(GifFile, ScreenGrowsToHoldThePicture) {
    const CArgbImage picture = MakePalettePicture(13, 7);
    // The reported size is the larger of the screen and the picture's far edge, in each direction.
    // In the last case a 10 x 5 screen with the picture at 4, 2 grows to 4 + 13 = 17 by 2 + 7 = 9.
    const struct {
        const char* name;
        GifPlacement placement;
        int width, height; // what the reader reports
    } cases[] = {
        {"screen of the picture's size", {-1, -1, 0, 0, 3}, 13, 7},
        {"larger screen", {17, 9, 3, 1, 3}, 17, 9},
        {"screen of 0 x 0", {0, 0, 0, 0, 3}, 13, 7},
        {"smaller screen", {5, 4, 0, 0, 3}, 13, 7},
        {"picture past the screen's corner", {10, 5, 4, 2, 3}, 17, 9},
    };
    CTempFolder folder;
    for (const auto& c : cases) {
        const std::string path = folder.File("placed.gif");
        WriteFileBytes(path, EncodeGifForTest(picture, -1, false, c.placement));
        CImageFileReader reader;
        int x = 0, y = 0, width = 0, height = 0;
        ASSERT_TRUE(reader.Open(path) && reader.GetInfo(x, y, width, height))
            << c.name << ": " << reader.GetError();
        // The size has to match before the pixels are compared, since it sets both the buffer and
        // the loops below.
        ASSERT_EQ(width, c.width) << c.name;
        ASSERT_EQ(height, c.height) << c.name;
        std::vector<uint32_t> read(size_t(width) * size_t(height));
        ASSERT_EQ(reader.ReadPixels(read.data(), width, height), 1)
            << c.name << ": " << reader.GetError();
        // The test encoder numbers colours in order of first use: the
        // first row's colours are all new.
        const uint32_t background = picture.Row(0)[3];
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px) {
                // Turns a screen position into one in the picture. With the picture at 3, 1,
                // screen pixel 3, 1 is picture pixel 0, 0, and screen pixel 0, 0 becomes -3, -1,
                // which lies outside and must show the background.
                const int sx = px - c.placement.left, sy = py - c.placement.top;
                const bool inside = sx >= 0 && sx < 13 && sy >= 0 && sy < 7;
                EXPECT_EQ(read[size_t(py) * size_t(width) + size_t(px)],
                          inside ? picture.Row(sy)[sx] : background)
                    << c.name << " at " << px << "," << py;
            }
    }
}

} // namespace
