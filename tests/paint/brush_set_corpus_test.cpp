// Replays the brush set reader's fuzz corpus (tests/fuzz/brushset/): good
// sets read whole and write back byte for byte, hand-broken ones fail with
// a reason, and every cut of a good set fails cleanly.
#include "foundation/io/archive.h"
#include "paint/brush_set.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

bool Read(const std::vector<uint8_t>& bytes, CBrushList& list, std::string& error) {
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    const bool ok = ReadBrushSet(ar, list);
    error = ar.Error();
    return ok;
}

TEST(BrushSetCorpus, GoodSetsReadWholeAndBrokenOnesFail) {
    const CCorpusCounts counts =
        ExpectCorpusVerdicts("brushset", [](const CCorpusFile& file, std::string& error) {
            const std::string& name = file.name;
            const std::vector<uint8_t>& bytes = file.bytes;
            CBrushList list;
            const bool ok = Read(bytes, list, error);
            if (ok && file.IsGood()) {
                CMemFile out;
                CArchive store(&out, CArchive::store);
                WriteBrushSet(store, list);
                EXPECT_EQ(out.Detach(), bytes) << name;
                ForEachTruncation(bytes, [&](const std::vector<uint8_t>& cut, size_t size) {
                    CBrushList partial;
                    std::string cutError;
                    EXPECT_FALSE(Read(cut, partial, cutError)) << name << " cut at " << size;
                });
            }
            return ok;
        });
    EXPECT_GE(counts.good, 2);
    EXPECT_GE(counts.broken, 2);
}

} // namespace
