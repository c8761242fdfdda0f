// The Photoshop reader: ImageMagick's files in every mode and depth it
// writes decode to ImageMagick's own pixels; files of the other modes, made
// here, decode by their colour rules; damaged files fail with their code.
#include "command_runner.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/imagefile/psd_reader.h"
#include "image_test_support.h"
#include "png_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v >> 16);
    Put16(out, v & 0xFFFF);
}

// A raw version 1 file: planes holds channel after channel of big-endian
// samples of depth bits.
std::vector<uint8_t> MakePsd(uint16_t mode, int channels, int width, int height, int depth,
                             const std::vector<uint8_t>& planes,
                             const std::vector<uint8_t>& modeData = {}) {
    std::vector<uint8_t> out = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0};
    Put16(out, uint32_t(channels));
    Put32(out, uint32_t(height));
    Put32(out, uint32_t(width));
    Put16(out, uint32_t(depth));
    Put16(out, mode);
    Put32(out, uint32_t(modeData.size()));
    out.insert(out.end(), modeData.begin(), modeData.end());
    Put32(out, 0); // image resources
    Put32(out, 0); // layer and mask information
    Put16(out, 0); // raw
    out.insert(out.end(), planes.begin(), planes.end());
    return out;
}

std::vector<uint32_t> DecodeOrFail(const std::vector<uint8_t>& bytes) {
    CImageDecode header;
    EXPECT_TRUE(DecodePsd(bytes.data(), bytes.size(), header)) << header.Error();
    std::vector<uint32_t> pixels(header.PixelCount());
    CImageDecode decode(pixels.data(), header.Width(), header.Height());
    EXPECT_TRUE(DecodePsd(bytes.data(), bytes.size(), decode)) << decode.Error();
    return pixels;
}

double Psnr(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8) {
            const double d = double((a[i] >> shift) & 0xFF) - double((b[i] >> shift) & 0xFF);
            sum += d * d;
        }
    const double mse = sum / double(a.size() * 3);
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

class PsdJudge : public testing::Test {
protected:
    void SetUp() override {
        if (!HaveImageMagick())
            GTEST_SKIP() << "ImageMagick (identify, compare, convert) is not installed";
    }
    // ImageMagick's decode of the file, flattened to opaque 8-bit RGB.
    std::vector<uint32_t> MagickPixels(const std::string& psd, int& width, int& height) {
        const std::string png = psd + ".png";
        const CCommandResult result = RunCommand({"convert", psd + "[0]", "-colorspace", "sRGB",
                                                  "-alpha", "off", "-depth", "8", "PNG32:" + png});
        EXPECT_EQ(result.status, 0) << result.err;
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(ReadRgbaPng(png, rgba, width, height)) << png;
        std::vector<uint32_t> pixels(rgba.size() / 4);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0xFF000000u | uint32_t(rgba[4 * i]) << 16 | uint32_t(rgba[4 * i + 1]) << 8 |
                        rgba[4 * i + 2];
        return pixels;
    }
    CTempFolder m_folder;
};

struct CMagickCase {
    const char* name;
    std::vector<std::string> options;
    uint16_t mode;
    int depth;
    bool exact;
};

class PsdFromImageMagick : public PsdJudge, public testing::WithParamInterface<CMagickCase> {};

