// The meshes through which a form effect draws its figure's picture: the
// abstract mesh and the flat textured 2-D mesh. The triangulator and the
// ribbon mesh fill 2-D meshes, the effects build their own kinds of them,
// and the effect framework compiles them into display lists.
#pragma once

#include "foundation/geometry/geometry.h"

#include <cstdint>
#include <vector>

class CMatrix3;
class CTransform2D;
class CViewTransform;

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

struct CFormMeshVertex {
    CFPoint position; // canvas units
    CFPoint texCoord; // u, v
    int32_t extra;    // the builders' own word; drawing never reads it
};

class CFormMesh2D : public CFormMesh {
public:
    // The most vertices 16-bit indices can address.
    static constexpr size_t kMaxVertices = 65536;

    void SetMatrix(const CMatrix3& m) override;
    // Triangles naming a vertex past the end are left out.
    void Render(uint32_t argb) const override;
    RECT GetBounds(const CTransform2D& transform) const override;
    // Builds the vertices and triangles; 1 on success.
    virtual int Build() { return 1; }

    // The integer rectangle of the raw positions, rounded as GetBounds.
    RECT GetRect() const;
    // Takes over the geometry: three indices per triangle. Refused (false,
    // mesh emptied) when a triple is incomplete, an index names no vertex or
    // there are more vertices than 16-bit indices address.
    bool SetData(std::vector<CFormMeshVertex> vertices, std::vector<uint16_t> indices);
    // Appends a vertex; its index, or -1 when the mesh is full.
    int AddVertex(const CFormMeshVertex& vertex);
    // Appends a zeroed vertex for the caller to fill through out, which stays
    // valid until the next vertex is added; its index, or -1 (out null) when
    // the mesh is full.
    int AddVertexSlot(CFormMeshVertex*& out);
    // Appends a triangle; false when an index names no vertex.
    bool AddTriangle(int a, int b, int c);
    void Clear();

    // Draws every triangle as a closed line strip through the transform's
    // screen matrix under view, blended by source alpha.
    void DrawOutline(uint32_t argb, const CTransform2D& transform,
                     const CViewTransform& view) const;

    int VertexCount() const { return int(m_vertices.size()); }
    int TriangleCount() const { return int(m_indices.size() / 3); }
    // Positions and texture coordinates may be changed in place.
    std::vector<CFormMeshVertex>& Vertices() { return m_vertices; }
    const std::vector<CFormMeshVertex>& Vertices() const { return m_vertices; }
    const std::vector<uint16_t>& Indices() const { return m_indices; }

protected:
    // The three vertices of triangle t, or false when one is missing.
    bool TriangleVertices(size_t t, const CFormMeshVertex* out[3]) const;

    std::vector<CFormMeshVertex> m_vertices;
    std::vector<uint16_t> m_indices;
};

// The integer bounds of points, each coordinate rounded half away from
// zero; empty (all 0) until a point is added.
class CRoundedBounds {
public:
    void Add(const CFPoint& p);
    const RECT& Get() const { return m_rect; }

private:
    RECT m_rect{0, 0, 0, 0};
    bool m_any = false;
};

// Sets the GL colour from 0xAARRGGBB.
void SetGLColor(uint32_t argb);
