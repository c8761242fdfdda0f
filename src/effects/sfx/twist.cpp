/*
 * Bends a flat picture into a twisted strip by turning each column of a square grid about the
 * horizontal axis through the middle. The angle grows evenly from the right edge to the left, and
 * the key's degree sets how much of the maximum angle is reached.
 */
#include "effects/sfx/twist.h"

#include "foundation/geometry/angles.h"
#include "foundation/geometry/int_conversions.h"
#include "foundation/io/archive.h"

#include <algorithm>
#include <cmath>

int CTwistMesh::GridSize(float w, float h) {
    // About one point per 4 units of the longer side: 100 by 60 gives 25, and 300 wide is held to
    // 50. The minimum of 4 keeps the divisions by n - 1 valid.
    const int n = std::max(SaturateInt(h / 4 + 0.5f), SaturateInt(w / 4 + 0.5f));
    return std::clamp(n, 4, 50);
}

int CTwistMesh::BuildShape(float progress) {
    Clear();
    const float w = eyeWidth, h = eyeHeight, d = cameraDistance;
    const int n = GridSize(w, h);
    const float theta = progress * maxAngle * kDegToRad;
    for (int i = 0; i < n; ++i) {
        const float s = float(i) / float(n - 1);
        const float y0 = (s - 0.5f) * h;
        for (int j = 0; j < n; ++j) {
            const float u = float(j) / float(n - 1);
            const float x = (u - 0.5f) * w;
            // A picture without width has nothing to twist.
            const float a = w > 0 ? (x - w / 2) * theta / w : 0.0f;
            AddVertex(Vertex(x, y0 * std::cos(a), y0 * std::sin(a) - d, u, 1 - s));
        }
    }
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j) {
            const int a = i * n + j;
            AddFace(a, a + n, a + n + 1);
            AddFace(a + n + 1, a + 1, a);
        }
    for (CMeshFace& face : faces)
        face.normal = CVector3(0, 0, 1);
    MapTexCoords();
    PlaceAll(true);
    return 1;
}

void CTwistEffect::Step() {
    key.degree = StepDegree(key.degree);
}

void CTwistEffect::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << maxAngle;
    else
        ar >> maxAngle;
    key.Serialize(ar);
}

std::unique_ptr<CFormMesh> CTwistEffect::CreateRenderer() {
    auto twist = NewMesh<CTwistMesh>();
    // BuildShape reads maxAngle, so it must be set first.
    twist->maxAngle = maxAngle;
    twist->BuildShape(key.degree * 0.01f);
    return twist;
}
