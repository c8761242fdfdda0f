/*
 * Keeps the control points of a curve with their ranges and derives the drawn curve from them.
 * SplineBezierControlPoints solves for the tangents at the points and turns them into Bezier
 * handles; SplinePieces flattens each segment, and BuildPolyline and CSplineCurve build on those
 * pieces. CSplineCurve caches them for Evaluate, and only its own SetPoints, assignment and
 * Rebuild refresh a filled cache. After any other change to the points or to linear, call Rebuild
 * or ClearCache. CCurveEditModel works on a plain CToneCurve, whose polyline is built anew for
 * each hit test.
 */
#include "foundation/geometry/tone_curve.h"

#include "foundation/geometry/bezier_curve.h"

#include <algorithm>
#include <cmath>

void CToneCurve::SetPoints(const CFPoint* p, int count) {
    points.assign(p, p + std::max(count, 0));
}

void CToneCurve::SetRange(float x0, float x1, float y0, float y1) {
    xMin = x0;
    xMax = x1;
    yMin = y0;
    yMax = y1;
}

void CToneCurve::SetRangeFromRect(const RECT& r) {
    SetRange(float(r.left), float(r.right), float(r.top), float(r.bottom));
}

// A range of zero extent maps every point onto the new range's start.
static float ScaleInto(float v, float from0, float from1, float to0, float to1) {
    const float extent = from1 - from0;
    return extent != 0.0f ? to0 + (v - from0) * (to1 - to0) / extent : to0;
}

// Moves the points but leaves xMin and xMax alone, so a second call would scale from the old range
// again; Rescale stores the new one.
void CToneCurve::ScaleX(float a, float b) {
    for (CFPoint& p : points)
        p.x = ScaleInto(p.x, xMin, xMax, a, b);
}

void CToneCurve::ScaleY(float c, float d) {
    for (CFPoint& p : points)
        p.y = ScaleInto(p.y, yMin, yMax, c, d);
}

// Both scalings read the old range, so SetRange has to follow them, and the clamps need the new
// range in place. std::clamp requires a <= b and c <= d.
void CToneCurve::Rescale(float a, float b, float c, float d) {
    ScaleX(a, b);
    ScaleY(c, d);
    SetRange(a, b, c, d);
    for (CFPoint& p : points) {
        p.x = std::clamp(p.x, xMin, xMax);
        p.y = std::clamp(p.y, yMin, yMax);
    }
}

void CToneCurve::FlipVertical() {
    // Mirrors about the middle of the y range: in 0 to 255 a y of 180 becomes 75.
    for (CFPoint& p : points)
        p.y = (yMin + yMax) - p.y;
}

bool CToneCurve::IsEqual(const CToneCurve& o) const {
    return linear == o.linear && xMin == o.xMin && xMax == o.xMax && yMin == o.yMin &&
           yMax == o.yMax && points == o.points;
}

int CToneCurve::InsertPoint(const CFPoint& p) {
    if (points.size() < 2)
        return -1;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        // The left end is excluded and the right end included. With points at x = 0, 60 and 120, a
        // new x of 60 goes in at index 1, before the old 60, while an x of 0 gives -1.
        if (points[i].x < p.x && p.x <= points[i + 1].x) {
            points.insert(points.begin() + std::ptrdiff_t(i + 1), p);
            return int(i + 1);
        }
    }
    return -1;
}

// Eliminates the sub-diagonal downwards, then substitutes back upwards. b is overwritten and the
// solution replaces rx and ry. Rows are not exchanged, so no pivot may become zero; the spline
// system meets this because each main entry exceeds the sum of its neighbours.
void SolveTridiagonalColumns(std::vector<double>& a, std::vector<double>& b, std::vector<double>& c,
                             std::vector<double>& rx, std::vector<double>& ry) {
    const size_t n = b.size();
    if (n == 0)
        return;
    for (size_t i = 1; i < n; ++i) {
        const double m = -a[i] / b[i - 1];
        b[i] += c[i - 1] * m;
        rx[i] += m * rx[i - 1];
        ry[i] += m * ry[i - 1];
    }
    rx[n - 1] /= b[n - 1];
    ry[n - 1] /= b[n - 1];
    for (size_t i = n - 1; i-- > 0;) {
        rx[i] = (rx[i] - c[i] * rx[i + 1]) / b[i];
        ry[i] = (ry[i] - c[i] * ry[i + 1]) / b[i];
    }
}

