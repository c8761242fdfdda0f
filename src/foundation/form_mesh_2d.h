// The 2-D mesh that the form effects draw a figure's texture through:
// vertices with texture coordinates and 16-bit index triples. The ribbon
// mesh and the triangulator fill it; the effect framework draws it.
#pragma once

#include "geometry.h"

#include <cstdint>
#include <vector>

struct CFormMeshVertex {
    CFPoint position;
    CFPoint texCoord; // u, v
    int32_t extra;    // not read when drawing; the builders set -1
};

class CFormMesh2D {
public:
    // The most vertices 16-bit indices can address.
    static constexpr size_t kMaxVertices = 65536;

    virtual ~CFormMesh2D() = default;

    // Takes over the geometry: three indices per triangle.
    void SetGeometry(std::vector<CFormMeshVertex> vertices, std::vector<uint16_t> indices) {
        m_vertices = std::move(vertices);
        m_indices = std::move(indices);
    }

    int VertexCount() const { return int(m_vertices.size()); }
    int TriangleCount() const { return int(m_indices.size() / 3); }
    std::vector<CFormMeshVertex>& Vertices() { return m_vertices; }
    const std::vector<CFormMeshVertex>& Vertices() const { return m_vertices; }
    const std::vector<uint16_t>& Indices() const { return m_indices; }

protected:
    std::vector<CFormMeshVertex> m_vertices;
    std::vector<uint16_t> m_indices;
};
