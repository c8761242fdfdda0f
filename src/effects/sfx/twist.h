// "Twist": the picture twisted about its horizontal centre line, the right
// edge in place and the turn growing linearly to the left edge, where it
// reaches Degree percent of the maximum angle.
#pragma once

#include "effects/core/effect_ids.h"
#include "effects/sfx/effect_3d.h"

inline constexpr CDegreeKeyTraits kTwistKey{kTwistEffectId, EDegreePresets::Shrink, 4.0f, 0.0f,
                                            true};
using CTwistParam = CDegreeParam<kTwistKey>;

class CTwistMesh : public C3DEffectMesh {
public:
    using C3DEffectMesh::C3DEffectMesh;

    float maxAngle = 360.0f; // degrees

    // An n x n grid, n from a point every four eye units (4 to 50), each
    // column turned about the centre line; faces turned away painted first.
    int BuildShape(float progress);
    static int GridSize(float eyeWidth, float eyeHeight);
};

class CTwistEffect : public C3DFormEffect<CTwistParam> {
public:
    float maxAngle = 360.0f; // degrees at Degree 100

    CTwistEffect() : C3DFormEffect(kTwistKey.id) {}
    int IsStayOnly() const override { return 0; }
    void Step() override;
    // Max Angle, then the key (id and Degree).
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormMesh> CreateRenderer() override;
};