// Every mode and depth ImageMagick writes, raw and run-length coded, at
// sizes that catch row padding (an odd width, a single pixel): our pixels
// are ImageMagick's, exactly, or above 50 dB where it converts colours
// (CMYK).
TEST_P(PsdFromImageMagick, DecodesToItsPixels) {
    const CMagickCase& c = GetParam();
    const int sizes[][2] = {{13, 7}, {1, 1}};
    for (const char* compression : {"None", "RLE"})
        for (const auto& size : sizes) {
            // Padding is the raw rows' affair; one run-length file will do.
            if (std::string(compression) == "RLE" && size[0] == 1)
                continue;
            const std::string label = std::string(c.name) + " " + compression + " " +
                                      std::to_string(size[0]) + "x" + std::to_string(size[1]);
            // Palette and two-colour pictures go in as GIF files, which
            // ImageMagick writes as indexed and bitmap files without
            // quantising them again (which takes it seconds).
            const bool palette = c.mode == 2 || c.mode == 0;
            const CArgbImage picture = c.mode == 2   ? MakePalettePicture(size[0], size[1])
                                       : c.mode == 0 ? MakeTwoColourPicture(size[0], size[1])
                                                     : MakePicture(size[0], size[1], false);
            const std::string source = m_folder.File(palette ? "source.gif" : "source.pam");
            if (palette)
                WriteFileBytes(source, EncodeGifForTest(picture));
            else
                WritePam(source, picture);
            const std::string psd = m_folder.File(std::string(c.name) + compression + ".psd");
            std::vector<std::string> command = {"convert", source, "-alpha", "off"};
            command.insert(command.end(), c.options.begin(), c.options.end());
            command.insert(command.end(), {"-compress", compression, psd});
            const CCommandResult made = RunCommand(command);
            ASSERT_EQ(made.status, 0) << label << ": " << made.err;
            const std::vector<uint8_t> bytes = ReadFileBytes(psd);
            ASSERT_GE(bytes.size(), 26u);
            // The file is of the mode and depth the case is about.
            EXPECT_EQ(bytes[25], c.mode) << label;
            EXPECT_EQ(bytes[23], c.depth) << label;

            // ImageMagick cannot read the indexed files it writes ("improper
            // image header"); their palette holds the picture's own colours.
            int width = size[0], height = size[1];
            const std::vector<uint32_t> expected =
                c.mode == 2 ? PixelsOf(picture) : MagickPixels(psd, width, height);
            ASSERT_EQ(width, size[0]) << label;
            ASSERT_EQ(height, size[1]) << label;
            CPsdReader reader;
            ASSERT_EQ(reader.Load(psd), CPsdReader::kOk) << label << ": " << reader.GetError();
            ASSERT_EQ(reader.Width(), width);
            ASSERT_EQ(reader.Height(), height);
            const std::vector<uint32_t> ours(reader.Pixels(),
                                             reader.Pixels() + size_t(width) * size_t(height));
            if (c.exact)
                EXPECT_EQ(ours, expected) << label;
            else
                EXPECT_GT(Psnr(ours, expected), 50.0) << label;
        }
}

INSTANTIATE_TEST_SUITE_P(
    EveryMode, PsdFromImageMagick,
    testing::Values(CMagickCase{"rgb8", {"-depth", "8"}, 3, 8, true},
                    CMagickCase{"rgb16", {"-depth", "16"}, 3, 16, true},
                    CMagickCase{"grey8", {"-colorspace", "Gray", "-depth", "8"}, 1, 8, true},
                    CMagickCase{"grey16", {"-colorspace", "Gray", "-depth", "16"}, 1, 16, true},
                    CMagickCase{"indexed", {"-depth", "8"}, 2, 8, true},
                    CMagickCase{"bitmap", {"-depth", "1"}, 0, 1, true},
                    CMagickCase{"cmyk8", {"-colorspace", "CMYK", "-depth", "8"}, 4, 8, false},
                    CMagickCase{"cmyk16", {"-colorspace", "CMYK", "-depth", "16"}, 4, 16, false}),
    [](const testing::TestParamInfo<CMagickCase>& info) { return std::string(info.param.name); });

// ImageMagick writes no Lab files, and reads them with a and b half a step
// off (128 is +0.5, so its neutral grey comes out warm): its conversion of
// the exact Lab values our bytes stand for (L = v x 100 / 255, a and b =
// v - 128) is the judge.
TEST_F(PsdJudge, LabAgreesWithImageMagicksConversion) {
    std::vector<uint8_t> l, a, b;
    std::vector<std::string> command = {"convert"};
    for (int i = 0; i < 256; i += 7) {
        l.push_back(uint8_t(40 + (i * 7) % 200));
        a.push_back(uint8_t(80 + (i % 16) * 6));
        b.push_back(uint8_t(176 - (i / 16) * 6));
        char colour[80];
        std::snprintf(colour, sizeof colour, "xc:cielab(%.4f,%d,%d)", l.back() * 100.0 / 255.0,
                      a.back() - 128, b.back() - 128);
        command.push_back(colour);
    }
    const int width = int(l.size());
    std::vector<uint8_t> planes = l;
    planes.insert(planes.end(), a.begin(), a.end());
    planes.insert(planes.end(), b.begin(), b.end());
    const std::string png = m_folder.File("lab.png");
    command.insert(command.end(),
                   {"+append", "-colorspace", "sRGB", "-depth", "8", "PNG32:" + png});
    const CCommandResult run = RunCommand(command);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadRgbaPng(png, rgba, w, h));
    ASSERT_EQ(w, width);
    std::vector<uint32_t> expected(static_cast<size_t>(width));
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = 0xFF000000u | uint32_t(rgba[4 * i]) << 16 | uint32_t(rgba[4 * i + 1]) << 8 |
                      rgba[4 * i + 2];
    EXPECT_GT(Psnr(DecodeOrFail(MakePsd(9, 3, width, 1, 8, planes)), expected), 50.0);
}

