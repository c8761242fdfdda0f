/*
 * Builds meshes that wrap a picture round a cylinder or over a patch of a sphere and turn it by
 * three angles. Each CreateRenderer scales the key's degree from percent to a fraction for
 * BuildShape, which lays out a grid of vertices and faces and ends in Finish. Finish maps the
 * texture coordinates, turns and shifts the vertices and places the mesh, so it must run after the
 * last vertex is added.
 */
#include "effects/sfx/cylinder_sphere.h"

#include "foundation/geometry/angles.h"
#include "foundation/geometry/int_conversions.h"
#include "foundation/io/archive.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// Round as the builds do: add a half and truncate.
int Cells(float length, float per) {
    return SaturateInt(length / per + 0.5f);
}

int CellCount(float w, float h, float per, int most) {
    // A 300 by 150 picture at 3 per cell gets 100 cells, from its longer side; a tiny one still
    // gets 4.
    const int n = std::max(Cells(h, per), Cells(w, per));
    return std::clamp(n, 4, most);
}

} // namespace

void CWrapMesh::Finish(const CVector3& rotation) {
    MapTexCoords();
    if (vertices.empty())
        return;
    // Turned about y first, then x, then z.
    CMatrix4 m = RotationXYZ(CVector3(0, rotation.y, 0));
    m.Multiply(RotationXYZ(CVector3(rotation.x, 0, 0)));
    m.Multiply(RotationXYZ(CVector3(0, 0, rotation.z)));
    // Read before the loop overwrites the first vertex; the early return above keeps an empty mesh
    // from being indexed here.
    const float shift = cameraDistance - vertices[0].position.z;
    for (CMeshVertex& v : vertices) {
        CVector3 p;
        m.TransformPoint(v.position, p);
        p.z -= shift;
        v.position = p;
    }
    PlaceAll(true);
}

int CCylinderMesh::BuildShape(float progress, const CVector3& rotation) {
    Clear();
    const float pi = kPi;
    const float w = eyeWidth, h = eyeHeight;
    const int n = CellCount(w, h, 3, kMaxColumns);
    const float theta = 0.1f + (2 * pi - 0.1f) * progress;
    // Keeps the arc as long as the picture is wide: 2 theta r = w. At progress 0 theta is still
    // 0.1, so r is 5 w, a nearly flat sheet, and not a division by zero.
    const float r = w / (2 * theta);
    const float first = 1.5f * pi - theta;
    for (int i = 0; i <= n; ++i) {
        const float phi = first + float(i) * 2 * theta / float(n);
        const float c = std::cos(phi), s = std::sin(phi);
        const float u = float(i) / float(n);
        CMeshVertex bottom = Vertex(r * c, -h / 2, r * s, u, 1);
        CMeshVertex top = Vertex(r * c, h / 2, r * s, u, 0);
        bottom.normal = top.normal = CVector3(c, 0, s);
        AddVertex(bottom);
        AddVertex(top);
    }
    for (int k = 0; k < n; ++k) {
        AddFace(2 * k, 2 * k + 1, 2 * k + 3);
        AddFace(2 * k + 3, 2 * k + 2, 2 * k);
    }
    Finish(rotation);
    return 1;
}

int CSphereMesh::BuildShape(float progress, const CVector3& rotation) {
    Clear();
    const float w = eyeWidth, h = eyeHeight;
    // An empty picture has no arcs to wrap.
    if (!(w > 0 && h > 0))
        return 0;
    const float pi = kPi;
    const int n = CellCount(w, h, 5, kMaxCells);
    const float p = std::clamp(progress, 0.0f, 1.0f);
    const float m = std::max(w, h);
    const float k = 1 / (0.625f * m * m);
    const float across = k * w + std::min(1.0f, p * w / h) * (pi - k * w);
    const float down = k * h + p * (pi - k * h);
    // The smaller radius keeps both arcs within the picture's sides. A 400 by 400 picture at
    // progress 0.3 has arcs of about 0.945 radians and a radius of about 423.
    const float radius = std::min(w / across, h / down);
    for (int j = 0; j <= n; ++j) {
        const float polar = pi / 2 - down / 2 + float(j) * down / float(n);
        for (int c = 0; c <= n; ++c) {
            const float longitude = 1.5f * pi - across / 2 + float(c) * across / float(n);
            const CVector3 normal(std::sin(polar) * std::cos(longitude), std::cos(polar),
                                  std::sin(polar) * std::sin(longitude));
            CMeshVertex v = Vertex(0, 0, 0, 1 - float(c) / float(n), float(j) / float(n));
            v.position = normal * radius;
            v.normal = normal;
            AddVertex(v);
        }
    }
    for (int j = 0; j < n; ++j)
        for (int c = 0; c < n; ++c) {
            const int a = j * (n + 1) + c;
            AddFace(a, a + n + 2, a + n + 1);
            AddFace(a + n + 2, a, a + 1);
        }
    Finish(rotation);
    return 1;
}

std::unique_ptr<CFormMesh> CCylinderEffect::CreateRenderer() {
    auto wrap = NewMesh<CCylinderMesh>();
    wrap->BuildShape(key.degree * 0.01f, key.rotation);
    return wrap;
}

std::unique_ptr<CFormMesh> CSphereEffect::CreateRenderer() {
    auto wrap = NewMesh<CSphereMesh>();
    wrap->BuildShape(key.degree * 0.01f, key.rotation);
    return wrap;
}

void CSphereEffect::BeginDraw(int alpha) {
    (void)alpha;
    // The patch is an open surface, so its inner side has to be painted too when the rotation
    // turns it to the viewer.
    glDisable(GL_CULL_FACE);
}
