// The keys of the 3-D form effects: presets, equality, blending and their
// record streams.
#include "builtins/builtins.h"
#include "effects/core/effect_registry.h"
#include "effects/special/page_curl.h"
#include "foundation/io/archive.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> Stored(CEffectParam& key) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    key.Serialize(ar);
    return file.Detach();
}

} // namespace

TEST(Keys3D, PageCurlKeyStoresDegreeAloneAndComparesWithinATolerance) {
    CPageCurlParam a, b;
    EXPECT_EQ(a.degree, 0.0f);
    a.degree = 12.5f;
    // 12.5f is 0x41480000 as an IEEE single, so the little-endian record reads 00 00 48 41. Four
    // bytes in total show that nothing is stored besides the degree.
    EXPECT_EQ(Stored(a), (std::vector<uint8_t>{0x00, 0x00, 0x48, 0x41}));
    // Off by 0.0019 still counts as equal and off by 0.003 does not, so the tolerance lies between
    // the two.
    b.degree = 12.5019f;
    EXPECT_EQ(a.IsEqual(b), 1);
    b.degree = 12.503f;
    EXPECT_EQ(a.IsEqual(b), 0);
    a.SetPreset(kPresetEnter);
    EXPECT_EQ(a.degree, 100.0f);
    a.SetPreset(kPresetFull);
    EXPECT_EQ(a.degree, 0.0f);
    a.SetPreset(7);
    EXPECT_EQ(a.degree, 0.0f);
    CPageCurlEffect effect;
    EXPECT_EQ(effect.Key().degree, 0.5f);
}
