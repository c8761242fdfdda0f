/*
 * Evaluates a piecewise linear curve and edits it with the mouse. The point list starts with one
 * entry and no operation here empties it, so the first and last point are read unchecked;
 * m_selected likewise stays a valid index. Mouse handling converts pixels to curve units with the
 * current scale: HitTest looks for a point, and InsertionIndex tries the line between the points
 * if none was hit.
 */
#include "effects/sfx/over_life_curve.h"

#include "foundation/geometry/int_conversions.h"
#include "foundation/io/archive.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {
// How near, in pixels, a click must come to a point or to the curve.
constexpr float kHitPixels = 3.0f;
// Compared with a strict less-than, so a distance of exactly 2 pixels still counts.
constexpr float kCurvePixels = 2.01f;
} // namespace

CCurve::CCurve() : m_points{CFPoint(0.0f, 10.0f)} {}

float CCurve::ValueAt(float x) const {
    const size_t n = m_points.size();
    if (x <= m_points.front().x)
        return m_points.front().y;
    if (x >= m_points.back().x)
        return m_points.back().y;
    for (size_t i = 0; i + 1 < n; ++i) {
        const CFPoint& a = m_points[i];
        const CFPoint& b = m_points[i + 1];
        // Where points share an x, the segment ending there matches first, so with ascending x a
        // zero-width segment never reaches the division below.
        if (a.x <= x && x <= b.x) {
            const float f = (x - a.x) / (b.x - a.x);
            return (1 - f) * a.y + f * b.y;
        }
    }
    return -1.0f;
}

void CCurve::SetPoints(const std::vector<CFPoint>& points) {
    if (points.empty())
        return;
    m_points = points;
    // Keeps the selected index if it still exists, else takes the last point: index 5 with 3 new
    // points becomes 2.
    m_selected = std::min<int>(m_selected, int(m_points.size()) - 1);
}

void CCurve::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << int32_t(m_points.size());
        for (const CFPoint& p : m_points)
            ar << p;
        return;
    }
    int32_t count = 0;
    ar >> count;
    if (ar.IsBad())
        return;
    if (count < 1 || count > kMaxStoredPoints) {
        ar.Fail("curve: point count " + std::to_string(count) + " outside 1.." +
                std::to_string(kMaxStoredPoints));
        return;
    }
    if (!ar.CheckCount(count, 8, "curve points"))
        return;
    // Reading into a local list leaves the current points untouched if the stream breaks off
    // midway.
    std::vector<CFPoint> points(static_cast<size_t>(count));
    for (CFPoint& p : points)
        ar >> p;
    if (ar.IsBad())
        return;
    m_points = std::move(points);
    m_selected = 0;
}

void CCurve::SetBounds(const RECT& bounds) {
    m_xMin = bounds.left;
    m_yMin = bounds.top;
    m_xMax = bounds.right;
    m_yMax = bounds.bottom;
}

RECT CCurve::GetBounds() const {
    return RECT{m_xMin, m_yMin, m_xMax, m_yMax};
}

void CCurve::SetGridStep(int x, int y) {
    m_gridX = std::max(x, 1);
    m_gridY = std::max(y, 1);
}

void CCurve::GetGridStep(int* xy) const {
    xy[0] = m_gridX;
    xy[1] = m_gridY;
}

int CCurve::HitTest(int mx, int my) {
    const float px = PixelsPerUnitX();
    const float py = PixelsPerUnitY();
    const float vx = float(mx) / px;
    const float vy = float(-my) / py;
    // Dividing by the scale keeps the tolerance at 3 pixels whatever the zoom: at 37 pixels per 20
    // units it is about 1.62 units.
    const float dx = kHitPixels / px;
    const float dy = kHitPixels / py;
    for (size_t i = 0; i < m_points.size(); ++i) {
        const CFPoint& p = m_points[i];
        if (vx >= p.x - dx && vx <= p.x + dx && vy >= p.y - dy && vy <= p.y + dy) {
            m_selected = int(i);
            return int(i);
        }
    }
    return -1;
}

