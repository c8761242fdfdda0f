// Clipping of convex polygons against axis-parallel lines, for the mesh
// builders: a vertex on a cut edge gets its attributes interpolated.
#pragma once

#include <vector>

struct CClipVertex {
    float x;
    float y;
    float u;
    float v;
};

// The part of the convex polygon whose coordinate (x for axis 0, y for axis
// 1) is at least limit (keepGreater) or at most limit.
inline std::vector<CClipVertex> ClipToHalfPlane(const std::vector<CClipVertex>& polygon, int axis,
                                                float limit, bool keepGreater) {
    std::vector<CClipVertex> out;
    const size_t n = polygon.size();
    auto coord = [axis](const CClipVertex& p) { return axis == 0 ? p.x : p.y; };
    auto inside = [&](const CClipVertex& p) {
        return keepGreater ? coord(p) >= limit : coord(p) <= limit;
    };
    for (size_t i = 0; i < n; ++i) {
        const CClipVertex& a = polygon[i];
        const CClipVertex& b = polygon[(i + 1) % n];
        if (inside(a))
            out.push_back(a);
        if (inside(a) == inside(b))
            continue;
        const float t = (limit - coord(a)) / (coord(b) - coord(a));
        CClipVertex c{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.u + (b.u - a.u) * t,
                      a.v + (b.v - a.v) * t};
        // The cut lies exactly on the line.
        (axis == 0 ? c.x : c.y) = limit;
        out.push_back(c);
    }
    return out;
}

inline std::vector<CClipVertex> ClipToRect(std::vector<CClipVertex> polygon, float left,
                                           float right, float bottom, float top) {
    polygon = ClipToHalfPlane(polygon, 0, left, true);
    polygon = ClipToHalfPlane(polygon, 0, right, false);
    polygon = ClipToHalfPlane(polygon, 1, bottom, true);
    return ClipToHalfPlane(polygon, 1, top, false);
}
