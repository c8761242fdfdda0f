/*
 * Builds a round grid of rings, cuts it to the picture rectangle and makes it ripple. Build needs
 * the eye size from SetSize; it lays the grid out in unplaced eye space and keeps that layout in
 * m_rest. Update then computes each height and normal from the rest position and writes the placed
 * result into the drawn vertices. Height and slope depend only on the distance from the centre and
 * on the wave values, so a new phase needs Update but no new Build.
 */
#include "effects/core/water_grid_mesh.h"

#include "effects/core/mesh_clip_p.h"

#include <cmath>
#include <map>
#include <numbers>

namespace {

constexpr int kGridCount = 60;
// Triangles reaching further than this outside the picture are cut.
constexpr float kClipMargin = 0.01f;
// Vertices of cut triangles closer than this are shared.
constexpr float kShareTolerance = 0.001f;

} // namespace

CWaterGridMesh3D::CWaterGridMesh3D(const CGLCamera& frameCamera, float zoom)
    : CProjectedMesh3D(frameCamera, zoom) {
    cameraDistance = 100;
    wave.strength = 3;
    wave.frequency = 6;
    wave.velocity = 3;
    wave.progress = 0;
}

void CWaterGridMesh3D::SetGridSize(int columns, int rows) {
    (void)columns;
    (void)rows;
    spokes = 30;
    rings = 30;
}

float CWaterGridMesh3D::WaveNumber() const {
    const float diagonal = std::sqrt(eyeWidth * eyeWidth + eyeHeight * eyeHeight);
    // The phase advances 4 pi * frequency along one diagonal, which is two wavelengths per unit of
    // frequency: 12 of them at frequency 6.
    return diagonal > 0 ? 4 * std::numbers::pi_v<float> * wave.frequency / diagonal : 0;
}

float CWaterGridMesh3D::HeightAt(float r) const {
    return std::cos((wave.progress * wave.velocity + r) * WaveNumber()) * wave.strength -
           cameraDistance;
}

CVector3 CWaterGridMesh3D::NormalAt(float x, float y, float r) const {
    // At the centre the slope has no direction: the surface is taken as
    // level there.
    if (!(r > 1e-6f))
        return CVector3(0, 0, 1);
    const float k = WaveNumber();
    // g is minus the derivative of HeightAt by r, so (g * x / r, g * y / r, 1) stands upright on
    // the surface. A change to the wave in HeightAt has to be matched here.
    const float g = k * std::sin(k * (wave.progress * wave.velocity + r)) * wave.strength;
    CVector3 n(g * x / r, g * y / r, 1);
    n *= 1 / std::sqrt(g * g + 1);
    n.Normalize();
    return n;
}

