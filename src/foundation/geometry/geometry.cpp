/*
 * Does the 2-D and 3-D arithmetic for points, vectors and rectangles, and writes and reads them as
 * plain runs of floats. Apart from the CFPoint and CFRect methods and the scaling functions, which
 * change their own object or argument, results come back by value or through an out reference,
 * often with an int that says whether a crossing or containment was found. The deepest path is the
 * distance to a quadratic curve: it sets up a cubic, whose root is found by clipping and splitting
 * the cubic again and again. No state is kept between calls, so the functions can be called in any
 * order.
 */
#include "foundation/geometry/geometry.h"

#include "foundation/geometry/int_conversions.h"
#include "foundation/io/archive.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Each edge of out is computed from the same edge of a and b, so out may be one of the inputs.
// Rectangles that only touch, such as one ending at 10 and one starting at 10, count as not
// overlapping.
bool IntersectRect(RECT& out, const RECT& a, const RECT& b) {
    out.left = std::max(a.left, b.left);
    out.top = std::max(a.top, b.top);
    out.right = std::min(a.right, b.right);
    out.bottom = std::min(a.bottom, b.bottom);
    if (out.left >= out.right || out.top >= out.bottom) {
        out = RECT{0, 0, 0, 0};
        return false;
    }
    return true;
}

bool UnionRect(RECT& out, const RECT& a, const RECT& b) {
    if (IsRectEmpty(a) || IsRectEmpty(b)) {
        if (IsRectEmpty(a) && IsRectEmpty(b)) {
            out = RECT{0, 0, 0, 0};
            return false;
        }
        // An empty rectangle still has coordinates, so it must be left out here or its position
        // would stretch the union.
        out = IsRectEmpty(a) ? b : a;
        return true;
    }
    out = RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom)};
    return true;
}

float SqrtFloat(float v) {
    return std::sqrt(v);
}

float CFPoint::Length() const {
    return std::sqrt(x * x + y * y);
}

void CFPoint::Normalize() {
    const float sq = x * x + y * y;
    // Lengths up to 1e-8 are left as they are, which avoids dividing by zero. The negated test
    // also sends NaN this way.
    if (!(sq > 1e-16f))
        return;
    const float r = 1.0f / std::sqrt(sq);
    x *= r;
    y *= r;
}

// Equality has a tolerance of 0.0001 per axis, so it is not transitive: a may equal b and b equal
// c while a differs from c. Don't use it for hashing or sorting.
bool CVector3::operator==(const CVector3& v) const {
    return std::fabs(x - v.x) < 0.0001f && std::fabs(y - v.y) < 0.0001f &&
           std::fabs(z - v.z) < 0.0001f;
}

// The products go into locals first, so out may be a or b. Its w stays as it was.
void Vector3Cross(const CVector3& a, const CVector3& b, CVector3& out) {
    const float x = a.y * b.z - a.z * b.y;
    const float y = a.z * b.x - a.x * b.z;
    const float z = a.x * b.y - a.y * b.x;
    out.x = x;
    out.y = y;
    out.z = z;
}

float Vector3Distance(const CVector3& a, const CVector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return SqrtFloat(dx * dx + dy * dy + dz * dz);
}

// t is not clamped, and the blended normal is not brought back to unit length; a caller that needs
// a unit normal must normalize it.
void InterpolateMeshVertex(const CMeshVertex& a, const CMeshVertex& b, CMeshVertex& out, float t) {
    const float s = 1.0f - t;
    out.texCoord.x = s * a.texCoord.x + t * b.texCoord.x;
    out.texCoord.y = s * a.texCoord.y + t * b.texCoord.y;
    out.position.x = s * a.position.x + t * b.position.x;
    out.position.y = s * a.position.y + t * b.position.y;
    out.position.z = s * a.position.z + t * b.position.z;
    out.normal.x = s * a.normal.x + t * b.normal.x;
    out.normal.y = s * a.normal.y + t * b.normal.y;
    out.normal.z = s * a.normal.z + t * b.normal.z;
}

