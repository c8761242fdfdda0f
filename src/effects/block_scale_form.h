// "BlockScale Form": the picture cut into a grid of cells, each shrunk
// about its own centre; at 100 the picture is whole, at 0 every cell is a
// point.
#pragma once

#include "effects/core/effect_ids.h"
#include "effects/form_family.h"

inline constexpr CFloatKeyTraits kBlockScaleKey{kBlockScaleFormEffectId, EKeyCompare::Exact,
                                                EPresetTable::Grow, 0};
using CBlockScaleFormParam = CFormFloatParam<kBlockScaleKey>;

class CBlockScaleMesh : public CFamilyMesh {
public:
    float scale = 1; // cell size, 1 the whole cell
    int32_t columns = 1;
    int32_t rows = 1;

    int Build() override;
};

class CBlockScaleFormEffect : public CFormFamilyEffect<CBlockScaleFormParam, EStepKind::Wrap> {
public:
    // The page's limits of the counts.
    static constexpr int32_t kMinCount = 1;
    static constexpr int32_t kMaxCount = 80;

    // Shown on the page but not stored: 4 x 4 again after every load.
    int32_t horizonCount = 4;
    int32_t verticalCount = 4;

    CBlockScaleFormEffect() : CFormFamilyEffect(kBlockScaleKey.id) {}
    std::unique_ptr<CFormMesh> CreateRenderer() override;
};