int CWaterGridMesh3D::Build() {
    // Old vertices and rest positions go first, so a Build that fails on an empty size leaves no
    // stale mesh behind.
    Clear();
    m_rest.clear();
    rings = spokes = kGridCount;
    if (!(eyeWidth > 0 && eyeHeight > 0))
        return 0;
    const float pi = std::numbers::pi_v<float>;
    const float reach = 2 * std::sqrt(eyeWidth * eyeWidth + eyeHeight * eyeHeight);

    // The grid: ring i, spoke j at grid[i * 60 + j]; the centre last.
    std::vector<CMeshVertex> grid;
    auto gridVertex = [&](float x, float y, float z) {
        CMeshVertex v;
        v.position = CVector3(x, y, z);
        v.normal = NormalAt(x, y, std::sqrt(x * x + y * y));
        v.texCoord = TexCoordAt(x, y);
        return v;
    };
    for (int i = 0; i < rings; ++i) {
        // Ring 0 sits half a ring step out, since radius 0 would fall on the centre vertex. For a
        // 300 x 400 picture reach is 1000, the step about 16.9 and ring 0 about 8.5.
        const float r = i == 0 ? reach / 118 : float(i) * reach / 59;
        for (int j = 0; j < spokes; ++j) {
            // Dividing by 59 puts spoke 59 at the full turn, on top of spoke 0, so the face loops
            // close the ring without wrapping the index.
            const float theta = float(j) * 2 * pi / 59;
            grid.push_back(gridVertex(r * std::cos(theta), r * std::sin(theta), HeightAt(r)));
        }
    }
    const int centre = int(grid.size());
    // The centre starts at the plain camera distance; Update gives it the wave's height at r = 0.
    grid.push_back(gridVertex(0, 0, -cameraDistance));

    struct Triangle {
        int a, b, c;
    };
    std::vector<Triangle> triangles;
    for (int j = 0; j + 1 < spokes; ++j)
        triangles.push_back({centre, j, j + 1});
    for (int i = 0; i + 1 < rings; ++i)
        for (int j = 0; j + 1 < spokes; ++j) {
            const int p = i * spokes + j, q = (i + 1) * spokes + j;
            triangles.push_back({p, q, q + 1});
            triangles.push_back({p, q + 1, p + 1});
        }

    const float right = eyeWidth / 2 + kClipMargin, top = eyeHeight / 2 + kClipMargin;
    auto inside = [&](int k) {
        const CVector3& p = grid[size_t(k)].position;
        return std::fabs(p.x) <= right && std::fabs(p.y) <= top;
    };
    // Triangles wholly inside keep their grid vertices, each taken once.
    std::map<int, int> kept;
    auto keep = [&](int k) {
        // VertexCount() is read before the vertex is added, so it is the index the new vertex will
        // get.
        const auto [it, added] = kept.try_emplace(k, VertexCount());
        if (added)
            AddVertex(grid[size_t(k)]);
        return it->second;
    };
    std::vector<Triangle> cut;
    for (const Triangle& t : triangles) {
        if (inside(t.a) && inside(t.b) && inside(t.c)) {
            const int a = keep(t.a), b = keep(t.b), c = keep(t.c);
            AddFace(a, b, c);
            continue;
        }
        cut.push_back(t);
    }
    // The others are cut to the rectangle; their new vertices take the wave
    // at their own place.
    const int cutStart = VertexCount();
    for (const Triangle& t : cut) {
        std::vector<CClipVertex> polygon;
        for (int k : {t.a, t.b, t.c}) {
            const CVector3& p = grid[size_t(k)].position;
            // The height is left out of the cut because it is worked out again from the radius of
            // each resulting corner.
            polygon.push_back({p.x, p.y, 0, 0});
        }
        polygon = ClipToRect(std::move(polygon), -right, right, -top, top);
        if (polygon.size() < 3)
            continue;
        std::vector<int> corners;
        for (const CClipVertex& p : polygon) {
            const float r = std::sqrt(p.x * p.x + p.y * p.y);
            corners.push_back(
                AddVertexNear(gridVertex(p.x, p.y, HeightAt(r)), cutStart, kShareTolerance));
        }
        // A triangle cut by a rectangle stays convex, so a fan from its first corner covers it:
        // five corners give three faces.
        for (size_t k = 2; k < corners.size(); ++k)
            AddFace(corners[0], corners[k - 1], corners[k]);
    }
    // Update overwrites positions with placed ones, so it must start from this copy; reading its
    // own output would apply the placement again on each call. Both arrays keep the same order.
    m_rest = vertices;
    return 1;
}

void CWaterGridMesh3D::Update() {
    if (m_rest.size() != vertices.size())
        return;
    for (size_t i = 0; i < vertices.size(); ++i) {
        const float x = m_rest[i].position.x, y = m_rest[i].position.y;
        const float r = std::sqrt(x * x + y * y);
        vertices[i].position = PlaceOnCanvas(CVector3(x, y, HeightAt(r)), true);
        vertices[i].normal = NormalAt(x, y, r);
    }
}
