// Replays the figure clipboard reader's fuzz corpus (tests/fuzz/clipboard/)
// through its fuzz entry, so the sanitizer build runs the reader over good
// and hand-broken records. Good records must read; hand-broken ones, each
// made to break one check, must fail with a reason. Every good record is
// also cut at every length and has an int32 of awkward value laid at every
// offset.
#include "builtins/builtins.h"
#include "scene/clipboard.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

bool Reads(const std::vector<uint8_t>& bytes, std::string& error) {
    CFigureClipboardRecord record;
    return ReadFigureClipboard(bytes.data(), bytes.size(), record, error);
}

class ClipboardFuzzCorpus : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltins(); }
};

} // namespace

TEST_F(ClipboardFuzzCorpus, GoodRecordsReadAndHandBrokenOnesFailWithAReason) {
    const CCorpusCounts counts =
        ExpectCorpusVerdicts("clipboard", [](const CCorpusFile& file, std::string& error) {
            FuzzFigureClipboard(file.bytes.data(), file.bytes.size());
            return Reads(file.bytes, error);
        });
    EXPECT_GE(counts.good, 2);
    EXPECT_GE(counts.broken, 5);
}

TEST_F(ClipboardFuzzCorpus, EveryTruncationOfAGoodRecordFailsCleanly) {
    for (const CCorpusFile& file : ReadFuzzCorpus("clipboard", "good-")) {
        ForEachTruncation(file.bytes, [&](const std::vector<uint8_t>& cut, size_t size) {
            std::string error;
            EXPECT_FALSE(Reads(cut, error)) << file.name << " at " << size;
            EXPECT_FALSE(error.empty()) << file.name << " at " << size;
        });
    }
}

TEST_F(ClipboardFuzzCorpus, AwkwardCountsAnywhereDoNotBreakTheReader) {
    for (const auto& [name, bytes] : ReadFuzzCorpus("clipboard", "good-")) {
        ForEachInt32Laid(bytes, {-1, 0x7fffffff}, [](const std::vector<uint8_t>& laid) {
            FuzzFigureClipboard(laid.data(), laid.size());
        });
    }
}
