// "Sphere Wave" and "Scale Len": a fixed 44 x 44 grid over the picture's
// rectangle whose texture coordinates alone are warped, so the figure's
// outline never moves. Sphere Wave pulls every inner sample towards the
// centre into a radial fold; Scale Len puts a magnifying lens on the centre.
#pragma once

#include "effects/core/effect_ids.h"
#include "effects/form_family.h"

inline constexpr CFloatKeyTraits kSphereWaveKey{kSphereWaveEffectId, EKeyCompare::Tolerant,
                                                EPresetTable::Shrink, 4.0f};
inline constexpr CFloatKeyTraits kScaleLenKey{kScaleLenEffectId, EKeyCompare::Tolerant,
                                              EPresetTable::Shrink, 4.0f};
using CSphereWaveParam = CFormFloatParam<kSphereWaveKey>;
using CScaleLenParam = CFormFloatParam<kScaleLenKey>;

class CLensGridMesh : public CFamilyMesh {
public:
    int32_t gridColumns = 44;
    int32_t gridRows = 44;

    // Leaves (s, t) normalised: a warp maps them into the texture range.
    int Build() override;
    // The warps, for amount a (the key's percent x 0.01). The border
    // vertices keep the picture's edge.
    void ApplySphereWave(float a);
    void ApplyLens(float a);

private:
    // Calls warp(s, t, fx, fy, d) for every inner vertex with its (s, t),
    // its offset from the centre (fx, fy) and d = |(fx, fy)|, then maps every
    // vertex into the texture range.
    template <class TWarp> void WarpInner(TWarp warp);
};

class CSphereWaveEffect : public CFormFamilyEffect<CSphereWaveParam, EStepKind::Hold> {
public:
    CSphereWaveEffect() : CFormFamilyEffect(kSphereWaveKey.id) {}
    std::unique_ptr<CFormMesh> CreateRenderer() override;
};

class CScaleLenEffect : public CFormFamilyEffect<CScaleLenParam, EStepKind::Hold> {
public:
    CScaleLenEffect() : CFormFamilyEffect(kScaleLenKey.id) {}
    std::unique_ptr<CFormMesh> CreateRenderer() override;
};
