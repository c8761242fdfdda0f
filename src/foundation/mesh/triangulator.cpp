/*
 * Triangulates outlines by sweeping their vertices in order of increasing y. The sweep keeps
 * fronts, chains of directed edges that new triangles grow from; a vertex joins the first front
 * edge it can see, or else starts a front or waits in the pending list. Input edges and the edges
 * made so far act as obstacles to visibility. Made edges are flipped where that improves the
 * smallest angle, input edges never. Loading input resets all this state, so it has to precede
 * each triangulation, and results are read afterwards.
 */
#include "foundation/mesh/triangulator.h"

#include "foundation/mesh/obstacle_grid_p.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// A NaN y sorts after every number, so the order stays strict and weak.
float SortKey(const CFPoint& p) {
    return std::isnan(p.y) ? INFINITY : p.y;
}

float SmallestAngle(const CFPoint& p, const CFPoint& q, const CFPoint& r) {
    auto angle = [](const CFPoint& at, const CFPoint& u, const CFPoint& w) {
        CFPoint a = u - at, b = w - at;
        a.Normalize();
        b.Normalize();
        // Rounding can push the cosine of a straight angle past 1.
        return std::acos(std::clamp(FPointDot(a, b), -1.0f, 1.0f));
    };
    // In radians, and at most about 1.047, the value for an equilateral triangle.
    return std::min({angle(p, q, r), angle(q, r, p), angle(r, p, q)});
}

// The sweep grows its fronts on the right of each input edge's direction
// (on the y-down canvas): outlines that turn clockwise would be filled on
// their outside, closing every triangle twice, so their edges are turned
// round. Twice the signed area; positive for clockwise outlines.
double ShoelaceSum(const std::vector<CFPoint>& points, size_t first, size_t count) {
    // Summed in doubles, since the products largely cancel for outlines far from the origin. The
    // points (0, 0), (1, 0), (1, 1) give 1, twice their area of 0.5.
    double sum = 0;
    for (size_t i = 0; i < count; ++i) {
        const CFPoint& a = points[first + i];
        const CFPoint& b = points[first + (i + 1) % count];
        sum += double(a.x) * double(b.y) - double(b.x) * double(a.y);
    }
    return sum;
}

void OrientEdges(std::vector<std::pair<int, int>>& edges, size_t firstEdge, double shoelace) {
    // Written as a negation so that a NaN sum, like a zero one, leaves the edges as they are.
    if (!(shoelace > 0))
        return;
    for (size_t e = firstEdge; e < edges.size(); ++e)
        std::swap(edges[e].first, edges[e].second);
}

} // namespace

CTriangulator::CTriangulator() = default;
CTriangulator::~CTriangulator() = default;

