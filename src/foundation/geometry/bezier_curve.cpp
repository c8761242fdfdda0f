#include "foundation/geometry/bezier_curve.h"

#include "foundation/geometry/bezier_curve_p.h"

#include <algorithm>
#include <cmath>

using namespace bezier_detail;

namespace {

// A bisection halves the parameter range each round; after this many rounds
// a float curve has nothing left to halve, so huge coordinates whose box can
// never shrink below the target width (or NaN ones) stop here.
constexpr int kMaxBisectionRounds = 64;

// The near-point search halves the parameter range per level; 2^-20 of a
// segment is finer than any caller asks for, and the cap bounds the search
// when float steps at huge coordinates stop the boxes from shrinking.
constexpr int kMaxNearPointDepth = 20;

float FindParamNear(const CFPoint& point, const CFPoint* p, float tolerance, float t0, float t1,
                    int depth) {
    const float tm = (t0 + t1) * 0.5f;
    const CFPoint samples[3] = {p[0], BezierPointAt(p, 0.5f), p[3]};
    const float params[3] = {t0, tm, t1};
    int nearest = -1;
    float nearestDistance = 0;
    for (int i = 0; i < 3; ++i) {
        const float d = FPointDistance(samples[i], point);
        if (d < 2 * tolerance && (nearest < 0 || d < nearestDistance)) {
            nearest = i;
            nearestDistance = d;
        }
    }
    if (nearest >= 0)
        return params[nearest];

    CFRect box = BoundingRectOfPoints(p, 4);
    const float w = box.Width(), h = box.Height();
    if (w < 2 * tolerance && h < 2 * tolerance && box.PtInRect(point.x, point.y))
        return tm;
    // Thin boxes are widened (or, between tolerance and twice it, narrowed)
    // towards a width of about twice the tolerance.
    if (w < 2 * tolerance) {
        box.left -= tolerance - w;
        box.right += tolerance - w;
    }
    if (h < 2 * tolerance) {
        box.top -= tolerance - h;
        box.bottom += tolerance - h;
    }
    if (!box.PtInRect(point.x, point.y) || depth >= kMaxNearPointDepth)
        return -1.0f;

    CFPoint first[4], second[4];
    SplitCubicBezier(p, first, second, 0.5f);
    const float t = FindParamNear(point, first, tolerance, t0, tm, depth + 1);
    if (t >= 0)
        return t;
    return FindParamNear(point, second, tolerance, tm, t1, depth + 1);
}

} // namespace

float BezierCoord(float a, float b, float c, float d, float t) {
    const float s = 1.0f - t;
    return ((s * a + 3.0f * t * b) * (s * s)) + ((3.0f * s * c + t * d) * (t * t));
}

CFPoint BezierPointAt(const CFPoint* p, float t) {
    return CFPoint(BezierCoord(p[0].x, p[1].x, p[2].x, p[3].x, t),
                   BezierCoord(p[0].y, p[1].y, p[2].y, p[3].y, t));
}

void SplitCubicBezier(const CFPoint* p, CFPoint* first, CFPoint* second, float t) {
    // Through temporaries, so either output may overwrite the input.
    CFPoint head[4], tail[4];
    SplitCubicBezierHead(p, head, t);
    SplitCubicBezierTail(p, tail, t);
    std::copy(head, head + 4, first);
    std::copy(tail, tail + 4, second);
}

void FlattenBezierSegment(const CFPoint* p, std::vector<CFPoint>& out, float tolerance) {
    FlattenCubic(
        p, [&](const CFPoint& m, float) { out.push_back(m); }, tolerance);
}

void BuildBezierSampleList(const CFPoint* p, std::vector<CBezierSample>& out) {
    out.push_back(CBezierSample{p[0], -1, 0.0f});
    FlattenCubic(p, [&](const CFPoint& m, float t) { out.push_back(CBezierSample{m, -1, t}); });
    out.push_back(CBezierSample{p[3], -1, 1.0f});
}

