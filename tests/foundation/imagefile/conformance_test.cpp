// One suite for every reader of outside image files: every row of the table
// of formats with a fuzz entry, so a new reader is covered by its row and its
// corpus folder alone. Good files decode to the expected pixels at awkward
// sizes (written by the format's writer, or by the tests' own encoder of a
// format the program only reads); the corpus's good files read through the
// reader as the format's decoder reads them; and a file of another format, a
// truncated file and an unwritable output fail with a report that names the
// file and the format.
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/imagefile/image_formats.h"
#include "image_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <tuple>

namespace {

namespace fs = std::filesystem;

CArgbImage Same(const CArgbImage& picture) {
    return picture;
}
CArgbImage WithAlpha(int w, int h) {
    return MakePicture(w, h, true);
}
CArgbImage WithoutAlpha(int w, int h) {
    return MakePicture(w, h, false);
}

// A way to make a format's files of any size.
struct PictureMaker {
    // Tells makers of one format apart in the test names ("Pcx24", "Pcx8").
    const char* variant;
    CArgbImage (*make)(int width, int height);
    // Null: the format's own writer, through CImageFileReader::Save.
    std::vector<uint8_t> (*encode)(const CArgbImage&);
    bool lossless;
    // What reading gives back for the picture.
    CArgbImage (*expected)(const CArgbImage&);
};

// The tests' encoders of formats the program reads but does not write, by
// the table's format name.
const struct {
    const char* format;
    PictureMaker maker;
} kTestEncoders[] = {
    {"gif",
     {"", MakePalettePicture, [](const CArgbImage& p) { return EncodeGifForTest(p); }, true, Same}},
    {"tiff", {"", WithoutAlpha, EncodeTiffForTest, true, Same}},
    {"pcx", {"24", WithoutAlpha, EncodePcx24ForTest, true, Same}},
    {"pcx", {"8", MakePalettePicture, EncodePcx8ForTest, true, Same}},
    {"ico", {"Bitmap", WithAlpha, EncodeIcoForTest, true, Opaque}},
    {"ico", {"Png", WithAlpha, EncodePngIcoForTest, true, Opaque}},
    {"wbmp", {"", MakeTwoColourPicture, EncodeWbmpForTest, true, Same}},
};

struct FormatCase {
    const CImageFormat* format;
    // None when neither the program nor the tests write the format: its
    // corpus's good files stand in.
    std::optional<PictureMaker> maker;

