// What the window layer paints an editing overlay with when it is not the
// OpenGL canvas (a panel's path preview): one white pen, combined with the
// window so that painting the same figure twice removes it. Coordinates are
// the window's pixels.
#pragma once

#include "foundation/geometry/geometry.h"

class IEditPainter {
public:
    virtual ~IEditPainter() = default;
    virtual void FrameRect(const RECT& rect) = 0;
    virtual void FillRect(const RECT& rect) = 0;
    virtual void Line(const POINT& from, const POINT& to) = 0;
    // count = 3k + 1 points: end, control, control, end, ...
    virtual void PolyBezier(const POINT* points, int count) = 0;
    // The arc of the ellipse in bounds from the ray through start to the ray
    // through end, counter-clockwise on the screen.
    virtual void Arc(const RECT& bounds, const POINT& start, const POINT& end) = 0;
};
