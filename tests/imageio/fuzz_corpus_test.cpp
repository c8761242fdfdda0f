// Replays the fuzz corpora (tests/fuzz/<format>/) through the fuzz entries,
// so the sanitizer build runs every reader over good, damaged and
// hand-broken files. Good files must decode; hand-broken ones, each made to
// break one check, must fail with a reason.
#include "foundation/imagefile/image_codecs.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct CorpusCase {
    const char* folder;
    void (*fuzz)(const uint8_t*, size_t);
    bool (*decode)(const uint8_t*, size_t, CImageDecode&);
};

const CorpusCase kCorpora[] = {
    {"tga", FuzzTga, DecodeTgaAnyKind}, {"bmp", FuzzBmp, DecodeBmp},
    {"wbmp", FuzzWbmp, DecodeWbmp},     {"pcx", FuzzPcx, DecodePcx},
    {"ico", FuzzIco, DecodeIco},        {"png", FuzzPng, DecodePng},
    {"jpeg", FuzzJpeg, DecodeJpeg},     {"tiff", FuzzTiff, DecodeTiff},
    {"gif", FuzzGif, DecodeGif},
};

// Header, then pixels into a buffer of the header's size.
bool DecodeWhole(const CorpusCase& c, const std::vector<uint8_t>& bytes, std::string& error) {
    CImageDecode header;
    if (!c.decode(bytes.data(), bytes.size(), header)) {
        error = header.Error();
        return false;
    }
    std::vector<uint32_t> pixels(header.PixelCount());
    CImageDecode decode(pixels.data(), header.Width(), header.Height());
    const bool ok = c.decode(bytes.data(), bytes.size(), decode);
    error = decode.Error();
    return ok;
}

class FuzzCorpus : public testing::TestWithParam<CorpusCase> {};

TEST_P(FuzzCorpus, ReplaysEveryFile) {
    const CorpusCase& c = GetParam();
    const std::filesystem::path folder = std::filesystem::path(QUORVANE_FUZZ_CORPUS_DIR) / c.folder;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::vector<uint8_t> bytes = ReadFileBytes(entry.path().string());
        const std::string name = entry.path().filename().string();
        c.fuzz(bytes.data(), bytes.size());
        std::string error;
        const bool ok = DecodeWhole(c, bytes, error);
        if (name.rfind("good-", 0) == 0) {
            EXPECT_TRUE(ok) << name << ": " << error;
        }
        if (name.rfind("hand-", 0) == 0) {
            EXPECT_FALSE(ok) << name;
            EXPECT_FALSE(error.empty()) << name;
        }
        ++files;
    }
    EXPECT_GE(files, 3) << folder;
}

INSTANTIATE_TEST_SUITE_P(AllReaders, FuzzCorpus, testing::ValuesIn(kCorpora),
                         [](const testing::TestParamInfo<CorpusCase>& info) {
                             return std::string(info.param.folder);
                         });

} // namespace
