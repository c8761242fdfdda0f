// The triangulation of a warp mesh's flat cells. A cell is a quadrilateral
// whose sides may carry the split vertices of finer neighbours; its
// triangles take in every one of them, so that the neighbours' triangles
// meet its own along the whole side.
#include "foundation/mesh/warp_mesh.h"

#include <array>
#include <initializer_list>

namespace {

// The edges of one cell's flip triangulation bound by at least this many
// flips each; a flip only ever shortens an edge, so this is never reached
// with finite positions.
constexpr int kMaxFlipsPerTriangle = 64;

using CTriangle = std::array<int32_t, 3>;

// The index in t of the vertex of t that is neither a nor b, or -1 when the
// triangle does not have the edge a-b.
int Opposite(const CTriangle& t, int32_t a, int32_t b) {
    for (int k = 0; k < 3; ++k) {
        const int32_t p = t[size_t(k)], q = t[size_t((k + 1) % 3)];
        if ((p == a && q == b) || (p == b && q == a))
            return (k + 2) % 3;
    }
    return -1;
}

} // namespace

void CWarpMesh::CollectSplitPoints(int32_t edge, std::vector<int32_t>& out) const {
    while (m_edges[size_t(edge)].firstHalf >= 0) {
        const WarpEdge& e = m_edges[size_t(edge)];
        CollectSplitPoints(e.firstHalf, out);
        out.push_back(m_edges[size_t(e.firstHalf)].second);
        edge = e.secondHalf;
    }
}

void CWarpMesh::CollectSplitPointsReversed(int32_t edge, std::vector<int32_t>& out) const {
    while (m_edges[size_t(edge)].firstHalf >= 0) {
        const WarpEdge& e = m_edges[size_t(edge)];
        CollectSplitPointsReversed(e.secondHalf, out);
        out.push_back(m_edges[size_t(e.firstHalf)].second);
        edge = e.firstHalf;
    }
}

int64_t CWarpMesh::CountTriangles() const {
    int64_t count = 0;
    std::vector<int32_t> inner;
    for (const WarpCell& cell : m_cells) {
        inner.clear();
        for (int32_t side : {cell.top, cell.left, cell.bottom, cell.right})
            CollectSplitPoints(side, inner);
        count += 2 + int64_t(inner.size());
    }
    return count;
}

void CWarpMesh::AddTriangle(int32_t a, int32_t b, int32_t c) {
    m_triangles.push_back(uint32_t(a));
    m_triangles.push_back(uint32_t(b));
    m_triangles.push_back(uint32_t(c));
}

void CWarpMesh::TriangulateCells() {
    m_triangles.clear();
    m_triangles.reserve(size_t(CountTriangles()) * 3);
    for (const WarpCell& cell : m_cells) {
        const CFPoint tl = m_all[size_t(m_edges[size_t(cell.top)].first)].position;
        const CFPoint tr = m_all[size_t(m_edges[size_t(cell.top)].second)].position;
        const CFPoint bl = m_all[size_t(m_edges[size_t(cell.bottom)].first)].position;
        const CFPoint br = m_all[size_t(m_edges[size_t(cell.bottom)].second)].position;
        // A folded cell has one diagonal outside it: take the other.
        const CFPoint lower[3] = {tl, bl, br}, upper[3] = {tl, tr, br};
        if (IsXYInTriangle(lower, tr.x, tr.y) || IsXYInTriangle(upper, bl.x, bl.y)) {
            TriangulateMainDiagonal(cell);
            continue;
        }
        const bool split = m_edges[size_t(cell.top)].firstHalf >= 0 ||
                           m_edges[size_t(cell.left)].firstHalf >= 0 ||
                           m_edges[size_t(cell.bottom)].firstHalf >= 0 ||
                           m_edges[size_t(cell.right)].firstHalf >= 0;
        if (fineTriangulation && split) {
            TriangulateByFlips(cell);
            continue;
        }
        if (FPointDistance(tl, br) < FPointDistance(tr, bl))
            TriangulateMainDiagonal(cell);
        else
            TriangulateCrossDiagonal(cell);
    }
}

// One half of a cell: triangles (a, b, p) fan out with b walking the first
// side's split points, then a walking the second side's, closed at end.
void CWarpMesh::FanHalfCell(int32_t a, int32_t b, const CellSide& first, const CellSide& second,
                            int32_t end) {
    std::vector<int32_t> points;
    for (const CellSide* side : {&first, &second}) {
        points.clear();
        if (side->reversed)
            CollectSplitPointsReversed(side->edge, points);
        else
            CollectSplitPoints(side->edge, points);
        int32_t& moving = side == &first ? b : a;
        for (int32_t p : points) {
            AddTriangle(a, b, p);
            moving = p;
        }
    }
    AddTriangle(a, b, end);
}

