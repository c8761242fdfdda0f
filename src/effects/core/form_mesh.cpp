/*
 * Keeps a flat mesh as a vertex list and 16-bit indices, three per triangle, and draws it in
 * OpenGL immediate mode. Geometry arrives whole through SetData or piecemeal, vertices before the
 * triangles that name them; both routes check the indices, so the drawing loops read vertices
 * without testing again. Bounds pass each vertex through a map, round it and grow one rectangle.
 * The quad fills itself through the same SetData.
 */
#include "form_mesh.h"

#include "matrix.h"
#include "transform.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>

int32_t RoundToInt32(float v) {
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(v))
        return 0;
    // 2^31 is a float; every float below it fits.
    const float r = std::round(v);
    if (r >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (r <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return int32_t(r);
}

void SetGLColor(uint32_t argb) {
    // OpenGL takes red, green, blue, alpha, so the top byte goes last: 0x80FF0000 is passed as
    // 255, 0, 0, 128.
    glColor4ub(GLubyte(argb >> 16), GLubyte(argb >> 8), GLubyte(argb), GLubyte(argb >> 24));
}

namespace {

// Grows r to hold p; r starts as the first point.
void Include(RECT& r, bool first, const POINT& p) {
    if (first) {
        r = RECT{p.x, p.y, p.x, p.y};
        return;
    }
    r.left = std::min(r.left, p.x);
    r.top = std::min(r.top, p.y);
    r.right = std::max(r.right, p.x);
    r.bottom = std::max(r.bottom, p.y);
}

template <class Map> RECT BoundsOf(std::span<const CMeshVertex2D> vertices, Map map) {
    RECT r{0, 0, 0, 0};
    // The first point replaces the zero rectangle; growing from zero would pull the origin in, so
    // x from 10 to 20 would report left 0. Vertices that no triangle uses count too.
    bool first = true;
    for (const CMeshVertex2D& v : vertices) {
        const CFPoint p = map(CFPoint(v.x, v.y));
        Include(r, first, POINT{RoundToInt32(p.x), RoundToInt32(p.y)});
        first = false;
    }
    return r;
}

} // namespace

void CFormMesh2D::SetMatrix(const CMatrix3& m) {
    for (CMeshVertex2D& v : m_vertices) {
        // Both results depend on the old x and y, so the point is mapped before either is
        // overwritten. Repeated calls compound.
        const CFPoint p = m.MapPoint(CFPoint(v.x, v.y));
        v.x = p.x;
        v.y = p.y;
    }
}

void CFormMesh2D::Render(uint32_t argb) const {
    SetGLColor(argb);
    if (m_indices.empty())
        return;
    glBegin(GL_TRIANGLES);
    for (uint16_t i : m_indices) {
        const CMeshVertex2D& v = m_vertices[i];
        // glVertex2f emits the vertex with the current texture coordinate, so that must be set
        // first.
        glTexCoord2f(v.u, v.v);
        glVertex2f(v.x, v.y);
    }
    glEnd();
}

RECT CFormMesh2D::GetBounds(const CTransform2D& transform) const {
    CMatrix3 m;
    transform.BuildMatrix(m);
    return BoundsOf(m_vertices, [&m](const CFPoint& p) { return m.MapPoint(p); });
}

RECT CFormMesh2D::GetRect() const {
    return BoundsOf(m_vertices, [](const CFPoint& p) { return p; });
}

bool CFormMesh2D::SetData(std::vector<CMeshVertex2D> vertices, std::vector<uint16_t> indices) {
    // Clearing first means a refused call leaves an empty mesh, not the old one.
    Clear();
    if (vertices.size() > size_t(kMaxVertices) || indices.size() % 3 != 0)
        return false;
    for (uint16_t i : indices)
        if (i >= vertices.size())
            return false;
    m_vertices = std::move(vertices);
    m_indices = std::move(indices);
    return true;
}

int CFormMesh2D::AddVertex(const CMeshVertex2D& vertex) {
    if (m_vertices.size() >= size_t(kMaxVertices))
        return -1;
    m_vertices.push_back(vertex);
    return int(m_vertices.size()) - 1;
}

int CFormMesh2D::AddVertexSlot(CMeshVertex2D*& out) {
    const int index = AddVertex(CMeshVertex2D{0, 0, 0, 0, 0});
    out = index < 0 ? nullptr : &m_vertices.back();
    return index;
}

bool CFormMesh2D::AddTriangle(int a, int b, int c) {
    const int n = VertexCount();
    for (int i : {a, b, c})
        if (i < 0 || i >= n)
            return false;
    // The casts lose nothing: with at most 65536 vertices the highest index is 65535.
    m_indices.insert(m_indices.end(), {uint16_t(a), uint16_t(b), uint16_t(c)});
    return true;
}

void CFormMesh2D::Clear() {
    m_vertices.clear();
    m_indices.clear();
}

void CFormMesh2D::DrawOutline(uint32_t argb, const CTransform2D& transform) const {
    CMatrix3 m;
    transform.BuildScreenMatrix(m);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    SetGLColor(argb);
    for (size_t t = 0; t + 2 < m_indices.size(); t += 3) {
        glBegin(GL_LINE_STRIP);
        // Four points close the strip: k % 3 gives 0, 1, 2, 0.
        for (size_t k = 0; k < 4; ++k) {
            const CMeshVertex2D& v = m_vertices[m_indices[t + k % 3]];
            const CFPoint p = m.MapPoint(CFPoint(v.x, v.y));
            glVertex2f(p.x, p.y);
        }
        glEnd();
    }
}

int CQuadMesh::Build() {
    const float l = float(rect.left), t = float(rect.top);
    const float r = float(rect.right), b = float(rect.bottom);
    std::vector<CMeshVertex2D> vertices = {
        {l, t, texU0, texV0, 0},
        {l, b, texU0, texV1, 0},
        {r, b, texU1, texV1, 0},
        {r, t, texU1, texV0, 0},
    };
    // SetData replaces the old geometry, so building again after a change of rect does not pile up
    // quads.
    SetData(std::move(vertices), {0, 1, 2, 2, 3, 0});
    return 1;
}
