// The node and handle part of the path editor's hit test, which the figure's
// handle hit test asks of its motion path. Points and paths share one
// coordinate system (the canvas window's).
#pragma once

#include "foundation/geometry/geometry.h"

class CBezierPath;

enum : int {
    kPathHitOutside = 10, // outside the path's widened bounds
    kPathHitAnchor = 11,
    kPathHitHandle = 12,
    kPathHitNothing = 15, // inside the bounds, on no node box
};

// Whether p lies in the box reaching reach units from centre truncated
// toward zero: the left and top edges belong to the box, the right and
// bottom ones do not.
bool IsInSquare(const CFPoint& centre, int reach, const POINT& p);

// Handles first (under the rules of the edit mode and shape type), then the
// anchors in node order. An anchor box reaches 4 units from the anchor
// truncated toward zero, a handle box 3; boxes hold their left and top
// edges but not their right and bottom. Segments are not classified: a
// point near one counts as kPathHitNothing. node receives the node hit.
int HitTestPathNodes(const CBezierPath& path, const POINT& point, int& node);
