#include "foundation/geometry/bezier_chain.h"

#include "foundation/geometry/bezier_curve.h"
#include "foundation/geometry/bezier_curve_p.h"

#include <cmath>

using namespace bezier_detail;

namespace {

// Each level halves the parameter range; 2^-24 is below a float's step near
// 1, and the cap ends the search where huge coordinates stop the halves'
// boxes from shrinking under 2 units.
constexpr int kMaxFractionDepth = 24;

float FindParamAtFraction(float x, float length, const CFPoint* s, float tolerance, float t0,
                          float t1, int depth) {
    const float m = (t0 + t1) * 0.5f;
    const CFRect box = BoundingRectOfPoints(s, 4);
    if ((box.Width() < 2 * tolerance && box.Height() < 2 * tolerance) || depth >= kMaxFractionDepth)
        return m;
    CFPoint a[4], b[4];
    SplitCubicBezier(s, a, b, 0.5f);
    const float la = GetBezierSegmentLength(a), lb = GetBezierSegmentLength(b);
    float r = x * length;
    if (r < la)
        return FindParamAtFraction(r / la, la, a, tolerance, t0, m, depth + 1);
    // A second half of no length has no fraction to find: all of it lies
    // at one point.
    if (!(lb > 0))
        return m;
    r = (r - la) / lb;
    if (r > 1)
        return t1;
    return FindParamAtFraction(r, lb, b, tolerance, m, t1, depth + 1);
}

// The segment holding fraction f of a chain with n segments and cumulative
// lengths cum, and f's fraction e of that segment. Joins closer than 0.001
// of the whole give e = 0; with no enclosing segment (f outside 0..1, or a
// chain of no length) e stays f, on segment 0 for f <= 0 and the last one
// otherwise.
void LocateFraction(const float* cum, int n, float f, int& segment, float& e) {
    const float total = cum[n];
    const float c = 1.0f / total;
    segment = f <= 0 ? 0 : n - 1;
    e = f;
    if (!(total > 0) || !std::isfinite(c))
        return;
    segment = f <= c * cum[0] ? 0 : n - 1;
    for (int i = 0; i < n; ++i) {
        const float lo = c * cum[i], hi = c * cum[i + 1];
        if (lo <= f && f <= hi) {
            segment = i;
            e = hi - lo < 0.001f ? 0.0f : (f - lo) / (hi - lo);
            return;
        }
    }
}

// De Casteljau evaluation of a Bezier curve of count control points.
CFPoint EvaluateControlPoints(const CFPoint* points, int count, float t) {
    CFPoint p[4];
    for (int i = 0; i < count; ++i)
        p[i] = points[i];
    for (int level = count - 1; level > 0; --level)
        for (int k = 0; k < level; ++k)
            p[k] = p[k] * (1.0f - t) + p[k + 1] * t;
    return p[0];
}

} // namespace

CFPoint LerpPoint(const CFPoint& a, const CFPoint& b, float t) {
    return a + (b - a) * t;
}

float GetBezierSegmentLength(const CFPoint* segment) {
    float length = 0;
    CFPoint previous = segment[0];
    FlattenCubic(segment, [&](const CFPoint& p, float) {
        length += FPointDistance(previous, p);
        previous = p;
    });
    return length + FPointDistance(previous, segment[3]);
}

float GetBezierChainLength(const CFPoint* chain, int count) {
    float length = 0;
    for (int i = 0; i < (count - 1) / 3; ++i)
        length += GetBezierSegmentLength(chain + 3 * i);
    return length;
}

float FindBezierParamAtFraction(const CFPoint* segment, float x) {
    // Negative fractions already settle on the first piece; NaN joins them.
    if (!(x >= 0))
        x = 0;
    return FindParamAtFraction(x, GetBezierSegmentLength(segment), segment, 1.0f, 0.0f, 1.0f, 0);
}

