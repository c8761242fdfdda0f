// Files that declare huge pictures with almost no data: each is refused
// from its header, before the pixels are allocated, and a PNG chunk longer
// than the file is refused before libpng allocates it.
#include "foundation/imagefile/image_codecs.h"
#include "foundation/imagefile/picture_file.h"
#include "foundation/raster/argb_image.h"
#include "image_test_support.h"
#include "test_support.h"

#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

constexpr int kBombSide = 16384;

void PutLe16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void PutLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    PutLe16(b, at, v);
    PutLe16(b, at + 2, v >> 16);
}
void AppendBe32(std::vector<uint8_t>& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(uint8_t(v >> shift));
}

uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void AppendPngChunk(std::vector<uint8_t>& png, const char* type, std::vector<uint8_t> data,
                    uint32_t declaredLength) {
    AppendBe32(png, declaredLength);
    const size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    AppendBe32(png, Crc32(png.data() + typeAt, png.size() - typeAt));
}

// A 1-bit grey PNG header of the size, then a few bytes of pixel data.
std::vector<uint8_t> PngBomb() {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    AppendBe32(ihdr, kBombSide);
    AppendBe32(ihdr, kBombSide);
    ihdr.insert(ihdr.end(), {1, 0, 0, 0, 0});
    AppendPngChunk(png, "IHDR", ihdr, 13);
    AppendPngChunk(png, "IDAT", {0x78, 0x9C, 0x03, 0x00}, 4);
    AppendPngChunk(png, "IEND", {}, 0);
    return png;
}

// A Windows bitmap info header of the size, run-length 8, that ends at
// once ("end of bitmap"): every pixel is skipped.
std::vector<uint8_t> DibRle8(int32_t width, int32_t height) {
    std::vector<uint8_t> dib(40 + 256 * 4, 0);
    PutLe32(dib, 0, 40);
    PutLe32(dib, 4, uint32_t(width));
    PutLe32(dib, 8, uint32_t(height));
    PutLe16(dib, 12, 1);
    PutLe16(dib, 14, 8);
    PutLe32(dib, 16, 1); // run-length 8
    dib.insert(dib.end(), {0, 1});
    return dib;
}

std::vector<uint8_t> BmpBomb() {
    std::vector<uint8_t> bmp(14, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    const std::vector<uint8_t> dib = DibRle8(kBombSide, kBombSide);
    PutLe32(bmp, 2, uint32_t(14 + dib.size()));
    PutLe32(bmp, 10, 14 + 40 + 256 * 4);
    bmp.insert(bmp.end(), dib.begin(), dib.end());
    return bmp;
}

// An icon whose one image is the run-length bitmap (twice as tall: the
// mask rows).
std::vector<uint8_t> IcoBomb() {
    std::vector<uint8_t> ico(6 + 16, 0);
    PutLe16(ico, 2, 1);
    PutLe16(ico, 4, 1);
    const std::vector<uint8_t> dib = DibRle8(kBombSide, 2 * kBombSide);
    PutLe16(ico, 6 + 4, 1);
    PutLe16(ico, 6 + 6, 8);
    PutLe32(ico, 6 + 8, uint32_t(dib.size()));
    PutLe32(ico, 6 + 12, 22);
    ico.insert(ico.end(), dib.begin(), dib.end());
    return ico;
}

// A GIF of one pixel on a screen of the bomb's size.
std::vector<uint8_t> GifBomb() {
    std::vector<uint8_t> gif = EncodeGifForTest(MakePalettePicture(1, 1));
    PutLe16(gif, 6, kBombSide);
    PutLe16(gif, 8, kBombSide);
    return gif;
}

// A small JPEG whose frame header is made to claim the bomb's size, cut a
// few bytes into its scan.
std::vector<uint8_t> JpegBomb() {
    std::vector<uint8_t> jpeg = JpegDeclaringForTest(kBombSide, kBombSide);
    for (size_t i = 0; i + 4 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
            const size_t length = size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
            jpeg.resize(std::min(jpeg.size(), i + 2 + length + 4));
            break;
        }
    }
    return jpeg;
}

// A TIFF of one row whose directory is made to claim the bomb's size.
std::vector<uint8_t> TiffBomb() {
    std::vector<uint8_t> tiff = EncodeTiffForTest(MakePicture(4, 1, false));
    EXPECT_EQ(tiff[0], 'I') << "the test encoder writes little-endian files";
    const size_t ifd = size_t(tiff[4]) | size_t(tiff[5]) << 8 | size_t(tiff[6]) << 16;
    const size_t entries = size_t(tiff[ifd]) | size_t(tiff[ifd + 1]) << 8;
    for (size_t e = 0; e < entries; ++e) {
        const size_t at = ifd + 2 + 12 * e;
        const uint32_t tag = uint32_t(tiff[at]) | uint32_t(tiff[at + 1]) << 8;
        const uint32_t type = uint32_t(tiff[at + 2]) | uint32_t(tiff[at + 3]) << 8;
        if (tag != 256 && tag != 257)
            continue;
        if (type == 3)
            PutLe16(tiff, at + 8, kBombSide);
        else
            PutLe32(tiff, at + 8, kBombSide);
    }
    return tiff;
}

