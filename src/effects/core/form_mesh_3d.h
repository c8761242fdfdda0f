// The lit 3-D mesh of the 3-D form effects: vertices with normals and
// texture coordinates in eye space, and triangular faces.
#pragma once

#include "foundation/gl/gl_camera.h"
#include "foundation/mesh/form_mesh_2d.h"
#include "foundation/mesh/mesh_face.h"

#include <vector>

class CFormMesh3D : public CFormMesh {
public:
    // Maps the x and y of every vertex position through the matrix; z stays.
    void SetMatrix(const CMatrix3& m) override { ApplyMatrix(m); }
    virtual void ApplyMatrix(const CMatrix3& m);
    // One GL_TRIANGLES pass: texture coordinate, normal, position.
    void Render(uint32_t argb) const override;
    // Every vertex projected through the mesh's camera (window pixels), mapped
    // object-to-scene through the transform and rounded half away from zero.
    RECT GetBounds(const CTransform2D& transform) const override;
    // Computes each face's normal, the normalised (B - A) x (C - B), and
    // moves the faces whose first vertex lies on the normal's positive side
    // (dot(normal, A) > 0) before the others, keeping the order within each
    // group.
    virtual void SortFaces();
    // The three edges of every face as GL_LINES in one colour.
    virtual void RenderWire(uint32_t argb) const;

    // The first vertex from start on whose position and normal each match
    // to within 0.0001 and whose texture coordinate is equal gets the given
    // normal added and its index returned; otherwise the vertex is appended.
    int AddVertexUnique(const CMeshVertex& vertex, int start);
    // The first vertex from start on nearer than the tolerance, or the
    // vertex appended.
    int AddVertexNear(const CMeshVertex& vertex, int start, float tolerance);
    int AddVertex(const CMeshVertex& vertex);
    // Appends a face; false when an index names no vertex.
    bool AddFace(int a, int b, int c);
    void Clear();

    // The camera of the frame the mesh is built for.
    void SetCamera(const CGLCamera& c) { camera = c; }
    const CGLCamera& GetCamera() const { return camera; }
    int VertexCount() const { return int(vertices.size()); }
    int FaceCount() const { return int(faces.size()); }
    const std::vector<CMeshVertex>& Vertices() const { return vertices; }
    const std::vector<CMeshFace>& Faces() const { return faces; }

protected:
    // The three vertices of a face; false for a face without valid indices.
    bool FaceVertices(const CMeshFace& face, const CMeshVertex* out[3]) const;

    std::vector<CMeshVertex> vertices;
    std::vector<CMeshFace> faces;
    CGLCamera camera;
};
