// The free-transform box that editors put around what they transform: a
// rectangle turned by an angle about its centre, with nine handles. Each
// drag step leaves its change in the box's matrix; the caller then maps its
// own points through MapPoint. The box itself transforms nothing.
#pragma once

#include "foundation/geometry/cursor.h"
#include "foundation/geometry/matrix.h"

#include <optional>

class CViewTransform;

// Handles: corners 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left;
// 4 the rotation handle outside the right edge; edge middles 5 top, 6 right,
// 7 bottom, 8 left.
class CTransformHandles {
public:
    static constexpr int kHandleCount = 9;
    static constexpr int kRotationHandle = 4;

    CTransformHandles();

    // Sets the unturned box and turns it back to angle 0; the matrix stays.
    void SetRect(const CFRect& r);
    void Offset(const POINT& delta);
    // out = in through the matrix of the last drag step.
    void MapPoint(const CFPoint& in, CFPoint& out) const;

    // The nine handle points in scene coordinates. The rotation handle sits
    // 15 units beyond the right edge, or 15 pixels of the canvas that shows
    // the box through view when one is given; either distance grows with
    // the handle scale.
    void ComputeHandlePoints(CFPoint* points, const CViewTransform* view) const;

    // toWindow maps scene points to the coordinates of point. handle gets
    // the first handle whose square (handleWidth x handleHeight times the
    // handle scale) holds the point, -1 for none. Returns 1
    // for a handle or a point inside the turned box, else 0.
    int HitTest(const CMatrix3& toWindow, const POINT& point, int& handle,
                const CViewTransform* view) const;
    // The cursor for a HitTest result: the sizing cursor of the handle's
    // direction turned by the box angle, the turning cursor for handle 4,
    // the move cursor inside the box; none for a point off the box.
    std::optional<CursorShape> HandleCursor(int hitResult, int handle) const;

    // Moves the edges that belong to the handle by the drag, taken in the
    // box's unturned frame, and leaves in the matrix the scaling in that
    // frame about the side (or corner) that stays. space maps the caller's
    // points into the box's coordinates (identity when they are the same).
    void DragHandle(int handle, const POINT& from, const POINT& to, const CMatrix3& space);
    // Turns the box about its centre by the angle swept from "from" to "to"
    // around the centre moved by pivotOffset, at most 90 degrees a step.
    void RotateByDrag(const POINT& from, const POINT& to, const POINT& pivotOffset,
                      const CMatrix3& space);

    float angle = 0; // degrees, clockwise on the y-down screen
    CMatrix3 matrix; // the change made by the last drag step
    CFRect rect;     // the unturned box
    int handleWidth = 6;
    int handleHeight = 6;
    int showOutline = 1;
};
