#include "foundation/geometry/ellipse_arc.h"

#include "foundation/geometry/angles.h"
#include "foundation/geometry/bezier_curve.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/geometry/matrix.h"

#include <cmath>
#include <cstdlib>

namespace {

// A tangent meeting point this close to the ellipse makes the piece's
// quadratic indistinguishable from the arc at the canvas's resolution.
constexpr float kPieceTolerance = 0.05f;
// Sixteen halvings bring a span of 65536 degrees (182 turns) under the
// 1-degree piece; a longer span stops there instead of halving without end.
constexpr int kMaxDepth = 16;

bool IsWithin(float v, float a, float b) {
    return (a <= v && v <= b) || (b <= v && v <= a);
}

// Rectangles come from mouse drags and stored figures: widen before
// subtracting so that no pair of int32 edges overflows.
int64_t Side(int32_t lo, int32_t hi) {
    return int64_t(hi) - int64_t(lo);
}

CFPoint RectCentre(const RECT& r) {
    return CFPoint(float((int64_t(r.left) + r.right) / 2), float((int64_t(r.top) + r.bottom) / 2));
}

} // namespace

CFPoint RaiseQuadraticHandle(const CFPoint& p, const CFPoint& q) {
    return p / 3.0f + q * 0.6666667f;
}

void CEllipseArcBuilder::Build(int32_t rx, int32_t ry, float startAngle, float endAngle,
                               std::vector<CFPoint>& out) {
    radiusX = rx;
    radiusY = ry;
    points = &out;
    // An angle that is not a number never halves under 1 degree.
    if (!std::isfinite(startAngle) || !std::isfinite(endAngle))
        return;
    const float cs = std::cos(startAngle * kDegToRad);
    const float ss = std::sin(startAngle * kDegToRad);
    const float ce = std::cos(endAngle * kDegToRad);
    const float se = std::sin(endAngle * kDegToRad);
    out.emplace_back(float(rx) * cs, float(ry) * ss);
    Subdivide(startAngle, endAngle, cs, ss, ce, se);
}

void CEllipseArcBuilder::Subdivide(float s, float e, float cs, float ss, float ce, float se) {
    SubdivideAt(s, e, cs, ss, ce, se, 0);
}

void CEllipseArcBuilder::SubdivideAt(float s, float e, float cs, float ss, float ce, float se,
                                     int depth) {
    const float rx = float(radiusX), ry = float(radiusY);
    if (std::fabs(std::trunc(e - s)) <= 90.0f || depth >= kMaxDepth) {
        const CFPoint p(rx * cs, ry * ss);
        const CFPoint r(rx * ce, ry * se);
        CFPoint q;
        IntersectLines(p, p + CFPoint(-rx * ss, ry * cs), r, r + CFPoint(-rx * se, ry * ce), q);
        const CFPoint onEllipse = PointToward(cs, ss, ce, se, q);
        if (FPointDistance(q, onEllipse) < kPieceTolerance || std::trunc(s - e) == 0.0f ||
            depth >= kMaxDepth) {
            points->push_back(q);
            points->push_back(r);
            return;
        }
    }
    const float h = (s + e) * 0.5f;
    float ch = 0, sh = 0;
    HalfAngle(h, cs, ss, ce, se, ch, sh);
    SubdivideAt(s, h, cs, ss, ch, sh, depth + 1);
    SubdivideAt(h, e, ch, sh, ce, se, depth + 1);
}

CFPoint CEllipseArcBuilder::PointToward(float cs, float ss, float ce, float se,
                                        const CFPoint& q) const {
    const float rx = float(radiusX), ry = float(radiusY);
    const float d = std::sqrt(q.x * q.x * ry * ry + q.y * q.y * rx * rx);
    // q at the centre (or a flat ellipse) points nowhere; the centre is then
    // as far from q as any point of the ellipse can be said to be.
    if (!(d > 0))
        return CFPoint(0, 0);
    const float c = std::fabs(q.x) * ry / d;
    const float n = std::fabs(q.y) * rx / d;
    const float x = IsWithin(c, cs, ce) ? rx * c : -rx * c;
    const float y = IsWithin(n, ss, se) ? ry * n : -ry * n;
    return CFPoint(x, y);
}

void CEllipseArcBuilder::HalfAngle(float h, float cs, float ss, float ce, float se, float& ch,
                                   float& sh) {
    // k is cos(s + e) = cos 2h; the half-angle formulas give |cos h| and
    // |sin h|, and h's quadrant gives the signs.
    const float k = cs * ce - ss * se;
    ch = std::sqrt(std::fabs(1.0f + k) * 0.5f);
    sh = std::sqrt(std::fabs(1.0f - k) * 0.5f);
    if ((h > 90 && h < 270) || (h > 450 && h < 630))
        ch = -ch;
    if ((h > 180 && h < 360) || (h > 540 && h < 720))
        sh = -sh;
}

void BuildEllipseArcPath(const RECT& rect, float startAngle, int pie, float endAngle,
                         CBezierPath& path) {
    const int64_t w = Side(rect.left, rect.right), h = Side(rect.top, rect.bottom);
    if (w <= 1 || h <= 1)
        return;
    const bool full = startAngle == 0.0f && endAngle == 360.0f;
    std::vector<CFPoint> arc;
    CEllipseArcBuilder builder;
    builder.Build(int32_t(w / 2), int32_t(h / 2), startAngle, endAngle, arc);
    if (arc.empty())
        return;
    const size_t pieces = arc.size() / 2;
    for (size_t k = 0; k <= pieces; ++k) {
        const CFPoint& p = arc[2 * k];
        const CFPoint in = k == 0 ? p : RaiseQuadraticHandle(p, arc[2 * k - 1]);
        const CFPoint out = k == pieces ? p : RaiseQuadraticHandle(p, arc[2 * k + 1]);
        path.AddNode(p.x, p.y, in, out);
    }
    if (!full && pie)
        path.AddNode(0, 0);
    path.Transform(TranslationMatrix(RectCentre(rect)));
}

void BuildEllipsePolygon(const RECT& rect, std::vector<CFPoint>& points) {
    const int64_t w = Side(rect.left, rect.right), h = Side(rect.top, rect.bottom);
    if (w <= 1 || h <= 1)
        return;
    points.clear();
    std::vector<CFPoint> arc;
    CEllipseArcBuilder builder;
    builder.Build(int32_t(w / 2), int32_t(h / 2), 0.0f, 360.0f, arc);
    const CFPoint c = RectCentre(rect);
    points.push_back(arc[0] + c);
    for (size_t k = 0; k + 2 < arc.size(); k += 2) {
        const CFPoint cubic[4] = {arc[k] + c, RaiseQuadraticHandle(arc[k], arc[k + 1]) + c,
                                  RaiseQuadraticHandle(arc[k + 2], arc[k + 1]) + c, arc[k + 2] + c};
        FlattenBezierSegment(cubic, points);
        points.push_back(cubic[3]);
    }
}
