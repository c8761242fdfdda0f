/*
 * Builds a triangle mesh from a control net by converting the net to Bezier form, laying out
 * shared edges and corner vertices, and halving each patch recursively until the patch test, the
 * depth limit or the vertex limit stops it. Patches and cells refer to edges by table index, so a
 * split made for one patch is found by its neighbour. Triangulation therefore runs only after all
 * patches are subdivided, and its 32-bit triangles are then stored as 16-bit parts. The first part
 * lives in the base mesh and the rest in m_parts, which is why drawing, matrix, bounds and totals
 * visit both.
 */
#include "foundation/mesh/warp_mesh.h"

#include "foundation/geometry/transform.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

CFPoint Mean(const CFPoint& a, const CFPoint& b) {
    return (a + b) * 0.5f;
}

bool AllFinite(const std::vector<CFPoint>& points) {
    return std::all_of(points.begin(), points.end(),
                       [](const CFPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

} // namespace

// Build reads this range when it makes the corner vertices, so a change shows only after the next
// Build.
void CWarpMesh::SetTexCoordRange(float u0, float u1, float v0, float v1) {
    uFirst = u0;
    uLast = u1;
    vFirst = v0;
    vLast = v1;
}

void CWarpMesh::Reset() {
    Clear();
    m_parts.clear();
    m_all.clear();
    m_triangles.clear();
    m_edges.clear();
    m_cells.clear();
}

int32_t CWarpMesh::AddEdge(int32_t first, int32_t second) {
    m_edges.push_back(WarpEdge{first, second, -1, -1});
    return int32_t(m_edges.size() - 1);
}

int32_t CWarpMesh::NewVertex(const CFPoint& position, const CFPoint& texCoord) {
    m_all.push_back(CFormMeshVertex{position, texCoord, -1});
    return int32_t(m_all.size() - 1);
}

int32_t CWarpMesh::SplitEdge(int32_t edge, const CFPoint& position) {
    // This reference is used only to compute the arguments, before the call can grow m_edges and
    // invalidate it.
    const WarpEdge& whole = m_edges[size_t(edge)];
    // Texture coordinates stay linear along the edge however often it is cut.
    return SplitEdgeAt(
        edge, position,
        Mean(m_all[size_t(whole.first)].texCoord, m_all[size_t(whole.second)].texCoord));
}

int32_t CWarpMesh::SplitEdgeAt(int32_t edge, const CFPoint& position, const CFPoint& uv) {
    // An edge already split by the neighbouring patch returns its existing midpoint; the position
    // and uv passed in are then ignored.
    if (m_edges[size_t(edge)].firstHalf >= 0)
        return m_edges[size_t(m_edges[size_t(edge)].firstHalf)].second;
    // A copy, because the AddEdge calls below may reallocate m_edges.
    const WarpEdge whole = m_edges[size_t(edge)];
    const int32_t middle = NewVertex(position, uv);
    const int32_t firstHalf = AddEdge(whole.first, middle);
    const int32_t secondHalf = AddEdge(middle, whole.second);
    m_edges[size_t(edge)].firstHalf = firstHalf;
    m_edges[size_t(edge)].secondHalf = secondHalf;
    return middle;
}

int CWarpMesh::Build() {
    Reset();
    std::vector<CFPoint> net;
    int c = 0, r = 0;
    // A net with a non-finite point has no surface to draw: empty rather
    // than a mesh of NaN vertices.
    if (!AllFinite(points) || !ConvertToBezierNet(net, c, r))
        return 1;
    // Neighbouring patches share a line of net points, so c = 7 gives n = 2 patches; an empty net
    // gives 0 and leaves the mesh empty.
    const int n = (c - 1) / 3, m = (r - 1) / 3;
    if (n < 1 || m < 1)
        return 1;

    // Edges name their vertices before these exist; the numbering j * (n + 1) + i must match the
    // order of the NewVertex calls below.
    for (int j = 0; j <= m; ++j)
        for (int i = 0; i < n; ++i)
            AddEdge(j * (n + 1) + i, j * (n + 1) + i + 1);
    const int32_t vertical = int32_t(m_edges.size());
    for (int j = 0; j < m; ++j)
        for (int i = 0; i <= n; ++i)
            AddEdge(j * (n + 1) + i, (j + 1) * (n + 1) + i);
    for (int j = 0; j <= m; ++j) {
        for (int i = 0; i <= n; ++i) {
            const CFPoint uv(uFirst + (uLast - uFirst) * float(i) / float(n),
                             vFirst + (vLast - vFirst) * float(j) / float(m));
            // Every third net point in both directions is a patch corner.
            NewVertex(net[size_t(3 * j) * size_t(c) + size_t(3 * i)], uv);
        }
    }
    for (int j = 0; j < m; ++j) {
        for (int i = 0; i < n; ++i) {
            WarpPatch patch;
            // For n = 2, m = 1 the horizontal edges are 0 to 3 and the vertical ones start at 4,
            // so the patch at i = 1 gets top 1, bottom 3, left 5 and right 6.
            patch.cell.top = j * n + i;
            patch.cell.bottom = (j + 1) * n + i;
            patch.cell.left = vertical + j * (n + 1) + i;
            patch.cell.right = vertical + j * (n + 1) + i + 1;
            GetGridPatch(net.data(), c, r, j, i, patch.data);
            SubdividePatch(patch, 0);
        }
    }
    // Must wait for the whole subdivision, since a later patch can still split an edge of a cell
    // stored earlier.
    TriangulateCells();
    StoreParts();
    return 1;
}

void CWarpMesh::SubdividePatch(WarpPatch& patch, int depth) {
    // Each split adds at most three vertices (two edge midpoints and none
    // for the middle edge, whose ends are those midpoints).
    const bool mayGrow = depth < kMaxSplitDepth && HasRoomToSplit();
    const int split = mayGrow ? PatchSplitTest(patch.data, splitTolerance) : 0;
    if (split == 1) {
        SplitPatchAcrossU(patch, depth);
        return;
    }
    if (split == 2) {
        SplitPatchAcrossV(patch, depth);
        return;
    }
    m_cells.push_back(patch.cell);
}

void CWarpMesh::SplitPatchAcrossU(WarpPatch& patch, int depth) {
    WarpPatch left, right;
    SplitPatchU(patch.data, left.data, right.data);
    const int32_t top = patch.cell.top, bottom = patch.cell.bottom;
    const int32_t topMiddle = SplitEdge(top, left.data.corners[1].position);
    const int32_t bottomMiddle = SplitEdge(bottom, left.data.corners[3].position);
    // Both halves get this one edge, so splits made while subdividing the left half are reused by
    // the right.
    const int32_t middle = AddEdge(topMiddle, bottomMiddle);
    left.cell = WarpCell{m_edges[size_t(top)].firstHalf, patch.cell.left,
                         m_edges[size_t(bottom)].firstHalf, middle};
    right.cell = WarpCell{m_edges[size_t(top)].secondHalf, middle,
                          m_edges[size_t(bottom)].secondHalf, patch.cell.right};
    SubdividePatch(left, depth + 1);
    SubdividePatch(right, depth + 1);
}

void CWarpMesh::SplitPatchAcrossV(WarpPatch& patch, int depth) {
    WarpPatch upper, lower;
    SplitPatchV(patch.data, upper.data, lower.data);
    const int32_t left = patch.cell.left, right = patch.cell.right;
    const int32_t leftMiddle = SplitEdge(left, upper.data.corners[2].position);
    const int32_t rightMiddle = SplitEdge(right, upper.data.corners[3].position);
    const int32_t middle = AddEdge(leftMiddle, rightMiddle);
    upper.cell = WarpCell{patch.cell.top, m_edges[size_t(left)].firstHalf, middle,
                          m_edges[size_t(right)].firstHalf};
    lower.cell = WarpCell{middle, m_edges[size_t(left)].secondHalf, patch.cell.bottom,
                          m_edges[size_t(right)].secondHalf};
    SubdividePatch(upper, depth + 1);
    SubdividePatch(lower, depth + 1);
}

void CWarpMesh::StoreParts() {
    // Every index is below the vertex count, so narrowing to 16 bits loses nothing here.
    if (m_all.size() <= kMaxVertices) {
        std::vector<uint16_t> indices(m_triangles.begin(), m_triangles.end());
        SetData(m_all, std::move(indices));
        return;
    }
    // Parts of whole triangles in build order; a vertex used by two parts is
    // copied into both.
    std::vector<CFormMeshVertex> vertices;
    std::vector<uint16_t> indices;
    std::unordered_map<uint32_t, uint16_t> local;
    bool first = true;
    const auto flush = [&]() {
        if (first)
            SetData(std::move(vertices), std::move(indices));
        else
            m_parts.emplace_back().SetData(std::move(vertices), std::move(indices));
        first = false;
        // Moved-from vectors have unspecified contents; clearing them makes the next part start at
        // local index 0.
        vertices.clear();
        indices.clear();
        local.clear();
    };
    for (size_t t = 0; t + 2 < m_triangles.size(); t += 3) {
        // Flushes as soon as three new vertices might not fit, even if the triangle would reuse
        // some, so no triangle straddles two parts.
        if (vertices.size() + 3 > kMaxVertices)
            flush();
        for (size_t k = 0; k < 3; ++k) {
            const uint32_t global = m_triangles[t + k];
            // Triangles (5, 9, 7) and (7, 9, 12) become (0, 1, 2) and (2, 1, 3), with vertices 5,
            // 9, 7, 12 copied in that order.
            auto [it, added] = local.try_emplace(global, uint16_t(vertices.size()));
            if (added)
                vertices.push_back(m_all[global]);
            indices.push_back(it->second);
        }
    }
    // The loop flushes only ahead of a triangle, so the last part is still pending here.
    flush();
}

void CWarpMesh::SetMatrix(const CMatrix3& m) {
    CFormMesh2D::SetMatrix(m);
    for (CFormMesh2D& part : m_parts)
        part.SetMatrix(m);
}

void CWarpMesh::Render(uint32_t argb) const {
    CFormMesh2D::Render(argb);
    for (const CFormMesh2D& part : m_parts)
        part.Render(argb);
}

RECT CWarpMesh::GetBounds(const CTransform2D& transform) const {
    RECT bounds = CFormMesh2D::GetBounds(transform);
    for (const CFormMesh2D& part : m_parts) {
        const RECT more = part.GetBounds(transform);
        bounds.left = std::min(bounds.left, more.left);
        bounds.top = std::min(bounds.top, more.top);
        bounds.right = std::max(bounds.right, more.right);
        bounds.bottom = std::max(bounds.bottom, more.bottom);
    }
    return bounds;
}

int CWarpMesh::TotalVertexCount() const {
    int count = VertexCount();
    for (const CFormMesh2D& part : m_parts)
        count += part.VertexCount();
    return count;
}

// Each triangle lies in exactly one part, so unlike the vertex total this counts none twice.
int CWarpMesh::TotalTriangleCount() const {
    int count = TriangleCount();
    for (const CFormMesh2D& part : m_parts)
        count += part.TriangleCount();
    return count;
}
