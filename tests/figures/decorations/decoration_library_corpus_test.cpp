// Replays the decoration library reader's fuzz corpus
// (tests/fuzz/decoration_sets/): good libraries read whole and write back
// byte for byte, every cut of one fails, and hand-broken ones (counts
// beyond the bytes or short of them, a cut set, an unknown decoration kind)
// fail with a reason.
#include "figures/decorations/decoration_library.h"
#include "foundation/io/archive.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

bool Read(const std::vector<uint8_t>& bytes, CDecorationSets& sets, std::string& error) {
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    const bool ok = ReadDecorationSets(ar, sets);
    error = ar.Error();
    EXPECT_EQ(ok, ar.IsOk());
    if (!ok) {
        EXPECT_TRUE(sets.empty()) << "a refused library keeps no half-read set";
    }
    return ok;
}

TEST(DecorationLibraryCorpus, GoodLibrariesReadWholeAndBrokenOnesFail) {
    const CCorpusCounts counts =
        ExpectCorpusVerdicts("decoration_sets", [](const CCorpusFile& file, std::string& error) {
            CDecorationSets sets;
            const bool ok = Read(file.bytes, sets, error);
            if (ok && file.IsGood()) {
                CMemFile out;
                CArchive store(&out, CArchive::store);
                WriteDecorationSets(store, sets);
                EXPECT_EQ(out.Detach(), file.bytes) << file.name;
                ForEachTruncation(file.bytes, [&](const std::vector<uint8_t>& cut, size_t size) {
                    CDecorationSets partial;
                    std::string cutError;
                    EXPECT_FALSE(Read(cut, partial, cutError)) << file.name << " cut at " << size;
                });
                ForEachInt32Laid(file.bytes, {-1, 0x7FFFFFFF, 0x40000000},
                                 [](const std::vector<uint8_t>& laid) {
                                     CDecorationSets any;
                                     std::string ignored;
                                     Read(laid, any, ignored);
                                 });
            }
            return ok;
        });
    EXPECT_GE(counts.good, 3);
    EXPECT_GE(counts.broken, 5);
}

} // namespace