int CCurve::InsertionIndex(const POINT& m) const {
    const float px = PixelsPerUnitX();
    const float py = PixelsPerUnitY();
    const float mx = float(m.x);
    const float my = float(-m.y);
    const CFPoint& first = m_points.front();
    const CFPoint& last = m_points.back();
    if (mx <= px * first.x - 1 && std::fabs(my - py * first.y) < kCurvePixels)
        return 0;
    if (mx >= px * last.x + 1 && std::fabs(my - py * last.y) < kCurvePixels)
        return int(m_points.size());
    for (size_t i = 0; i + 1 < m_points.size(); ++i) {
        const CFPoint a(px * m_points[i].x, py * m_points[i].y);
        const CFPoint b(px * m_points[i + 1].x, py * m_points[i + 1].y);
        // A pixel of clearance from both ends keeps x ascending after the insertion; a segment
        // narrower than 2 pixels takes no point.
        if (mx < a.x + 1 || mx > b.x - 1)
            continue;
        CFPoint nearest;
        NearestPointOnSegment(CFPoint(mx, my), a, b, nearest);
        if (FPointDistance(CFPoint(mx, my), nearest) < kCurvePixels)
            return int(i + 1);
    }
    return -1;
}

bool CCurve::InsertPointAt(const POINT& m) {
    if (HitTest(m.x, m.y) >= 0)
        return false;
    const int index = InsertionIndex(m);
    if (index < 0)
        return false;
    const CFPoint value(float(m.x) / PixelsPerUnitX(), float(-m.y) / PixelsPerUnitY());
    m_points.insert(m_points.begin() + index, value);
    m_selected = index;
    return true;
}

bool CCurve::IsOverCurve(const POINT& m) {
    if (HitTest(m.x, m.y) >= 0)
        return false;
    return InsertionIndex(m) >= 0;
}

POINT CCurve::DragSelected(int dy) {
    CFPoint& p = m_points[size_t(m_selected)];
    const float py = PixelsPerUnitY();
    // Window y runs down and values run up, hence the minus: at 1.2 pixels per unit, dragging down
    // by 12 lowers the value by 10.
    p.y -= float(dy) / py;
    p.y = std::clamp(p.y, float(m_yMin), float(m_yMax));
    p.x = std::clamp(p.x, float(m_xMin), float(m_xMax));
    return POINT{TruncToInt32(p.x * PixelsPerUnitX()) + m_originX,
                 m_originY - TruncToInt32(p.y * py)};
}

void CCurve::DeleteSelected() {
    if (m_points.size() < 2)
        return;
    m_points.erase(m_points.begin() + m_selected);
    // After the last point is removed the selection steps back by one; otherwise the following
    // point inherits the index.
    if (m_selected >= int(m_points.size()))
        m_selected = int(m_points.size()) - 1;
}

void CCurve::Reset() {
    if (m_points.size() < 2)
        return;
    // erase rather than resize(1): GCC 12 at -O3 warns of the growing path
    // resize also holds, which cannot run here.
    m_points.erase(m_points.begin() + 1, m_points.end());
    m_selected = 0;
}

void CCurve::ClampOrigin(const RECT& client) {
    const float px = PixelsPerUnitX();
    const float py = PixelsPerUnitY();
    // With the default layout and a client 400 wide, a is -175 and b is 205: the graph's right
    // edge stops 20 pixels inside the client, its left edge at 20. For a narrower graph a exceeds
    // b, and a non-negative b becomes both limits.
    const int a = client.right - TruncToInt32(float(m_xMax) * px) - 20;
    const int b = 20 - TruncToInt32(float(m_xMin) * px);
    const int lowX = std::min(a, b);
    const int highX = std::max(b, 0);
    if (m_originX < lowX)
        m_originX = lowX;
    else if (m_originX > highX)
        m_originX = highX;
    // For a client 300 high the defaults give g 132 and t 370: the bottom edge stops 48 pixels
    // above the client's bottom, the top edge at 10. When g exceeds t, a non-negative g is both
    // limits.
    const int g = client.bottom + TruncToInt32(float(m_yMin) * py) - 48;
    const int t = TruncToInt32(float(m_yMax) * py) + 10;
    const int lowY = std::max(g, 0);
    const int highY = std::max(g, t);
    if (m_originY < lowY)
        m_originY = lowY;
    else if (m_originY > highY)
        m_originY = highY;
}
