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

#include <cstring>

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
    int good = 0, broken = 0;
    for (const CCorpusFile& file : ReadFuzzCorpus("clipboard")) {
        const std::string& name = file.name;
        FuzzFigureClipboard(file.bytes.data(), file.bytes.size());
        std::string error;
        const bool ok = Reads(file.bytes, error);
        if (file.IsGood()) {
            EXPECT_TRUE(ok) << name << ": " << error;
            ++good;
        }
        if (file.IsHandBroken()) {
            EXPECT_FALSE(ok) << name;
            EXPECT_FALSE(error.empty()) << name;
            ++broken;
        }
    }
    EXPECT_GE(good, 2);
    EXPECT_GE(broken, 5);
}

TEST_F(ClipboardFuzzCorpus, EveryTruncationOfAGoodRecordFailsCleanly) {
    for (const auto& [name, bytes] : ReadFuzzCorpus("clipboard", "good-")) {
        for (size_t size = 0; size < bytes.size(); ++size) {
            // A copy of exactly that size, so that a read past it is caught.
            const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(size));
            std::string error;
            EXPECT_FALSE(Reads(cut, error)) << name << " at " << size;
            ASSERT_FALSE(error.empty()) << name << " at " << size;
        }
    }
}

TEST_F(ClipboardFuzzCorpus, AwkwardCountsAnywhereDoNotBreakTheReader) {
    const int32_t values[] = {-1, 0x7fffffff};
    for (const auto& [name, bytes] : ReadFuzzCorpus("clipboard", "good-")) {
        for (size_t at = 0; at + 4 <= bytes.size(); ++at) {
            for (int32_t value : values) {
                std::vector<uint8_t> flipped = bytes;
                std::memcpy(flipped.data() + at, &value, 4);
                FuzzFigureClipboard(flipped.data(), flipped.size());
            }
        }
    }
}