void CTriangulator::Load(const std::vector<CFPoint>& points,
                         const std::vector<std::pair<int, int>>& edges,
                         const std::vector<CVertexSource>& sources) {
    const size_t n = points.size();
    // Each vertex goes before the first one with a strictly greater y: a
    // stable sort, equal y keeping the insertion order.
    std::vector<int32_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return SortKey(points[size_t(a)]) < SortKey(points[size_t(b)]);
    });
    // The inverse of order: rank maps an input index to its place in the sweep, which is how the
    // edges are renumbered below. If input point 4 has the smallest y, rank[4] is 0.
    std::vector<int32_t> rank(n);
    m_vertices.resize(n);
    m_sources.clear();
    if (!sources.empty())
        m_sources.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const auto from = size_t(order[i]);
        rank[from] = int32_t(i);
        m_vertices[i] = points[from];
        if (!sources.empty())
            m_sources[i] = sources[from];
    }
    m_inputEdges.clear();
    for (const auto& [a, b] : edges) {
        const int32_t v0 = rank[size_t(a)], v1 = rank[size_t(b)];
        // The end with the smaller y decides when the sweep activates the edge. Equal or NaN y
        // values pick v0.
        const int32_t top = m_vertices[size_t(v1)].y < m_vertices[size_t(v0)].y ? v1 : v0;
        m_inputEdges.push_back({v0, v1, top});
    }
    m_current = 0;
    m_activeEdges = 0;
    m_fronts.clear();
    m_madeEdges.clear();
    m_triangles.clear();
    m_pending.clear();
    m_flips = 0;
    // Needs the sorted vertices, and must come before anything stores an input edge index, since
    // it reorders the edges.
    SortEdges();

    m_grid.reset();
    if (n == 0)
        return;
    const CFRect bounds = BoundingRectOfPoints(m_vertices.data(), int(n));
    // About one vertex per cell.
    const float w = bounds.Width(), h = bounds.Height();
    // A box of 100 by 100 with 100 vertices gets cells of 10. For a box of 100 by 0 with 50
    // vertices the square root is 0 and the second term gives 2, so thin input does not ask for
    // tiny cells.
    const float cell = std::max({std::sqrt(w * h / float(n)), std::max(w, h) / float(n), 1e-3f});
    // Obstacle ids number the input edges first and the made edges after them. When the grid
    // cannot be set up it is dropped, and Blocked falls back to testing the obstacles one by one.
    m_grid = std::make_unique<CObstacleGrid>();
    if (!m_grid->Reset(bounds, cell, m_inputEdges.size() + 3 * n))
        m_grid.reset();
}

void CTriangulator::AddObstacle(int32_t id, int32_t v0, int32_t v1) {
    if (m_grid)
        m_grid->Insert(id, m_vertices[size_t(v0)], m_vertices[size_t(v1)]);
}

void CTriangulator::RemoveObstacle(int32_t id, int32_t v0, int32_t v1) {
    // The ends passed here must be those the obstacle was inserted with, so TryFlip calls this
    // before it changes the edge.
    if (m_grid)
        m_grid->Remove(id, m_vertices[size_t(v0)], m_vertices[size_t(v1)]);
}

void CTriangulator::SetPolygons(const std::vector<CClipPolygon>& polygons) {
    std::vector<CFPoint> points;
    std::vector<std::pair<int, int>> edges;
    for (const CClipPolygon& polygon : polygons) {
        const int n = polygon.Count();
        if (n == 0)
            continue;
        const int base = int(points.size());
        // The last point is inserted first, then points 0 .. n - 2; the
        // edges run n - 1 -> 0 -> 1 -> ... -> n - 1.
        points.push_back(polygon.points[size_t(n - 1)]);
        for (int i = 0; i + 1 < n; ++i)
            points.push_back(polygon.points[size_t(i)]);
        // For four points, point 3 is vertex base and points 0, 1 and 2 are base + 1, base + 2 and
        // base + 3. The insertion order matters because Load keeps it among vertices of equal y.
        auto vertexOf = [&](int i) { return i == n - 1 ? base : base + 1 + i; };
        const size_t firstEdge = edges.size();
        edges.emplace_back(vertexOf(n - 1), vertexOf(0));
        for (int i = 0; i + 1 < n; ++i)
            edges.emplace_back(vertexOf(i), vertexOf(i + 1));
        OrientEdges(edges, firstEdge, ShoelaceSum(polygon.points, 0, size_t(n)));
    }
    Load(points, edges, {});
}

void CTriangulator::SetInput(const CFeatureLines& input) {
    std::vector<CFPoint> points;
    std::vector<std::pair<int, int>> edges;
    std::vector<CVertexSource> sources;
    for (size_t list = 0; list < input.lines.size(); ++list) {
        const CFeatureLine& line = input.lines[list];
        const int n = int(line.points.size());
        const int base = int(points.size());
        for (int i = 0; i < n; ++i) {
            points.push_back(line.points[size_t(i)]);
            // The source travels with its point through the sort in Load, so that BuildMesh can
            // find the same point again in other feature lines.
            sources.push_back({int32_t(list), int32_t(i)});
        }
        const size_t firstEdge = edges.size();
        for (int i = 0; i + 1 < n; ++i)
            edges.emplace_back(base + i, base + i + 1);
        // Only closed lines have an inside, so open ones keep their direction and get no closing
        // edge.
        if (line.closed && n > 1) {
            edges.emplace_back(base + n - 1, base);
            OrientEdges(edges, firstEdge, ShoelaceSum(line.points, 0, size_t(n)));
        }
    }
    Load(points, edges, sources);
    // A source table marks feature-line input even when it is empty.
    m_sources.resize(m_vertices.size());
}

