// Replays the fuzz corpora (tests/fuzz/<name>/) of every reader in the table
// of formats through its fuzz entry, so the sanitizer build runs every reader
// over good, damaged and hand-broken files. Good files must decode through
// the row's decoder; hand-broken ones, each made to break one check, must
// fail with a reason.
#include "foundation/imagefile/image_formats.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Header, then pixels into a buffer of the header's size.
bool DecodeWhole(const CImageFormat& format, const std::vector<uint8_t>& bytes,
                 std::string& error) {
    CImageDecode header;
    if (!format.decode(bytes.data(), bytes.size(), header)) {
        error = header.Error();
        return false;
    }
    std::vector<uint32_t> pixels(header.PixelCount());
    CImageDecode decode(pixels.data(), header.Width(), header.Height());
    const bool ok = format.decode(bytes.data(), bytes.size(), decode);
    error = decode.Error();
    return ok;
}

class FuzzCorpus : public testing::TestWithParam<const CImageFormat*> {};

TEST_P(FuzzCorpus, ReplaysEveryFile) {
    const CImageFormat& format = *GetParam();
    const fs::path folder = fs::path(QUORVANE_FUZZ_CORPUS_DIR) / format.name;
    ASSERT_TRUE(fs::is_directory(folder)) << "every reader needs its corpus folder " << folder;
    int files = 0, good = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::vector<uint8_t> bytes = ReadFileBytes(entry.path().string());
        const std::string name = entry.path().filename().string();
        format.fuzz(bytes.data(), bytes.size());
        std::string error;
        const bool ok = DecodeWhole(format, bytes, error);
        if (name.rfind("good-", 0) == 0) {
            EXPECT_TRUE(ok) << name << ": " << error;
            ++good;
        }
        if (name.rfind("hand-", 0) == 0) {
            EXPECT_FALSE(ok) << name;
            EXPECT_FALSE(error.empty()) << name;
        }
        ++files;
    }
    EXPECT_GE(files, 3) << folder;
    EXPECT_GE(good, 1) << folder;
}

INSTANTIATE_TEST_SUITE_P(AllReaders, FuzzCorpus, testing::ValuesIn(ImageReaders()),
                         [](const testing::TestParamInfo<const CImageFormat*>& info) {
                             return std::string(info.param->name);
                         });

// A corpus folder whose name matches no reader would never be replayed, nor
// fuzzed by name.
TEST(FuzzCorpusFolders, EachBelongsToAReader) {
    for (const auto& entry : fs::directory_iterator(QUORVANE_FUZZ_CORPUS_DIR)) {
        if (!entry.is_directory())
            continue;
        const std::string name = entry.path().filename().string();
        // The corpora of the project, clipboard, brush set, settings, FLIC,
        // wave, particle, package, animated GIF, dragged-fill, decoration
        // library, selection area, swatch-list, program-icon, Photoshop
        // brush and simulated-control readers, each replayed by the tests of
        // its folder.
        if (name == "project" || name == "clipboard" || name == "brushset" || name == "settings" ||
            name == "flic" || name == "wave" || name == "particle_set" || name == "package" ||
            name == "gif_animation" || name == "fill_record" || name == "decoration_sets" ||
            name == "selection_area" || name == "swatch_list" || name == "pe_icons" ||
            name == "abr" || name == "sim_control")
            continue;
        const CImageFormat* format = FindImageFormat(name);
        EXPECT_TRUE(format && format->fuzz) << name;
    }
}

} // namespace
