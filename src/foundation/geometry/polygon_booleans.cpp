#include "foundation/geometry/polygon_booleans.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <polyclipping/clipper.hpp>
#include <utility>
#include <vector>

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// Canvas units to the kit's integers: a thousandth of a pixel, the margin
// within which two points count as one.
constexpr double kScale = 1000.0;
// Well inside the kit's 62-bit range, so its 128-bit products cannot
// overflow; canvases never come near 1e12 pixels.
constexpr double kMaxScaled = 1e15;

struct DPoint {
    double x;
    double y;
};
using Ring = std::vector<DPoint>;

// False when a coordinate is not finite or too large for the kit.
bool ToPath(const CClipPolygon& polygon, Path& path) {
    path.clear();
    path.reserve(polygon.points.size());
    for (const CFPoint& p : polygon.points) {
        const double x = double(p.x) * kScale, y = double(p.y) * kScale;
        if (!(std::fabs(x) <= kMaxScaled && std::fabs(y) <= kMaxScaled))
            return false;
        path.push_back(IntPoint(cInt(std::llround(x)), cInt(std::llround(y))));
    }
    // Both turning directions add area under the non-zero rule.
    if (ClipperLib::Area(path) < 0)
        ClipperLib::ReversePath(path);
    return true;
}

Ring ToRing(const Path& path) {
    Ring ring;
    ring.reserve(path.size());
    for (const IntPoint& p : path)
        ring.push_back({double(p.X), double(p.Y)});
    return ring;
}

CFloatPolygon ToPolygon(const Ring& ring) {
    std::vector<CFPoint> points;
    points.reserve(ring.size());
    for (const DPoint& p : ring)
        points.emplace_back(float(p.x / kScale), float(p.y / kScale));
    return CFloatPolygon(std::move(points));
}

// Joins the hole into the ring by a horizontal bridge from the hole's
// leftmost vertex to the nearest ring edge on its left; the bridge runs
// there and back, so the outline encloses the same area. False when no
// edge lies to the left (the hole is not inside the ring).
bool LinkHole(Ring& ring, const Ring& hole) {
    size_t m = 0;
    for (size_t i = 1; i < hole.size(); ++i)
        if (hole[i].x < hole[m].x || (hole[i].x == hole[m].x && hole[i].y < hole[m].y))
            m = i;
    const DPoint start = hole[m];
    size_t edge = ring.size();
    double bestX = -std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < ring.size(); ++i) {
        const DPoint& a = ring[i];
        const DPoint& b = ring[(i + 1) % ring.size()];
        // Half-open in y, so a ring vertex on the bridge's line counts once.
        if (!((a.y <= start.y && b.y > start.y) || (b.y <= start.y && a.y > start.y)))
            continue;
        const double x = a.x + (start.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x <= start.x && x > bestX) {
            bestX = x;
            edge = i;
        }
    }
    if (edge == ring.size())
        return false;
    const DPoint hit{bestX, start.y};
    Ring linked;
    linked.reserve(ring.size() + hole.size() + 3);
    linked.insert(linked.end(), ring.begin(), ring.begin() + ptrdiff_t(edge) + 1);
    linked.push_back(hit);
    for (size_t i = 0; i <= hole.size(); ++i)
        linked.push_back(hole[(m + i) % hole.size()]);
    linked.push_back(hit);
    linked.insert(linked.end(), ring.begin() + ptrdiff_t(edge) + 1, ring.end());
    ring = std::move(linked);
    return true;
}