void CTriangulator::SortEdges() {
    std::stable_sort(
        m_inputEdges.begin(), m_inputEdges.end(), [&](const InputEdge& a, const InputEdge& b) {
            return SortKey(m_vertices[size_t(a.top)]) < SortKey(m_vertices[size_t(b.top)]);
        });
    // Two slots are enough because each outline point has a vertex of its own, with one edge
    // arriving and one leaving. An open line's ends leave a slot at -1.
    m_vertexEdges.assign(m_vertices.size(), {-1, -1});
    for (size_t e = 0; e < m_inputEdges.size(); ++e) {
        for (int32_t v : {m_inputEdges[e].v0, m_inputEdges[e].v1}) {
            auto& slots = m_vertexEdges[size_t(v)];
            if (slots.first < 0)
                slots.first = int32_t(e);
            else if (slots.second < 0)
                slots.second = int32_t(e);
        }
    }
}

void CTriangulator::EdgeEnds(uint8_t kind, int32_t index, int32_t& v0, int32_t& v1) const {
    if (kind == kInputEdge) {
        v0 = m_inputEdges[size_t(index)].v0;
        v1 = m_inputEdges[size_t(index)].v1;
        return;
    }
    v0 = m_madeEdges[size_t(index)].v0;
    v1 = m_madeEdges[size_t(index)].v1;
}

// Corners are worked out from the edges and not stored, so a flip only has to exchange edges.
// Edges (5, 7), (7, 9) and (9, 5) give the corners 7, 9 and 5.
void CTriangulator::Corners(const Triangle& t, int32_t corners[3]) const {
    int32_t ends[3][2];
    for (int i = 0; i < 3; ++i)
        EdgeEnds(t.kind[i], t.edge[i], ends[i][0], ends[i][1]);
    // Corner i is the vertex shared by edges i and i + 1.
    for (int i = 0; i < 3; ++i) {
        const int32_t* a = ends[i];
        const int32_t* b = ends[(i + 1) % 3];
        corners[i] = (a[0] == b[0] || a[0] == b[1]) ? a[0] : a[1];
    }
}

// Matches the edge in either direction, so callers that need its own direction must read v0 and
// v1, as StartFront does.
int32_t CTriangulator::FindInputEdge(int32_t a, int32_t b) const {
    const auto& slots = m_vertexEdges[size_t(a)];
    for (int32_t e : {slots.first, slots.second}) {
        if (e < 0)
            continue;
        const InputEdge& edge = m_inputEdges[size_t(e)];
        if ((edge.v0 == a && edge.v1 == b) || (edge.v0 == b && edge.v1 == a))
            return e;
    }
    return -1;
}

