// The meshes through which a form effect draws its figure's picture: the
// abstract mesh and the flat textured 2-D mesh that the simple effects, the
// warp meshes and the quad of "No Form FX" build on.
#pragma once

#include "geometry.h"

#include <cstdint>
#include <span>
#include <vector>

class CMatrix3;
class CTransform2D;

class CFormMesh {
public:
    virtual ~CFormMesh() = default;
    // Replaces every vertex position by its image under the matrix.
    virtual void SetMatrix(const CMatrix3& m) = 0;
    // Draws the textured triangles into the current GL context in one
    // 0xAARRGGBB colour (0xFFFFFFFF shows the texture as it is).
    virtual void Render(uint32_t argb) const = 0;
    // Bounds of the vertices mapped object-to-scene through the transform,
    // each coordinate rounded half away from zero; empty for an empty mesh.
    virtual RECT GetBounds(const CTransform2D& transform) const = 0;
};

// x, y in canvas units; u, v texture coordinates; tag is the builders' own
// word (drawing never reads it).
struct CMeshVertex2D {
    float x;
    float y;
    float u;
    float v;
    int32_t tag;
};

class CFormMesh2D : public CFormMesh {
public:
    // Triangles index vertices with 16-bit numbers.
    static constexpr int kMaxVertices = 65536;

    void SetMatrix(const CMatrix3& m) override;
    void Render(uint32_t argb) const override;
    RECT GetBounds(const CTransform2D& transform) const override;
    // Builds the vertices and triangles; 1 on success.
    virtual int Build() { return 1; }

    // The integer rectangle of the raw positions, rounded as GetBounds.
    RECT GetRect() const;
    // Adopts the geometry: indices holds one triple per triangle. Refused
    // (false, mesh emptied) when a triple is incomplete, an index names no
    // vertex or there are more vertices than 16-bit indices can address.
    bool SetData(std::vector<CMeshVertex2D> vertices, std::vector<uint16_t> indices);
    // Appends a vertex; its index, or -1 when the mesh is full.
    int AddVertex(const CMeshVertex2D& vertex);
    // Appends a zeroed vertex for the caller to fill through out, which stays
    // valid until the next vertex is added; its index, or -1 (out null) when
    // the mesh is full.
    int AddVertexSlot(CMeshVertex2D*& out);
    // Appends a triangle; false when an index names no vertex.
    bool AddTriangle(int a, int b, int c);
    void Clear();

    // Draws every triangle as a closed line strip through the transform's
    // screen matrix, blended by source alpha.
    void DrawOutline(uint32_t argb, const CTransform2D& transform) const;

    int VertexCount() const { return int(m_vertices.size()); }
    int TriangleCount() const { return int(m_indices.size() / 3); }
    // Positions and texture coordinates may be changed in place; the count
    // changes only through AddVertex, SetData and Clear.
    std::span<CMeshVertex2D> Vertices() { return m_vertices; }
    std::span<const CMeshVertex2D> Vertices() const { return m_vertices; }
    std::span<const uint16_t> Indices() const { return m_indices; }

private:
    std::vector<CMeshVertex2D> m_vertices;
    std::vector<uint16_t> m_indices;
};

// Rounds half away from zero into the int32 range; NaN gives 0.
int32_t RoundToInt32(float v);

// Sets the GL colour from 0xAARRGGBB.
void SetGLColor(uint32_t argb);

// One textured quad over a rectangle, showing the texture range unchanged.
class CQuadMesh : public CFormMesh2D {
public:
    RECT rect{0, 0, 0, 0};
    float texU0 = 0;
    float texU1 = 1;
    float texV0 = 0;
    float texV1 = 1;

    // Corners (left, top), (left, bottom), (right, bottom), (right, top);
    // triangles (0, 1, 2) and (2, 3, 0).
    int Build() override;
};