// Appends the outer contour of node with its holes linked in, then the
// islands inside those holes.
void CollectLinked(const ClipperLib::PolyNode& outer, CFloatPolygonList& out) {
    Ring ring = ToRing(outer.Contour);
    std::vector<Ring> holes;
    for (const ClipperLib::PolyNode* hole : outer.Childs)
        holes.push_back(ToRing(hole->Contour));
    // Left to right: a hole's bridge can then only meet the ring or holes
    // already linked into it.
    auto leftmost = [](const Ring& r) {
        double x = r[0].x;
        for (const DPoint& p : r)
            x = std::min(x, p.x);
        return x;
    };
    std::stable_sort(holes.begin(), holes.end(),
                     [&](const Ring& a, const Ring& b) { return leftmost(a) < leftmost(b); });
    std::vector<Ring> unlinked;
    for (const Ring& hole : holes)
        if (!LinkHole(ring, hole))
            unlinked.push_back(hole);
    out.push_back(ToPolygon(ring));
    for (const Ring& hole : unlinked)
        out.push_back(ToPolygon(hole));
    for (const ClipperLib::PolyNode* hole : outer.Childs)
        for (const ClipperLib::PolyNode* island : hole->Childs)
            CollectLinked(*island, out);
}

void CollectSeparate(const ClipperLib::PolyNode& node, CFloatPolygonList& out) {
    for (const ClipperLib::PolyNode* child : node.Childs) {
        out.push_back(ToPolygon(ToRing(child->Contour)));
        CollectSeparate(*child, out);
    }
}

// Adds the polygon to the group; the kit refuses polygons without area,
// which then have no effect.
bool AddPolygon(ClipperLib::Clipper& clipper, const CClipPolygon& polygon,
                ClipperLib::PolyType group) {
    Path path;
    if (!ToPath(polygon, path))
        return false;
    clipper.AddPath(path, group, true);
    return true;
}

bool Run(ClipperLib::Clipper& clipper, ClipperLib::ClipType operation, bool linkHoles,
         CFloatPolygonList& list) {
    ClipperLib::PolyTree tree;
    if (!clipper.Execute(operation, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
        return false;
    CFloatPolygonList result;
    if (linkHoles) {
        for (const ClipperLib::PolyNode* outer : tree.Childs)
            CollectLinked(*outer, result);
    } else {
        CollectSeparate(tree, result);
    }
    list = std::move(result);
    return true;
}

// An edge of the sweep, from its lower band boundary to its upper one, with
// its x at each (in the kit's integers).
struct CSweepEdge {
    int64_t low = 0;
    int64_t high = 0;
    size_t first = 0; // the band it enters
    size_t last = 0;  // the band after the last it passes
};

// Pairs i < j with keys[i] > keys[j], counted by a merge sort that leaves
// keys sorted.
int64_t CountInversions(std::vector<double>& keys, std::vector<double>& scratch) {
    const size_t n = keys.size();
    scratch.resize(n);
    int64_t inversions = 0;
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t begin = 0; begin < n; begin += 2 * width) {
            const size_t middle = std::min(begin + width, n), end = std::min(begin + 2 * width, n);
            size_t a = begin, b = middle, out = begin;
            while (a < middle && b < end) {
                if (keys[b] < keys[a]) {
                    inversions += int64_t(middle - a);
                    scratch[out++] = keys[b++];
                } else {
                    scratch[out++] = keys[a++];
                }
            }
            while (a < middle)
                scratch[out++] = keys[a++];
            while (b < end)
                scratch[out++] = keys[b++];
        }
        std::swap(keys, scratch);
    }
    return inversions;
}

template <typename Work> bool Guarded(Work work) {
    try {
        return work();
    } catch (const std::exception&) {
        // The kit's range and internal errors: the list has not been touched.
        return false;
    }
}

} // namespace

bool UnionPolygonList(CFloatPolygonList& list) {
    return Guarded([&] {
        ClipperLib::Clipper clipper;
        for (const CFloatPolygon& polygon : list)
            if (!AddPolygon(clipper, polygon, ClipperLib::ptSubject))
                return false;
        return Run(clipper, ClipperLib::ctUnion, false, list);
    });
}

bool SubtractPolygonList(CFloatPolygonList& list, const CFloatPolygon& polygon) {
    return Guarded([&] {
        ClipperLib::Clipper clipper;
        if (!AddPolygon(clipper, polygon, ClipperLib::ptSubject))
            return false;
        for (const CFloatPolygon& hole : list)
            if (!AddPolygon(clipper, hole, ClipperLib::ptClip))
                return false;
        return Run(clipper, ClipperLib::ctDifference, true, list);
    });
}

