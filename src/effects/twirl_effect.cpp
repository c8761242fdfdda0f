/*
 * Spins and shrinks a picture through a polar mesh. Build lays rings and sectors around the
 * centre, clips them to the rectangle, drops outside vertices and records a rest position and a
 * spin factor for each one kept. Deform derives vertex positions from those records rather than
 * from the previous turn, so repeated calls do not accumulate error. CTwirlEffect keeps one built
 * mesh per picture frame and deforms a copy of it for the key's value.
 */
#include "effects/twirl_effect.h"

#include "foundation/io/archive.h"
#include "foundation/mesh/rect_clipper.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Snaps a coordinate within 0.1 of a border onto it, so that the clipped
// border stays straight.
float SnapToBorder(float v, float half) {
    if (std::fabs(v - half) < 0.1f)
        return half;
    if (std::fabs(v + half) < 0.1f)
        return -half;
    return v;
}

} // namespace

int CTwirlMesh::SectorCount(float width, float height) {
    // One sector per ten pixels of the longer side: 800 by 600 gives 80, and anything under 60
    // gets the minimum of 5.
    const int n = int(std::max(width, height) * 0.1f);
    return std::clamp(n, 5, kMaxSectors);
}

int CTwirlMesh::Build() {
    const float w = frame.width, h = frame.height;
    const int n = SectorCount(w, h);
    sectors = n;
    const int rings = 3 * n;
    // The extra vertex is the centre point, stored after the rings at index g - 1.
    const int g = rings * n + 1;

    // Indices are 32-bit while building: clipping appends vertices past the
    // 16-bit range before compaction drops those outside.
    std::vector<CFPoint> points;
    std::vector<int> triangles;
    points.reserve(size_t(2 * g));
    triangles.reserve(size_t(((6 * n + 3) * n + 12 * n) * 3));
    // The outermost ring lies four times as far out as a corner, so the grid covers the whole
    // rectangle even with few, coarse sectors. For 800 by 600 the corner is at 500 and the last
    // ring at 2000.
    const float outer = 2 * std::sqrt(w * w + h * h);
    for (int r = 0; r < rings; ++r) {
        const float radius = float(r) * outer / float(rings - 1);
        for (int k = 0; k < n; ++k) {
            // The last sector lies on the first.
            const float angle = float(k) * 2 * kPi / float(n - 1);
            points.emplace_back(std::cos(angle) * radius, std::sin(angle) * radius);
        }
    }
    points.emplace_back(0.0f, 0.0f);

    CFRect clip;
    clip.SetRect(-w / 2, -h / 2, w / 2, h / 2);
    std::vector<CClipPolygon> pieces;
    // A triangle strictly inside shares the grid's vertices. One that touches or crosses the
    // border is clipped, and each piece taken up appends three vertices of its own.
    const auto addClipped = [&](int a, int b, int c) {
        const auto inside = [&](const CFPoint& p) {
            return -w / 2 < p.x && p.x < w / 2 && -h / 2 < p.y && p.y < h / 2;
        };
        if (inside(points[size_t(a)]) && inside(points[size_t(b)]) && inside(points[size_t(c)])) {
            triangles.insert(triangles.end(), {a, b, c});
            return;
        }
        pieces.clear();
        ClipTriangleToRect(points[size_t(a)], points[size_t(b)], points[size_t(c)], clip, pieces);
        for (const CClipPolygon& piece : pieces) {
            if (piece.Count() != 3)
                continue;
            const int first = int(points.size());
            points.insert(points.end(), piece.points.begin(), piece.points.end());
            triangles.insert(triangles.end(), {first, first + 1, first + 2});
        }
    };
    for (int r = 0; r + 1 < rings; ++r)
        for (int k = 0; k < n; ++k) {
            const int k1 = (k + 1) % n;
            const int a = r * n, b = (r + 1) * n;
            addClipped(a + k, b + k, b + k1);
            addClipped(b + k1, a + k1, a + k);
        }
    for (int k = 0; k < n; ++k)
        triangles.insert(triangles.end(), {g - 1, k, (k + 1) % n});

    // Compaction: vertices outside the rectangle go, the rest keep order.
    constexpr float kSlack = 0.0001f;
    // Maps an old vertex index to its place in the compacted mesh; -1 marks a dropped vertex.
    std::vector<int> remap(points.size(), -1);
    std::vector<CFormMeshVertex> vertices;
    restPositions.clear();
    float maxRadius = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const CFPoint& p = points[i];
        if (p.x <= -w / 2 - kSlack || p.x >= w / 2 + kSlack || p.y <= -h / 2 - kSlack ||
            p.y > h / 2 + kSlack)
            continue;
        remap[i] = int(vertices.size());
        // Snapping comes before the texture position is worked out, so a border vertex samples
        // exactly the picture's edge: with width 400, x = -199.95 becomes -200 and s becomes 0.
        const CFPoint snapped(SnapToBorder(p.x, w / 2), SnapToBorder(p.y, h / 2));
        // An empty rectangle samples its middle rather than dividing by 0.
        const float s = w > 0 ? (snapped.x + w / 2) / w : 0.5f;
        const float t = h > 0 ? (snapped.y + h / 2) / h : 0.5f;
        vertices.push_back(
            frame.Vertex(snapped.x + frame.center.x, snapped.y + frame.center.y, s, t));
        // Must stay in step with the vertices, one entry each in the same order, because Deform
        // uses a single index for both.
        restPositions.push_back(snapped);
        maxRadius = std::max(maxRadius, std::hypot(snapped.x, snapped.y));
    }
    std::vector<uint16_t> indices;
    indices.reserve(triangles.size());
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const int a = remap[size_t(triangles[i])], b = remap[size_t(triangles[i + 1])],
                  c = remap[size_t(triangles[i + 2])];
        // A triangle touching a dropped vertex has no place in the mesh.
        if (a < 0 || b < 0 || c < 0)
            continue;
        indices.insert(indices.end(), {uint16_t(a), uint16_t(b), uint16_t(c)});
    }
    // The divisor of the turn grows with distance from the centre, so the farthest vertex turns
    // half as far as the middle. If every vertex sits at the centre, 1 is used instead of dividing
    // by zero.
    spinFactor.resize(restPositions.size());
    for (size_t i = 0; i < restPositions.size(); ++i)
        spinFactor[i] =
            maxRadius > 0 ? std::hypot(restPositions[i].x, restPositions[i].y) / maxRadius + 1 : 1;
    if (vertices.size() > kMaxVertices) {
        restPositions.clear();
        spinFactor.clear();
    }
    return Finish(std::move(vertices), std::move(indices));
}

