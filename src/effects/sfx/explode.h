// "Explode": the picture broken into 162 triangles that fly apart, fall
// and spin; Degree 100 shows it whole, 0 scatters it most. Each triangle's
// flight direction and spin are drawn once per mesh from a generator
// seeded by the effect's own settings, so that the same project shows the
// same pieces in the canvas, in every export and after every reload.
#pragma once

#include "effects/core/effect_ids.h"
#include "effects/sfx/effect_3d.h"

#include <array>
#include <cstdint>
#include <vector>

inline constexpr CDegreeKeyTraits kExplodeKey{kExplodeEffectId, EDegreePresets::Shrink, 4.0f, 0.0f,
                                              true};
using CExplodeParam = CDegreeParam<kExplodeKey>;

class CExplodeMesh : public C3DEffectMesh {
public:
    using C3DEffectMesh::C3DEffectMesh;

    static constexpr int kGridPoints = 10;
    static constexpr int kTriangles = 2 * (kGridPoints - 1) * (kGridPoints - 1);

    struct CMotion {
        CVector3 centre{0, 0, 0};
        CVector3 direction{0, 0, 0}; // a unit vector times the velocity
        std::array<float, 3> spin{0, 0, 0};
    };

    float velocity = 10.6f;
    float accelerate = 0;
    float gravity = 0;

    // The grid at depth 0 cut into triangles with vertices of their own,
    // and each triangle's random motion drawn from the seed.
    int BuildPattern(uint32_t seed);
    // Every vertex for the progress (held to 0..1), moved back by the camera
    // distance and placed on the canvas.
    void Animate(float progress);

    const std::vector<CMotion>& Motions() const { return m_motions; }

private:
    std::vector<CMeshVertex> m_rest;
    std::vector<CMotion> m_motions;
};

class CExplodeEffect : public C3DFormEffect<CExplodeParam> {
public:
    float velocity = 7.6f;
    float accelerate = 10.0f;
    float gravity = 3.0f;

    CExplodeEffect() : C3DFormEffect(kExplodeKey.id) {}
    int IsStayOnly() const override { return 0; }
    void Step() override { key.degree = StepDegree(key.degree); }
    // Velocity, Accelerate, Gravity, then the key (id and Degree).
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormMesh> CreateRenderer() override;

    // The seed of the pattern: from the three settings alone, never the
    // clock or the window.
    uint32_t PatternSeed() const;
};
