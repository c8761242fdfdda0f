/*
 * Holds flat textured triangles as a vertex array and index triples, draws them filled or outlined
 * with immediate-mode GL, and measures their integer bounds. Vertices must be added before the
 * triangles that name them, since indices are checked on entry. Callers can still change the
 * vertex array directly, so both drawing methods look up each triangle through TriangleVertices
 * again. Drawing needs a current GL context and leaves its colour changed.
 */
#include "foundation/mesh/form_mesh_2d.h"

#include "foundation/geometry/int_conversions.h"
#include "foundation/geometry/matrix.h"
#include "foundation/geometry/transform.h"
#include "foundation/raster/colour.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>

void SetGLColor(uint32_t argb) {
    // GL takes the channels as red, green, blue, alpha: 0x80FF0000 becomes (255, 0, 0, 128).
    glColor4ub(GLubyte(ArgbRed(argb)), GLubyte(ArgbGreen(argb)), GLubyte(ArgbBlue(argb)),
               GLubyte(ArgbAlpha(argb)));
}

void CRoundedBounds::Add(const CFPoint& p) {
    const int32_t x = RoundToInt32(p.x), y = RoundToInt32(p.y);
    if (!m_any) {
        // The first point sets all four sides, so the origin is not pulled in. Right and bottom
        // are the largest coordinates themselves; a single point gives zero width and height.
        m_rect = RECT{x, y, x, y};
        m_any = true;
        return;
    }
    m_rect.left = std::min(m_rect.left, x);
    m_rect.top = std::min(m_rect.top, y);
    m_rect.right = std::max(m_rect.right, x);
    m_rect.bottom = std::max(m_rect.bottom, y);
}

void CFormMesh2D::SetMatrix(const CMatrix3& m) {
    // The old positions are lost, so repeated calls add up; texture coordinates stay.
    for (CFormMeshVertex& v : m_vertices)
        v.position = m.MapPoint(v.position);
}

// On false, out may be partly filled and must not be used. The caller keeps t below
// TriangleCount().
bool CFormMesh2D::TriangleVertices(size_t t, const CFormMeshVertex* out[3]) const {
    for (size_t k = 0; k < 3; ++k) {
        const size_t i = m_indices[3 * t + k];
        if (i >= m_vertices.size())
            return false;
        out[k] = &m_vertices[i];
    }
    return true;
}

void CFormMesh2D::Render(uint32_t argb) const {
    SetGLColor(argb);
    if (m_indices.size() < 3)
        return;
    glBegin(GL_TRIANGLES);
    for (size_t t = 0; t < m_indices.size() / 3; ++t) {
        const CFormMeshVertex* v[3];
        // The triangle is skipped before any of its vertices is sent, which keeps the stream in
        // groups of three.
        if (!TriangleVertices(t, v))
            continue;
        for (const CFormMeshVertex* p : v) {
            glTexCoord2f(p->texCoord.x, p->texCoord.y);
            glVertex2f(p->position.x, p->position.y);
        }
    }
    glEnd();
}

RECT CFormMesh2D::GetBounds(const CTransform2D& transform) const {
    CMatrix3 m;
    transform.BuildMatrix(m);
    CRoundedBounds bounds;
    for (const CFormMeshVertex& v : m_vertices)
        bounds.Add(m.MapPoint(v.position));
    return bounds.Get();
}

RECT CFormMesh2D::GetRect() const {
    CRoundedBounds bounds;
    for (const CFormMeshVertex& v : m_vertices)
        bounds.Add(v.position);
    return bounds.Get();
}

bool CFormMesh2D::SetData(std::vector<CFormMeshVertex> vertices, std::vector<uint16_t> indices) {
    // The old geometry goes before the checks, so a refusal leaves an empty mesh.
    Clear();
    if (vertices.size() > kMaxVertices || indices.size() % 3 != 0)
        return false;
    for (uint16_t i : indices)
        if (i >= vertices.size())
            return false;
    m_vertices = std::move(vertices);
    m_indices = std::move(indices);
    return true;
}

int CFormMesh2D::AddVertex(const CFormMeshVertex& vertex) {
    if (m_vertices.size() >= kMaxVertices)
        return -1;
    m_vertices.push_back(vertex);
    return int(m_vertices.size()) - 1;
}

int CFormMesh2D::AddVertexSlot(CFormMeshVertex*& out) {
    const int index = AddVertex(CFormMeshVertex{{0, 0}, {0, 0}, 0});
    out = index < 0 ? nullptr : &m_vertices.back();
    return index;
}

bool CFormMesh2D::AddTriangle(int a, int b, int c) {
    const int n = VertexCount();
    // The range is checked on the int values, before narrowing: 65536 would turn into index 0.
    // Repeated indices are accepted.
    for (int i : {a, b, c})
        if (i < 0 || i >= n)
            return false;
    m_indices.insert(m_indices.end(), {uint16_t(a), uint16_t(b), uint16_t(c)});
    return true;
}

void CFormMesh2D::Clear() {
    m_vertices.clear();
    m_indices.clear();
}

void CFormMesh2D::DrawOutline(uint32_t argb, const CTransform2D& transform,
                              const CViewTransform& view) const {
    CMatrix3 m;
    transform.BuildScreenMatrix(m, view);
    // Sets only the blend function; GL_BLEND itself is not switched here.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    SetGLColor(argb);
    for (size_t t = 0; t < m_indices.size() / 3; ++t) {
        const CFormMeshVertex* v[3];
        if (!TriangleVertices(t, v))
            continue;
        glBegin(GL_LINE_STRIP);
        // k % 3 runs 0, 1, 2, 0, and the fourth vertex closes the outline. An edge shared by two
        // triangles is drawn twice.
        for (size_t k = 0; k < 4; ++k) {
            const CFPoint p = m.MapPoint(v[k % 3]->position);
            glVertex2f(p.x, p.y);
        }
        glEnd();
    }
}