void SplineBezierControlPoints(const CFPoint* p, int n, std::vector<CFPoint>& out) {
    // Chord lengths serve as intervals. Coinciding points give a length of 0, which the overload
    // raises to its minimum.
    std::vector<double> h(n > 1 ? size_t(n) - 1 : 0);
    for (size_t i = 0; i < h.size(); ++i) {
        const double dx = double(p[i + 1].x) - p[i].x, dy = double(p[i + 1].y) - p[i].y;
        h[i] = std::sqrt(dx * dx + dy * dy);
    }
    SplineBezierControlPoints(p, n, h.data(), out);
}

void SplineBezierControlPoints(const CFPoint* p, int n, const double* intervals,
                               std::vector<CFPoint>& out) {
    out.clear();
    if (n <= 0)
        return;
    if (n == 1) {
        out.push_back(p[0]);
        return;
    }
    const size_t count = size_t(n);
    std::vector<double> h(count - 1);
    // A zero (or NaN) interval would divide by zero below.
    for (size_t i = 0; i + 1 < count; ++i)
        h[i] = intervals[i] > 0.000001 ? intervals[i] : 0.000001;
    std::vector<double> a(count), b(count), c(count), rx(count), ry(count);
    auto dx = [&](size_t i) { return double(p[i + 1].x) - p[i].x; };
    auto dy = [&](size_t i) { return double(p[i + 1].y) - p[i].y; };
    // The unknowns are the tangents at the points. The end rows, 2 T0 + T1 = 3 d / h and its
    // mirror image, make the second derivative zero at the ends.
    a[0] = 0, b[0] = 2, c[0] = 1;
    rx[0] = 3 * dx(0) / h[0];
    ry[0] = 3 * dy(0) / h[0];
    for (size_t i = 1; i + 1 < count; ++i) {
        // An interior row makes the second derivatives of the two segments meeting at point i
        // agree, weighted by their intervals.
        a[i] = h[i];
        b[i] = 2 * (h[i - 1] + h[i]);
        c[i] = h[i - 1];
        rx[i] = 3 * (h[i] / h[i - 1] * dx(i - 1) + h[i - 1] / h[i] * dx(i));
        ry[i] = 3 * (h[i] / h[i - 1] * dy(i - 1) + h[i - 1] / h[i] * dy(i));
    }
    const size_t last = count - 1;
    a[last] = 1, b[last] = 2, c[last] = 0;
    rx[last] = 3 * dx(last - 1) / h[last - 1];
    ry[last] = 3 * dy(last - 1) / h[last - 1];
    SolveTridiagonalColumns(a, b, c, rx, ry);
    for (size_t i = 0; i < count; ++i) {
        const CFPoint t{float(rx[i]), float(ry[i])};
        if (i > 0) {
            // A Bezier handle lies a third of the interval along the tangent. For the points (0,
            // 0) and (3, 0), h is 3 and both tangents are (1, 0), so the handles are (1, 0) and
            // (2, 0).
            const float k = float(h[i - 1] / 3);
            out.push_back(CFPoint(p[i].x - t.x * k, p[i].y - t.y * k));
        }
        out.push_back(p[i]);
        if (i < last) {
            const float k = float(h[i] / 3);
            out.push_back(CFPoint(p[i].x + t.x * k, p[i].y + t.y * k));
        }
    }
}