// --- CFRect -----------------------------------------------------------------

CFRect::CFRect(const RECT& r)
    : left(float(r.left)), right(float(r.right)), top(float(r.top)), bottom(float(r.bottom)) {}

// All four edges count as inside, unlike the integer PtInRect, which leaves out right and bottom.
// With left greater than right nothing is inside, so call NormalizeRect first on a rectangle whose
// edges may be swapped.
int CFRect::PtInRect(float x, float y) const {
    return (left <= x && x <= right && top <= y && y <= bottom) ? 1 : 0;
}

// Exact comparison, without the tolerance that CVector3 uses.
bool CFRect::operator==(const CFRect& r) const {
    return left == r.left && right == r.right && top == r.top && bottom == r.bottom;
}

CFPoint CFRect::CenterPoint() const {
    return CFPoint((left + right) / 2, (top + bottom) / 2);
}

// Each side moves by the full amount, so the width grows by 2 dx. Negative values shrink the
// rectangle and can swap its edges.
void CFRect::InflateRect(float dx, float dy) {
    left -= dx;
    top -= dy;
    right += dx;
    bottom += dy;
}

void CFRect::OffsetRect(float dx, float dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
}

// The casts drop the fraction towards zero, so both 0.7 and -0.7 become 0. The edges must fit in
// int32.
POINT CFRect::TopLeft() const {
    return POINT{int32_t(left), int32_t(top)};
}
POINT CFRect::BottomRight() const {
    return POINT{int32_t(right), int32_t(bottom)};
}
RECT CFRect::ToRect() const {
    return RECT{int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
}

// t is not clamped: values outside 0 to 1 extrapolate. Each edge reads only its own counterparts,
// so a or b may be this rectangle.
void CFRect::Lerp(const CFRect& a, const CFRect& b, float t) {
    left = a.left + (b.left - a.left) * t;
    right = a.right + (b.right - a.right) * t;
    top = a.top + (b.top - a.top) * t;
    bottom = a.bottom + (b.bottom - a.bottom) * t;
}

void CFRect::NormalizeRect() {
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

// Starts from the first point rather than from zero, so the origin is not drawn into the box.
CFRect BoundingRectOfPoints(const CFPoint* points, int count) {
    CFRect r;
    r.left = r.right = points[0].x;
    r.top = r.bottom = points[0].y;
    for (int i = 1; i < count; ++i) {
        r.left = std::min(r.left, points[i].x);
        r.right = std::max(r.right, points[i].x);
        r.top = std::min(r.top, points[i].y);
        r.bottom = std::max(r.bottom, points[i].y);
    }
    return r;
}

// --- archive forms ----------------------------------------------------------

CArchive& operator<<(CArchive& ar, const CFPoint& p) {
    return ar << p.x << p.y;
}
CArchive& operator>>(CArchive& ar, CFPoint& p) {
    return ar >> p.x >> p.y;
}
CArchive& operator<<(CArchive& ar, const CVector3& v) {
    return ar << v.x << v.y << v.z;
}
CArchive& operator>>(CArchive& ar, CVector3& v) {
    return ar >> v.x >> v.y >> v.z;
}
// The order left, right, top, bottom is the stored format, and the reader below must keep to the
// same one.
CArchive& operator<<(CArchive& ar, const CFRect& r) {
    return ar << r.left << r.right << r.top << r.bottom;
}
CArchive& operator>>(CArchive& ar, CFRect& r) {
    return ar >> r.left >> r.right >> r.top >> r.bottom;
}

// --- points -----------------------------------------------------------------

POINT FPointToPoint(const CFPoint& p) {
    return POINT{TruncToInt32(p.x), TruncToInt32(p.y)};
}
// A float holds whole numbers exactly only up to 16777216; larger coordinates may be rounded.
CFPoint PointToFPoint(const POINT& p) {
    return CFPoint(float(p.x), float(p.y));
}

// Edges are rounded one by one, halves away from zero, so rectangles that share an edge still
// share it afterwards. The width can differ from the scaled width: 1 to 4 at 0.5 becomes 1 to 2.
void ScaleRect(RECT& r, float factor) {
    r.left = int32_t(std::lround(r.left * factor));
    r.top = int32_t(std::lround(r.top * factor));
    r.right = int32_t(std::lround(r.right * factor));
    r.bottom = int32_t(std::lround(r.bottom * factor));
}

void ScalePoint(POINT& p, int factor) {
    p.x *= factor;
    p.y *= factor;
}

float PointDistance(const POINT& a, const POINT& b) {
    const float dx = float(a.x - b.x), dy = float(a.y - b.y);
    return std::sqrt(dx * dx + dy * dy);
}

float PointFPointDistance(const POINT& a, const CFPoint& b) {
    const float dx = float(a.x) - b.x, dy = float(a.y) - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

float FPointDistance(const CFPoint& a, const CFPoint& b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// t is the position of the foot of the perpendicular as a fraction of the segment. For p (3,4) and
// a segment from (0,0) to (10,0), t is 30 / 100 = 0.3, out is (3,0) and the distance 4. Outside 0
// to 1 the nearer end is taken.
float NearestPointOnSegment(const CFPoint& p, const CFPoint& a, const CFPoint& b, CFPoint& out) {
    const CFPoint d = b - a;
    const float dd = FPointDot(d, d);
    // A segment of zero length has only its end point to offer.
    const float t = dd > 0.0f ? FPointDot(p - a, d) / dd : 0.0f;
    if (t < 0.0f || dd <= 0.0f) {
        out = a;
        return FPointDistance(p, a);
    }
    if (t >= 1.0f) {
        out = b;
        return FPointDistance(p, b);
    }
    out = a + d * t;
    return FPointDistance(p, out);
}

// As NearestPointOnSegment, but t is not clamped, so out can lie beyond a or b. When a and b
// coincide, out is a.
float ProjectPointOnLine(const CFPoint& p, const CFPoint& a, const CFPoint& b, CFPoint& out) {
    const CFPoint d = b - a;
    const float dd = FPointDot(d, d);
    const float t = dd > 0.0f ? FPointDot(p - a, d) / dd : 0.0f;
    out = a + d * t;
    return FPointDistance(p, out);
}

// Treats both pairs as endless lines. Parallel lines give 0, but out is still set, to the mean of
// the four points, so a caller that ignores the result gets a usable point.
int IntersectLines(const CFPoint& p1, const CFPoint& p2, const CFPoint& p3, const CFPoint& p4,
                   CFPoint& out) {
    const float e = (p2.x - p1.x) * (p3.y - p4.y) - (p4.x - p3.x) * (p1.y - p2.y);
    if (std::fabs(e) < 1e-6f) {
        out.x = (p1.x + p2.x + p3.x + p4.x) / 4;
        out.y = (p1.y + p2.y + p3.y + p4.y) / 4;
        return 0;
    }
    // a and c are the constant terms of the two line equations, solved by Cramer's rule. For
    // (0,1)-(2,1) and (3,0)-(3,2), e is -4, a is 2 and c is -6, which gives (3,1).
    const float a = p2.x * p1.y - p1.x * p2.y;
    const float c = p3.y * p4.x - p3.x * p4.y;
    out.x = ((p2.x - p1.x) * c - (p4.x - p3.x) * a) / e;
    out.y = ((p3.y - p4.y) * a - (p1.y - p2.y) * c) / e;
    return 1;
}

static inline float Cross(const CFPoint& u, const CFPoint& v) {
    return u.x * v.y - u.y * v.x;
}

// Finds a crossing strictly inside both segments; meeting at an end does not count. out is written
// only when 1 is returned.
int SegmentCrossPoint(float ax, float ay, float bx, float by, const CFPoint& c, const CFPoint& d,
                      CFPoint& out) {
    const CFPoint a(ax, ay);
    const CFPoint r(bx - ax, by - ay);
    const CFPoint q = d - c;
    const float f = r.x * q.y - r.y * q.x;
    if (std::fabs(f) <= 1e-6f)
        return 0;
    const CFPoint ca = c - a;
    // t runs along a to b and s along c to d. For (0,0)-(4,0) against (1,-1)-(1,3), f is 16, t and
    // s are both 4 / 16 = 0.25, and out is (1,0).
    const float t = Cross(ca, q) / f;
    if (!(t > 1e-6f && t < 0.999999f))
        return 0;
    const float s = Cross(ca, r) / f;
    if (!(s > 1e-6f && s < 0.999999f))
        return 0;
    out = a + r * t;
    return 1;
}

int SegmentIntersection(const CFPoint& p1, const CFPoint& p2, const CFPoint& p3, const CFPoint& p4,
                        CFPoint& out) {
    const float e = (p4.x - p3.x) * (p2.y - p1.y) - (p4.y - p3.y) * (p2.x - p1.x);
    if (std::fabs(e) <= 1e-6f)
        return 0;
    const float a = ((p4.x - p3.x) * (p3.y - p1.y) - (p4.y - p3.y) * (p3.x - p1.x)) / e;
    // out is set before the range tests, so it holds the crossing of the endless lines even when 0
    // is returned, except for parallel lines. It must not be one of the four points, because b is
    // computed from them afterwards.
    out = p1 + (p2 - p1) * a;
    if (a < 1e-6f || a > 0.999999f)
        return 0;
    const float b = ((p2.y - p1.y) * (p3.x - p1.x) - (p2.x - p1.x) * (p3.y - p1.y)) / -e;
    return (b >= 1e-6f && b <= 0.999999f) ? 1 : 0;
}

int SegmentIntersectParams(const CFPoint& a, const CFPoint& b, const CFPoint& c, const CFPoint& d,
                           float& s, float& u) {
    // Shared end points are settled first by exact comparison, which gives parameters of exactly 0
    // or 1 and also reports collinear segments that meet there.
    if (a == c) {
        s = 0;
        u = 0;
        return 1;
    }
    if (a == d) {
        s = 0;
        u = 1;
        return 1;
    }
    if (c == b) {
        s = 1;
        u = 0;
        return 1;
    }
    if (d == b) {
        s = 1;
        u = 1;
        return 1;
    }
    // Segments whose bounding boxes are apart cannot meet. s and u stay unset on this path.
    if (std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(c.x, d.x) < std::min(a.x, b.x) ||
        std::max(a.y, b.y) < std::min(c.y, d.y) || std::max(c.y, d.y) < std::min(a.y, b.y))
        return 0;
    const float v = (d.x - c.x) * (b.y - a.y) - (d.y - c.y) * (b.x - a.x);
    if (std::fabs(v) <= 1e-6f)
        return 0;
    s = ((d.x - c.x) * (c.y - a.y) - (d.y - c.y) * (c.x - a.x)) / v;
    u = ((b.y - a.y) * (c.x - a.x) - (b.x - a.x) * (c.y - a.y)) / -v;
    // The start is left out and the end included, so along a chain of segments a crossing at a
    // joint counts for the segment that ends there and not again for the next. s and u are set
    // even when this returns 0.
    return (s > 0 && s <= 1 && u > 0 && u <= 1) ? 1 : 0;
}

// A straight run gives 1 too, and so does a positive turn below 1e-6. From (0,0) over (1,0), going
// on to (1,1) gives 0, while (2,0) and (1,-1) give 1.
int IsTurnNonPositive(float ax, float ay, float bx, float by, float cx, float cy) {
    return ((bx - ax) * (cy - ay) - (by - ay) * (cx - ax)) < 1e-6f ? 1 : 0;
}

static inline bool StrictlyBetween(float v, float e, float f) {
    return (e < v && v < f) || (f < v && v < e);
}
static inline bool Between(float v, float e, float f) {
    return (e <= v && v <= f) || (f <= v && v <= e);
}

// Tests only the box around the segment, not the line itself; the caller must check collinearity.
// One axis has to be strictly between, which keeps out the corners, while the other may be equal,
// so that horizontal and vertical segments work.
int IsPointInSegmentBox(float px, float py, float ex, float ey, float fx, float fy) {
    if ((px == ex && py == ey) || (px == fx && py == fy))
        return 0;
    if (StrictlyBetween(px, ex, fx) && Between(py, ey, fy))
        return 1;
    if (Between(px, ex, fx) && StrictlyBetween(py, ey, fy))
        return 1;
    return 0;
}

static float DistanceToLine(float px, float py, float ex, float ey, float gx, float gy) {
    const float dx = gx - ex, dy = gy - ey;
    const float len = SqrtFloat(dx * dx + dy * dy);
    const float cross = std::fabs(dx * (py - ey) - dy * (px - ex));
    // A line of zero length is a point: the distance to it.
    if (len <= 0.0f)
        return SqrtFloat((px - ex) * (px - ex) + (py - ey) * (py - ey));
    return cross / len;
}

// Returns 1 or -1, never 0, so the result must be compared and not used as a truth value. The
// order of the segments matters: 6..8 against 5..15 on one line gives -1, the reverse gives 1.
int CollinearOverlap(float ax, float ay, float cx, float cy, float ex, float ey, float gx,
                     float gy) {
    if (DistanceToLine(ax, ay, ex, ey, gx, gy) > 0.001f ||
        DistanceToLine(cx, cy, ex, ey, gx, gy) > 0.001f)
        return -1;
    auto onOrIn = [&](float px, float py) {
        return (px == ex && py == ey) || (px == gx && py == gy) ||
               IsPointInSegmentBox(px, py, ex, ey, gx, gy);
    };
    // The first segment lying wholly within the second, ends included, is not reported as an
    // overlap.
    if (onOrIn(ax, ay) && onOrIn(cx, cy))
        return -1;
    // What is left is a partial overlap or the second segment inside the first. Segments that
    // share just one end point match none of these tests.
    if (IsPointInSegmentBox(ax, ay, ex, ey, gx, gy) ||
        IsPointInSegmentBox(cx, cy, ex, ey, gx, gy) ||
        IsPointInSegmentBox(ex, ey, ax, ay, cx, cy) || IsPointInSegmentBox(gx, gy, ax, ay, cx, cy))
        return 1;
    return -1;
}

// The point is inside when it lies on the same side of all three edges, so either winding works.
// Points on an edge give 0. The three products add up to twice the signed area: for (0,0), (4,0),
// (0,4) and the point (1,1) they are 4, 8 and 4.
static int XYInTriangle(const CFPoint& a, const CFPoint& b, const CFPoint& c, float x, float y) {
    const float c1 = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    const float c2 = (c.x - b.x) * (y - b.y) - (c.y - b.y) * (x - b.x);
    const float c3 = (a.x - c.x) * (y - c.y) - (a.y - c.y) * (x - c.x);
    if (c1 > 1e-6f && c2 > 1e-6f && c3 > 1e-6f)
        return 1;
    if (c1 < -1e-6f && c2 < -1e-6f && c3 < -1e-6f)
        return 1;
    return 0;
}

int IsPointInTriangle(const CFPoint& a, const CFPoint& b, const CFPoint& c, const CFPoint& p) {
    return XYInTriangle(a, b, c, p.x, p.y);
}

int IsXYInTriangle(const CFPoint* t, float x, float y) {
    return XYInTriangle(t[0], t[1], t[2], x, y);
}

// --- Bezier helpers ---------------------------------------------------------

static inline CFPoint Mix(const CFPoint& a, const CFPoint& b, float t) {
    return CFPoint((1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y);
}

// De Casteljau's construction: repeated mixing at t gives the control points of the part from 0 to
// t. All values are computed before out is written, so in and out may be the same array.
void SplitCubicBezierHead(const CFPoint* in, CFPoint* out, float t) {
    const CFPoint q0 = Mix(in[0], in[1], t), q1 = Mix(in[1], in[2], t), q2 = Mix(in[2], in[3], t);
    const CFPoint r0 = Mix(q0, q1, t), r1 = Mix(q1, q2, t);
    const CFPoint s = Mix(r0, r1, t);
    const CFPoint p0 = in[0];
    out[0] = p0;
    out[1] = q0;
    out[2] = r0;
    out[3] = s;
}

// The matching part from t to 1; here too in and out may be the same array, which the root search
// relies on.
void SplitCubicBezierTail(const CFPoint* in, CFPoint* out, float t) {
    const CFPoint q0 = Mix(in[0], in[1], t), q1 = Mix(in[1], in[2], t), q2 = Mix(in[2], in[3], t);
    const CFPoint r0 = Mix(q0, q1, t), r1 = Mix(q1, q2, t);
    const CFPoint s = Mix(r0, r1, t);
    const CFPoint p3 = in[3];
    out[0] = s;
    out[1] = r1;
    out[2] = q2;
    out[3] = p3;
}

namespace {

// The hull clipping halves or shrinks the interval each round; a curve that
// touches 0 along a whole stretch would recurse for ever without a limit.
constexpr int kMaxRootDepth = 48;

// The x of each control point is the parameter itself, in the original scale, so pieces need no
// mapping back. The curve stays within the hull of its control points, so it can cross 0 only
// where the hull meets the axis, and each round narrows lo to hi to that stretch.
float FindCubicRootAt(const CFPoint* curve, float lo, float hi, int depth) {
    if (depth > kMaxRootDepth || !(lo <= hi))
        return -1.0f;
    static const int kLines[6][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}, {1, 3}};
    // Starts inverted, so that if no line meets the axis the interval stays empty and the search
    // ends with -1.
    float smallest = 1.0f, largest = 0.0f;
    for (const auto& line : kLines) {
        const CFPoint& p = curve[line[0]];
        const CFPoint& q = curve[line[1]];
        // Both ends on the same side of the axis. Trying all six pairs includes every hull edge
        // without having to sort the points.
        if (p.y * q.y > 0.0f)
            continue;
        if (p.y == q.y) {
            // Both on the axis: the whole line touches 0.
            smallest = std::min({smallest, p.x, q.x});
            largest = std::max({largest, p.x, q.x});
            continue;
        }
        const float x = p.x - p.y * (q.x - p.x) / (q.y - p.y);
        smallest = std::min(smallest, x);
        largest = std::max(largest, x);
    }
    largest = std::min(largest, hi);
    smallest = std::max(smallest, lo);
    // Precise enough: the midpoint is returned, for example 0.424 for 0.420 to 0.428. This comes
    // before the emptiness test so that an interval inverted slightly by rounding still counts.
    // Past both tests hi is greater than lo, so the divisions below are by non-zero values.
    if (std::fabs(largest - smallest) < 0.01f)
        return (largest + smallest) / 2;
    if (largest < smallest)
        return -1.0f;
    if (!std::isfinite(smallest) || !std::isfinite(largest))
        return -1.0f;
    // Clipping that keeps over 80 percent of the interval is getting nowhere, often because there
    // are several crossings. Halving separates them, and the lower half is tried first. If neither
    // half gives a root, the clipped piece is still searched below.
    if (largest - smallest > 0.8f * (hi - lo)) {
        CFPoint head[4], tail[4];
        SplitCubicBezierHead(curve, head, 0.5f);
        SplitCubicBezierTail(curve, tail, 0.5f);
        const float m = (smallest + largest) / 2;
        float r = FindCubicRootAt(head, lo, m, depth + 1);
        if (r >= 0.0f && r <= 1.0f)
            return r;
        r = FindCubicRootAt(tail, m, largest, depth + 1);
        if (r >= 0.0f && r <= 1.0f)
            return r;
    }
    CFPoint piece[4];
    if (hi > largest) {
        // The second split works on the head, so its parameter is relative to that shorter piece.
        // To keep 0.2 to 0.5 of 0 to 1, the head is cut at 0.5 and its tail at 0.2 / 0.5 = 0.4.
        SplitCubicBezierHead(curve, piece, (largest - lo) / (hi - lo));
        if (lo < smallest)
            SplitCubicBezierTail(piece, piece, (smallest - lo) / (largest - lo));
    } else {
        SplitCubicBezierTail(curve, piece, (smallest - lo) / (hi - lo));
    }
    return FindCubicRootAt(piece, smallest, largest, depth + 1);
}

} // namespace

// The control points' x must be evenly spaced from lo to hi, and that range must lie within 0 to
// 1, since the search takes values outside it as failure.
float FindCubicRoot(const CFPoint* curve, float lo, float hi) {
    return FindCubicRootAt(curve, lo, hi, 0);
}

float QuadBezierDistance(const CFPoint& p, const CFPoint& p0, const CFPoint& p1, const CFPoint& p2,
                         CFPoint& out) {
    // Q(t) = p0 + 2 t A + t^2 B; the nearest point solves (Q - p) . Q' = 0,
    // a cubic in t: BB t^3 + 3 AB t^2 + (2 AA + DB) t + DA = 0.
    const CFPoint A = p1 - p0;
    const CFPoint B = CFPoint(p2.x - 2 * p1.x + p0.x, p2.y - 2 * p1.y + p0.y);
    const CFPoint D = p0 - p;
    const float bb = FPointDot(B, B);
    const float d0 = FPointDistance(p, p0);
    const float d2 = FPointDistance(p, p2);

    CFPoint onCurve = p0;
    // Larger than both end distances, so if no root is found an end point wins below.
    float dc = std::max(d0, d2) + 1.0f;
    if (bb > 0.0f) {
        const float c2 = 3 * FPointDot(A, B) / bb;
        const float c1 = (2 * FPointDot(A, A) + FPointDot(D, B)) / bb;
        const float c0 = FPointDot(D, A) / bb;
        // The cubic divided by BB, in Bernstein form with x evenly spaced. For p (1,3) and the
        // curve (0,0), (1,2), (2,0), c2 is -1.5, c1 1.375 and c0 -0.4375; the root is 0.5, the
        // curve point (1,1) and the distance 2.
        const CFPoint bern[4] = {CFPoint(0.0f, c0), CFPoint(1.0f / 3, c0 + c1 / 3),
                                 CFPoint(2.0f / 3, c0 + 2 * c1 / 3 + c2 / 3),
                                 CFPoint(1.0f, c0 + c1 + c2 + 1)};
        const float t = FindCubicRoot(bern, 0.0f, 1.0f);
        if (t != -1.0f) {
            onCurve = p0 + A * (2 * t) + B * (t * t);
            dc = FPointDistance(p, onCurve);
        }
    } else {
        // Control points evenly spaced on a line: the curve is the segment.
        dc = NearestPointOnSegment(p, p0, p2, onCurve);
    }
    // The equation also holds at a point of greatest distance, and the nearest point may be an end
    // where it does not hold, so the root has to beat both ends.
    if (dc <= d0 && dc <= d2) {
        out = onCurve;
        return dc;
    }
    if (d0 <= d2) {
        out = p0;
        return d0;
    }
    out = p2;
    return d2;
}
