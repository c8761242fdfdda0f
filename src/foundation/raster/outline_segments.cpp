// The segment lists and the per-pixel segment grid of an outline raster.
#include "foundation/geometry/segment_grid.h"
#include "foundation/raster/outline_raster.h"
#include "foundation/raster/outline_raster_p.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace outline;

namespace {

// Splits the contours of an outline into lines and quadratic curves and notes in a pixel grid
// which of them have a stroke over each pixel. FillSegmentGrid wraps each segment in a small
// raster of its own, whose ScanIntoGrid widens it and pushes a contour and segment number per
// covered pixel. DistanceToSegment turns such an entry back into geometry through the lists of
// BuildSegmentLists, so those lists must exist before distances are asked for. Both walks over the
// polygons have to cut and count segments alike, or the numbers in the grid name the wrong ones.
struct CGridEdge {
    double x;     // on the current row
    double slope; // x per row
    int direction;
};

// Column of an edge on a row: the truncation of x + 0.5, saturated.
int EdgeColumn(double x) {
    // Truncation goes toward zero, not down: 2.5 gives 3, while -1.4 gives 0 rather than -1.
    return SaturateInt(std::trunc(x + 0.5));
}

// Pairs the active edges for filling: sorted by x, ties by slope; each edge
// not yet paired takes the first later free edge of the other direction, or
// else the next later free edge.
void PairEdges(std::vector<CGridEdge>& active) {
    // Edges equal in both x and slope keep their table order, so the pairing is repeatable.
    std::stable_sort(active.begin(), active.end(), [](const CGridEdge& a, const CGridEdge& b) {
        return a.x != b.x ? a.x < b.x : a.slope < b.slope;
    });
    // Partners are laid next to each other, so that the caller can step by two. Sorted directions
    // 1, 1, 0, 0 come out as edges 0, 2, 1, 3: the list is then no longer in x order and its spans
    // may overlap.
    std::vector<CGridEdge> paired;
    paired.reserve(active.size());
    std::vector<uint8_t> used(active.size(), 0);
    for (size_t i = 0; i < active.size(); ++i) {
        if (used[i])
            continue;
        used[i] = 1;
        size_t partner = active.size();
        for (size_t j = i + 1; j < active.size(); ++j) {
            if (used[j])
                continue;
            // The first free edge is kept as the fallback, whichever way it runs; a later edge of
            // the other direction replaces it.
            if (partner == active.size())
                partner = j;
            if (active[j].direction != active[i].direction) {
                partner = j;
                break;
            }
        }
        paired.push_back(active[i]);
        // An edge finds no partner only when no free edge follows it, so a lone edge can only be
        // the last of the list.
        if (partner < active.size()) {
            used[partner] = 1;
            paired.push_back(active[partner]);
        }
    }
    active.swap(paired);
}

} // namespace

void COutlineRaster::FreeSegmentLists() {
    m_segmentLists.reset();
}

void COutlineRaster::BuildSegmentLists() {
    // One list per contour, even for an empty one, so that contour numbers index directly. The new
    // lists replace the old ones only when complete.
    auto lists = std::make_unique<std::vector<std::vector<OutlineSegment>>>(m_contours.size());
    for (size_t c = 0; c < m_contours.size(); ++c) {
        std::vector<OutlineSegment>& list = (*lists)[c];
        CPolygonReader reader(m_contours[c].polygon);
        CFPoint current = reader.Start();
        int type, count;
        const uint8_t* points;
        while (reader.Next(type, count, points)) {
            if (type == kOutlinePolyline) {
                for (int i = 0; i < count; ++i) {
                    const CFPoint p = ReadPoint(points + 8 * size_t(i));
                    list.push_back({1, current, p, CFPoint(0, 0)});
                    current = p;
                }
                continue;
            }
            // The last point of a spline is its end, the ones before are controls, and two
            // neighbouring controls meet at their midpoint. Points A, B, C give two curves: one
            // with control A ending at (A + B) / 2, then one with control B ending at C. A single
            // point gives none.
            for (int i = 0; i + 1 < count; ++i) {
                const CFPoint control = ReadPoint(points + 8 * size_t(i));
                const CFPoint next = ReadPoint(points + 8 * size_t(i + 1));
                const CFPoint end = i + 2 < count ? (control + next) * 0.5f : next;
                list.push_back({2, current, control, end});
                current = end;
            }
        }
    }
    m_segmentLists = std::move(lists);
}

// The pointer lasts until the lists are rebuilt or freed.
const std::vector<OutlineSegment>* COutlineRaster::GetSegmentList(int contour) const {
    if (!m_segmentLists || contour < 0 || size_t(contour) >= m_segmentLists->size())
        return nullptr;
    return &(*m_segmentLists)[size_t(contour)];
}

float COutlineRaster::DistanceToSegment(int x, int y, const CSegmentGridEntry& entry,
                                        CFPoint& out) const {
    const CFPoint p{float(x), float(y)};
    const std::vector<OutlineSegment>* list = GetSegmentList(entry.contour);
    // An entry of another outline names nothing here.
    if (!list || entry.segment < 0 || size_t(entry.segment) >= list->size()) {
        // The largest float loses against every real distance in a search for the nearest segment.
        out = p;
        return FLT_MAX;
    }
    const OutlineSegment& s = (*list)[size_t(entry.segment)];
    if (s.kind == 1)
        return NearestPointOnSegment(p, s.start, s.second, out);
    return QuadBezierDistance(p, s.start, s.second, s.third, out);
}

