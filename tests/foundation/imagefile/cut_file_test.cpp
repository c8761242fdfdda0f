// A picture file cut short at any byte is refused, or reads as the whole
// file does when the cut only lost bytes after the picture (such as PNG's
// end chunk): it never reads as some other picture.
#include "foundation/imagefile/bmp_file.h"
#include "foundation/imagefile/image_codecs.h"
#include "foundation/imagefile/image_formats.h"
#include "foundation/imagefile/tga_file.h"
#include "image_test_support.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// 13 colours, each pixel's neighbours of other colours, so that an 8-bit
// palette file has every 13th byte of its rows equal to 12.
CArgbImage ThirteenColourPicture(int width, int height) {
    CArgbImage picture(RECT{0, 0, width, height});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t k = uint32_t(x + 3 * y) % 13;
            picture.Row(y)[x] = 0xFF000000u | (k * 19) << 16 | (250 - k * 17) << 8 | (k * 7);
        }
    return picture;
}

// The file's pixels through the decoder as the reader runs it: the header
// first, then the pixels into a buffer of its size. None when refused.
std::optional<std::vector<uint32_t>> Decode(const CImageFormat& format,
                                            const std::vector<uint8_t>& bytes, size_t size) {
    CImageDecode header;
    header.SetSourceBytes(size);
    if (!format.decode(bytes.data(), size, header))
        return std::nullopt;
    std::vector<uint32_t> pixels(header.PixelCount());
    CImageDecode decode(pixels.data(), header.Width(), header.Height());
    decode.SetSourceBytes(size);
    if (!format.decode(bytes.data(), size, decode))
        return std::nullopt;
    return pixels;
}

std::vector<uint8_t> Written(bool (*encode)(const uint32_t*, int, int, std::vector<uint8_t>&,
                                            std::string&),
                             const CArgbImage& picture) {
    std::vector<uint8_t> out;
    std::string error;
    if (!encode(picture.Pixels(), picture.Width(), picture.Height(), out, error))
        ADD_FAILURE() << error;
    return out;
}

TEST(CutImageFile, IsRefusedOrReadsAsTheWholeFile) {
    const CArgbImage colours = ThirteenColourPicture(40, 24);
    const CArgbImage alpha = MakePicture(19, 11, true);
    std::vector<uint8_t> jpeg, tga;
    std::string error;
    ASSERT_TRUE(EncodeJpeg(alpha.Pixels(), 19, 11, 90, jpeg, error)) << error;
    ASSERT_TRUE(EncodeTga32(alpha.Pixels(), 0, 0, 19, 11, tga, error)) << error;
    const struct {
        const char* name;
        const char* format;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"8-bit PCX", "pcx", EncodePcx8ForTest(colours)},
        {"24-bit PCX", "pcx", EncodePcx24ForTest(alpha)},
        {"palette TIFF", "tiff", EncodePaletteTiffForTest(colours)},
        {"RGB TIFF", "tiff", EncodeTiffForTest(alpha)},
        {"GIF", "gif", EncodeGifForTest(colours)},
        {"PNG", "png", Written(EncodePng, alpha)},
        {"JPEG", "jpeg", jpeg},
        {"BMP", "bmp", Written(EncodeBmp24, alpha)},
        {"TGA", "tga", tga},
        {"bitmap icon", "ico", EncodeIcoForTest(alpha)},
        {"PNG icon", "ico", EncodePngIcoForTest(alpha)},
        {"WBMP", "wbmp", EncodeWbmpForTest(MakeTwoColourPicture(19, 11))},
    };
    for (const auto& c : cases) {
        const CImageFormat* format = FindImageFormat(c.format);
        ASSERT_NE(format, nullptr) << c.format;
        const std::optional<std::vector<uint32_t>> whole = Decode(*format, c.bytes, c.bytes.size());
        ASSERT_TRUE(whole) << c.name;
        int accepted = 0;
        for (size_t size = 0; size < c.bytes.size(); ++size) {
            const std::optional<std::vector<uint32_t>> cut = Decode(*format, c.bytes, size);
            if (!cut)
                continue;
            ++accepted;
            EXPECT_EQ(*cut, *whole)
                << c.name << " cut to " << size << " of " << c.bytes.size() << " bytes";
        }
        // Only bytes after the picture may be lost.
        EXPECT_LT(accepted, 64) << c.name;
    }
}

} // namespace

namespace {

// A PCX older than version 5 holds 8-bit grey levels and no palette: its
// rows may run to the end of the file, and one of their bytes that happens
// to be 0x0C where a palette's marker would lie is a grey level like the
// others. Such a file reads whole, in grey, raw or run-length coded.
TEST(CutImageFile, AnOldGreyPcxWithAMarkerByteInItsRowsReadsInGrey) {
    constexpr int kW = 40, kH = 24;
    for (const bool coded : {false, true}) {
        SCOPED_TRACE(coded ? "run-length coded" : "raw");
        std::vector<uint8_t> file(128, 0);
        file[0] = 0x0A;
        file[1] = 3; // version 3: no 256-colour palette
        file[2] = coded ? 1 : 0;
        file[3] = 8;
        file[8] = kW - 1;
        file[10] = kH - 1;
        file[65] = 1; // planes
        file[66] = kW;
        std::vector<uint8_t> levels;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                levels.push_back(uint8_t((x * 7 + y * 3) % 0xC0));
        // The row byte that lands where a palette's marker would be.
        const size_t marker = size_t(kW * kH) - 769;
        levels[marker] = 0x0C;
        for (const uint8_t level : levels) {
            if (coded)
                file.push_back(0xC1); // a run of one
            file.push_back(level);
        }
        if (coded) {
            // Coded, the marker lies at a run's value byte.
            const size_t at = file.size() - 769;
            ASSERT_EQ((at - 128) % 2, 1u);
            file[at] = 0x0C;
            levels[(at - 128) / 2] = 0x0C;
        } else {
            ASSERT_EQ(file[file.size() - 769], 0x0C);
        }
        const std::optional<std::vector<uint32_t>> pixels =
            Decode(*FindImageFormat("pcx"), file, file.size());
        ASSERT_TRUE(pixels);
        ASSERT_EQ(pixels->size(), levels.size());
        for (size_t i = 0; i < levels.size(); ++i)
            ASSERT_EQ((*pixels)[i], 0xFF000000u | 0x010101u * levels[i]) << "pixel " << i;
    }
}

} // namespace