    std::string Name() const {
        std::string name = format->name;
        name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
        return maker ? name + maker->variant : name;
    }
    std::string Extension() const { return std::string(".") + format->extensions[0]; }
    // The word every report about the format carries.
    std::string Label() const {
        std::string label = format->name;
        for (char& c : label)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        return label;
    }
};

// Every reader with each way to make its files, or alone when there is none.
std::vector<FormatCase> AllCases() {
    std::vector<FormatCase> cases;
    for (const CImageFormat* format : ImageReaders()) {
        const size_t before = cases.size();
        if (format->write) {
            // Lossy formats get smooth pictures, which they keep close.
            cases.push_back(
                {format,
                 PictureMaker{"", format->writesLossless ? WithAlpha : MakeSmoothPicture, nullptr,
                              format->writesLossless, format->writesAlpha ? Same : Opaque}});
        }
        for (const auto& encoder : kTestEncoders)
            if (std::string(encoder.format) == format->name)
                cases.push_back({format, encoder.maker});
        if (cases.size() == before)
            cases.push_back({format, std::nullopt});
    }
    return cases;
}

std::vector<FormatCase> CasesWithMaker() {
    std::vector<FormatCase> cases;
    for (const FormatCase& c : AllCases())
        if (c.maker)
            cases.push_back(c);
    return cases;
}

// The good files of the format's fuzz corpus.
std::vector<fs::path> GoodSamples(const CImageFormat& format) {
    std::vector<fs::path> samples;
    for (const auto& entry :
         fs::directory_iterator(fs::path(QUORVANE_FUZZ_CORPUS_DIR) / format.name))
        if (entry.path().filename().string().rfind("good-", 0) == 0)
            samples.push_back(entry.path());
    return samples;
}

struct PictureSize {
    int width, height;
};
const PictureSize kSizes[] = {{1, 1}, {1, 7}, {7, 1}, {3, 3}, {11, 13}, {301, 301}};

// Writes the picture as the format: through the reader's own writer, or
// through the test's encoder for formats the program only reads.
void WritePicture(const PictureMaker& maker, const std::string& path, const CArgbImage& picture) {
    if (maker.encode) {
        WriteFileBytes(path, maker.encode(picture));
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
    const PictureMaker& maker = *format.maker;
    CTempFolder folder;
    const std::string path = folder.File("picture" + format.Extension());
    const CArgbImage source = maker.make(size.width, size.height);
    WritePicture(maker, path, source);

    CArgbImage read;
    std::string error;
    ASSERT_TRUE(ReadPicture(path, read, error)) << error;
    ASSERT_EQ(read.Width(), size.width);
    ASSERT_EQ(read.Height(), size.height);
    const CArgbImage expected = maker.expected(source);
    if (maker.lossless) {
        EXPECT_EQ(PixelsOf(read), PixelsOf(expected));
        return;
    }
    EXPECT_LE(MeanChannelDifference(read.Pixels(), expected.Pixels(), read.PixelCount()), 3.0);
    EXPECT_LE(MaxChannelDifference(read.Pixels(), expected.Pixels(), read.PixelCount()), 40);
}

std::string RoundTripName(const testing::TestParamInfo<std::tuple<FormatCase, PictureSize>>& info) {
    const auto& [format, size] = info.param;
    return format.Name() + "_" + std::to_string(size.width) + "x" + std::to_string(size.height);
}

INSTANTIATE_TEST_SUITE_P(AllFormats, ImageRoundTrip,
                         testing::Combine(testing::ValuesIn(CasesWithMaker()),
                                          testing::ValuesIn(kSizes)),
                         RoundTripName);

// The reader, going by the file's extension, reads the corpus's good files
// as the format's decoder does: the same size (from the format's own header
// reader where it has one) and the same pixels.
class ImageReaderSamples : public testing::TestWithParam<const CImageFormat*> {};

TEST_P(ImageReaderSamples, ReadLikeTheDecoder) {
    const CImageFormat& format = *GetParam();
    CTempFolder folder;
    const std::vector<fs::path> samples = GoodSamples(format);
    ASSERT_FALSE(samples.empty()) << format.name;
    for (const fs::path& sample : samples) {
        const std::vector<uint8_t> bytes = ReadFileBytes(sample.string());
        CImageDecode header;
        ASSERT_TRUE(format.decode(bytes.data(), bytes.size(), header)) << sample;
        std::vector<uint32_t> decoded(header.PixelCount());
        CImageDecode decode(decoded.data(), header.Width(), header.Height());
        ASSERT_TRUE(format.decode(bytes.data(), bytes.size(), decode)) << sample;

        const std::string path = folder.File(sample.stem().string() + "." + format.extensions[0]);
        WriteFileBytes(path, bytes);
        CArgbImage read;
        std::string error;
        ASSERT_TRUE(ReadPicture(path, read, error)) << error;
        ASSERT_EQ(read.Width(), header.Width()) << sample;
        ASSERT_EQ(read.Height(), header.Height()) << sample;
        EXPECT_EQ(PixelsOf(read), decoded) << sample;
    }
}

INSTANTIATE_TEST_SUITE_P(AllReaders, ImageReaderSamples, testing::ValuesIn(ImageReaders()),
                         [](const testing::TestParamInfo<const CImageFormat*>& info) {
                             return std::string(info.param->name);
                         });

class ImageReaderFailure : public testing::TestWithParam<FormatCase> {
protected:
    // The read fails, the reason names the file and the format, and the
    // report shows the program's message with that reason.
    void ExpectReadFails(const std::string& path) {
        CArgbImage read;
        std::string error;
        ASSERT_FALSE(ReadPicture(path, read, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(GetParam().Label()), std::string::npos) << error;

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
        EXPECT_EQ(sink.entries[0].text, "could not read!");
        EXPECT_NE(sink.entries[0].detail.find(path), std::string::npos);
    }
};

TEST_P(ImageReaderFailure, FileOfAnotherFormat) {
    CTempFolder folder;
    const std::string path = folder.File("other" + GetParam().Extension());
    const CArgbImage picture = MakePalettePicture(9, 5);
    // A GIF under every other name, a PNG under the GIF name.
    WriteFileBytes(path, std::string(GetParam().format->name) == "gif" ? EncodePngForTest(picture)
                                                                       : EncodeGifForTest(picture));
    ExpectReadFails(path);
}

// The first 60% of a good file: one the case makes, or else each of the
// corpus's good files.
TEST_P(ImageReaderFailure, TruncatedFile) {
    const FormatCase& format = GetParam();
    CTempFolder folder;
    std::vector<std::vector<uint8_t>> goods;
    if (format.maker) {
        const std::string good = folder.File("good" + format.Extension());
        WritePicture(*format.maker, good, format.maker->make(11, 13));
        goods.push_back(ReadFileBytes(good));
    } else {
        for (const fs::path& sample : GoodSamples(*format.format))
            goods.push_back(ReadFileBytes(sample.string()));
    }
    ASSERT_FALSE(goods.empty());
    for (size_t i = 0; i < goods.size(); ++i) {
        std::vector<uint8_t> bytes = goods[i];
        bytes.resize(bytes.size() * 6 / 10);
        const std::string path = folder.File("cut-" + std::to_string(i) + format.Extension());
        WriteFileBytes(path, bytes);
        ExpectReadFails(path);
    }
}

INSTANTIATE_TEST_SUITE_P(AllFormats, ImageReaderFailure, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<FormatCase>& info) {
                             return info.param.Name();
                         });

// Every format the program writes, once.
std::vector<const CImageFormat*> ImageWriters() {
    std::vector<const CImageFormat*> writers;
    for (const CImageFormat* format : ImageReaders())
        if (format->write)
            writers.push_back(format);
    return writers;
}

class ImageWriterFailure : public testing::TestWithParam<const CImageFormat*> {};

TEST_P(ImageWriterFailure, UnwritableOutput) {
    const FormatCase format{GetParam(), std::nullopt};
    CTempFolder folder;
    const CArgbImage picture = MakePicture(4, 3, true);
    const std::string targets[] = {folder.File("missing/out" + format.Extension()),
                                   folder.Path() + "/" + format.Extension()};
    fs::create_directory(targets[1]);
    for (const std::string& path : targets) {
        CImageFileReader writer;
        EXPECT_EQ(writer.Save(path, 0, 0, 4, 3, picture.Pixels(), 0), 0) << path;
        EXPECT_NE(writer.GetError().find(path), std::string::npos) << writer.GetError();
    }
    EXPECT_FALSE(fs::exists(targets[0]));
    EXPECT_TRUE(fs::is_directory(targets[1]));
    // Nothing but the two folders is left behind (no temporary file).
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

std::string WriterName(const testing::TestParamInfo<const CImageFormat*>& info) {
    const FormatCase format{info.param, std::nullopt};
    return format.Name();
}

INSTANTIATE_TEST_SUITE_P(AllWriters, ImageWriterFailure, testing::ValuesIn(ImageWriters()),
                         WriterName);

} // namespace
