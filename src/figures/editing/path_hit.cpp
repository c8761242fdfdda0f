/*
 * Finds what part of a path lies under a point and supplies the matching boxes. HitTestPath
 * rejects points outside the widened bounds, then branches on the edit mode: the transform box,
 * the bound handles, or ClassifyNodes followed by the segments. The order of the tests decides
 * which item wins where boxes overlap. Node and handle boxes are built by BoxAround from truncated
 * points, so GetNodeBox and GetBoundHandleBox return the same boxes that the hit tests use.
 */
#include "figures/editing/path_hit.h"

#include "figures/editing/path_node_edit.h"
#include "foundation/geometry/bezier_curve.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/geometry/handle_scale.h"
#include "foundation/geometry/int_conversions.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kAnchorReach = 4;
constexpr int kHandleReach = 3;
constexpr int kBoundHandleReach = 4;
// How near a segment a point must lie to hit it.
constexpr float kSegmentReach = 4.0f;
constexpr int kBoundHandleCount = 8;

const CFPoint& HandleOf(const CBezierNode& node, int side) {
    return side == 0 ? node.inHandle : node.outHandle;
}

// The handles around the current node only.
bool HitCurrentNodeHandles(const CBezierPath& path, const POINT& p, CPathHit& hit) {
    for (const CPathHandle& h : GetCurrentNodeHandles(path)) {
        // A corner node's handles lie on its anchor and are tested before it, so they would take
        // each press meant for the anchor. Open and range-limited paths keep them reachable.
        if (path.GetEditMode() == 1 && path.IsClosed() && !path.rangeLimited &&
            IsCornerNode(path, h.node))
            continue;
        if (IsInSquare(HandleOf(path.nodes[size_t(h.node)], h.side), kHandleReach, p)) {
            hit.index = h.node;
            hit.side = h.side;
            return true;
        }
    }
    return false;
}

// A square of the given half size, scaled for the screen like every handle.
RECT BoxAround(const POINT& c, int reach) {
    const int r = ScaledHandleSize(reach);
    return RECT{c.x - r, c.y - r, c.x + r, c.y + r};
}

// Grows r even when it has no size, so a rectangle can start from a single point.
void Include(RECT& r, const POINT& p) {
    r.left = std::min(r.left, p.x);
    r.top = std::min(r.top, p.y);
    r.right = std::max(r.right, p.x);
    r.bottom = std::max(r.bottom, p.y);
}

POINT Truncated(const CFPoint& p) {
    return POINT{TruncToInt32(p.x), TruncToInt32(p.y)};
}

POINT Rounded(const CFPoint& p) {
    return POINT{RoundToInt32(p.x), RoundToInt32(p.y)};
}

} // namespace

std::vector<CPathHandle> GetCurrentNodeHandles(const CBezierPath& path) {
    const int n = path.GetNodeCount();
    const int c = path.currentNode;
    if (c < 0 || c >= n || path.shapeType == kShapeArc)
        return {};
    std::vector<CPathHandle> candidates;
    // The end nodes of an open path have a curve on one side only. In a closed path of 4 nodes
    // with node 0 current, the last branch gives {3, 1}, {1, 0}, {0, 0}, {0, 1}.
    if (!path.IsClosed() && c == 0)
        candidates = {{0, 1}, {1, 0}};
    else if (!path.IsClosed() && c == n - 1)
        candidates = {{c, 0}, {c - 1, 1}};
    else
        candidates = {{(c + n - 1) % n, 1}, {(c + 1) % n, 0}, {c, 0}, {c, 1}};
    // An open path with a single node lists {1, 0}, which does not exist. Removing it here lets
    // callers index nodes without a check.
    std::erase_if(candidates, [n](const CPathHandle& h) { return h.node < 0 || h.node >= n; });
    return candidates;
}