void CTwirlMesh::Deform(float a) {
    std::vector<CFormMeshVertex>& vertices = Vertices();
    const CFPoint c = frame.center;
    // The negated test also catches NaN. Tiny and negative amounts restore the rest positions
    // exactly, with no rounding from the logarithms.
    if (!(a >= 0.001f)) {
        for (size_t i = 0; i < vertices.size(); ++i)
            vertices[i].position = restPositions[i] + c;
        return;
    }
    // Holding a at 1 keeps the argument of log(1.05 - a) positive.
    a = std::min(a, 1.0f);
    const float d = std::log(1.05f) - std::log(0.05f);
    // The scale falls from 1 to 0, fast at first, while the turn starts slowly and speeds up to
    // 1440 degrees. At a = 0.5 the scale is already about 0.21 and the turn only about 306
    // degrees.
    const float scale = 1 - (std::log(a + 0.05f) - std::log(0.05f)) / d;
    const float degrees = 1440 * (std::log(1.05f) - std::log(1.05f - a)) / d;
    for (size_t i = 0; i < vertices.size(); ++i) {
        const float phi = degrees / spinFactor[i] * kPi / 180;
        const CFPoint& p = restPositions[i];
        const float cs = std::cos(phi), sn = std::sin(phi);
        vertices[i].position = CFPoint(p.x * cs - p.y * sn, p.x * sn + p.y * cs) * scale + c;
    }
}

void CTwirlEffect::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << maxAngle;
    else
        ar >> maxAngle;
    key.Serialize(ar);
}

std::unique_ptr<CFormMesh> CTwirlEffect::CreateRenderer() {
    const CMeshFrame f = MeshFrame();
    const auto sameFrame = [&f](const CMeshFrame& o) {
        return o.width == f.width && o.height == f.height && o.center.x == f.center.x &&
               o.center.y == f.center.y && o.texU0 == f.texU0 && o.texU1 == f.texU1 &&
               o.texV0 == f.texV0 && o.texV1 == f.texV1;
    };
    // Clipping is the costly part and runs once per picture frame; a resized
    // or moved picture gets a new mesh rather than the stale one.
    if (!rest || !sameFrame(rest->frame)) {
        rest = std::make_unique<CTwirlMesh>();
        rest->frame = f;
        rest->Build();
    }
    // The caller owns the returned mesh, so it gets a copy and the clipped one stays here for the
    // next value.
    auto turned = std::make_unique<CTwirlMesh>(*rest);
    turned->Deform(key.value * 0.01f);
    return turned;
}