bool CTriangulator::Blocked(int32_t from, int32_t to, float minY) const {
    const CFPoint& a = m_vertices[size_t(from)];
    const CFPoint& b = m_vertices[size_t(to)];
    auto blocks = [&](const CFPoint& c, const CFPoint& d) {
        // Obstacles wholly above the candidate triangle cannot meet it.
        if (std::max(c.y, d.y) < minY)
            return false;
        float s = 0, u = 0;
        // The margins at both ends of the two parameter ranges let segments that merely share an
        // end point pass; otherwise a front edge's neighbours would block every new triangle.
        if (SegmentIntersectParams(a, b, c, d, s, u) && s > 0.00001f && s < 0.999999f &&
            u > 0.00001f && u < 0.999999f)
            return true;
        return CollinearOverlap(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y) >= 0;
    };
    const int32_t inputCount = int32_t(m_inputEdges.size());
    auto blocksById = [&](int32_t id) {
        int32_t v0, v1;
        if (id < inputCount)
            EdgeEnds(kInputEdge, id, v0, v1);
        else
            EdgeEnds(kMadeEdge, id - inputCount, v0, v1);
        return blocks(m_vertices[size_t(v0)], m_vertices[size_t(v1)]);
    };
    if (m_grid)
        return m_grid->AnyNear(a, b, blocksById);
    // Only activated input edges are tested, which matches the grid, where Triangulate inserts
    // them on activation.
    for (int32_t e = 0; e < m_activeEdges; ++e)
        if (blocksById(e))
            return true;
    for (int32_t m = 0; m < int32_t(m_madeEdges.size()); ++m)
        if (blocksById(inputCount + m))
            return true;
    return false;
}

// Reuses the input edge between the two vertices if there is one. Otherwise the new edge is owned
// by the given triangle as t0, with t1 open, and becomes an obstacle at once. The triangle index
// is the one the caller is about to append.
CTriangulator::FrontEdge CTriangulator::MakeSide(int32_t from, int32_t to, int32_t triangle) {
    const int32_t input = FindInputEdge(from, to);
    if (input >= 0)
        return {kInputEdge, input, from, to};
    m_madeEdges.push_back({from, to, triangle, -1});
    const int32_t index = int32_t(m_madeEdges.size() - 1);
    AddObstacle(int32_t(m_inputEdges.size()) + index, from, to);
    return {kMadeEdge, index, from, to};
}

void CTriangulator::AddTriangle(std::list<Front>::iterator front, Front::iterator edge, int32_t v) {
    const int32_t triangle = int32_t(m_triangles.size());
    const FrontEdge e = *edge;
    const FrontEdge first = MakeSide(e.from, v, triangle);
    const FrontEdge second = MakeSide(v, e.to, triangle);
    // The front edge now has a triangle on both sides, which is what allows TryFlip to consider
    // it.
    if (e.kind == kMadeEdge && m_madeEdges[size_t(e.index)].t0 != triangle)
        m_madeEdges[size_t(e.index)].t1 = triangle;
    m_triangles.push_back(
        {{first.kind, second.kind, e.kind}, {first.index, second.index, e.index}});
    *edge = first;
    // The edge from -> to is replaced by from -> v -> to, so the chain stays connected and keeps
    // its direction.
    front->insert(std::next(edge), second);
    // A copy, because flips rewrite the stored triangle while this loop still walks its original
    // edges.
    const Triangle t = m_triangles.back();
    for (int i = 0; i < 3; ++i)
        if (t.kind[i] == kMadeEdge)
            FlipEdge(t.edge[i]);
    // Each call attaches at most one vertex to either end of a front, so it is repeated until
    // nothing changes. It ends because every attachment removes a pending vertex.
    while (AttachPendingEdges()) {
    }
    // The front may be spliced into another one here, so the iterator is replaced by that of the
    // surviving front.
    front = MergeFronts(front);
    CloseEars(*front);
    CloseEars(m_fronts.back());
}

// Called for a vertex that sees no front edge. If an input edge links it to a waiting vertex, that
// edge becomes a new front; otherwise the vertex waits in the pending list until a later neighbour
// or a front's end reaches it.
void CTriangulator::StartFront(int32_t v) {
    bool started = false;
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        const int32_t e = FindInputEdge(v, *it);
        if (e < 0)
            continue;
        // The chain runs the way the input edge does.
        const InputEdge& edge = m_inputEdges[size_t(e)];
        m_fronts.push_back(Front{{kInputEdge, e, edge.v0, edge.v1}});
        m_pending.erase(it);
        started = true;
        break;
    }
    if (!started)
        m_pending.push_back(v);
    while (AttachPendingEdges()) {
    }
    MergeFronts(m_fronts.end());
    if (started)
        CloseEars(m_fronts.back());
}

