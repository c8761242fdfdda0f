// Replays the project reader's fuzz corpus (tests/fuzz/project/) through its
// fuzz entry, so the sanitizer build runs the reader over valid, damaged
// and hand-broken files. Good files must read; hand-broken ones, each made
// to break one check, must fail with a reason. Every good file is also cut
// at every length and has an int32 of awkward value laid at every offset.
#include "builtins/project_fuzz.h"
#include "foundation/io/data_files.h"
#include "test_support.h"

#include <gtest/gtest.h>

TEST(ProjectFuzzCorpus, ReplaysEveryFile) {
    const CCorpusCounts counts =
        ExpectCorpusVerdicts("project", [](const CCorpusFile& file, std::string& error) {
            FuzzProjectFile(file.bytes.data(), file.bytes.size());
            return ReadProjectBytes(file.bytes.data(), file.bytes.size(), error);
        });
    EXPECT_GE(counts.files, 8);
    EXPECT_GE(counts.good, 1);
}

TEST(ProjectFuzzCorpus, EveryTruncationOfAGoodFileFailsCleanly) {
    for (const CCorpusFile& file : ReadFuzzCorpus("project", "good-")) {
        ForEachTruncation(file.bytes, [&](const std::vector<uint8_t>& cut, size_t size) {
            std::string error;
            EXPECT_FALSE(ReadProjectBytes(cut.data(), cut.size(), error))
                << file.name << " at " << size;
            EXPECT_FALSE(error.empty()) << file.name << " at " << size;
        });
    }
}

TEST(ProjectFuzzCorpus, AwkwardCountsAnywhereDoNotBreakTheReader) {
    for (const auto& [name, bytes] : ReadFuzzCorpus("project", "good-")) {
        ForEachInt32Laid(bytes, {-1, 0x7fffffff, 0x00010000}, [](const std::vector<uint8_t>& laid) {
            FuzzProjectFile(laid.data(), laid.size());
        });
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