std::vector<uint8_t> TgaBomb() {
    std::vector<uint8_t> tga(18, 0);
    tga[2] = 10; // run-length true colour
    PutLe16(tga, 12, kBombSide);
    PutLe16(tga, 14, kBombSide);
    tga[16] = 32;
    tga.insert(tga.end(), {0xFF, 1, 2, 3, 4});
    return tga;
}

std::vector<uint8_t> PcxBomb() {
    std::vector<uint8_t> pcx(128, 0);
    pcx[0] = 10;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 1;
    PutLe16(pcx, 8, kBombSide - 1);
    PutLe16(pcx, 10, kBombSide - 1);
    pcx[65] = 1;
    PutLe16(pcx, 66, kBombSide / 8);
    pcx.insert(pcx.end(), {0xFF, 0});
    return pcx;
}

std::vector<uint8_t> WbmpBomb() {
    // Type 0, no extension, then the sides as 7-bit groups.
    return {0, 0, 0x81, 0x80, 0x00, 0x81, 0x80, 0x00, 0, 0, 0, 0};
}

TEST(PictureBomb, EachFormatRefusesAHugeSizeItsBytesCannotHold) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"bomb.png", PngBomb()}, {"bomb.bmp", BmpBomb()},  {"bomb.ico", IcoBomb()},
        {"bomb.gif", GifBomb()}, {"bomb.jpg", JpegBomb()}, {"bomb.tif", TiffBomb()},
        {"bomb.tga", TgaBomb()}, {"bomb.pcx", PcxBomb()},  {"bomb.wbmp", WbmpBomb()},
    };
    CTempFolder folder;
    for (const Case& c : cases) {
        const std::string path = folder.File(c.name);
        WriteFileBytes(path, c.bytes);
        CCapturingReportSink reports;
        CArgbImage picture;
        const long before = PeakKilobytes();
        EXPECT_FALSE(ReadPictureFile(path, picture)) << c.name;
        // A 16384 x 16384 picture is 1 GiB; nothing near it was touched.
        EXPECT_LT(PeakKilobytes() - before, 64 * 1024) << c.name;
        ASSERT_FALSE(reports.entries.empty()) << c.name;
        const std::string& detail = reports.entries.back().detail;
        EXPECT_NE(detail.find("16384"), std::string::npos) << c.name << ": " << detail;
    }
}

TEST(PictureBomb, ThePixelBoundFollowsTheBytesAndTheCapOfExpandingFormats) {
    // The densest PNG: 8256 pixels a byte. One byte short refuses.
    struct Case {
        const char* format;
        size_t bytes;
        int64_t width, height;
        bool expands;
        bool fits;
    };
    const Case cases[] = {
        {"PNG", 1000, 8256, 1000, false, true},
        {"PNG", 999, 8256, 1000, false, false},
        {"WBMP", 512, 64, 64, false, true},
        {"WBMP", 511, 64, 64, false, false},
        // Expanding codings are held to the cap, whatever their bytes.
        {"TIFF", 100, 8192, 4096, true, true},
        {"TIFF", 100, 8192, 4097, true, false},
        {"TIFF", 100, 8192, 4096, false, false},
        {"BMP", 100, 8192, 4096, true, true},
        {"BMP", 100, 8193, 4096, true, false},
    };
    for (const Case& c : cases) {
        CImageDecode decode;
        decode.SetSourceBytes(c.bytes);
        EXPECT_EQ(decode.SetSize(c.format, c.width, c.height, c.expands), c.fits)
            << c.format << " " << c.width << "x" << c.height << " in " << c.bytes
            << " bytes: " << decode.Error();
    }
}

// A header of side x side pixels, then the file grown to bytes with a hole:
// what a few kilobytes on disk declare as a file of hundreds of megabytes.
void WriteSparseFile(const std::string& path, const std::vector<uint8_t>& header, uintmax_t bytes) {
    WriteFileBytes(path, header);
    std::filesystem::resize_file(path, bytes);
}

std::vector<uint8_t> TgaHeader(int type, int side) {
    std::vector<uint8_t> tga(18, 0);
    tga[2] = uint8_t(type);
    PutLe16(tga, 12, uint32_t(side));
    PutLe16(tga, 14, uint32_t(side));
    tga[16] = 32;
    return tga;
}

std::vector<uint8_t> BmpHeader(int side) {
    std::vector<uint8_t> bmp(54, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    PutLe32(bmp, 10, 54);
    PutLe32(bmp, 14, 40);
    PutLe32(bmp, 18, uint32_t(side));
    PutLe32(bmp, 22, uint32_t(side));
    PutLe16(bmp, 26, 1);
    PutLe16(bmp, 28, 24);
    return bmp;
}

// A one-bit grey PNG of side x side black pixels, written by libpng: its
// rows of zeros deflate to a few tens of kilobytes.
void WriteOneBitPng(const std::string& path, int side) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(side), png_uint_32(side), 1, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(side + 7) / 8, 0);
    for (int y = 0; y < side; ++y)
        png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// Pictures whose bytes could code 16384 x 16384 or 8192 x 8192 pixels (an