// The colour rules of the modes, on single pixels whose answer is known.
TEST(PsdReader, ConvertsEachModeByItsRule) {
    const struct {
        const char* label;
        uint16_t mode;
        int channels;
        int depth;
        std::vector<uint8_t> planes;
        uint32_t expected;
    } cases[] = {
        {"Lab white", 9, 3, 8, {255, 128, 128}, 0xFFFFFFFFu},
        {"Lab black", 9, 3, 8, {0, 128, 128}, 0xFF000000u},
        {"Lab 16-bit white", 9, 3, 16, {255, 255, 128, 0, 128, 0}, 0xFFFFFFFFu},
        {"duotone reads as grey", 8, 1, 8, {0x5A}, 0xFF5A5A5Au},
        {"16-bit RGB divided by 257", 3, 3, 16, {0x12, 0xFF, 0x34, 0x00, 0xFF, 0xFF}, 0xFF1233FFu},
        // Ink files store 255 for no ink: no ink is white, full cyan no red.
        {"CMYK no ink", 4, 4, 8, {255, 255, 255, 255}, 0xFFFFFFFFu},
        {"CMYK full cyan", 4, 4, 8, {0, 255, 255, 255}, 0xFF00FFFFu},
        {"CMYK half black", 4, 4, 8, {255, 255, 255, 127}, 0xFF7F7F7Fu},
        {"multichannel of 3 has no black", 7, 3, 8, {255, 0, 255}, 0xFFFF00FFu},
        {"multichannel of 2 stays white", 7, 2, 8, {0, 0}, 0xFFFFFFFFu},
        {"extra RGB channels are left out", 3, 5, 8, {1, 2, 3, 4, 5}, 0xFF010203u},
    };
    for (const auto& c : cases) {
        const std::vector<uint32_t> pixels =
            DecodeOrFail(MakePsd(c.mode, c.channels, 1, 1, c.depth, c.planes));
        ASSERT_EQ(pixels.size(), 1u) << c.label;
        EXPECT_EQ(pixels[0], c.expected) << c.label;
    }
}

TEST(PsdReader, IndexedTakesItsPaletteWithoutAColourCount) {
    std::vector<uint8_t> palette(768, 0);
    palette[7] = 0x11;       // red of index 7
    palette[256 + 7] = 0x22; // green
    palette[512 + 7] = 0x33; // blue
    const std::vector<uint32_t> pixels = DecodeOrFail(MakePsd(2, 1, 2, 1, 8, {7, 0}, palette));
    EXPECT_EQ(pixels, (std::vector<uint32_t>{0xFF112233u, 0xFF000000u}));
}

