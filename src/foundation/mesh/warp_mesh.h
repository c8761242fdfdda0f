// The triangulated warp mesh: the control grid of a mesh-form effect read as
// a bicubic spline surface, cut into Bezier patches, each halved until it
// is flat within the frame's split tolerance, and the flat cells turned into
// textured triangles. One table of patch edges holds every split, so that
// two patches sharing an edge share its split vertices and no crack opens
// where one of them is cut more finely than the other.
#pragma once

#include "foundation/geometry/bicubic_patch.h"
#include "foundation/geometry/spline_net.h"
#include "foundation/mesh/form_mesh_2d.h"

#include <cstdint>
#include <vector>

// An edge of the patch grid between two vertices. Horizontal edges run left
// to right, vertical ones top to bottom; a split edge has a first half from
// its first vertex to the midpoint and a second half on to its second vertex.
struct WarpEdge {
    int32_t first = -1;
    int32_t second = -1;
    int32_t firstHalf = -1; // edge-table index, -1 while not split
    int32_t secondHalf = -1;
};

// A flat cell: edge-table indices of its four sides. TL and TR are the top
// edge's vertices, BL and BR the bottom edge's.
struct WarpCell {
    int32_t top = -1;
    int32_t left = -1;
    int32_t bottom = -1;
    int32_t right = -1;
};

// A patch during the build: its cell and the corner data that halves it.
struct WarpPatch {
    WarpCell cell;
    CBicubicPatch data;
};

class CWarpMesh : public CFormMesh2D, public CSplineNet {
public:
    // Halvings of one patch at most, across both directions: a patch of a
    // million units is flat to a hundredth of a unit well before.
    static constexpr int kMaxSplitDepth = 24;
    // Vertices of one build at most (about 20 bytes each); past it the
    // patches still to be cut are taken as flat.
    static constexpr int kMaxTotalVertices = 1 << 21;

    void SetMatrix(const CMatrix3& m) override;
    // Draws every part.
    void Render(uint32_t argb) const override;
    RECT GetBounds(const CTransform2D& transform) const override;
    // Vertices and triangles from the net; 1, also for a net that gives no
    // patch (an empty mesh). A result above the 65,536 vertices 16-bit
    // indices address is drawn in several parts, each with its own
    // vertices: this mesh holds the first, Parts() the others.
    int Build() override;

    // uFirst, uLast for the first and last corner column; vFirst, vLast for
    // the rows.
    void SetTexCoordRange(float u0, float u1, float v0, float v1);
    // Canvas units; non-positive and NaN values take the smallest the patch
    // test uses.
    void SetSplitTolerance(float tolerance) { splitTolerance = tolerance; }
    // Cells with split edges are triangulated with edge flips.
    void SetFineTriangulation(int flag) { fineTriangulation = flag; }

    // The parts after the first; empty for meshes that fit one.
    const std::vector<CFormMesh2D>& Parts() const { return m_parts; }
    // Over all parts: a vertex on a part's border is counted in each part.
    int TotalVertexCount() const;
    int TotalTriangleCount() const;

    // The build's own vertex and edge tables stay after Build for whoever
    // inspects the subdivision (and for the cell triangulation).
    const std::vector<CFormMeshVertex>& BuildVertices() const { return m_all; }
    const std::vector<WarpEdge>& Edges() const { return m_edges; }
    const std::vector<WarpCell>& Cells() const { return m_cells; }
    // 32-bit triples of BuildVertices indices, the triangles before the split
    // into parts.
    const std::vector<uint32_t>& BuildTriangles() const { return m_triangles; }

    // The recursive step: split while the patch test asks for it, else
    // keep the patch as a cell.
    void SubdividePatch(WarpPatch& patch, int depth);
    void SplitPatchAcrossU(WarpPatch& patch, int depth);
    void SplitPatchAcrossV(WarpPatch& patch, int depth);

    // The cell triangulation: 2 plus the inner points of its edges per
    // cell; TriangulateCells writes them into BuildTriangles.
    int64_t CountTriangles() const;
    void TriangulateCells();

    // The inner vertices of an edge from its first towards its second
    // vertex, and the other way.
    void CollectSplitPoints(int32_t edge, std::vector<int32_t>& out) const;
    void CollectSplitPointsReversed(int32_t edge, std::vector<int32_t>& out) const;

    float uFirst = 0.0f;
    float uLast = 1.0f;
    float vFirst = 0.0f;
    float vLast = 1.0f;
    float splitTolerance = 2.0f;
    int32_t fineTriangulation = 0;

protected:
    void Reset();
    int32_t AddEdge(int32_t first, int32_t second);
    int32_t NewVertex(const CFPoint& position, const CFPoint& texCoord);
    // The midpoint vertex of the edge, splitting it at position when it is
    // not split yet; the texture coordinate is the mean of the edge's ends.
    int32_t SplitEdge(int32_t edge, const CFPoint& position);
    // The same with the texture coordinate given, for splits that do not
    // halve the edge's parameter range.
    int32_t SplitEdgeAt(int32_t edge, const CFPoint& position, const CFPoint& texCoord);
    // Moves the triangles into this mesh, in parts of at most kMaxVertices.
    void StoreParts();
    bool HasRoomToSplit() const { return m_all.size() + 2 <= size_t(kMaxTotalVertices); }

    std::vector<CFormMeshVertex> m_all;
    std::vector<uint32_t> m_triangles;
    std::vector<WarpEdge> m_edges;
    std::vector<WarpCell> m_cells;

private:
    struct CellSide {
        int32_t edge;
        bool reversed;
    };
    void FanHalfCell(int32_t a, int32_t b, const CellSide& first, const CellSide& second,
                     int32_t end);
    void TriangulateMainDiagonal(const WarpCell& cell);
    void TriangulateCrossDiagonal(const WarpCell& cell);
    void TriangulateByFlips(const WarpCell& cell);
    void AddTriangle(int32_t a, int32_t b, int32_t c);

    std::vector<CFormMesh2D> m_parts;
};
