#include "effects/circle_form.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Columns of two vertices each; more would not fit 16-bit indices.
constexpr int kMaxColumns = int(CFormMesh2D::kMaxVertices / 2) - 2;

// Segments of an arc of this angle: the arc step's count, limited so the
// vertices fit the mesh.
int ArcSegments(float angle, float step) {
    if (!(step > 0) || !(angle > 0))
        return 0;
    return int(std::min(angle / step, float(kMaxColumns)));
}

} // namespace

float ArcStep(float radius) {
    if (!(radius > 0))
        return 0;
    // Below 0.005 pixel one step spans the whole circle.
    return 2 * std::acos(std::max(1 - 0.01f / radius, -1.0f));
}

int CCircleFormMesh::Build() {
    const float w = frame.width, h = frame.height, p = progress;
    const CFPoint c = frame.center;
    // Outer radius: the strip's middle line is one turn long, unless the
    // picture is so short that the top edge would need a negative radius.
    const float outer = w / (h / 2) <= 2 * kPi ? h : w / (2 * kPi) + h / 2;
    const float middle = outer - h / 2;
    if (!(w > 0) || !(h > 0) || !(middle > 0))
        return Finish({}, {});
    const float theta = (w - p * w) / middle;
    const int n = ArcSegments(theta, ArcStep(outer));
    const CFPoint roll(c.x - w / 2 + p * w, c.y + h / 2 - outer);
    std::vector<CFormMeshVertex> vertices;
    std::vector<uint16_t> indices;
    vertices.reserve(size_t(2 * (n + 2) + 2));
    indices.reserve(size_t(6 * (n + 2)));
    for (int i = 0; i <= n + 1; ++i) {
        const float phi = float(i) * theta / float(n + 1) + kPi / 2;
        const float s = (p * w + (phi - kPi / 2) * middle) / w;
        const CFPoint dir(-std::cos(phi), std::sin(phi));
        const CFPoint inner = roll + dir * (outer - h), rim = roll + dir * outer;
        vertices.push_back(frame.Vertex(inner.x, inner.y, s, 0));
        vertices.push_back(frame.Vertex(rim.x, rim.y, s, 1));
    }
    vertices.push_back(frame.Vertex(c.x - w / 2, c.y - h / 2, 0, 0));
    vertices.push_back(frame.Vertex(c.x - w / 2, c.y + h / 2, 0, 1));
    for (int k = 0; k <= n; ++k)
        AddStripTriangles(indices, 2 * k);
    const uint16_t flatTop = uint16_t(2 * n + 4), flatBottom = uint16_t(2 * n + 5);
    indices.insert(indices.end(), {flatTop, flatBottom, 0, 0, 1, flatBottom});
    return Finish(std::move(vertices), std::move(indices));
}

int CRotateCircleMesh::Build(float innerRadius) {
    const float outer = innerRadius + frame.height;
    const float step = ArcStep(outer);
    if (!(step > 0))
        return Finish({}, {});
    const int m = 1 + ArcSegments(2 * kPi, step);
    const float start = progress * 2 * kPi;
    const CFPoint c = frame.center;
    std::vector<CFormMeshVertex> vertices;
    std::vector<uint16_t> indices;
    vertices.reserve(size_t(2 * (m + 1)));
    indices.reserve(size_t(6 * m));
    for (int i = 0; i <= m; ++i) {
        const float phi = start + float(i) * 2 * kPi / float(m);
        const CFPoint dir(std::cos(phi), std::sin(phi));
        const float s = float(i) / float(m);
        const CFPoint hole = c + dir * innerRadius, rim = c + dir * outer;
        vertices.push_back(frame.Vertex(hole.x, hole.y, s, 1));
        vertices.push_back(frame.Vertex(rim.x, rim.y, s, 0));
    }
    for (int j = 0; j < m; ++j)
        AddStripTriangles(indices, 2 * j);
    return Finish(std::move(vertices), std::move(indices));
}

std::unique_ptr<CFormMesh> CCircleFormEffect::CreateRenderer() {
    auto m = std::make_unique<CCircleFormMesh>();
    m->frame = MeshFrame();
    m->progress = key.value * 0.01f;
    m->Build();
    return m;
}

std::unique_ptr<CFormMesh> CRotateCircleEffect::CreateRenderer() {
    auto m = std::make_unique<CRotateCircleMesh>();
    m->frame = MeshFrame();
    m->progress = key.value * 0.01f;
    // The hole is a length on the canvas; the picture may be rasterised
    // larger than the canvas.
    m->Build(std::clamp(radius, 0.0f, kMaxRadius) * pictureScale);
    return m;
}