static std::vector<std::vector<CFPoint>> SplinePieces(const std::vector<CFPoint>& points) {
    std::vector<std::vector<CFPoint>> pieces;
    std::vector<CFPoint> control;
    SplineBezierControlPoints(points.data(), int(points.size()), control);
    // Anchors sit at every third index, so n points give n - 1 pieces, and fewer than two points
    // give none. Neighbouring pieces both hold the anchor they share.
    for (size_t i = 0; i + 3 < control.size(); i += 3) {
        std::vector<CFPoint> piece{control[i]};
        FlattenBezierSegment(&control[i], piece);
        piece.push_back(control[i + 3]);
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

std::vector<CFPoint> CToneCurve::BuildPolyline() const {
    if (linear || points.size() < 2)
        return points;
    std::vector<CFPoint> line;
    // Each piece's last point is dropped because the next piece starts with it; the final anchor
    // is added after the loop.
    for (const std::vector<CFPoint>& piece : SplinePieces(points))
        line.insert(line.end(), piece.begin(), piece.end() - 1);
    line.push_back(points.back());
    return line;
}

void CSplineCurve::SetPoints(const CFPoint* p, int count) {
    CToneCurve::SetPoints(p, count);
    Rebuild();
}

CSplineCurve& CSplineCurve::operator=(const CToneCurve& other) {
    CToneCurve::operator=(other);
    Rebuild();
    return *this;
}

// A non-linear curve of fewer than two points leaves the cache empty, so Evaluate rebuilds on each
// call and returns 0.
void CSplineCurve::Rebuild() {
    ClearCache();
    if (linear) {
        m_cache.push_back(points);
        return;
    }
    m_cache = SplinePieces(points);
}

static float EvaluatePiece(const std::vector<CFPoint>& line, float x, bool& found) {
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const CFPoint& a = line[i];
        const CFPoint& b = line[i + 1];
        // Only segments running to the right, or vertical ones at x, can match, and the first
        // match wins. From (10, 0) to (20, 40), x = 15 gives 20.
        if (a.x <= x && x <= b.x) {
            found = true;
            if (b.x == a.x)
                return a.y;
            return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
        }
    }
    found = false;
    return 0;
}

float CSplineCurve::Evaluate(float x) {
    if (m_cache.empty())
        Rebuild();
    for (const std::vector<CFPoint>& piece : m_cache) {
        // A piece that ends left of its start never passes this test. The empty check covers a
        // linear curve without points.
        if (piece.empty() || !(piece.front().x <= x && x <= piece.back().x))
            continue;
        bool found = false;
        return EvaluatePiece(piece, x, found);
    }
    return 0;
}

void CToneCurve::GetSplineNodes(CBezierNodeArray& out) const {
    out.clear();
    std::vector<CFPoint> control;
    SplineBezierControlPoints(points.data(), int(points.size()), control);
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        // Control points run anchor, outgoing, incoming, anchor, so node 1 has its anchor at index
        // 3 and its handles at 2 and 4. The outer handles of the two end nodes rest on their
        // anchors.
        const CFPoint& anchor = control[i * 3];
        CBezierNode node{};
        node.anchor = anchor;
        node.inHandle = i > 0 ? control[i * 3 - 1] : anchor;
        node.outHandle = i + 1 < n ? control[i * 3 + 1] : anchor;
        node.smooth = 1;
        out.push_back(node);
    }
}

HitTestResult CCurveEditModel::HitTest(const POINT& p) const {
    const float px = float(p.x), py = float(p.y);
    for (size_t i = 0; i < curve.points.size(); ++i) {
        const CFPoint& c = curve.points[i];
        // The square is half open: a point at x = 10 takes pixels 6 to 13. Where squares overlap,
        // the lower index wins.
        if (px >= c.x - 4 && px < c.x + 4 && py >= c.y - 4 && py < c.y + 4)
            return HitTestResult{0, int32_t(i), 0, 0};
    }
    const std::vector<CFPoint> line = curve.BuildPolyline();
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const CFPoint& a = line[i];
        const CFPoint& b = line[i + 1];
        if (!(a.x <= px && px <= b.x))
            continue;
        const float y = b.x != a.x ? a.y + (b.y - a.y) * (px - a.x) / (b.x - a.x) : a.y;
        // The distance is measured vertically, not at right angles to the curve. A segment that is
        // too far away does not end the search, since a later one may also span px.
        if (std::fabs(y - py) < 8)
            return HitTestResult{1, -1, px, y};
    }
    return HitTestResult{2, -1, 0, 0};
}

void CCurveEditModel::DragSelectedPoint(float y) {
    if (selected < 0 || size_t(selected) >= curve.points.size())
        return;
    // Only y moves, so the points keep their order in x. The rectangle needs top <= bottom for
    // std::clamp.
    curve.points[size_t(selected)].y = std::clamp(y, float(rect.top), float(rect.bottom));
}