bool CTriangulator::AttachPendingEdges() {
    bool attached = false;
    for (Front& front : m_fronts) {
        const int32_t first = front.front().from;
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            const int32_t e = FindInputEdge(*it, first);
            if (e < 0)
                continue;
            front.push_front({kInputEdge, e, *it, first});
            // The erase invalidates the iterator, so the loop is left right after it.
            m_pending.erase(it);
            attached = true;
            break;
        }
        const int32_t last = front.back().to;
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            const int32_t e = FindInputEdge(last, *it);
            if (e < 0)
                continue;
            front.push_back({kInputEdge, e, last, *it});
            m_pending.erase(it);
            attached = true;
            break;
        }
    }
    return attached;
}

// Joins the end of one front to the start of another where an input edge links them, so both keep
// their direction. The scan restarts after each merge because a list element was erased, and it
// ends because each merge leaves one front fewer. Returns the front that now holds the edges of
// keep.
std::list<CTriangulator::Front>::iterator
CTriangulator::MergeFronts(std::list<Front>::iterator keep) {
    for (bool merged = true; merged;) {
        merged = false;
        for (auto a = m_fronts.begin(); a != m_fronts.end() && !merged; ++a) {
            for (auto b = m_fronts.begin(); b != m_fronts.end(); ++b) {
                if (a == b)
                    continue;
                const int32_t last = a->back().to, first = b->front().from;
                const int32_t e = FindInputEdge(last, first);
                if (e < 0)
                    continue;
                a->push_back({kInputEdge, e, last, first});
                a->splice(a->end(), *b);
                if (keep == b)
                    keep = a;
                m_fronts.erase(b);
                merged = true;
                break;
            }
        }
    }
    return keep;
}

// Cuts corners off the front: where two consecutive edges b -> a -> c turn the right way and b
// sees c, they become a triangle and the single edge b -> c. Each cut shortens the front by one
// edge, so the loop ends.
void CTriangulator::CloseEars(Front& front) {
    for (bool closed = true; closed;) {
        closed = false;
        for (auto it = front.begin(); it != front.end() && std::next(it) != front.end(); ++it) {
            const auto next = std::next(it);
            const int32_t b = it->from, a = it->to, c = next->to;
            // The two edges run out and back between the same vertices, which is what remains of
            // an outline that has been filled completely.
            if (b == c)
                continue;
            const CFPoint& pa = m_vertices[size_t(a)];
            const CFPoint& pb = m_vertices[size_t(b)];
            const CFPoint& pc = m_vertices[size_t(c)];
            if (IsTurnNonPositive(pa.x, pa.y, pb.x, pb.y, pc.x, pc.y))
                continue;
            if (Blocked(b, c, std::min({pa.y, pb.y, pc.y})))
                continue;
            const int32_t triangle = int32_t(m_triangles.size());
            // Only the new side gets its triangle recorded here. The second triangle of the two
            // closed edges is filled in by Triangulate after the sweep, and until then TryFlip
            // leaves those edges alone.
            const FrontEdge side = MakeSide(b, c, triangle);
            m_triangles.push_back(
                {{it->kind, next->kind, side.kind}, {it->index, next->index, side.index}});
            *it = side;
            front.erase(next);
            closed = true;
            break;
        }
    }
}

bool CTriangulator::FlipEdge(int32_t edge) {
    // Depth first, in the order the recursive definition visits the edges,
    // but on a heap stack: long flip cascades must not exhaust the thread's
    // stack.
    std::vector<int32_t> stack{edge};
    bool first = true, flipped = false;
    while (!stack.empty()) {
        const int32_t e = stack.back();
        stack.pop_back();
        const bool did = TryFlip(e);
        // The result tells only whether the given edge itself was flipped, not whether the cascade
        // flipped others.
        if (first)
            flipped = did;
        first = false;
        if (!did)
            continue;
        const MadeEdge& made = m_madeEdges[size_t(e)];
        // Pushed in reverse so that the edges of t0 are popped first, in slot order, followed by
        // those of t1.
        for (int32_t t : {made.t1, made.t0}) {
            const Triangle& tri = m_triangles[size_t(t)];
            for (int i = 2; i >= 0; --i)
                if (tri.kind[i] == kMadeEdge)
                    stack.push_back(tri.edge[i]);
        }
    }
    return flipped;
}

