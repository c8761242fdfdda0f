// Constrained triangulation of polygons and feature lines for the mesh
// form effects: every input segment becomes a triangle edge. A sweep in
// ascending y grows fronts of triangles, then edge flips raise the smallest
// angles. The Morpher and the Feature Form effect build their meshes with it.
#pragma once

#include "foundation/geometry/clip_polygon.h"
#include "foundation/mesh/feature_lines.h"
#include "foundation/mesh/form_mesh_2d.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class CObstacleGrid;

class CTriangulator {
public:
    // Where a vertex came from: point `point` of line `list`.
    struct CVertexSource {
        int32_t list;
        int32_t point;
    };

    CTriangulator();
    ~CTriangulator();
    CTriangulator(const CTriangulator&) = delete;
    CTriangulator& operator=(const CTriangulator&) = delete;

    // Each polygon closes from its last point to its first.
    void SetPolygons(const std::vector<CClipPolygon>& polygons);
    // Lines join their points in order; closed lines also the last to the
    // first. A line of one point is a lone vertex.
    void SetInput(const CFeatureLines& lines);
    // Returns 1. Vertices that no front can take belong to no triangle.
    int Triangulate();
    // Appends one 3-point polygon per triangle, in creation order.
    void GetTriangles(std::vector<CClipPolygon>& out) const;
    // After SetInput and Triangulate: positions from the source lines,
    // texture coordinates from the matching destination points mapped from
    // r onto [u0, u1] x [w0, w1]. With pairs, they receive each vertex's
    // source and the vertex count is returned. Returns 0 and leaves the mesh
    // alone when a vertex has no point in either line set or when there are
    // more vertices than 16-bit indices reach.
    int BuildMesh(const CFeatureLines& source, const CFeatureLines& destination, CFormMesh2D& mesh,
                  const RECT& r, float u0, float u1, float w0, float w1,
                  std::vector<CVertexSource>* pairs = nullptr) const;
    // Vertex i moves to the point pairs[i] names; names of missing points are
    // skipped.
    static void UpdatePositions(const CFeatureLines& lines, std::vector<CFormMeshVertex>& vertices,
                                const std::vector<CVertexSource>& pairs);

    int VertexCount() const { return int(m_vertices.size()); }
    int TriangleCount() const { return int(m_triangles.size()); }
    int MadeEdgeCount() const { return int(m_madeEdges.size()); }
    int FlipCount() const { return m_flips; }

private:
    enum : uint8_t { kMadeEdge = 0, kInputEdge = 1 };

    struct InputEdge {
        int32_t v0;
        int32_t v1;
        int32_t top; // the end with the smaller y
    };
    struct MadeEdge {
        int32_t v0;
        int32_t v1;
        int32_t t0; // -1 when none
        int32_t t1;
    };
    struct Triangle {
        uint8_t kind[3];
        int32_t edge[3];
    };
    // One edge of a front, oriented along the chain: each edge's `to` is the
    // next edge's `from`.
    struct FrontEdge {
        uint8_t kind;
        int32_t index;
        int32_t from;
        int32_t to;
    };
    using Front = std::list<FrontEdge>;

    void Load(const std::vector<CFPoint>& points, const std::vector<std::pair<int, int>>& edges,
              const std::vector<CVertexSource>& sources);
    void SortEdges();
    void EdgeEnds(uint8_t kind, int32_t index, int32_t& v0, int32_t& v1) const;
    void Corners(const Triangle& t, int32_t corners[3]) const;
    int32_t FindInputEdge(int32_t a, int32_t b) const;
    bool Blocked(int32_t a, int32_t b, float minY) const;
    void AddObstacle(int32_t id, int32_t v0, int32_t v1);
    void RemoveObstacle(int32_t id, int32_t v0, int32_t v1);
    FrontEdge MakeSide(int32_t from, int32_t to, int32_t triangle);
    void AddTriangle(std::list<Front>::iterator front, Front::iterator edge, int32_t v);
    bool AddToFirstVisibleEdge(int32_t v);
    void StartFront(int32_t v);
    bool AttachPendingEdges();
    std::list<Front>::iterator MergeFronts(std::list<Front>::iterator keep);
    void CloseEars(Front& front);
    bool FlipEdge(int32_t edge);
    bool TryFlip(int32_t edge);

    int32_t m_current = 0;
    std::vector<CFPoint> m_vertices;
    int32_t m_activeEdges = 0;
    std::vector<InputEdge> m_inputEdges;
    std::vector<CVertexSource> m_sources;
    std::list<Front> m_fronts;
    // Per vertex, its first and second input edge (-1 when none).
    std::vector<std::pair<int32_t, int32_t>> m_vertexEdges;
    std::vector<MadeEdge> m_madeEdges;
    std::vector<Triangle> m_triangles;
    std::list<int32_t> m_pending;
    int32_t m_flips = 0;
    // Obstacles by place: input edge e is id e, made edge m id (input edge
    // count + m). Null when a coordinate is not finite; then every obstacle
    // is tested.
    std::unique_ptr<CObstacleGrid> m_grid;
};

// Triangulates the polygons and appends the triangles to out.
void TriangulatePolygons(const std::vector<CClipPolygon>& polygons, std::vector<CClipPolygon>& out);
