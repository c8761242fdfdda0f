/*
 * Keeps a mesh of eye-space vertices and indexed triangles, and draws it filled or as wire lines.
 * Builders add vertices, optionally merging with ones already there, then faces that name them by
 * index. Drawing, wire and sorting all fetch corners through FaceVertices, which drops a face
 * whose indices are absent or out of range. Bounds depend on the mesh's camera, so it has to be
 * set before they are asked for.
 */
#include "effects/core/form_mesh_3d.h"

#include "foundation/geometry/matrix.h"
#include "foundation/geometry/transform.h"
#include "foundation/gl/gl_camera.h"

#include <GL/gl.h>

#include <algorithm>

void CFormMesh3D::ApplyMatrix(const CMatrix3& m) {
    for (CMeshVertex& v : vertices) {
        // Only x and y move; depth and normals keep their values, even under a rotation.
        const CFPoint p = m.MapPoint(CFPoint(v.position.x, v.position.y));
        v.position.x = p.x;
        v.position.y = p.y;
    }
}

bool CFormMesh3D::FaceVertices(const CMeshFace& face, const CMeshVertex* out[3]) const {
    if (!face.indices)
        return false;
    for (int k = 0; k < 3; ++k) {
        const int32_t i = (*face.indices)[size_t(k)];
        if (i < 0 || i >= VertexCount())
            return false;
        out[k] = &vertices[size_t(i)];
    }
    return true;
}

void CFormMesh3D::Render(uint32_t argb) const {
    SetGLColor(argb);
    if (faces.empty())
        return;
    glBegin(GL_TRIANGLES);
    for (const CMeshFace& face : faces) {
        const CMeshVertex* v[3];
        if (!FaceVertices(face, v))
            continue;
        for (const CMeshVertex* p : v) {
            glTexCoord2f(p->texCoord.x, p->texCoord.y);
            glNormal3f(p->normal.x, p->normal.y, p->normal.z);
            glVertex3f(p->position.x, p->position.y, p->position.z);
        }
    }
    glEnd();
}

RECT CFormMesh3D::GetBounds(const CTransform2D& transform) const {
    CMatrix3 m;
    transform.BuildMatrix(m);
    CRoundedBounds bounds;
    for (const CMeshVertex& v : vertices) {
        CFPoint screen;
        // The camera projects to window pixels first, and the object transform then acts on that
        // flat point.
        camera.EyeToScreen(screen, v.position);
        bounds.Add(m.MapPoint(screen));
    }
    return bounds.Get();
}

void CFormMesh3D::SortFaces() {
    // A face without valid vertices stays 0 here, so it lands in the second group with its normal
    // untouched.
    std::vector<char> front(faces.size(), 0);
    for (size_t i = 0; i < faces.size(); ++i) {
        const CMeshVertex* v[3];
        if (!FaceVertices(faces[i], v))
            continue;
        CVector3 n;
        Vector3Cross(v[1]->position - v[0]->position, v[2]->position - v[1]->position, n);
        n.Normalize();
        faces[i].normal = n;
        // The eye is the origin, so a positive dot means the normal points away from it. For A
        // (0,0,-5), B (1,0,-5), C (0,1,-5) the normal is (0,0,1) and the dot is -5: second group.
        front[i] = Vector3Dot(n, v[0]->position) > 0;
    }
    std::vector<CMeshFace> sorted;
    sorted.reserve(faces.size());
    // One pass per group keeps the order within each. Face positions change, but vertex indices
    // stay valid because the vertices do not move.
    for (int pass : {1, 0})
        for (size_t i = 0; i < faces.size(); ++i)
            if (front[i] == pass)
                sorted.push_back(faces[i]);
    faces = std::move(sorted);
}

void CFormMesh3D::RenderWire(uint32_t argb) const {
    SetGLColor(argb);
    glBegin(GL_LINES);
    for (const CMeshFace& face : faces) {
        const CMeshVertex* v[3];
        if (!FaceVertices(face, v))
            continue;
        for (int k = 0; k < 3; ++k) {
            const CVector3& a = v[k]->position;
            // The modulo joins the last corner back to the first. An edge shared by two faces is
            // drawn twice.
            const CVector3& b = v[(k + 1) % 3]->position;
            glVertex3f(a.x, a.y, a.z);
            glVertex3f(b.x, b.y, b.z);
        }
    }
    glEnd();
}

int CFormMesh3D::AddVertex(const CMeshVertex& vertex) {
    vertices.push_back(vertex);
    return VertexCount() - 1;
}

int CFormMesh3D::AddVertexUnique(const CMeshVertex& vertex, int start) {
    for (int i = std::max(start, 0); i < VertexCount(); ++i) {
        CMeshVertex& v = vertices[size_t(i)];
        // CVector3 equality compares within 0.0001.
        if (v.position == vertex.position && v.normal == vertex.normal &&
            v.texCoord == vertex.texCoord) {
            // The sum is not normalised here, and later searches compare against the sum.
            v.normal += vertex.normal;
            return i;
        }
    }
    return AddVertex(vertex);
}

int CFormMesh3D::AddVertexNear(const CMeshVertex& vertex, int start, float tolerance) {
    // This takes the first vertex within range, not the closest, and leaves its normal and texture
    // coordinate alone. The comparison is strict, so a tolerance of 0 always appends.
    for (int i = std::max(start, 0); i < VertexCount(); ++i)
        if (Vector3Distance(vertices[size_t(i)].position, vertex.position) < tolerance)
            return i;
    return AddVertex(vertex);
}

bool CFormMesh3D::AddFace(int a, int b, int c) {
    for (int i : {a, b, c})
        if (i < 0 || i >= VertexCount())
            return false;
    CMeshFace face;
    face.indices = std::array<int32_t, 3>{a, b, c};
    faces.push_back(face);
    return true;
}

void CFormMesh3D::Clear() {
    // Both lists go together, since faces left behind would name vertices that are gone. The
    // camera is kept.
    vertices.clear();
    faces.clear();
}