bool UnitePolygonGroups(CFloatPolygonList& list, int k) {
    return Guarded([&] {
        const size_t second = size_t(std::clamp(k, 0, int(list.size())));
        const size_t first = list.size() - second;
        ClipperLib::Clipper clipper;
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].Count() <= 2)
                continue;
            if (!AddPolygon(clipper, list[i],
                            i < first ? ClipperLib::ptSubject : ClipperLib::ptClip))
                return false;
        }
        return Run(clipper, ClipperLib::ctUnion, true, list);
    });
}

CPolygonUnionWork MeasureUnionWork(const CFloatPolygonList& list, int64_t maxSpans,
                                   int64_t maxCrossings) {
    CPolygonUnionWork work;
    std::vector<Path> paths;
    std::vector<cInt> heights;
    for (const CFloatPolygon& polygon : list) {
        work.points += int64_t(polygon.points.size());
        Path path;
        // A polygon the kit cannot take fails the union before any work.
        if (polygon.points.size() < 3 || !ToPath(polygon, path))
            continue;
        for (const IntPoint& p : path)
            heights.push_back(p.Y);
        paths.push_back(std::move(path));
    }
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    if (heights.size() < 2)
        return work;
    const auto band = [&heights](cInt y) {
        return size_t(std::lower_bound(heights.begin(), heights.end(), y) - heights.begin());
    };
    const size_t bands = heights.size() - 1;
    std::vector<CSweepEdge> edges;
    std::vector<std::pair<cInt, cInt>> ends; // each edge's x at its low and high end
    std::vector<int64_t> horizontals(heights.size(), 0);
    std::vector<int64_t> entering(bands + 1, 0);
    for (const Path& path : paths) {
        for (size_t i = 0; i < path.size(); ++i) {
            IntPoint a = path[i], b = path[(i + 1) % path.size()];
            if (a.Y == b.Y) {
                ++horizontals[band(a.Y)];
                continue;
            }
            if (a.Y > b.Y)
                std::swap(a, b);
            CSweepEdge edge;
            edge.first = band(a.Y);
            edge.last = band(b.Y);
            edge.low = a.X;
            edge.high = b.X;
            work.spans += int64_t(edge.last - edge.first);
            ++entering[edge.first];
            --entering[edge.last];
            edges.push_back(edge);
        }
    }
    // A horizontal edge passes at most the edges of the bands on either side.
    int64_t active = 0;
    for (size_t h = 0; h < heights.size() && work.spans <= maxSpans; ++h) {
        const int64_t below = active;
        active += entering[h];
        work.spans += horizontals[h] * std::max(below, active);
    }
    if (work.spans > maxSpans)
        return work;

    // Band by band: the edges in it ordered by their x where they enter it;
    // every pair whose order at the band's other side is reversed crosses
    // inside the band.
    std::vector<size_t> order(edges.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&edges](size_t a, size_t b) { return edges[a].first < edges[b].first; });
    const auto xAt = [&heights](const CSweepEdge& e, size_t boundary) {
        const double lowY = double(heights[e.first]), highY = double(heights[e.last]);
        const double t = (double(heights[boundary]) - lowY) / (highY - lowY);
        return double(e.low) + t * double(e.high - e.low);
    };
    std::vector<size_t> inBand;
    std::vector<std::pair<double, double>> xs;
    std::vector<double> keys, scratch;
    size_t next = 0;
    for (size_t b = 0; b < bands && work.crossings <= maxCrossings; ++b) {
        inBand.erase(std::remove_if(inBand.begin(), inBand.end(),
                                    [&edges, b](size_t e) { return edges[e].last <= b; }),
                     inBand.end());
        while (next < order.size() && edges[order[next]].first == b)
            inBand.push_back(order[next++]);
        if (inBand.size() < 2)
            continue;
        xs.clear();
        for (size_t e : inBand)
            xs.emplace_back(xAt(edges[e], b), xAt(edges[e], b + 1));
        std::sort(xs.begin(), xs.end());
        keys.clear();
        for (const auto& x : xs)
            keys.push_back(x.second);
        work.crossings += CountInversions(keys, scratch);
    }
    return work;
}