void SplitBezierSegmentAtFraction(const CFPoint* segment, float x, CFPoint* first,
                                  CFPoint* second) {
    CArcLengthTable table;
    BuildBezierLookup(segment, table);
    const float target = x * table.back().x;
    float t = table[0].y;
    for (size_t i = 0; i + 1 < table.size(); ++i) {
        const float len = table[i].x, nextLen = table[i + 1].x;
        if (len > target)
            continue;
        if (nextLen - len > 0.001f)
            t = table[i].y + (table[i + 1].y - table[i].y) * (target - len) / (nextLen - len);
        else
            t = table[i].y;
    }
    const CFPoint& p0 = segment[0];
    const CFPoint& p1 = segment[1];
    const CFPoint& p2 = segment[2];
    const CFPoint& p3 = segment[3];
    const CFPoint a = LerpPoint(p0, p1, t), b = LerpPoint(p1, p2, t), c = LerpPoint(p2, p3, t);
    const CFPoint d = LerpPoint(a, b, t), e = LerpPoint(b, c, t);
    const CFPoint m = LerpPoint(d, e, t);
    first[0] = a;
    first[1] = d;
    first[2] = m;
    second[0] = m;
    second[1] = e;
    second[2] = c;
}

bool SplitBezierChainAtFraction(const CFPoint* chain, int count, float x,
                                std::vector<CFPoint>& first, std::vector<CFPoint>& second) {
    first.clear();
    second.clear();
    const int n = (count - 1) / 3;
    if (n < 1)
        return false;
    std::vector<float> cum(size_t(n) + 1, 0.0f);
    for (int i = 0; i < n; ++i)
        cum[i + 1] = cum[i] + GetBezierSegmentLength(chain + 3 * i);
    int d = 0;
    float e = x;
    LocateFraction(cum.data(), n, x, d, e);

    CFPoint head[3], tail[3];
    SplitBezierSegmentAtFraction(chain + 3 * d, e, head, tail);
    first.assign(chain, chain + 3 * d + 1);
    first.insert(first.end(), head, head + 3);
    second.assign(tail, tail + 3);
    second.insert(second.end(), chain + 3 * d + 3, chain + 3 * n + 1);
    return true;
}

void GetCubicOffsetPoint(CFPoint& out, const CFPoint* segment, const CFPoint& tAndOffset,
                         float width) {
    const float t = tAndOffset.x, offset = tAndOffset.y;
    // The hodograph without its degree factor; where it vanishes the next
    // differences give the direction. Approached from below t (the upper
    // half, t = 1 in particular) each further order points backwards, so
    // its sign turns: a handle lying on the end anchor must not flip the
    // side the offset goes to.
    CFPoint d[3] = {segment[1] - segment[0], segment[2] - segment[1], segment[3] - segment[2]};
    int count = 3;
    float direction = 1.0f;
    CFPoint tangent = EvaluateControlPoints(d, count, t);
    while (std::fabs(tangent.x) < 0.0001f && std::fabs(tangent.y) < 0.0001f && count >= 2) {
        for (int j = 0; j + 1 < count; ++j)
            d[j] = d[j + 1] - d[j];
        --count;
        if (t > 0.5f)
            direction = -direction;
        tangent = EvaluateControlPoints(d, count, t);
    }
    tangent *= direction;
    // Side 1, (-dy, dx), for offsets of 0 or more; side 0 is its negative
    // taken by the negated distance, which comes to the same point.
    CFPoint normal(-tangent.y, tangent.x);
    normal.Normalize();
    out = EvaluateControlPoints(segment, 4, t) + normal * (offset * width);
}

void MapPointToPath(CFPoint& out, const CFPoint* chain, int segmentCount, const float* cumulative,
                    const CFPoint& p, const CFRect& r) {
    if (segmentCount < 1 || chain == nullptr || cumulative == nullptr) {
        out = p;
        return;
    }
    // A rectangle of no width puts everything at the path's start; of no
    // height, on the path itself.
    const float w = r.Width(), h = r.Height();
    const float f = w != 0 ? (p.x - r.left) / w : 0.0f;
    const float offset = h != 0 ? (p.y - r.top) / h - 0.5f : 0.0f;
    int g = 0;
    float e = f;
    LocateFraction(cumulative, segmentCount, f, g, e);
    const float t = FindBezierParamAtFraction(chain + 3 * g, e);
    GetCubicOffsetPoint(out, chain + 3 * g, CFPoint(t, offset), h);
}
