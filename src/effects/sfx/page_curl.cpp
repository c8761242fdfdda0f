/*
 * Builds a picture sheet bent round a roll and sets up its optional lights. CreateRenderer hands
 * the effect's settings to the mesh and then calls Build, which turns the corners so that the fold
 * runs horizontally, shifts them to start at height 0, cuts the quad at its corner heights and
 * fills the pieces with rows. Curl bends those rows and undoes the shift and the turn, so it needs
 * sheetHeight and the lowest height from Build first.
 */
#include "effects/sfx/page_curl.h"

#include "foundation/geometry/angles.h"
#include "foundation/geometry/int_conversions.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// Document version from which Page Curl stores its lights.
constexpr uint16_t kPageCurlLightsSince = 38;

CMeshVertex Lerp(const CMeshVertex& a, const CMeshVertex& b, float t) {
    CMeshVertex v;
    InterpolateMeshVertex(a, b, v, t);
    return v;
}

// The leftmost and rightmost points of the convex quad at height y.
std::pair<CMeshVertex, CMeshVertex> CrossSection(const std::array<CMeshVertex, 4>& quad, float y) {
    std::vector<CMeshVertex> points;
    for (size_t i = 0; i < 4; ++i) {
        const CMeshVertex& a = quad[i];
        const CMeshVertex& b = quad[(i + 1) % 4];
        const float ya = a.position.y, yb = b.position.y;
        // A level edge would divide by zero below; it contributes both its ends when it lies at y.
        if (ya == yb) {
            if (ya == y) {
                points.push_back(a);
                points.push_back(b);
            }
            continue;
        }
        // Positive means both ends lie on one side of y. A corner exactly at y gives 0 and turns
        // up through both its edges, which does no harm since just the extremes are kept.
        if ((ya - y) * (yb - y) > 0)
            continue;
        CMeshVertex p = Lerp(a, b, (y - ya) / (yb - ya));
        p.position.y = y;
        points.push_back(p);
    }
    if (points.empty())
        return {quad[0], quad[0]};
    const auto [lo, hi] = std::minmax_element(
        points.begin(), points.end(),
        [](const CMeshVertex& p, const CMeshVertex& q) { return p.position.x < q.position.x; });
    return {*lo, *hi};
}

} // namespace

CPageCurlMesh::CPageCurlMesh(const CGLCamera& frameCamera, float zoom)
    : C3DEffectMesh(frameCamera, zoom) {
    cameraDistance = 100;
}

void CPageCurlMesh::SetParams(float directionDegrees, float curlRadius, float curlProgress) {
    direction = directionDegrees;
    radius = curlRadius;
    progress = curlProgress;
}

std::vector<CPageCurlMesh::CPiece>
CPageCurlMesh::Cut(const std::array<CMeshVertex, 4>& corners) const {
    // Every corner height bounds a piece: between two successive heights
    // the sheet is a trapezoid (or a triangle) with horizontal top and
    // bottom. A square turned by 45 degrees gives two triangles.
    std::array<float, 4> heights;
    for (size_t i = 0; i < 4; ++i)
        heights[i] = corners[i].position.y;
    std::sort(heights.begin(), heights.end());
    std::vector<CPiece> out;
    for (size_t i = 0; i + 1 < 4; ++i) {
        const float bottom = heights[i], top = heights[i + 1];
        // Skips strips without height: an unturned sheet has heights 0, 0, h, h and yields one
        // piece. The negated test skips NaN as well.
        if (!(top - bottom > 1e-5f))
            continue;
        const auto [v0, v1] = CrossSection(corners, bottom);
        const auto [v2, v3] = CrossSection(corners, top);
        out.push_back(CPiece{v0, v1, v2, v3});
    }
    return out;
}

void CPageCurlMesh::Tessellate(const CPiece& piece) {
    const float rise = std::fabs(piece.v2.position.y - piece.v0.position.y);
    // About one row per eye unit, at least 2; a rise of 10000 is capped at 4096 rows of some 2.4
    // units.
    const int rows = std::clamp(SaturateInt(rise + 0.5f), 2, kMaxRows);
    const int first = VertexCount();
    for (int i = 0; i <= rows; ++i) {
        const float t = float(i) / float(rows);
        // The end rows copy the cut's vertices instead of interpolating, so pieces that meet at a
        // height get equal positions there.
        AddVertex(i == 0 ? piece.v0 : i == rows ? piece.v2 : Lerp(piece.v0, piece.v2, t));
        AddVertex(i == 0 ? piece.v1 : i == rows ? piece.v3 : Lerp(piece.v1, piece.v3, t));
    }
    for (int i = 1; i <= rows; ++i) {
        // Two vertices per row line, left then right, counted from first because earlier pieces
        // already fill the list. Both triangles wind the same way.
        const int l = first + 2 * (i - 1), r = l + 1, l2 = l + 2, r2 = l + 3;
        AddFace(r, l, l2);
        AddFace(r, l2, r2);
    }
}