// Damaged and unsupported files: each fails at its own check, with its code
// and a reason naming the field, before any pixel is written.
TEST(PsdReader, DamagedFilesFailWithTheirCode) {
    const std::vector<uint8_t> good = MakePsd(3, 3, 2, 2, 8, std::vector<uint8_t>(12, 9));
    auto with = [&good](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> out = good;
        std::copy(bytes.begin(), bytes.end(), out.begin() + long(at));
        return out;
    };
    // Offsets: 4 version, 12 channels, 14 height, 18 width, 22 depth, 24
    // mode, 26 colour mode length, 30 resources length, 34 layer length, 38
    // compression, 40 the planes.
    const struct {
        const char* label;
        std::vector<uint8_t> bytes;
        int code;
        const char* reason;
    } cases[] = {
        {"version 2", with(4, {0, 2}), CPsdReader::kBadHeader, "version 2"},
        {"reserved byte", with(9, {1}), CPsdReader::kBadHeader, "reserved header byte 9"},
        {"no channels", with(12, {0, 0}), CPsdReader::kBadHeader, "channel count 0"},
        {"too few for RGB", with(12, {0, 2}), CPsdReader::kBadHeader, "which needs 3"},
        {"empty", with(14, {0, 0, 0, 0}), CPsdReader::kBadHeader, "holds no pixels"},
        {"too wide", with(18, {0, 1, 0, 0}), CPsdReader::kBadHeader, "exceeds Photoshop's"},
        {"32-bit", with(22, {0, 32}), CPsdReader::kUnsupported, "32 bits a channel"},
        {"bitmap of 8 bits", with(24, {0, 0}), CPsdReader::kUnsupported, "expected 1"},
        {"unknown mode", with(24, {0, 5}), CPsdReader::kUnsupported, "colour mode 5"},
        {"indexed without palette", with(24, {0, 2}), CPsdReader::kBadColourModeData, "768"},
        {"colour mode data past the end", with(26, {0, 1, 0, 0}), CPsdReader::kBadColourModeData,
         "runs past the end"},
        {"resources past the end", with(30, {0, 0, 1, 0}), CPsdReader::kBadResources,
         "run past the end"},
        {"layers past the end", with(34, {1, 0, 0, 0}), CPsdReader::kBadImageData,
         "layer and mask"},
        {"ZIP", with(38, {0, 2}), CPsdReader::kUnsupported, "compression 2"},
        {"channels cut short", std::vector<uint8_t>(good.begin(), good.end() - 1),
         CPsdReader::kBadImageData, "11 are left"},
        {"not a PSD", {'G', 'I', 'F', '8', '9', 'a'}, CPsdReader::kBadHeader, "8BPS"},
    };
    for (const auto& c : cases) {
        CImageDecode decode;
        EXPECT_EQ(DecodePsdPicture(c.bytes.data(), c.bytes.size(), decode), c.code) << c.label;
        EXPECT_NE(decode.Error().find(c.reason), std::string::npos)
            << c.label << ": " << decode.Error();
    }
}

TEST(PsdReader, RunLengthDataIsCheckedRunByRun) {
    // 2x1 grey, run-length: a table of one row length, then the runs.
    auto file = [](std::vector<uint8_t> runs) {
        std::vector<uint8_t> bytes = MakePsd(1, 1, 2, 1, 8, {});
        bytes[39] = 1; // run-length
        Put16(bytes, uint32_t(runs.size()));
        bytes.insert(bytes.end(), runs.begin(), runs.end());
        return bytes;
    };
    // A repeat of two, a copy of two, and a no-op before them.
    EXPECT_EQ(DecodeOrFail(file({0xFF, 0x40})), (std::vector<uint32_t>{0xFF404040u, 0xFF404040u}));
    EXPECT_EQ(DecodeOrFail(file({0x80, 0x01, 0x10, 0x20})),
              (std::vector<uint32_t>{0xFF101010u, 0xFF202020u}));
    const struct {
        const char* label;
        std::vector<uint8_t> runs;
        const char* reason;
    } broken[] = {
        {"repeat past the channel", {0xFD, 0x40}, "a run of 4 bytes"},
        {"copy past the channel", {0x02, 1, 2, 3}, "a copy of 3 bytes"},
        {"copy past the file", {0x01, 1}, "a copy of 2 bytes"},
        {"runs end early", {0x00, 1}, "ends after 1 of its 2 bytes"},
    };
    for (const auto& c : broken) {
        const std::vector<uint8_t> bytes = file(c.runs);
        std::vector<uint32_t> pixels(2);
        CImageDecode decode(pixels.data(), 2, 1);
        EXPECT_EQ(DecodePsdPicture(bytes.data(), bytes.size(), decode), CPsdReader::kBadImageData)
            << c.label;
        EXPECT_NE(decode.Error().find(c.reason), std::string::npos)
            << c.label << ": " << decode.Error();
    }
}

TEST(PsdReader, ImageFileReaderOpensPsdFiles) {
    CTempFolder folder;
    const std::string path = folder.File("pic.PSD");
    WriteFileBytes(path, MakePsd(3, 3, 2, 1, 8, {1, 2, 3, 4, 5, 6}));
    CImageFileReader reader;
    ASSERT_EQ(reader.Open(path), 1) << reader.GetError();
    EXPECT_EQ(reader.GetKind(), CImageFileReader::kPsd);
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_EQ(reader.GetInfo(x, y, width, height), 1);
    ASSERT_EQ(width, 2);
    ASSERT_EQ(height, 1);
    uint32_t pixels[2] = {};
    ASSERT_EQ(reader.ReadPixels(pixels, 2, 1), 1) << reader.GetError();
    EXPECT_EQ(pixels[0], 0xFF010305u);
    EXPECT_EQ(pixels[1], 0xFF020406u);
    EXPECT_EQ(CPsdReader().Load(folder.File("missing.psd")), CPsdReader::kCannotOpen);
}

} // namespace
