// Where a point of the canvas window lies on a path being edited: on a node's
// anchor or handle box, on a segment, on a bound handle of box mode, on the
// free-transform box of edit mode 3, or nowhere. Points and paths share one
// coordinate system (the canvas window's). Also the boxes and rectangles
// the editor repaints and draws.
#pragma once

#include "foundation/geometry/geometry.h"

#include <vector>

class CBezierPath;

// Codes of HitTestPath; edit mode 3 answers the transform box's 0 or 1.
enum : int {
    kPathHitOutside = 10, // outside the path's widened bounds
    kPathHitAnchor = 11,
    kPathHitHandle = 12,
    kPathHitBoundHandle = 13, // box mode
    kPathHitSegment = 14,
    kPathHitNothing = 15, // inside the bounds, on nothing else
};

struct CPathHit {
    int index = -1; // node, segment, bound handle 1..8 or transform handle
    int side = -1;  // 0 inHandle, 1 outHandle, -1 the anchor
    float t = 0;    // on the segment
};

// A handle: side 0 the inHandle, 1 the outHandle.
struct CPathHandle {
    int node;
    int side;
};

// The handles shown and hit around the current node, in the order they are
// tested: an open path's end nodes have only their inner handles and the
// neighbour's facing one. None without a current node or on an arc.
std::vector<CPathHandle> GetCurrentNodeHandles(const CBezierPath& path);

// Whether p lies in the box reaching reach units from centre truncated
// toward zero: the left and top edges belong to the box, the right and
// bottom ones do not. The reach grows with the handle scale.
bool IsInSquare(const CFPoint& centre, int reach, const POINT& p);

// Handles first (under the rules of the edit mode and shape type), then the
// anchors in node order. An anchor box reaches 4 units from the anchor
// truncated toward zero, a handle box 3; boxes hold their left and top
// edges but not their right and bottom. Segments are not classified: a
// point near one counts as kPathHitNothing. node receives the node hit.
int HitTestPathNodes(const CBezierPath& path, const POINT& point, int& node);
// The whole classification: the transform box in edit mode 3, the bound
// handles in box mode, else handles, anchors, then segments (within 4
// units). hit is written for the codes that name something.
int HitTestPath(const CBezierPath& path, const POINT& point, CPathHit& hit);
// A handle of any node, corner nodes skipped in edit mode 1.
bool HitAnyHandle(const CBezierPath& path, const POINT& point, CPathHit& hit);

// The anchor (side -1) or a handle, truncated toward zero.
POINT GetNodePoint(const CBezierPath& path, int index, int side);
// Reaches 4 units around an anchor, 3 around a handle; every reach here
// grows with the handle scale.
RECT GetNodeBox(const CBezierPath& path, int index, int side);
// Bound handle 1..8 clockwise from the top-left corner of the bounds (any
// other number is handle 1), and its box reaching 4 units.
POINT GetBoundHandlePoint(const CBezierPath& path, int handle);
RECT GetBoundHandleBox(const CBezierPath& path, int handle);
// The control points of the two segments at the node, widened by 2.
RECT GetNodeInfluenceRect(const CBezierPath& path, int index);
// The union of the influence rectangles of the selected nodes.
RECT GetSelectedNodesRect(const CBezierPath& path);
