/*
 * Cuts a flat picture into horizontal strips and displaces it into a travelling wave. Build must
 * run before Wave: it fills the vertices and keeps a copy as rest positions. Wave computes from
 * that copy and writes to the vertices, so repeated calls do not add up.
 */
#include "effects/core/flag_mesh.h"

#include "effects/core/mesh_clip_p.h"
#include "foundation/geometry/angles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Enough strips for any picture a frame can show.
constexpr int kMaxStrips = 65536;

} // namespace

CFlagMesh3D::CFlagMesh3D(const CGLCamera& frameCamera, float zoom)
    : CProjectedMesh3D(frameCamera, zoom) {
    eyeWidth = 256;
    eyeHeight = 256;
    spacing = 12.5f;
}

int CFlagMesh3D::Build() {
    Clear();
    m_rest.clear();
    // Written as a negation so that NaN is refused as well. The mesh has already been cleared, so
    // a refused size leaves it empty.
    if (!(eyeWidth > 0 && eyeHeight > 0 && spacing > 0))
        return 0;
    const float w = eyeWidth / 2, h = eyeHeight / 2;
    const float a = direction * kDegToRad;
    const float c = std::cos(a), s = std::sin(a);
    // Counter-clockwise seen from the camera: top-left, bottom-left,
    // bottom-right, top-right.
    std::vector<CClipVertex> quad;
    // Texture coordinates are taken from the unturned corner, so the picture turns with the quad.
    // At 90 degrees the corner (-128, 128) moves to (-128, -128).
    for (const CFPoint& p : {CFPoint(-w, h), CFPoint(-w, -h), CFPoint(w, -h), CFPoint(w, h)}) {
        const CFPoint tex = TexCoordAt(p.x, p.y);
        quad.push_back({p.x * c - p.y * s, p.x * s + p.y * c, tex.x, tex.y});
    }
    const auto [low, high] =
        std::minmax_element(quad.begin(), quad.end(),
                            [](const CClipVertex& p, const CClipVertex& q) { return p.y < q.y; });
    const float bottom = low->y, top = high->y;
    // The default 256 high picture with spacing 12.5 gives 20.48, so 21 strips, the last about 6
    // high. The limit is applied before the cast, which keeps a tiny spacing from overflowing int.
    const int strips = int(std::min(std::ceil((top - bottom) / spacing), float(kMaxStrips)));

    for (int i = 0; i < strips; ++i) {
        const float y0 = bottom + float(i) * spacing;
        const float y1 = i + 1 == strips ? top : std::min(y0 + spacing, top);
        const std::vector<CClipVertex> band =
            ClipToHalfPlane(ClipToHalfPlane(quad, 1, y0, true), 1, y1, false);
        if (band.size() < 3)
            continue;
        const int first = VertexCount();
        for (const CClipVertex& p : band) {
            CMeshVertex v;
            v.position = CVector3(p.x, p.y, -cameraDistance);
            v.normal = CVector3(0, 0, 1);
            v.texCoord = CFPoint(p.u, p.v);
            AddVertex(v);
        }
        // Clipping a convex quad leaves a convex band, so a fan from its first vertex covers it:
        // four vertices give triangles 0 1 2 and 0 2 3.
        for (int k = 2; k < int(band.size()); ++k)
            AddFace(first, first + k - 1, first + k);
    }
    m_rest = vertices;
    return 1;
}

void CFlagMesh3D::Wave(const CWaveParams& wave) {
    if (m_rest.size() != vertices.size() || !(eyeWidth > 0))
        return;
    const float pi = std::numbers::pi_v<float>;
    const float W = eyeWidth;
    // Radians per unit of x. With frequency 1, width 256 and progress 0, the angle runs from 0 at
    // x = -128 to 2 pi at x = 128, while reach grows from 0 to 1; the left edge stays still.
    const float k = 2 * pi * wave.frequency / W;
    for (size_t i = 0; i < vertices.size(); ++i) {
        const CMeshVertex& rest = m_rest[i];
        const float x = rest.position.x;
        const float angle = (x - wave.progress * wave.velocity) * k + pi * wave.frequency;
        const float reach = x / W + 0.5f;
        const CVector3 moved(x, rest.position.y,
                             rest.position.z + std::sin(angle) * reach * wave.strength);
        CVector3 normal(-(reach * std::cos(angle) + std::sin(angle) / W) * wave.strength * k,
                        rest.normal.y, 1);
        normal.Normalize();
        vertices[i].position = PlaceOnCanvas(moved, false);
        vertices[i].normal = normal;
    }
}
