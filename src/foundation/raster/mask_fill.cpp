#include "foundation/raster/mask_fill.h"

#include "foundation/raster/byte_mask.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Whole-pixel coordinates beyond this are held to it: far outside any mask,
// and small enough that x x 256 and the slopes stay exact in 64 bits.
constexpr int64_t kMaxCorner = int64_t(1) << 24;

// One non-horizontal edge: rows top .. bottom - 1, x at the top row and the
// slope per row in 24.8 fixed point.
struct CEdge {
    int64_t top;
    int64_t bottom;
    int64_t x;
    int64_t slope;
};

// The scanline converter that the hard fill and the span list share: edges
// sorted by their top row, crossed row by row, taken in pairs of increasing
// x (even-odd rule).
class CEdgeTable {
public:
    void Add(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
        if (y0 == y1)
            return;
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        // Division truncating toward zero, as the 24.8 slope is defined.
        m_edges.push_back(CEdge{y0, y1, x0 * 256, (x1 - x0) * 256 / (y1 - y0)});
    }

    void AddPolygon(const POINT* points, size_t count, int64_t dx, int64_t dy) {
        for (size_t i = 0; i < count; ++i) {
            const POINT& a = points[i];
            const POINT& b = points[(i + 1) % count];
            Add(a.x + dx, a.y + dy, b.x + dx, b.y + dy);
        }
    }

    // Calls fn(row, start, end) for every pair of crossings of the rows
    // firstRow .. endRow - 1: start = the first x rounded up, end = the
    // second x rounded down, so pixels start .. end - 1 lie between them.
    template <class Fn> void Scan(int64_t firstRow, int64_t endRow, Fn fn) {
        if (m_edges.empty())
            return;
        std::sort(m_edges.begin(), m_edges.end(),
                  [](const CEdge& a, const CEdge& b) { return a.top < b.top; });
        int64_t bottom = m_edges.front().bottom;
        for (const CEdge& e : m_edges)
            bottom = std::max(bottom, e.bottom);
        const int64_t from = std::max(firstRow, m_edges.front().top);
        const int64_t to = std::min(endRow, bottom);
        std::vector<const CEdge*> active;
        std::vector<int64_t> crossings;
        size_t next = 0;
        for (int64_t y = from; y < to; ++y) {
            while (next < m_edges.size() && m_edges[next].top <= y)
                active.push_back(&m_edges[next++]);
            std::erase_if(active, [y](const CEdge* e) { return e->bottom <= y; });
            crossings.clear();
            // x at row y directly: the same value as adding the slope once
            // per row from the top, without walking rows that are clipped.
            for (const CEdge* e : active)
                crossings.push_back(e->x + e->slope * (y - e->top));
            std::sort(crossings.begin(), crossings.end());
            for (size_t i = 0; i + 1 < crossings.size(); i += 2)
                fn(y, (crossings[i] + 255) >> 8, crossings[i + 1] >> 8);
        }
    }

private:
    std::vector<CEdge> m_edges;
};

bool ToCorner(const CFPoint& p, POINT& out) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return false;
    // Truncation toward zero, held to the corner range.
    const auto hold = [](float v) {
        return int32_t(
            std::clamp<double>(std::trunc(double(v)), -double(kMaxCorner), double(kMaxCorner)));
    };
    out = POINT{hold(p.x), hold(p.y)};
    return true;
}

// The spans of the polygon toggled in the bytes: 0 becomes 255, anything
// else 0, clipped to the map.
void ToggleSpans(const CIntPolygon& polygon, uint8_t* bytes, int width, int height,
                 std::vector<CMaskSpan>& spans) {
    spans.clear();
    PolygonToSpans(polygon, spans);
    for (const CMaskSpan& s : spans) {
        if (s.row < 0 || s.row >= height)
            continue;
        const int first = std::max(s.first, 0);
        const int end = std::min<int64_t>(int64_t(s.first) + s.length, width);
        uint8_t* row = bytes + size_t(s.row) * size_t(width);
        for (int x = first; x < end; ++x)
            row[x] = row[x] ? 0 : 255;
    }
}

} // namespace