void CPageCurlMesh::Curl(float lowest) {
    const float pi = kPi;
    // A radius of 0 or less (from a file) has no roll; keep it a hair wide.
    const float r = std::max(radius, 0.001f);
    const float hs = sheetHeight, d = cameraDistance;
    const float a = pi * r + hs;
    // How far the sheet has been pushed into the roll; at progress 1 its bottom edge stands a
    // quarter turn round.
    const float b = (hs + pi * r / 2) * progress;
    // Once b passes hs even the bottom edge is on the roll, and this c then keeps that edge at
    // height 0.
    const float c = b <= hs ? b : hs + r * std::sin((b - hs) / r);
    const float turn = -direction * kDegToRad;
    const float cs = std::cos(turn), sn = std::sin(turn);
    for (CMeshVertex& v : vertices) {
        // Up to hs a row stays flat, up to a it is on the half turn, beyond that it lies flat
        // behind. With hs 100, r 20 and progress 0.5, b is 65.7 and a is 162.8: the fold is at
        // height 34.3, and the top row (s 165.7) ends at height 31.4, 40 units behind the page.
        const float s = v.position.y + b;
        if (s > a) {
            v.position.y = hs - (s - a) - c;
            v.position.z = -d - 2 * r;
            v.normal = CVector3(0, 0, 1);
        } else if (s > hs) {
            const float t = (s - hs) / r;
            v.position.y = hs + r * std::sin(t) - c;
            v.position.z = -d - (1 - std::cos(t)) * r;
            v.normal = CVector3(0, -std::sin(t), -std::cos(t));
        } else {
            v.position.z = -d;
        }
        // Build turned first and shifted second, so the shift has to be undone before the turn.
        const float x = v.position.x, y = v.position.y + lowest;
        v.position.x = x * cs - y * sn;
        v.position.y = x * sn + y * cs;
        const CVector3 n = v.normal;
        v.normal = CVector3(n.x * cs - n.y * sn, n.x * sn + n.y * cs, n.z);
    }
}

int CPageCurlMesh::Build() {
    Clear();
    const float w = eyeWidth / 2, h = eyeHeight / 2, d = cameraDistance;
    std::array<CMeshVertex, 4> corners = {
        Vertex(-w, -h, -d, 0, 1),
        Vertex(w, -h, -d, 1, 1),
        Vertex(w, h, -d, 1, 0),
        Vertex(-w, h, -d, 0, 0),
    };
    const float turn = direction * kDegToRad;
    const float cs = std::cos(turn), sn = std::sin(turn);
    float lowest = 1e8f, highest = -1e8f;
    for (CMeshVertex& v : corners) {
        v.normal = CVector3(0, 0, -1);
        const float x = v.position.x, y = v.position.y;
        v.position.x = x * cs - y * sn;
        v.position.y = x * sn + y * cs;
        lowest = std::min(lowest, v.position.y);
        highest = std::max(highest, v.position.y);
    }
    sheetHeight = highest - lowest;
    for (CMeshVertex& v : corners)
        v.position.y -= lowest;
    const std::vector<CPiece> cut = Cut(corners);
    pieces = int(cut.size());
    for (const CPiece& piece : cut)
        Tessellate(piece);
    MapTexCoords();
    Curl(lowest);
    return 1;
}

CPageCurlEffect::CPageCurlEffect() : C3DFormEffect(kPageCurlKey.id) {
    key.degree = 0.5f;
}

void CPageCurlEffect::Step() {
    // The initial 0.5 climbs to 99.5, then 100.5 falls back to 0; from there the values run from 0
    // to 100 inclusive.
    key.degree += 1;
    if (key.degree > 100)
        key.degree = 0;
}

void CPageCurlEffect::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << radius << direction << storedA << storedB << storedInt << lightOn;
    else
        ar >> radius >> direction >> storedA >> storedB >> storedInt >> lightOn;
    // Storing writes the lights whatever the document version; loading an older document leaves
    // them at their present values.
    if (ar.IsStoring() || GetDocumentVersion() >= kPageCurlLightsSince)
        for (CLightParams& light : lights)
            light.Serialize(ar);
    key.Serialize(ar);
}

std::unique_ptr<CFormMesh> CPageCurlEffect::CreateRenderer() {
    // A sheet needs some width and at least a row of height.
    rect.right = std::max(rect.right, rect.left + 8);
    // Changes the effect's own rectangle, so the enlarged size remains after the call.
    rect.bottom = std::max(rect.bottom, rect.top + 8);
    auto curl = NewMesh<CPageCurlMesh>();
    curl->SetParams(direction, radius, key.degree * 0.01f);
    curl->Build();
    curl->PlaceAll(false);
    return curl;
}

void CPageCurlEffect::BeginDraw(int alpha) {
    if (!lightOn) {
        glDisable(GL_LIGHTING);
        glDisable(GL_NORMALIZE);
        return;
    }
    const CFPoint size = SourceSize();
    EnableLights(lights, size.x, size.y, alpha, CLightingSetup{1.0f, true, false});
}
