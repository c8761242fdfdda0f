// "Circle Form" rolls the picture up from its right end like a strip of
// paper; "Rotate Circle" wraps its whole width around a ring and turns the
// ring. Both cut their arcs so that no chord lies more than 0.01 pixel
// inside the true circle.
#pragma once

#include "effects/core/effect_ids.h"
#include "effects/form_family.h"

inline constexpr CFloatKeyTraits kCircleFormKey{kCircleFormEffectId, EKeyCompare::Exact,
                                                EPresetTable::Shrink, 0};
inline constexpr CFloatKeyTraits kRotateCircleKey{kRotateCircleEffectId, EKeyCompare::Exact,
                                                  EPresetTable::Shrink, 0};
using CCircleFormParam = CFormFloatParam<kCircleFormKey>;
using CRotateCircleParam = CFormFloatParam<kRotateCircleKey>;

// The angle whose chord on a circle of this radius lies at most 0.01 pixel
// inside it; 0 for a radius that is not positive.
float ArcStep(float radius);

class CCircleFormMesh : public CFamilyMesh {
public:
    float progress = 0; // the flat share of the width, 0 to 1

    // A picture without width or height has no circle: its mesh is empty.
    int Build() override;
};

class CRotateCircleMesh : public CFamilyMesh {
public:
    float progress = 0; // the turn of the seam, 1 a full circle

    // innerRadius is the ring's hole; an empty ring gives an empty mesh.
    int Build(float innerRadius);
};

class CCircleFormEffect : public CFormFamilyEffect<CCircleFormParam, EStepKind::Wrap> {
public:
    CCircleFormEffect() : CFormFamilyEffect(kCircleFormKey.id) {}
    std::unique_ptr<CFormMesh> CreateRenderer() override;
};

class CRotateCircleEffect : public CFormFamilyEffect<CRotateCircleParam, EStepKind::Wrap> {
public:
    static constexpr float kMaxRadius = 1000.0f;

    // Shown on the page but not stored: 10 again after every load.
    float radius = 10.0f;

    CRotateCircleEffect() : CFormFamilyEffect(kRotateCircleKey.id) {}
    std::unique_ptr<CFormMesh> CreateRenderer() override;
};
