// "Cylinder" and "Sphere": the picture wrapped round a vertical cylinder or
// on a cap of a sphere as wide as Degree says, and the wrapped shape turned
// by three angles. Both are keyed during their stay alone.
#pragma once

#include "effects/core/effect_ids.h"
#include "effects/sfx/effect_3d.h"

#include <tuple>

// The key of both: Degree (percent) and the rotation (degrees about x, y,
// z). Equal when Degree and the rotation each lie within 0.002; stored as
// id, Degree and the three angles.
struct CWrapPresets {
    float degree;
    float x, y, z; // the rotation
};
struct CWrapKeyTraits {
    int32_t id;
    CWrapPresets enterLeave;
    CWrapPresets stay;
};

template <CWrapKeyTraits T> class CWrapParam : public CEffectKeyT<CWrapParam<T>> {
public:
    float degree = 4.0f;
    CVector3 rotation{0, 0, 0};

    int GetId() const override { return id; }
    // The id read back stores the record again byte for byte.
    static auto Fields() {
        constexpr float kWithin = 0.002f;
        const CWrapPresets& e = T.enterLeave;
        const CWrapPresets& s = T.stay;
        return std::tuple{
            KeyStoredId(&CWrapParam::id),
            KeyField(&CWrapParam::degree).Within(kWithin).Presets(e.degree, e.degree, s.degree),
            KeyField(&CWrapParam::rotation)
                .Within(kWithin)
                .Presets(CVector3(e.x, e.y, e.z), CVector3(e.x, e.y, e.z),
                         CVector3(s.x, s.y, s.z))};
    }

private:
    int32_t id = T.id;
};

inline constexpr CWrapKeyTraits kCylinderKey{kCylinderEffectId, {50, 45, 360, 0}, {30, 45, 0, 0}};
inline constexpr CWrapKeyTraits kSphereKey{kSphereEffectId, {30, 0, 360, 0}, {30, 0, 0, 0}};
using CCylinderParam = CWrapParam<kCylinderKey>;
using CSphereParam = CWrapParam<kSphereKey>;

// The wrapped shapes: built in eye space, turned (about y, then x, then z),
// moved back so that the first vertex keeps the picture's depth, placed on
// the canvas with the faces turned away painted first.
class CWrapMesh : public C3DEffectMesh {
public:
    using C3DEffectMesh::C3DEffectMesh;

protected:
    void Finish(const CVector3& rotation);
};

class CCylinderMesh : public CWrapMesh {
public:
    using CWrapMesh::CWrapMesh;
    // Columns are capped so that a huge figure stays bounded.
    static constexpr int kMaxColumns = 2048;
    // The picture on an arc of 2 theta radians, theta = 0.1 + (2 pi - 0.1)
    // progress, centred on the side away from the viewer.
    int BuildShape(float progress, const CVector3& rotation);
};

class CSphereMesh : public CWrapMesh {
public:
    using CWrapMesh::CWrapMesh;
    // Cells a side are capped so that a huge figure stays bounded.
    static constexpr int kMaxCells = 256;
    // The picture on a patch of a sphere whose arcs grow with the progress
    // (clamped to 0..1) to a hemisphere. An empty picture builds nothing.
    int BuildShape(float progress, const CVector3& rotation);
};

class CCylinderEffect : public C3DFormEffect<CCylinderParam> {
public:
    CCylinderEffect() : C3DFormEffect(kCylinderKey.id) {}
    std::unique_ptr<CFormMesh> CreateRenderer() override;
};

class CSphereEffect : public C3DFormEffect<CSphereParam> {
public:
    CSphereEffect() : C3DFormEffect(kSphereKey.id) {}
    std::unique_ptr<CFormMesh> CreateRenderer() override;

protected:
    void BeginDraw(int alpha) override;
};