// uncompressed file that is mostly a hole, run-length files long enough, a
// one-bit PNG) are refused by the pixel budget from their header, naming
// it, before their hundreds of megabytes are allocated.
TEST(PictureBudget, PicturesBeyondTheBudgetAreRefusedFromTheirHeader) {
    CTempFolder folder;
    for (const uintmax_t side : {uintmax_t(16384), uintmax_t(8192)}) {
        SCOPED_TRACE(side);
        const std::string name = std::to_string(side);
        const struct {
            std::string name;
            std::vector<uint8_t> header;
            uintmax_t bytes;
        } sparse[] = {
            {name + "plain.tga", TgaHeader(2, int(side)), 18 + side * side * 4},
            {name + "plain.bmp", BmpHeader(int(side)), 54 + side * side * 3},
            {name + "runs.tga", TgaHeader(10, int(side)), side * side / 32},
        };
        std::vector<std::string> paths;
        for (const auto& c : sparse) {
            paths.push_back(folder.File(c.name));
            WriteSparseFile(paths.back(), c.header, c.bytes);
        }
        if (side == kBombSide) {
            paths.push_back(folder.File("runs.pcx"));
            WriteSparseFile(paths.back(), PcxBomb(), 4u << 20);
        }
        paths.push_back(folder.File(name + "one-bit.png"));
        WriteOneBitPng(paths.back(), int(side));
        EXPECT_LT(std::filesystem::file_size(paths.back()), 64u << 10);
        for (const std::string& path : paths) {
            CCapturingReportSink reports;
            CArgbImage picture;
            const long before = PeakKilobytes();
            EXPECT_FALSE(ReadPictureFile(path, picture)) << path;
            EXPECT_LT(PeakKilobytes() - before, 64 * 1024) << path;
            ASSERT_FALSE(reports.entries.empty()) << path;
            const std::string& detail = reports.entries.back().detail;
            EXPECT_NE(detail.find(name + "x" + name), std::string::npos) << path << ": " << detail;
            EXPECT_NE(detail.find(std::to_string(kPicturePixelBudget)), std::string::npos)
                << path << ": " << detail;
        }
    }
}

// The budget's edge, for codings bound by their bytes and for those that
// expand without bound alike: 8192 x 4096 and an 8K UHD frame fit, a row
// or a column more does not, nor 8192 x 8192, however many bytes the file
// has.
TEST(PictureBudget, TheBudgetHoldsAn8KFrame) {
    const struct {
        const char* format;
        int64_t width, height;
        bool expands;
        bool fits;
    } cases[] = {
        {"PNG", 8192, 4096, false, true},  {"PNG", 8193, 4096, false, false},
        {"TGA", 7680, 4320, false, true},  {"TGA", 8192, 4097, false, false},
        {"TGA", 8192, 8192, false, false}, {"JPEG", 4096, 8192, false, true},
        {"BMP", 8192, 4096, true, true},   {"BMP", 16384, 2049, true, false},
        {"PCX", 32768, 1024, false, true}, {"PCX", 32768, 1025, false, false},
    };
    for (const auto& c : cases) {
        CImageDecode decode;
        decode.SetSourceBytes(size_t(1) << 31);
        EXPECT_EQ(decode.SetSize(c.format, c.width, c.height, c.expands), c.fits)
            << c.format << " " << c.width << "x" << c.height << ": " << decode.Error();
    }
}

TEST(PngChunks, AChunkLongerThanTheFileIsRefusedBeforeItIsAllocated) {
    std::vector<uint8_t> png = EncodePngForTest(MakePicture(2, 2, true));
    // A text chunk declaring nearly 2 GiB, with ten bytes of it present,
    // right after the header chunk.
    std::vector<uint8_t> text;
    AppendPngChunk(text, "tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'a', 'b'}, 0x7FFFFF00u);
    png.insert(png.begin() + 8 + 25, text.begin(), text.end());
    CImageDecode header;
    const long before = PeakKilobytes();
    EXPECT_FALSE(DecodePng(png.data(), png.size(), header));
    EXPECT_LT(PeakKilobytes() - before, 64 * 1024);
    EXPECT_NE(header.Error().find("chunk \"tEXt\" at byte 33 declares 2147483392 bytes"),
              std::string::npos)
        << header.Error();

    // The same picture without the chunk still reads.
    CImageDecode plain;
    const std::vector<uint8_t> good = EncodePngForTest(MakePicture(2, 2, true));
    EXPECT_TRUE(DecodePng(good.data(), good.size(), plain)) << plain.Error();
}

} // namespace