bool IsInSquare(const CFPoint& centre, int reach, const POINT& p) {
    // With an unscaled reach of 3, a centre at x = 10.7 truncates to 10 and the box takes x from 7
    // to 12.
    return PtInRect(BoxAround(Truncated(centre), reach), p);
}

bool HitAnyHandle(const CBezierPath& path, const POINT& p, CPathHit& hit) {
    const int n = path.GetNodeCount();
    // Corner handles would hide the anchor they lie on, as handles are tested first.
    const bool skipCorners = path.GetEditMode() == 1;
    const auto hits = [&](const CPathHandle& h) {
        if (skipCorners && IsCornerNode(path, h.node))
            return false;
        if (!IsInSquare(HandleOf(path.nodes[size_t(h.node)], h.side), kHandleReach, p))
            return false;
        hit.index = h.node;
        hit.side = h.side;
        return true;
    };
    // With no nodes, the test of node n - 1 below would index node -1.
    if (n == 0)
        return false;
    // The last node's out handle leads into node 0; after it each node's in
    // and out handles in order, which is every handle once.
    if (hits({n - 1, 1}))
        return true;
    for (int i = 0; i < n; ++i) {
        if (hits({i, 0}) || hits({i, 1}))
            return true;
    }
    return false;
}

namespace {

// Handles first, then anchors; the codes of HitTestPathNodes.
int ClassifyNodes(const CBezierPath& path, const POINT& point, CPathHit& hit) {
    if (!PtInRect(path.GetInflatedBounds(), point))
        return kPathHitOutside;
    const int mode = path.GetEditMode();
    // Ordinary paths offer the handles of all nodes in edit modes 1 and 2. Otherwise only those
    // around the current node count, and an arc has none, which leaves its anchors.
    const bool anyHandle = (mode == 1 || mode == 2) && path.shapeType != kShapeArc &&
                           path.shapeType != kShapeMotionPath;
    if (anyHandle ? HitAnyHandle(path, point, hit) : HitCurrentNodeHandles(path, point, hit))
        return kPathHitHandle;
    // Where anchor boxes overlap, the lowest index wins.
    for (int i = 0; i < path.GetNodeCount(); ++i) {
        if (IsInSquare(path.nodes[size_t(i)].anchor, kAnchorReach, point)) {
            hit.index = i;
            hit.side = -1;
            return kPathHitAnchor;
        }
    }
    return kPathHitNothing;
}

} // namespace

int HitTestPathNodes(const CBezierPath& path, const POINT& point, int& node) {
    CPathHit hit;
    const int code = ClassifyNodes(path, point, hit);
    // For the other codes node keeps the value the caller gave it.
    if (code == kPathHitHandle || code == kPathHitAnchor)
        node = hit.index;
    return code;
}

int HitTestPath(const CBezierPath& path, const POINT& point, CPathHit& hit) {
    if (!PtInRect(path.GetInflatedBounds(), point))
        return kPathHitOutside;
    if (path.GetEditMode() == 3) {
        int handle = -1;
        const int result = path.transformHandles->HitTest(CMatrix3(), point, handle, nullptr);
        hit.index = handle;
        return result;
    }
    if (!path.IsNodeMode()) {
        for (int h = 1; h <= kBoundHandleCount; ++h) {
            if (PtInRect(GetBoundHandleBox(path, h), point)) {
                hit.index = h;
                return kPathHitBoundHandle;
            }
        }
        // Press takes this code in box mode as the order to move the whole path.
        return kPathHitNothing;
    }
    const int code = ClassifyNodes(path, point, hit);
    if (code != kPathHitNothing)
        return code;
    const int n = path.GetNodeCount();
    // Four nodes make 4 segments when closed, the last one from node 3 back to node 0, and 3 when
    // open. With no nodes the loop does not run.
    const int segments = path.IsClosed() ? n : n - 1;
    const CFPoint p = PointToFPoint(point);
    for (int i = 0; i < segments; ++i) {
        const CBezierNode& a = path.nodes[size_t(i)];
        const CBezierNode& b = path.nodes[size_t((i + 1) % n)];
        const CFPoint cubic[4] = {a.anchor, a.outHandle, b.inHandle, b.anchor};
        const float t = FindBezierParamNearPoint(p, cubic, ScaledHandleSize(kSegmentReach), 0, 1);
        // A negative t means the segment is out of reach. The first segment within reach wins,
        // even if a later one is nearer.
        if (t >= 0) {
            hit.index = i;
            hit.t = t;
            return kPathHitSegment;
        }
    }
    return kPathHitNothing;
}

