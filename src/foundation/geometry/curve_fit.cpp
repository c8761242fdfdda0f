#include "foundation/geometry/curve_fit.h"

#include <2geom/bezier-utils.h>

#include <cmath>
#include <limits>

namespace {

// The fitter refuses a segment limit of 2^25 or more (its split bookkeeping
// is sized for less); a trail that long would need 2 GB of segment buffer
// only to be refused, so it is refused up front.
constexpr size_t kMaxFitPoints = (size_t(1) << 25) - 1;

// The anchor counts as lying on its handle line within this distance.
constexpr float kSmoothDistance = 0.001f;

CFPoint ToFPoint(const Geom::Point& p) {
    return CFPoint(float(p[Geom::X]), float(p[Geom::Y]));
}

} // namespace

void FitBezierCurve(const std::vector<CFPoint>& points, CBezierNodeArray& nodes, int /*unused*/,
                    float error) {
    const size_t n = points.size();
    if (n < 2 || n > kMaxFitPoints)
        return;

    // The fitter drops samples with a NaN coordinate but takes infinite ones
    // in and returns NaN handles; made NaN here, they are dropped too.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Geom::Point> data;
    data.reserve(n);
    for (const CFPoint& p : points) {
        if (std::isfinite(p.x) && std::isfinite(p.y))
            data.emplace_back(p.x, p.y);
        else
            data.emplace_back(nan, nan);
    }
    // Worst case one segment per sample, four control points each.
    std::vector<Geom::Point> segments(n * 4, Geom::Point(0, 0));
    const int count =
        Geom::bezier_fit_cubic_r(segments.data(), data.data(), int(n), double(error), unsigned(n));
    if (count <= 0)
        return;

    // Nodes already there keep their selected flags; new ones start zeroed.
    nodes.resize(size_t(count) + 1);
    nodes[0].anchor = ToFPoint(segments[0]);
    nodes[0].inHandle = nodes[0].anchor;
    for (int k = 0; k < count; ++k) {
        const Geom::Point* s = &segments[size_t(k) * 4];
        nodes[size_t(k)].outHandle = ToFPoint(s[1]);
        nodes[size_t(k) + 1].inHandle = ToFPoint(s[2]);
        nodes[size_t(k) + 1].anchor = ToFPoint(s[3]);
    }
    nodes[size_t(count)].outHandle = nodes[size_t(count)].anchor;

    for (CBezierNode& node : nodes) {
        if (node.inHandle == node.outHandle) {
            node.smooth = 1;
            continue;
        }
        CFPoint nearest;
        node.smooth = NearestPointOnSegment(node.anchor, node.inHandle, node.outHandle, nearest) <=
                              kSmoothDistance
                          ? 1
                          : 0;
    }
}
