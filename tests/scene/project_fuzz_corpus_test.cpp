// Replays the project reader's fuzz corpus (tests/fuzz/project/) through its
// fuzz entry, so the sanitizer build runs the reader over valid, damaged
// and hand-broken files. Good files must read; hand-broken ones, each made
// to break one check, must fail with a reason. Every good file is also cut
// at every length and has an int32 of awkward value laid at every offset.
#include "builtins/project_fuzz.h"
#include "foundation/io/data_files.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ProjectFuzzCorpus, ReplaysEveryFile) {
    int files = 0, good = 0;
    for (const CCorpusFile& file : ReadFuzzCorpus("project")) {
        const std::string& name = file.name;
        FuzzProjectFile(file.bytes.data(), file.bytes.size());
        std::string error;
        const bool ok = ReadProjectBytes(file.bytes.data(), file.bytes.size(), error);
        if (file.IsGood()) {
            EXPECT_TRUE(ok) << name << ": " << error;
            ++good;
        }
        if (file.IsHandBroken()) {
            EXPECT_FALSE(ok) << name;
            EXPECT_FALSE(error.empty()) << name;
        }
        ++files;
    }
    EXPECT_GE(files, 8);
    EXPECT_GE(good, 1);
}

TEST(ProjectFuzzCorpus, EveryTruncationOfAGoodFileFailsCleanly) {
    for (const auto& [name, bytes] : ReadFuzzCorpus("project", "good-")) {
        for (size_t size = 0; size < bytes.size(); ++size) {
            // A copy of exactly that size, so that a read past it is caught.
            const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(size));
            std::string error;
            EXPECT_FALSE(ReadProjectBytes(cut.data(), cut.size(), error)) << name << " at " << size;
            ASSERT_FALSE(error.empty()) << name << " at " << size;
        }
    }
}

TEST(ProjectFuzzCorpus, AwkwardCountsAnywhereDoNotBreakTheReader) {
    const int32_t values[] = {-1, 0x7fffffff, 0x00010000};
    for (const auto& [name, bytes] : ReadFuzzCorpus("project", "good-")) {
        for (size_t at = 0; at + 4 <= bytes.size(); ++at) {
            for (int32_t value : values) {
                std::vector<uint8_t> flipped = bytes;
                std::memcpy(flipped.data() + at, &value, 4);
                FuzzProjectFile(flipped.data(), flipped.size());
            }
        }
    }
}

TEST(ProjectFuzzCorpus, TheRenderEntryDrawsFrameZeroOfEveryGoodFile) {
    for (const CCorpusFile& file : ReadFuzzCorpus("project")) {
        std::string error;
        const bool rendered = RenderProjectBytes(file.bytes.data(), file.bytes.size(), error);
        if (file.IsGood()) {
            EXPECT_TRUE(rendered) << file.name << ": " << error;
        }
        if (file.IsHandBroken()) {
            EXPECT_FALSE(rendered) << file.name;
        }
    }
    // The entry switches the settings blocks off only while it renders.
    EXPECT_TRUE(AreUserDataFilesEnabled());
}
