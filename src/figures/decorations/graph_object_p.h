// Rectangle arithmetic of the decorated bounds, shared by the graphic
// object and its layered renderer.
#pragma once

#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "foundation/geometry/angles.h"
#include "foundation/geometry/geometry.h"

#include <algorithm>
#include <cmath>

inline RECT InflateBy(const RECT& r, int dx, int dy) {
    return RECT{r.left - dx, r.top - dy, r.right + dx, r.bottom + dy};
}

inline RECT OffsetBy(const RECT& r, const POINT& d) {
    return RECT{r.left + d.x, r.top + d.y, r.right + d.x, r.bottom + d.y};
}

// The smallest rectangle holding both; an empty one adds nothing.
inline RECT Unite(const RECT& a, const RECT& b) {
    if (IsRectEmpty(a))
        return b;
    if (IsRectEmpty(b))
        return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// The shadow's direction in radians in the y-down frame: the stored angle
// counts counter-clockwise with y up, so 315 degrees points right and down.
inline float ShadowAngle(const CShadowAdron& shadow) {
    return kTwoPi - shadow.angle * kDegToRad;
}

// The shadow's offset in whole pixels.
inline POINT ShadowShift(const CShadowAdron& shadow) {
    const float theta = ShadowAngle(shadow);
    return POINT{int(shadow.distance * std::cos(theta)), int(shadow.distance * std::sin(theta))};
}

RECT WalkDecoratedBounds(const RECT& base, const CAdronList& list, const CAdron* stop, bool* found);

class CByteMask;

// CGraphObject::RenderFrameMask for the list of decorations on the
// decorated bounds they make.
int RenderFrameMaskOf(const CAdronList& decorations, const RECT& bounds, CByteMask& frameMask,
                      CByteMask* clipMask, int index);