namespace {

// A one-segment raster: the contour runs there and back along the segment,
// so that growing it by the width gives the stroke around the segment.
std::unique_ptr<COutlineRaster> SegmentRaster(OutlinePolygon polygon,
                                              std::initializer_list<CFPoint> points, int width) {
    auto raster = std::make_unique<COutlineRaster>();
    raster->AddContour(std::move(polygon));
    int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    for (const CFPoint& p : points) {
        const int x = RoundHalfAway(p.x), y = RoundHalfAway(p.y);
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // A negative width counts as 0, and one pixel is added on each side: width 3 grows the box by
    // 4.
    const int grow = std::clamp(width, 0, 1 << 24) + 1;
    raster->SetBounds(left - grow, top - grow, right + grow, bottom + grow);
    return raster;
}

} // namespace

std::unique_ptr<COutlineRaster> COutlineRaster::FromLineSegment(float x0, float y0, float x1,
                                                                float y1, int width) {
    const CFPoint a(x0, y0), b(x1, y1);
    const CFPoint run[2] = {b, a};
    COutlinePolygonBuilder builder(a);
    builder.AddPolyline(run, 2);
    return SegmentRaster(builder.Finish(), {a, b}, width);
}

std::unique_ptr<COutlineRaster> COutlineRaster::FromQuadSegment(const CFPoint& p0,
                                                                const CFPoint& p1,
                                                                const CFPoint& p2, int width) {
    // The way back uses the same control point, so the curve retraces itself exactly and the
    // contour closes at p0.
    const CFPoint there[2] = {p1, p2}, back[2] = {p1, p0};
    COutlinePolygonBuilder builder(p0);
    builder.AddQuadSpline(there, 2);
    builder.AddQuadSpline(back, 2);
    return SegmentRaster(builder.Finish(), {p0, p2}, width);
}

// Contour and segment are only labels written into the grid, numbered in the outline being filled;
// the edges come from this raster's own contour 0.
void COutlineRaster::ScanIntoGrid(CSegmentGrid& grid, int width, int32_t contour, int32_t segment) {
    const int rows = grid.Height();
    if (m_bounds.bottom <= 0 || rows <= 0 || m_contours.empty())
        return;
    RasterEdgeTable table;
    BuildOffsetEdges(0, rows, width, table);
    if (table.edges.empty())
        return;
    int first = INT32_MAX, last = INT32_MIN;
    for (const RasterEdge& e : table.edges) {
        first = std::min(first, e.topRow);
        last = std::max(last, e.endRow);
    }
    // The scan runs from the grid's first row to the row at the bottom
    // bound; rows outside the grid are passed over, not written.
    const int begin = std::max(first, 0);
    // Edges end before their endRow, so last is already exclusive, while the bottom bound is a row
    // still scanned and needs the 1.
    const int end = std::min({last, rows, m_bounds.bottom + 1});
    std::vector<CGridEdge> active;
    for (int row = begin; row < end; ++row) {
        // The first row always builds the list, since edges may have begun above the grid. After
        // that the pairs hold until a row where some edge begins or ends.
        bool changed = row == begin;
        for (const RasterEdge& e : table.edges) {
            if (e.topRow == row || e.endRow == row) {
                changed = true;
                break;
            }
        }
        if (changed) {
            active.clear();
            for (const RasterEdge& e : table.edges) {
                if (e.topRow <= row && row < e.endRow) {
                    const double slope = e.Slope();
                    // Taken from the edge's top, which also covers a start above the grid: topRow
                    // -3, topX 10 and slope 0.5 give 11.5 on row 0. It drops any rounding gathered
                    // by the row steps too.
                    active.push_back({e.topX + slope * (row - e.topRow), slope, e.direction});
                }
            }
            PairEdges(active);
        }
        // An edge left without a partner fills nothing.
        for (size_t i = 0; i + 1 < active.size(); i += 2) {
            // Both ends are inclusive: x of 2.4 and 5.5 fill columns 2 to 6. A span wholly beside
            // the grid leaves from above to, and the loop does not run.
            const int from = std::max(EdgeColumn(active[i].x), 0);
            const int to = std::min(EdgeColumn(active[i + 1].x), grid.Width() - 1);
            for (int column = from; column <= to; ++column)
                grid.Push(column, row, contour, segment);
        }
        // Stepped after the row is written, so x is right for the next row unless that row
        // rebuilds the list.
        for (CGridEdge& e : active)
            e.x += e.slope;
    }
}

void COutlineRaster::FillSegmentGrid(CSegmentGrid& grid, int width) {
    for (int c = 0; c < ContourCount(); ++c) {
        CPolygonReader reader(m_contours[size_t(c)].polygon);
        CFPoint current = reader.Start();
        // Restarts for each contour but runs on across its polylines and splines, and counts a
        // segment even if it reaches no pixel, as the index into the contour's list does.
        int32_t segment = 0;
        int type, count;
        const uint8_t* points;
        while (reader.Next(type, count, points)) {
            if (type == kOutlinePolyline) {
                for (int i = 0; i < count; ++i, ++segment) {
                    const CFPoint p = ReadPoint(points + 8 * size_t(i));
                    FromLineSegment(current.x, current.y, p.x, p.y, width)
                        ->ScanIntoGrid(grid, width, c, segment);
                    current = p;
                }
                continue;
            }
            for (int i = 0; i + 1 < count; ++i, ++segment) {
                const CFPoint control = ReadPoint(points + 8 * size_t(i));
                const CFPoint next = ReadPoint(points + 8 * size_t(i + 1));
                // The same midpoint rule as in BuildSegmentLists; change the two together.
                const CFPoint end = i + 2 < count ? (control + next) * 0.5f : next;
                FromQuadSegment(current, control, end, width)
                    ->ScanIntoGrid(grid, width, c, segment);
                current = end;
            }
        }
    }
}