// Exchanges the diagonal p-q of two adjacent triangles for the one between their opposite corners
// m and a, if that raises the smaller of their smallest angles. Every check comes before the first
// change, so a refusal leaves the mesh as it was.
bool CTriangulator::TryFlip(int32_t e) {
    MadeEdge& made = m_madeEdges[size_t(e)];
    // An edge still on a front has no second triangle, so it cannot be flipped away while the
    // front refers to it.
    if (made.t0 < 0 || made.t1 < 0)
        return false;
    const int32_t p = made.v0, q = made.v1;
    Triangle& t1 = m_triangles[size_t(made.t0)];
    Triangle& t2 = m_triangles[size_t(made.t1)];
    int32_t c1[3], c2[3];
    Corners(t1, c1);
    Corners(t2, c2);
    auto apex = [&](const int32_t* c) {
        for (int i = 0; i < 3; ++i)
            if (c[i] != p && c[i] != q)
                return c[i];
        return int32_t(-1);
    };
    const int32_t m = apex(c1), a = apex(c2);
    // With m equal to a, both triangles have the same three corners and there is no other
    // diagonal.
    if (m < 0 || a < 0 || m == a)
        return false;
    const CFPoint& P = m_vertices[size_t(p)];
    const CFPoint& Q = m_vertices[size_t(q)];
    const CFPoint& M = m_vertices[size_t(m)];
    const CFPoint& A = m_vertices[size_t(a)];
    // If one of the four points lies in the triangle of the others, the quad is not convex and the
    // new diagonal would leave it. Each point is tested against the other three, so their order
    // here does not matter.
    const CFPoint quad[4] = {P, Q, A, M};
    for (int i = 0; i < 4; ++i)
        if (IsPointInTriangle(quad[(i + 1) % 4], quad[(i + 2) % 4], quad[(i + 3) % 4], quad[i]))
            return false;
    const float before =
        std::min(SmallestAngle(m_vertices[size_t(c1[0])], m_vertices[size_t(c1[1])],
                               m_vertices[size_t(c1[2])]),
                 SmallestAngle(m_vertices[size_t(c2[0])], m_vertices[size_t(c2[1])],
                               m_vertices[size_t(c2[2])]));
    const float after = std::min(SmallestAngle(P, A, M), SmallestAngle(Q, A, M));
    // With P (0, 0), Q (10, 0), M (5, 1) and A (5, -1) the smallest angle grows from about 0.197
    // to 0.395 and the edge flips. The margin of 0.0001 keeps equally good diagonals from flipping
    // back and forth, and the other limits leave out nearly flat triangles.
    if (!(after - before > 0.0001f && std::fabs(before) > 0.001f && std::fabs(after) > 0.001f))
        return false;
    // T1 (p, q, m) becomes (p, a, m) and T2 (p, q, a) becomes (q, a, m): T1
    // hands its q-m side to T2 and takes T2's p-a side.
    auto slotJoining = [&](const Triangle& t, int32_t u, int32_t w) {
        for (int i = 0; i < 3; ++i) {
            if (t.kind[i] == kMadeEdge && t.edge[i] == e)
                continue;
            int32_t v0, v1;
            EdgeEnds(t.kind[i], t.edge[i], v0, v1);
            if ((v0 == u && v1 == w) || (v0 == w && v1 == u))
                return i;
        }
        return -1;
    };
    const int s1 = slotJoining(t1, q, m), s2 = slotJoining(t2, p, a);
    if (s1 < 0 || s2 < 0)
        return false;
    const int32_t i1 = made.t0, i2 = made.t1;
    std::swap(t1.kind[s1], t2.kind[s2]);
    std::swap(t1.edge[s1], t2.edge[s2]);
    auto relink = [&](uint8_t kind, int32_t index, int32_t from, int32_t to) {
        if (kind != kMadeEdge)
            return;
        MadeEdge& other = m_madeEdges[size_t(index)];
        if (other.t0 == from)
            other.t0 = to;
        else if (other.t1 == from)
            other.t1 = to;
    };
    // The exchanged sides now belong to the other triangle, so their t0 or t1 has to follow. The
    // flipped edge keeps its own t0 and t1, as both triangles still contain it.
    relink(t1.kind[s1], t1.edge[s1], i2, i1);
    relink(t2.kind[s2], t2.edge[s2], i1, i2);
    const int32_t id = int32_t(m_inputEdges.size()) + e;
    RemoveObstacle(id, p, q);
    made.v0 = m;
    made.v1 = a;
    AddObstacle(id, m, a);
    ++m_flips;
    return true;
}