void FillRegionsHard(const std::vector<std::vector<CFPoint>>& regions, CByteMask& target) {
    if (!target.HasData())
        return;
    target.Fill(0);
    CEdgeTable table;
    CIntPolygon corners;
    for (const std::vector<CFPoint>& region : regions) {
        corners.resize(region.size());
        bool finite = true;
        for (size_t i = 0; i < region.size() && finite; ++i)
            finite = ToCorner(region[i], corners[i]);
        if (finite)
            table.AddPolygon(corners.data(), corners.size(), -int64_t(target.left),
                             -int64_t(target.top));
    }
    const int64_t width = target.width;
    uint8_t* bytes = target.Data();
    table.Scan(0, target.height, [&](int64_t y, int64_t start, int64_t end) {
        if (end < start)
            end = start + 1;
        start = std::max<int64_t>(start, 0);
        end = std::min(end, width);
        if (start < end)
            std::memset(bytes + y * width + start, 255, size_t(end - start));
    });
}

void PolygonToSpans(const CIntPolygon& polygon, std::vector<CMaskSpan>& spans) {
    CEdgeTable table;
    table.AddPolygon(polygon.data(), polygon.size(), 0, 0);
    table.Scan(-kMaxCorner, kMaxCorner, [&](int64_t y, int64_t start, int64_t end) {
        if (end > start)
            spans.push_back(CMaskSpan{int32_t(start), int32_t(y), int32_t(end - start)});
    });
}

int TraceMaskContours(uint8_t* bytes, int width, int height, CIntPolygonList& polygons) {
    if (!bytes || width <= 0 || height <= 0)
        return 1;
    const auto isSet = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height &&
               bytes[size_t(y) * size_t(width) + size_t(x)] != 0;
    };
    const size_t firstPolygon = polygons.size();
    // Every (corner, direction) state is left at most once on one boundary.
    const int64_t maxSteps = (int64_t(width) + 1) * (int64_t(height) + 1) * 4;
    std::vector<CMaskSpan> spans;
    for (int y0 = 0; y0 < height; ++y0) {
        for (int x0 = 0; x0 < width; ++x0) {
            if (!bytes[size_t(y0) * size_t(width) + size_t(x0)])
                continue;
            // The top-left corner of the first set pixel, reached moving up
            // with the set pixel on the right.
            CIntPolygon polygon;
            int cx = x0, cy = y0, dx = 0, dy = -1;
            for (int64_t step = 0; step < maxSteps; ++step) {
                const bool aheadLeft =
                    isSet(cx + (dx + dy + 2) / 2 - 1, cy + (dy - dx + 2) / 2 - 1);
                const bool aheadRight =
                    isSet(cx + (dx - dy + 2) / 2 - 1, cy + (dx + dy + 2) / 2 - 1);
                int nx = -dy, ny = dx; // turn right
                if (aheadLeft) {
                    nx = dy;
                    ny = -dx;
                } else if (aheadRight) {
                    nx = dx;
                    ny = dy;
                }
                // Only corners where the outline turns: straight runs add
                // nothing the fill or the booleans could use.
                if (nx != dx || ny != dy)
                    polygon.push_back(POINT{cx, cy});
                cx += nx;
                cy += ny;
                dx = nx;
                dy = ny;
                // A diagonal pinch can lead back through the start corner in
                // another direction; the boundary is closed only when it
                // arrives the way it first left.
                if (cx == x0 && cy == y0 && dx == 0 && dy == -1)
                    break;
            }
            ToggleSpans(polygon, bytes, width, height, spans);
            if (!polygon.empty())
                polygons.push_back(std::move(polygon));
        }
    }
    if (polygons.size() > firstPolygon)
        std::reverse(polygons[firstPolygon].begin(), polygons[firstPolygon].end());
    return 1;
}

int TraceByteMaskContours(CByteMask& mask, CIntPolygonList& polygons) {
    return TraceMaskContours(mask.Data(), mask.width, mask.height, polygons);
}