// An index out of range gives (0, 0), which cannot be told from a real point there, so callers
// that care must check the index first.
POINT GetNodePoint(const CBezierPath& path, int index, int side) {
    if (index < 0 || index >= path.GetNodeCount())
        return POINT{0, 0};
    const CBezierNode& node = path.nodes[size_t(index)];
    return Truncated(side < 0 ? node.anchor : HandleOf(node, side));
}

RECT GetNodeBox(const CBezierPath& path, int index, int side) {
    return BoxAround(GetNodePoint(path, index, side), side < 0 ? kAnchorReach : kHandleReach);
}

POINT GetBoundHandlePoint(const CBezierPath& path, int handle) {
    const RECT& b = path.bounds;
    // Adding half the width to the left edge avoids summing two large coordinates. An odd width
    // rounds down: edges 10 and 25 give 17.
    const int32_t xc = b.left + (b.right - b.left) / 2;
    const int32_t yc = b.top + (b.bottom - b.top) / 2;
    switch (handle) {
    case 2:
        return POINT{xc, b.top};
    case 3:
        return POINT{b.right, b.top};
    case 4:
        return POINT{b.right, yc};
    case 5:
        return POINT{b.right, b.bottom};
    case 6:
        return POINT{xc, b.bottom};
    case 7:
        return POINT{b.left, b.bottom};
    case 8:
        return POINT{b.left, yc};
    default:
        return POINT{b.left, b.top};
    }
}

RECT GetBoundHandleBox(const CBezierPath& path, int handle) {
    return BoxAround(GetBoundHandlePoint(path, handle), kBoundHandleReach);
}

RECT GetNodeInfluenceRect(const CBezierPath& path, int index) {
    const int n = path.GetNodeCount();
    if (index < 0 || index >= n)
        return RECT{0, 0, 0, 0};
    // The neighbours wrap round in open paths too, so the rectangle of an end node also takes in
    // the node at the other end.
    const CBezierNode& prev = path.nodes[size_t((index + n - 1) % n)];
    const CBezierNode& node = path.nodes[size_t(index)];
    const CBezierNode& next = path.nodes[size_t((index + 1) % n)];
    const POINT anchor = Truncated(node.anchor);
    RECT r{anchor.x, anchor.y, anchor.x, anchor.y};
    // A Bezier curve stays within the hull of its control points, so including them covers both
    // segments without following the curve.
    for (const CFPoint* p : {&prev.anchor, &prev.outHandle, &node.inHandle, &node.outHandle,
                             &next.inHandle, &next.anchor})
        Include(r, Rounded(*p));
    return RECT{r.left - 2, r.top - 2, r.right + 2, r.bottom + 2};
}

RECT GetSelectedNodesRect(const CBezierPath& path) {
    RECT all{0, 0, 0, 0};
    bool any = false;
    for (int i = 0; i < path.GetNodeCount(); ++i) {
        if (!path.nodes[size_t(i)].selected)
            continue;
        const RECT r = GetNodeInfluenceRect(path, i);
        // The first rectangle is copied, not joined, because the all-zero start value would pull
        // the result to the origin. With nothing selected that zero rectangle is the answer.
        if (!any) {
            all = r;
            any = true;
            continue;
        }
        Include(all, POINT{r.left, r.top});
        Include(all, POINT{r.right, r.bottom});
    }
    return all;
}
