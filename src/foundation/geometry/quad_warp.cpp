#include "foundation/geometry/quad_warp.h"

void CQuadWarp::Init(const RECT& rect, const CFPoint* c) {
    source = rect;
    for (int i = 0; i < 4; ++i)
        corners[i] = c[i];
}

CFPoint& CQuadWarp::Map(CFPoint& out, const CFPoint& p) const {
    const float w = float(source.right - source.left), h = float(source.bottom - source.top);
    // A flat source rectangle maps everything onto the edge it collapses to.
    const float s = w != 0.0f ? (p.x - float(source.left)) / w : 0.0f;
    const float t = h != 0.0f ? (p.y - float(source.top)) / h : 0.0f;
    const CFPoint& c0 = corners[0];
    const CFPoint& c1 = corners[1];
    const CFPoint& c2 = corners[2];
    const CFPoint& c3 = corners[3];
    const CFPoint l = c0 + (c1 - c0) * t;
    const CFPoint r = c3 + (c2 - c3) * t;
    const CFPoint top = c0 + (c3 - c0) * s;
    const CFPoint bottom = c1 + (c2 - c1) * s;
    // Parallel lines give the mean of the four edge points.
    IntersectLines(l, r, bottom, top, out);
    return out;
}