bool CTriangulator::AddToFirstVisibleEdge(int32_t v) {
    const CFPoint& pv = m_vertices[size_t(v)];
    for (auto front = m_fronts.begin(); front != m_fronts.end(); ++front) {
        for (auto edge = front->begin(); edge != front->end(); ++edge) {
            const CFPoint& pa = m_vertices[size_t(edge->from)];
            const CFPoint& pb = m_vertices[size_t(edge->to)];
            // The top of the candidate triangle, which lets Blocked skip obstacles lying wholly
            // above it.
            const float minY = std::min({pa.y, pb.y, pv.y});
            if (Blocked(v, edge->from, minY) || Blocked(v, edge->to, minY))
                continue;
            // Adding may merge and erase fronts: no iterator is used after.
            AddTriangle(front, edge, v);
            return true;
        }
    }
    return false;
}

int CTriangulator::Triangulate() {
    const int32_t n = int32_t(m_vertices.size());
    for (m_current = 0; m_current < n; ++m_current) {
        const int32_t v = m_current;
        const CFPoint& pv = m_vertices[size_t(v)];
        // Activates the edges whose top is level with or above this vertex, before its visibility
        // is tested. With tops at y = 0, 0 and 5, a vertex at y = 3 activates the first two. This
        // works as a moving index because SortEdges ordered the edges by the same key.
        while (
            m_activeEdges < int32_t(m_inputEdges.size()) &&
            !(SortKey(pv) < SortKey(m_vertices[size_t(m_inputEdges[size_t(m_activeEdges)].top)]))) {
            const InputEdge& edge = m_inputEdges[size_t(m_activeEdges)];
            AddObstacle(m_activeEdges, edge.v0, edge.v1);
            ++m_activeEdges;
        }
        if (!AddToFirstVisibleEdge(v))
            StartFront(v);
    }
    // Completes t1 for edges that CloseEars closed. Without this pass the final flipping would
    // skip them as if they lay on the boundary.
    for (int32_t t = 0; t < int32_t(m_triangles.size()); ++t) {
        const Triangle& tri = m_triangles[size_t(t)];
        for (int i = 0; i < 3; ++i) {
            if (tri.kind[i] != kMadeEdge)
                continue;
            MadeEdge& edge = m_madeEdges[size_t(tri.edge[i])];
            if (edge.t0 != t && edge.t1 < 0)
                edge.t1 = t;
        }
    }
    // A flip can make an edge visited earlier worth flipping, so passes repeat until one leaves
    // every edge in place.
    for (bool flipped = true; flipped;) {
        flipped = false;
        for (int32_t e = 0; e < int32_t(m_madeEdges.size()); ++e)
            flipped = FlipEdge(e) || flipped;
    }
    return 1;
}

