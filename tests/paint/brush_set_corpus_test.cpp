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
    int good = 0, broken = 0;
    for (const CCorpusFile& file : ReadFuzzCorpus("brushset")) {
        const std::string& name = file.name;
        const std::vector<uint8_t>& bytes = file.bytes;
        CBrushList list;
        std::string error;
        const bool ok = Read(bytes, list, error);
        if (file.IsGood()) {
            ++good;
            EXPECT_TRUE(ok) << name << ": " << error;
            CMemFile out;
            CArchive store(&out, CArchive::store);
            WriteBrushSet(store, list);
            EXPECT_EQ(out.Detach(), bytes) << name;
            ForEachTruncation(bytes, [&](const std::vector<uint8_t>& cut, size_t size) {
                CBrushList partial;
                EXPECT_FALSE(Read(cut, partial, error)) << name << " cut at " << size;
            });
        }
        if (file.IsHandBroken()) {
            ++broken;
            EXPECT_FALSE(ok) << name;
            EXPECT_FALSE(error.empty()) << name;
        }
    }
    EXPECT_GE(good, 2);
    EXPECT_GE(broken, 2);
}

} // namespace
