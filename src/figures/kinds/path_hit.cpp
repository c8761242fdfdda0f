/*
 * Finds what lies under a point on a bezier path: a handle, an anchor, no node box, or a place
 * outside the path's bounds. HitTestPathNodes rejects points outside the inflated bounds, runs one
 * of two handle searches chosen by edit mode and shape type, and tries the anchors last. The
 * searches share IsInSquare and write node only on a hit, so the caller's value survives a miss.
 */
#include "figures/kinds/path_hit_p.h"
#include "foundation/geometry/bezier_path.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kAnchorReach = 4;
constexpr int kHandleReach = 3;

const CFPoint& HandleOf(const CBezierNode& node, int side) {
    return side == 0 ? node.inHandle : node.outHandle;
}

// Both handles within 0.1 of the anchor.
bool IsCornerNode(const CBezierNode& node) {
    return FPointDistance(node.inHandle, node.anchor) <= 0.1f &&
           FPointDistance(node.outHandle, node.anchor) <= 0.1f;
}

struct CHandleRef {
    int node;
    int side; // 0 in handle, 1 out handle
};

// The handles of every node, corner nodes skipped in edit mode 1: the last
// node's out handle first, as it leads into node 0, then each node's in and
// out handles in order.
bool HitAnyHandle(const CBezierPath& path, const POINT& p, int& node) {
    const int n = path.GetNodeCount();
    const bool skipCorners = path.GetEditMode() == 1;
    const auto hits = [&](const CHandleRef& h) {
        const CBezierNode& owner = path.nodes[size_t(h.node)];
        if (skipCorners && IsCornerNode(owner))
            return false;
        if (!IsInSquare(HandleOf(owner, h.side), kHandleReach, p))
            return false;
        node = h.node;
        return true;
    };
    if (n == 0)
        return false;
    if (hits({n - 1, 1}))
        return true;
    for (int i = 0; i < n; ++i) {
        if (hits({i, 0}) || hits({i, 1}))
            return true;
    }
    return false;
}

// The handles around the current node only.
bool HitCurrentNodeHandles(const CBezierPath& path, const POINT& p, int& node) {
    const int n = path.GetNodeCount();
    const int c = path.currentNode;
    if (c < 0 || c >= n || path.shapeType == kShapeArc)
        return false;
    // Adding n before the remainder keeps prev from going negative: with n = 5 and c = 0, prev is
    // 4 and next is 1.
    const int prev = (c + n - 1) % n, next = (c + 1) % n;
    std::vector<CHandleRef> candidates;
    // The ends of an open path do not wrap round, so each offers only the two handles of its
    // single segment.
    if (!path.IsClosed() && c == 0)
        candidates = {{0, 1}, {1, 0}};
    else if (!path.IsClosed() && c == n - 1)
        candidates = {{c, 0}, {c - 1, 1}};
    else
        candidates = {{prev, 1}, {next, 0}, {c, 0}, {c, 1}};
    for (const CHandleRef& h : candidates) {
        // An open path of one node lists node 1 above; this drops it before the array is indexed.
        if (h.node < 0 || h.node >= n)
            continue;
        const CBezierNode& owner = path.nodes[size_t(h.node)];
        if (path.GetEditMode() == 1 && path.IsClosed() && !path.rangeLimited && IsCornerNode(owner))
            continue;
        if (IsInSquare(HandleOf(owner, h.side), kHandleReach, p)) {
            // The handle's owner, which may be a neighbour of the current node.
            node = h.node;
            return true;
        }
    }
    return false;
}

} // namespace

bool IsInSquare(const CFPoint& centre, int reach, const POINT& p) {
    const POINT c = FPointToPoint(centre);
    // With reach 3, a centre at x 10.7 truncates to 10 and takes x from 7 to 12.
    return p.x >= c.x - reach && p.x < c.x + reach && p.y >= c.y - reach && p.y < c.y + reach;
}

int HitTestPathNodes(const CBezierPath& path, const POINT& point, int& node) {
    if (!PtInRect(path.GetInflatedBounds(), point))
        return kPathHitOutside;
    const int mode = path.GetEditMode();
    // Arcs and motion paths go to the current-node search in every mode; that search refuses arcs,
    // so an arc can only hit anchors.
    const bool anyHandle = (mode == 1 || mode == 2) && path.shapeType != kShapeArc &&
                           path.shapeType != kShapeMotionPath;
    if (anyHandle ? HitAnyHandle(path, point, node) : HitCurrentNodeHandles(path, point, node))
        return kPathHitHandle;
    for (int i = 0; i < path.GetNodeCount(); ++i) {
        // Where anchor boxes overlap, the lowest index wins.
        if (IsInSquare(path.nodes[size_t(i)].anchor, kAnchorReach, point)) {
            node = i;
            return kPathHitAnchor;
        }
    }
    return kPathHitNothing;
}