void CTriangulator::GetTriangles(std::vector<CClipPolygon>& out) const {
    for (const Triangle& t : m_triangles) {
        int32_t c[3];
        Corners(t, c);
        out.emplace_back(std::vector<CFPoint>{m_vertices[size_t(c[0])], m_vertices[size_t(c[1])],
                                              m_vertices[size_t(c[2])]});
    }
}

namespace {

// Returns null when the lines have no such point: BuildMesh then gives up, while UpdatePositions
// leaves the vertex where it is.
const CFPoint* FindPoint(const CFeatureLines& lines, const CTriangulator::CVertexSource& s) {
    if (s.list < 0 || size_t(s.list) >= lines.lines.size())
        return nullptr;
    const std::vector<CFPoint>& points = lines.lines[size_t(s.list)].points;
    if (s.point < 0 || size_t(s.point) >= points.size())
        return nullptr;
    return &points[size_t(s.point)];
}

// Maps v from [from, to] onto [a, b]; a range of zero width gives a.
float MapRange(float v, float from, float to, float a, float b) {
    if (to == from)
        return a;
    // Mapping 150 from [100, 200] onto [0, 1] gives 0.5. Values outside the range are
    // extrapolated, not clamped.
    return (v - from) / (to - from) * (b - a) + a;
}

} // namespace

int CTriangulator::BuildMesh(const CFeatureLines& source, const CFeatureLines& destination,
                             CFormMesh2D& mesh, const RECT& r, float u0, float u1, float w0,
                             float w1, std::vector<CVertexSource>* pairs) const {
    // Polygon input carries no sources and is refused here. The vertex limit is checked before the
    // indices are narrowed to 16 bits below.
    if (m_sources.size() != m_vertices.size() || m_vertices.size() > CFormMesh2D::kMaxVertices)
        return 0;
    std::vector<CFormMeshVertex> vertices;
    vertices.reserve(m_vertices.size());
    for (const CVertexSource& s : m_sources) {
        const CFPoint* position = FindPoint(source, s);
        const CFPoint* d = FindPoint(destination, s);
        if (!position || !d)
            return 0;
        const CFPoint uv(MapRange(d->x, float(r.left), float(r.right), u0, u1),
                         MapRange(d->y, float(r.top), float(r.bottom), w0, w1));
        // One vertex per source in sweep order, so the triangles' corner numbers serve directly as
        // mesh indices. The position comes from the source lines and the texture coordinate from
        // the destination lines.
        vertices.push_back({*position, uv, -1});
    }
    std::vector<uint16_t> indices;
    indices.reserve(m_triangles.size() * 3);
    for (const Triangle& t : m_triangles) {
        int32_t c[3];
        Corners(t, c);
        for (int32_t corner : c)
            indices.push_back(uint16_t(corner));
    }
    mesh.SetData(std::move(vertices), std::move(indices));
    // Without pairs the result is 0 although the mesh has been set, so only callers that pass
    // pairs can read 0 as a sign that nothing was built.
    if (!pairs)
        return 0;
    *pairs = m_sources;
    return int(m_sources.size());
}

void CTriangulator::UpdatePositions(const CFeatureLines& lines,
                                    std::vector<CFormMeshVertex>& vertices,
                                    const std::vector<CVertexSource>& pairs) {
    // Entry i of pairs must describe vertex i, as BuildMesh delivers them. Texture coordinates and
    // triangles stay unchanged, so the mesh can follow moved lines without another sweep.
    const size_t n = std::min(vertices.size(), pairs.size());
    for (size_t i = 0; i < n; ++i)
        if (const CFPoint* p = FindPoint(lines, pairs[i]))
            vertices[i].position = *p;
}

void TriangulatePolygons(const std::vector<CClipPolygon>& polygons,
                         std::vector<CClipPolygon>& out) {
    CTriangulator triangulator;
    // All polygons go into a single sweep, so the edges of one also block triangles growing from
    // another. The triangles are appended to what out already holds.
    triangulator.SetPolygons(polygons);
    triangulator.Triangulate();
    triangulator.GetTriangles(out);
}