void BuildArcLengthTable(const std::vector<CBezierSample>& samples, CArcLengthTable& table) {
    table.clear();
    table.reserve(samples.size());
    float length = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (i > 0)
            length += FPointDistance(samples[i - 1].point, samples[i].point);
        table.emplace_back(length, samples[i].t);
    }
}

void BuildBezierLookup(const CFPoint* p, CArcLengthTable& table) {
    std::vector<CBezierSample> samples;
    BuildBezierSampleList(p, samples);
    BuildArcLengthTable(samples, table);
}

void BuildBezierSamplesAndLengths(const CFPoint* p, std::vector<CBezierSample>& samples,
                                  CArcLengthTable& table) {
    BuildBezierSampleList(p, samples);
    BuildArcLengthTable(samples, table);
}

float EvaluatePolylineAtX(const CFPoint* table, int count, float x) {
    if (count <= 0)
        return 0.0f;
    if (count == 1)
        return table[0].y;
    const int i = FindPolylineInterval(table, count, x);
    const CFPoint& a = table[i];
    const CFPoint& b = table[i + 1];
    // A vertical step has no slope to follow: its lower end answers.
    if (b.x == a.x)
        return a.y;
    return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
}

float SolveBezierYAtX(const CFPoint* p, float x) {
    CFPoint c[4] = {p[0], p[1], p[2], p[3]};
    for (int round = 0;; ++round) {
        const CFRect box = BoundingRectOfPoints(c, 4);
        if ((box.Width() < 0.001f && box.Height() < 0.001f) || round >= kMaxBisectionRounds)
            return box.CenterPoint().y;
        const CFPoint q0 = (c[0] + c[1]) * 0.5f, q1 = (c[1] + c[2]) * 0.5f,
                      q2 = (c[2] + c[3]) * 0.5f;
        const CFPoint r0 = (q0 + q1) * 0.5f, r1 = (q1 + q2) * 0.5f;
        const CFPoint m = (r0 + r1) * 0.5f;
        if (x < m.x) {
            c[1] = q0;
            c[2] = r0;
            c[3] = m;
        } else {
            c[0] = m;
            c[1] = r1;
            c[2] = q2;
        }
    }
}

float BezierYAtX(const CFPoint* p, int x) {
    if (p[0].y == p[1].y && p[2].y == p[3].y) {
        // Flat handles: the straight line between the ends. Ends on one x
        // have no line to follow; the start value answers.
        if (p[3].x == p[0].x)
            return p[0].y;
        return p[0].y + (float(x) - p[0].x) / (p[3].x - p[0].x) * (p[3].y - p[0].y);
    }
    return SolveBezierYAtX(p, float(x));
}

float FindBezierParamNearPoint(const CFPoint& point, const CFPoint* p, float tolerance, float t0,
                               float t1) {
    if (!IsFinitePoint(point) || !AreFinitePoints(p, 4))
        return -1.0f;
    return FindParamNear(point, p, tolerance, t0, t1, 0);
}

int FindPathSegmentAtPoint(const CBezierNodeArray& nodes, int closed, const CFPoint& point,
                           CFPoint* segmentPoints, int& segment, float& t) {
    const size_t n = nodes.size();
    const size_t segments = closed ? n : (n > 0 ? n - 1 : 0);
    for (size_t i = 0; i < segments; ++i) {
        SegmentControlPoints(nodes, i, segmentPoints);
        segment = int(i);
        t = FindBezierParamNearPoint(point, segmentPoints, 4.0f, 0.0f, 1.0f);
        if (t > 0.001f && t < 0.999f)
            return 1;
    }
    return 0;
}

std::vector<CFPoint> BuildControlPolygon(const CBezierNodeArray& nodes, int closed) {
    std::vector<CFPoint> points;
    const size_t n = nodes.size();
    if (n == 0)
        return points;
    const size_t segments = closed ? n : n - 1;
    points.reserve(3 * segments + 1);
    for (size_t i = 0; i < segments; ++i) {
        points.push_back(nodes[i].anchor);
        points.push_back(nodes[i].outHandle);
        points.push_back(nodes[(i + 1) % n].inHandle);
    }
    points.push_back(closed ? nodes[0].anchor : nodes[n - 1].anchor);
    return points;
}
