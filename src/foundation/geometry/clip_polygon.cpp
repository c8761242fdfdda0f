/*
 * Cleans up closed polygons in place and finds which way their outline turns. The two filters
 * build new point and record lists side by side and move both in at the end, while reversal swaps
 * entries where they stand. Records take part only when there is exactly one per point.
 */
#include "foundation/geometry/clip_polygon.h"

#include <algorithm>
#include <cmath>

int CFloatPolygon::GetOrientation() const {
    const int n = Count();
    if (n == 0)
        return 1;
    int b = 0;
    for (int i = 1; i < n; ++i)
        if (points[i].y < points[b].y)
            b = i;
    // b - i can fall below zero, so the index wraps twice: with n = 5, -1 becomes 4.
    auto at = [&](int i) { return points[((i % n) + n) % n]; };
    // Walk away from the top vertex on both sides until the two neighbours
    // differ in x: the one further right tells the turning direction.
    int i = 0;
    while (i <= n / 2 && std::fabs(at(b + i).x - at(b - i).x) < 0.0001f)
        ++i;
    return at(b + i).x > at(b - i).x ? 2 : 1;
}

void CFloatPolygon::RemoveDuplicatePoints(float tolerance) {
    const int n = Count();
    // When the counts differ, keptRecords stays empty and the final move clears the polygon's
    // records.
    const bool records = int(pointRecords.size()) == n;
    std::vector<CFPoint> kept;
    std::vector<CPointRecord> keptRecords;
    for (int i = 0; i < n; ++i) {
        // The vertex before is taken from the original list even if it was itself dropped, so a
        // closed ring of tiny steps can vanish entirely.
        const CFPoint& before = points[i == 0 ? n - 1 : i - 1];
        if (std::fabs(points[i].x - before.x) <= tolerance &&
            std::fabs(points[i].y - before.y) <= tolerance)
            continue;
        kept.push_back(points[i]);
        if (records)
            keptRecords.push_back({{pointRecords[i].words[0], pointRecords[i].words[1], 0, 0}});
    }
    while (!kept.empty() && kept.back() == kept.front()) {
        kept.pop_back();
        if (records)
            keptRecords.pop_back();
    }
    points = std::move(kept);
    pointRecords = std::move(keptRecords);
}

int CFloatPolygon::Simplify(float tolerance) {
    const int n = Count();
    if (n == 0)
        return 0;
    const bool records = int(pointRecords.size()) == n;
    std::vector<CFPoint> kept{points[0]};
    std::vector<CPointRecord> keptRecords;
    if (records)
        keptRecords.push_back({{pointRecords[0].words[0], pointRecords[0].words[1], 0, 0}});
    CFPoint reference = points[0];
    for (int i = 1; i < n; ++i) {
        const CFPoint& next = points[i + 1 < n ? i + 1 : 0];
        // Written as a negation so that a NaN distance also drops the vertex. For (0,0), (5,0),
        // (10,0), (10,10) at tolerance 0.1, only (5,0) goes.
        if (!(PointLineDistance(points[i], reference, next) > tolerance))
            continue;
        kept.push_back(points[i]);
        reference = points[i];
        if (records)
            keptRecords.push_back({{pointRecords[i].words[0], pointRecords[i].words[1], 0, 0}});
    }
    const int dropped = int(kept.size()) < n ? 1 : 0;
    points = std::move(kept);
    pointRecords = std::move(keptRecords);
    return dropped;
}

void CFloatPolygon::Reverse() {
    const int n = Count();
    const bool records = int(pointRecords.size()) == n;
    for (int k = 0; k < n / 2; ++k) {
        std::swap(points[k], points[n - 1 - k]);
        if (!records)
            continue;
        int32_t* a = pointRecords[k].words;
        int32_t* b = pointRecords[n - 1 - k].words;
        // Saved before a is overwritten: words 1, 2 and 3, 4 become 4, 3 and 2, 1.
        const int32_t a0 = a[0], a1 = a[1];
        a[0] = b[1];
        a[1] = b[0];
        b[0] = a1;
        b[1] = a0;
    }
}

float PointLineDistance(const CFPoint& p, const CFPoint& a, const CFPoint& b) {
    const CFPoint d = b - a;
    const float dd = FPointDot(d, d);
    if (dd <= 0.0f)
        return FPointDistance(p, a);
    // s is not clamped to 0..1, so the foot may lie beyond a or b. For p (5,3), a (0,0), b (10,0),
    // s is 0.5 and the distance 3.
    const float s = FPointDot(p - a, d) / dd;
    return FPointDistance(p, a + d * s);
}
