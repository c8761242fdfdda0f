/*
 * Fits cubic Bezier segments to stroke points with lib2geom and gives the direction in which a
 * segment ends.
 */
#include "stroke_fit_p.h"

#include <2geom/bezier-utils.h>

size_t FitStrokeSegments(const std::vector<CFPoint>& points, float tolerance,
                         std::vector<CFPoint>& segments) {
    segments.clear();
    const int n = int(points.size());
    if (n < 2)
        return 0;
    std::vector<Geom::Point> data;
    data.reserve(points.size());
    for (const CFPoint& p : points)
        data.emplace_back(p.x, p.y);
    // The fit may return up to n segments of four control points each, hence 4n entries.
    std::vector<Geom::Point> buffer(size_t(n) * 4);
    const int count = Geom::bezier_fit_cubic_r(buffer.data(), data.data(), n, double(tolerance), n);
    if (count <= 0)
        return 0;
    for (int i = 0; i < count * 4; ++i)
        segments.emplace_back(float(buffer[size_t(i)][Geom::X]), float(buffer[size_t(i)][Geom::Y]));
    return size_t(count);
}

CFPoint CubicEndTangent(const CFPoint* p) {
    // With both handles on their end points the derivative 3(p3 - p2) is zero, so the chord
    // supplies the direction.
    if (p[0] == p[1] && p[2] == p[3]) {
        if (p[0].x == p[2].x)
            return CFPoint(0, 1);
        return p[3] - p[0];
    }
    return (p[3] - p[2]) * 3.0f;
}
