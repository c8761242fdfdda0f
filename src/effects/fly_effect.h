// "Fly": the picture slides out of its own rectangle across an edge, opens
// from the centre, or leaves in strips to alternate sides; the part that has
// left is cut away while the rectangle stays where it is.
#pragma once

#include "effects/core/effect_ids.h"
#include "effects/form_family.h"

inline constexpr CFloatKeyTraits kFlyKey{kFlyEffectId, EKeyCompare::Exact, EPresetTable::Shrink, 0};
using CFlyParam = CFormFloatParam<kFlyKey>;

// The directions in the order of the page's list.
enum EFlyDirection : int32_t {
    kFlyLeftToRight = 0,
    kFlyRightToLeft,
    kFlyTopToBottom,
    kFlyBottomToTop,
    kFlyRightTopToLeftBottom,
    kFlyLeftBottomToRightTop,
    kFlyLeftTopToRightBottom,
    kFlyRightBottomToLeftTop,
    kFlyCentreToLeftAndRight,
    kFlyLeftRightCurtain,
    kFlyCentreToTopAndBottom,
    kFlyTopBottomCurtain,
    kFlyCentreToAround,
    kFlyDirectionCount
};

class CFlyMesh : public CFamilyMesh {
public:
    int32_t direction = kFlyCentreToLeftAndRight;
    int32_t stripCount = 120;
    float progress = 0; // 0 whole, 1 gone

    // A direction outside the list gives an empty mesh.
    int Build() override;
};

class CFlyEffect : public CFormFamilyEffect<CFlyParam, EStepKind::Wrap> {
public:
    static constexpr int32_t kMinStrips = 2;
    static constexpr int32_t kMaxStrips = 512;

    int32_t direction = kFlyRightToLeft;
    // Shown on the page but not stored: 120 again after every load.
    int32_t stripCount = 120;

    CFlyEffect() : CFormFamilyEffect(kFlyKey.id) {}
    // The direction (int32), then the key.
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormMesh> CreateRenderer() override;
};
