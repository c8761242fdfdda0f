// One suite for every reader of outside image files: generated good files
// decode to the expected pixels at awkward sizes, and a file of another
// format, a truncated file and an unwritable output fail with a report that
// names the file and the format.
#include "foundation/imagefile/image_file_reader.h"
#include "image_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

namespace {

struct FormatCase {
    const char* name;
    const char* extension;
    // The word every report about this format carries.
    const char* label;
    bool lossless;
    CArgbImage (*make)(int width, int height);
    // Null when CImageFileReader::Save writes the format itself.
    std::vector<uint8_t> (*encode)(const CArgbImage&);
    // What reading gives back for the picture.
    CArgbImage (*expected)(const CArgbImage&);
};

CArgbImage Same(const CArgbImage& picture) {
    return picture;
}
CArgbImage WithAlpha(int w, int h) {
    return MakePicture(w, h, true);
}
CArgbImage WithoutAlpha(int w, int h) {
    return MakePicture(w, h, false);
}

const FormatCase kFormats[] = {
    {"Tga", ".tga", "TGA", true, WithAlpha, nullptr, Same},
    {"Bmp", ".bmp", "BMP", true, WithAlpha, nullptr, Opaque},
    {"Png", ".png", "PNG", true, WithAlpha, nullptr, Same},
    {"Jpeg", ".jpg", "JPEG", false, MakeSmoothPicture, nullptr, Same},
    {"Gif", ".gif", "GIF", true, MakePalettePicture,
     [](const CArgbImage& p) { return EncodeGifForTest(p); }, Same},
    {"Tiff", ".tif", "TIFF", true, WithoutAlpha, EncodeTiffForTest, Same},
    {"Pcx24", ".pcx", "PCX", true, WithoutAlpha, EncodePcx24ForTest, Same},
    {"Pcx8", ".pcx", "PCX", true, MakePalettePicture, EncodePcx8ForTest, Same},
    {"IcoBitmap", ".ico", "ICO", true, WithAlpha, EncodeIcoForTest, Opaque},
    {"IcoPng", ".ico", "ICO", true, WithAlpha, EncodePngIcoForTest, Opaque},
    {"Wbmp", ".wbmp", "BMP", true, MakeTwoColourPicture, EncodeWbmpForTest, Same},
};

struct PictureSize {
    int width, height;
};
const PictureSize kSizes[] = {{1, 1}, {1, 7}, {7, 1}, {3, 3}, {11, 13}, {301, 301}};

// Writes the picture as the format: through the reader's own writer, or
// through the test's encoder for formats the program only reads.
void WritePicture(const FormatCase& format, const std::string& path, const CArgbImage& picture) {
    if (format.encode) {
        WriteFileBytes(path, format.encode(picture));
        return;
    }
    CImageFileReader writer;
    ASSERT_EQ(writer.Save(path, 0, 0, picture.Width(), picture.Height(), picture.Pixels(), 0), 1)
        << writer.GetError();
}

// Open, GetInfo, ReadPixels as the program's callers do; false (with the
// reader's error) at the first failure.
bool ReadPicture(const std::string& path, CArgbImage& picture, std::string& error) {
    CImageFileReader reader;
    int x = 0, y = 0, w = 0, h = 0;
    if (!reader.Open(path) || !reader.GetInfo(x, y, w, h)) {
        error = reader.GetError();
        return false;
    }
    picture.Allocate(RECT{0, 0, w, h});
    const bool ok = reader.ReadPixels(picture.Pixels(), w, h);
    error = reader.GetError();
    reader.Close();
    return ok;
}

class ImageRoundTrip : public testing::TestWithParam<std::tuple<FormatCase, PictureSize>> {};

TEST_P(ImageRoundTrip, DecodesTheExpectedPixels) {
    const auto& [format, size] = GetParam();
    CTempFolder folder;
    const std::string path = folder.File(std::string("picture") + format.extension);
    const CArgbImage source = format.make(size.width, size.height);
    WritePicture(format, path, source);

    CArgbImage read;
    std::string error;
    ASSERT_TRUE(ReadPicture(path, read, error)) << error;
    ASSERT_EQ(read.Width(), size.width);
    ASSERT_EQ(read.Height(), size.height);
    const CArgbImage expected = format.expected(source);
    if (format.lossless) {
        EXPECT_EQ(PixelsOf(read), PixelsOf(expected));
        return;
    }
    EXPECT_LE(MeanChannelDifference(read.Pixels(), expected.Pixels(), read.PixelCount()), 3.0);
    EXPECT_LE(MaxChannelDifference(read.Pixels(), expected.Pixels(), read.PixelCount()), 40);
}

std::string RoundTripName(const testing::TestParamInfo<std::tuple<FormatCase, PictureSize>>& info) {
    const auto& [format, size] = info.param;
    return std::string(format.name) + "_" + std::to_string(size.width) + "x" +
           std::to_string(size.height);
}

INSTANTIATE_TEST_SUITE_P(AllFormats, ImageRoundTrip,
                         testing::Combine(testing::ValuesIn(kFormats), testing::ValuesIn(kSizes)),
                         RoundTripName);

class ImageReaderFailure : public testing::TestWithParam<FormatCase> {
protected:
    // The read fails, the reason names the file and the format, and the
    // report shows the program's message with that reason.
    void ExpectReadFails(const std::string& path) {
        CArgbImage read;
        std::string error;
        ASSERT_FALSE(ReadPicture(path, read, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(GetParam().label), std::string::npos) << error;

        CImageFileReader reader;
        reader.Open(path);
        int x, y, w = 1, h = 1;
        if (reader.GetInfo(x, y, w, h)) {
            std::vector<uint32_t> pixels(size_t(w) * size_t(h));
            reader.ReadPixels(pixels.data(), w, h);
        }
        CCapturingReportSink sink;
        reader.ReportReadFailure();
        ASSERT_EQ(sink.entries.size(), 1u);
        EXPECT_EQ(sink.entries[0].text, "cound not read!");
        EXPECT_NE(sink.entries[0].detail.find(path), std::string::npos);
    }
};

TEST_P(ImageReaderFailure, FileOfAnotherFormat) {
    CTempFolder folder;
    const std::string path = folder.File(std::string("other") + GetParam().extension);
    const CArgbImage picture = MakePalettePicture(9, 5);
    // A GIF under every other name, a PNG under the GIF name.
    WriteFileBytes(path, std::string(GetParam().name) == "Gif" ? EncodePngForTest(picture)
                                                               : EncodeGifForTest(picture));
    ExpectReadFails(path);
}

TEST_P(ImageReaderFailure, TruncatedFile) {
    const FormatCase& format = GetParam();
    CTempFolder folder;
    const std::string good = folder.File(std::string("good") + format.extension);
    WritePicture(format, good, format.make(11, 13));
    std::vector<uint8_t> bytes = ReadFileBytes(good);
    bytes.resize(bytes.size() * 6 / 10);
    const std::string path = folder.File(std::string("cut") + format.extension);
    WriteFileBytes(path, bytes);
    ExpectReadFails(path);
}

TEST_P(ImageReaderFailure, UnwritableOutput) {
    const FormatCase& format = GetParam();
    if (format.encode)
        GTEST_SKIP() << "the program does not write " << format.name << " files";
    CTempFolder folder;
    const CArgbImage picture = format.make(4, 3);
    const std::string targets[] = {folder.File(std::string("missing/out") + format.extension),
                                   folder.Path() + "/" + format.extension};
    std::filesystem::create_directory(targets[1]);
    for (const std::string& path : targets) {
        CImageFileReader writer;
        EXPECT_EQ(writer.Save(path, 0, 0, 4, 3, picture.Pixels(), 0), 0) << path;
        EXPECT_NE(writer.GetError().find(path), std::string::npos) << writer.GetError();
    }
    EXPECT_FALSE(std::filesystem::exists(targets[0]));
    EXPECT_TRUE(std::filesystem::is_directory(targets[1]));
    // Nothing but the two folders is left behind (no temporary file).
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

INSTANTIATE_TEST_SUITE_P(AllFormats, ImageReaderFailure, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<FormatCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
