/*
 * Evaluates, splits and offsets Bezier curves of variable degree, with the control points held in
 * a fixed array of kMaxPoints. Evaluation and splitting repeat the same linear blends on a local
 * copy, and offsetting applies them to differences of the points to get a direction. PointAt,
 * Split and OffsetPoint clamp t to 0..1, so a value outside lands on an end of the curve.
 */
#include "foundation/geometry/bezier_point_list.h"

#include <algorithm>

namespace {

float ClampUnit(float t) {
    return std::clamp(t, 0.0f, 1.0f);
}

CFPoint DeCasteljau(const CFPoint* points, int count, float t) {
    CFPoint work[CBezierPointList::kMaxPoints];
    std::copy(points, points + count, work);
    const float s = 1.0f - t;
    // Each level blends neighbours and leaves one point fewer: 0, 10, 40 at t = 0.5 become 5, 25
    // and then 15. Working in place is possible because work[k + 1] still holds the previous level
    // when work[k] is written. A single point is returned as it is.
    for (int level = count - 1; level > 0; --level)
        for (int k = 0; k < level; ++k)
            work[k] = CFPoint(s * work[k].x + t * work[k + 1].x, s * work[k].y + t * work[k + 1].y);
    return work[0];
}

} // namespace

CBezierPointList::CBezierPointList(int count) : m_count(std::clamp(count, 1, kMaxPoints)) {
    std::fill(m_points, m_points + kMaxPoints, CFPoint(0, 0));
}

// The caller must supply at least m_count points.
void CBezierPointList::CopyFrom(const CFPoint* points) {
    std::copy(points, points + m_count, m_points);
}

void CBezierPointList::CopyFrom(const CBezierPointList& other) {
    m_count = other.m_count;
    std::copy(other.m_points, other.m_points + m_count, m_points);
}

CFPoint CBezierPointList::PointAt(float t) const {
    return DeCasteljau(m_points, m_count, ClampUnit(t));
}

void CBezierPointList::Split(float t, CBezierPointList& first, CBezierPointList& second) const {
    t = ClampUnit(t);
    const float s = 1.0f - t;
    CFPoint work[kMaxPoints];
    std::copy(m_points, m_points + m_count, work);
    first.m_count = second.m_count = m_count;
    // The left edge of the triangle is every level's first point, the right
    // edge every level's last one.
    const int n = m_count;
    for (int level = 0; level < n; ++level) {
        first.m_points[level] = work[0];
        // For 0, 10, 40 at t = 0.5 first becomes 0, 5, 15 and second 15, 25, 40; both halves share
        // the split point.
        second.m_points[n - 1 - level] = work[n - 1 - level];
        for (int k = 0; k < n - 1 - level; ++k)
            work[k] = CFPoint(s * work[k].x + t * work[k + 1].x, s * work[k].y + t * work[k + 1].y);
    }
}

// This curve keeps the part from 0 to t, and the part from t to 1 is returned.
CBezierPointList CBezierPointList::SplitOff(float t) {
    CBezierPointList first(m_count), second(m_count);
    Split(t, first, second);
    CopyFrom(first);
    return second;
}

bool CBezierPointList::IsFlat(float tolerance) const {
    // The reference line joins the two control points farthest apart, not the ends, so it also
    // exists for a curve whose ends coincide.
    int a = 0, b = 0;
    float farthest = -1.0f;
    for (int i = 0; i < m_count; ++i)
        for (int j = i + 1; j < m_count; ++j) {
            const float d = FPointDistance(m_points[i], m_points[j]);
            if (d > farthest) {
                farthest = d;
                a = i;
                b = j;
            }
        }
    // Covers a single point (farthest still -1) and coinciding points (0), where no line could be
    // drawn.
    if (tolerance >= farthest)
        return true;
    for (int i = 0; i < m_count; ++i) {
        CFPoint foot;
        if (ProjectPointOnLine(m_points[i], m_points[a], m_points[b], foot) > tolerance)
            return false;
    }
    return true;
}

CFPoint CBezierPointList::OffsetPoint(float t, float distance, int side) const {
    t = ClampUnit(t);
    CFPoint diff[kMaxPoints];
    int n = m_count - 1;
    // These differences are the derivative's control points without the factor m_count - 1, which
    // does not matter for a direction.
    for (int j = 0; j < n; ++j)
        diff[j] = m_points[j + 1] - m_points[j];
    // A single point has no direction: the tangent stays zero.
    CFPoint tangent = n > 0 ? DeCasteljau(diff, n, t) : CFPoint(0, 0);
    // Where the tangent vanishes, as at t = 0 with a handle on its anchor, the next higher
    // differences supply the direction; there it becomes P2 - P1.
    while (std::abs(tangent.x) < 0.0001f && std::abs(tangent.y) < 0.0001f && n >= 2) {
        --n;
        for (int j = 0; j < n; ++j)
            diff[j] = diff[j + 1] - diff[j];
        tangent = DeCasteljau(diff, n, t);
    }
    // For a tangent of (1, 0) side 1 gives the normal (0, 1), and any other value gives (0, -1).
    CFPoint normal = side == 1 ? CFPoint(-tangent.y, tangent.x) : CFPoint(tangent.y, -tangent.x);
    normal.Normalize();
    return PointAt(t) + normal * distance;
}

CFPoint CBezierPointList::OffsetResidual(float t, float halfWidth, int side) const {
    // Keeps the divisions by t and s below finite.
    t = std::clamp(t, 0.001f, 0.999f);
    const float s = 1.0f - t;
    const CFPoint o = OffsetPoint(t, halfWidth, side);
    const CFPoint o0 = OffsetPoint(0.0f, halfWidth, side);
    const CFPoint o1 = OffsetPoint(1.0f, halfWidth, side);
    const float t4 = t * t * t * t;
    const float s4 = s * s * s * s;
    // Multiplied by t * s this is o - s^5 * o0 - t^5 * o1: the offset point less the share that
    // the two end points have in a Bezier curve of degree 5. At t = 0.5 the weights are 4, 0.125
    // and 0.125.
    return o * (1.0f / (t * s)) - o0 * (s4 / t) - o1 * (t4 / s);
}