// Both splits give every triangle the winding of (TL, BR, TR).
void CWarpMesh::TriangulateMainDiagonal(const WarpCell& cell) {
    const int32_t tl = m_edges[size_t(cell.top)].first, tr = m_edges[size_t(cell.top)].second;
    const int32_t bl = m_edges[size_t(cell.bottom)].first;
    const int32_t br = m_edges[size_t(cell.bottom)].second;
    FanHalfCell(tl, br, {cell.right, true}, {cell.top, false}, tr);
    FanHalfCell(br, tl, {cell.left, false}, {cell.bottom, true}, bl);
}

void CWarpMesh::TriangulateCrossDiagonal(const WarpCell& cell) {
    const int32_t tl = m_edges[size_t(cell.top)].first, tr = m_edges[size_t(cell.top)].second;
    const int32_t bl = m_edges[size_t(cell.bottom)].first;
    const int32_t br = m_edges[size_t(cell.bottom)].second;
    FanHalfCell(tr, bl, {cell.bottom, false}, {cell.right, false}, br);
    FanHalfCell(bl, tr, {cell.top, true}, {cell.left, true}, tl);
}

// Starts from the main-diagonal fans, then flips every inner edge whose
// quadrilateral is convex and whose other diagonal is strictly shorter,
// testing the quadrilateral's sides again after each flip. Cells with long
// split sides lose the slivers the fans make there.
void CWarpMesh::TriangulateByFlips(const WarpCell& cell) {
    const size_t start = m_triangles.size();
    TriangulateMainDiagonal(cell);
    std::vector<CTriangle> triangles;
    for (size_t i = start; i < m_triangles.size(); i += 3)
        triangles.push_back(CTriangle{int32_t(m_triangles[i]), int32_t(m_triangles[i + 1]),
                                      int32_t(m_triangles[i + 2])});
    m_triangles.resize(start);

    // Inner edges in creation order: the sides two triangles share.
    std::vector<std::array<int32_t, 2>> edges;
    for (size_t t = 0; t < triangles.size(); ++t) {
        for (int k = 0; k < 3; ++k) {
            const int32_t a = triangles[t][size_t(k)], b = triangles[t][size_t((k + 1) % 3)];
            for (size_t u = t + 1; u < triangles.size(); ++u) {
                if (Opposite(triangles[u], a, b) >= 0) {
                    edges.push_back({a, b});
                    break;
                }
            }
        }
    }
    const auto position = [&](int32_t v) { return m_all[size_t(v)].position; };
    int budget = kMaxFlipsPerTriangle * int(triangles.size());
    std::vector<size_t> pending(edges.size());
    for (size_t i = 0; i < edges.size(); ++i)
        pending[i] = edges.size() - 1 - i; // popped from the back: creation order
    while (!pending.empty() && budget-- > 0) {
        const size_t e = pending.back();
        pending.pop_back();
        const int32_t p = edges[e][0], q = edges[e][1];
        int first = -1, second = -1;
        for (size_t t = 0; t < triangles.size(); ++t) {
            if (Opposite(triangles[t], p, q) < 0)
                continue;
            (first < 0 ? first : second) = int(t);
        }
        if (first < 0 || second < 0)
            continue;
        CTriangle& one = triangles[size_t(first)];
        CTriangle& two = triangles[size_t(second)];
        const int32_t a = one[size_t(Opposite(one, p, q))];
        const int32_t c = two[size_t(Opposite(two, p, q))];
        const CFPoint pa = position(a), pp = position(p), pc = position(c), pq = position(q);
        const bool concave = IsPointInTriangle(pp, pc, pq, pa) ||
                             IsPointInTriangle(pa, pc, pq, pp) ||
                             IsPointInTriangle(pa, pp, pq, pc) || IsPointInTriangle(pa, pp, pc, pq);
        if (concave || !(FPointDistance(pa, pc) < FPointDistance(pp, pq)))
            continue;
        // one runs x -> y -> a around its winding with {x, y} = {p, q};
        // the quadrilateral in that winding is x, c, y, a.
        const int k = Opposite(one, p, q);
        const int32_t x = one[size_t((k + 1) % 3)], y = one[size_t((k + 2) % 3)];
        one = CTriangle{a, x, c};
        two = CTriangle{c, y, a};
        edges[e] = {a, c};
        for (size_t other = 0; other < edges.size(); ++other) {
            const int32_t s = edges[other][0], t = edges[other][1];
            const bool side =
                (s == x || s == y) != (t == x || t == y) && (s == a || s == c || t == a || t == c);
            if (other != e && side)
                pending.push_back(other);
        }
    }
    for (const CTriangle& t : triangles)
        AddTriangle(t[0], t[1], t[2]);
}
