/*
 * Changes the nodes of a Bezier path: moving anchors and handles, smoothing, inserting, deleting
 * and selecting. Moves and handle edits ignore an index out of range and finish by recomputing the
 * bounds. Two kinds of marking exist side by side, the selected flags for any number of nodes and
 * currentNode for one, and DeleteNodes and GetActiveNode choose between them. Range-limited paths
 * keep anchors and moved handles between rangeMin and rangeMax, and an arc's anchor moves only as
 * far as the arc stays valid.
 */
#include "figures/editing/path_node_edit.h"

#include "foundation/geometry/bezier_curve.h"
#include "foundation/geometry/bezier_path.h"

#include <algorithm>
#include <cmath>

namespace {

// An arc stops following the mouse once its old and new anchors are closer
// than this.
constexpr float kArcBisectStop = 2.0f;
// Length of the handles MakeDefaultHandles gives.
constexpr float kDefaultHandleLength = 20.0f;
// Handles nearer their anchor than this have no direction to keep smooth.
constexpr float kSmoothMinLength = 1.0f;
// Nodes an ordinary path keeps at least: fewer make no segment.
constexpr int kMinFreePathNodes = 2;

bool IsNode(const CBezierPath& path, int index) {
    return index >= 0 && index < path.GetNodeCount();
}

CFPoint& HandleOf(CBezierNode& node, int side) {
    return side == 0 ? node.inHandle : node.outHandle;
}
const CFPoint& HandleOf(const CBezierNode& node, int side) {
    return side == 0 ? node.inHandle : node.outHandle;
}

// y clamped into the range, then kept so that neither handle of the node
// leaves it once the node moves to y.
float ClampRangeY(const CBezierPath& path, const CBezierNode& node, float y) {
    // std::clamp needs its lower limit not to exceed the upper one. The inner max ensures that,
    // and a reversed range collapses to rangeMin.
    y = std::clamp(y, path.rangeMin, std::max(path.rangeMin, path.rangeMax));
    for (const CFPoint* h : {&node.inHandle, &node.outHandle}) {
        // With rangeMin 0, an anchor at y = 50 and a handle at 30, a move to 10 would put the
        // handle at -10. So y becomes 50 + 0 - 30 = 20, and the handle ends on the limit.
        if (y + h->y - node.anchor.y < path.rangeMin)
            y = node.anchor.y + path.rangeMin - h->y;
        if (y + h->y - node.anchor.y > path.rangeMax)
            y = node.anchor.y + path.rangeMax - h->y;
    }
    return y;
}

bool IsArcValid(const CBezierPath& path) {
    // The test has a meaning only for three nodes; any other count passes.
    if (path.GetNodeCount() != 3)
        return true;
    return !IsRectEmpty(
        GetArcBounds(path.nodes[0].anchor, path.nodes[1].anchor, path.nodes[2].anchor));
}

// Moves the anchor towards target as far as the arc stays valid.
void MoveArcNode(CBezierPath& path, int index, const CFPoint& target) {
    // A reference into the path, so IsArcValid measures each trial position written to it.
    CFPoint& anchor = path.nodes[size_t(index)].anchor;
    CFPoint valid = anchor;
    CFPoint invalid = target;
    anchor = target;
    if (IsArcValid(path))
        return;
    // Halves the gap between the last valid and the last invalid position. A target 100 away takes
    // six trials, down to a gap of 1.56. The search relies on the starting anchor being valid,
    // since that is what it falls back to.
    while (FPointDistance(valid, invalid) >= kArcBisectStop) {
        anchor = (valid + invalid) * 0.5f;
        if (IsArcValid(path))
            valid = anchor;
        else
            invalid = anchor;
    }
    anchor = valid;
}

// Shortens the vector w from the anchor so that anchor + w ends on the
// limit of the given coordinate.
void ShortenTo(CFPoint& w, float anchorCoord, float limit, bool alongX) {
    const float component = alongX ? w.x : w.y;
    if (component == 0.0f)
        return;
    // Scales both coordinates, so the handle keeps its direction. For w = (30, 40), an anchor at y
    // = 10 and a limit of 30, the factor is 20 / 40 and w becomes (15, 20).
    w *= (limit - anchorCoord) / component;
}

// Turns the other handle by the angle this one is about to turn, keeping its length and the angle
// between the two. It reads the old position from the node, so it must run before the caller
// stores the new one.
void TurnOtherHandle(CBezierPath& path, int index, int side, const CFPoint& to) {
    const int n = path.GetNodeCount();
    CBezierNode& node = path.nodes[size_t(index)];
    const CFPoint& anchor = node.anchor;
    const CFPoint oldVector = HandleOf(node, side) - anchor;
    const CFPoint newVector = to - anchor;
    const float oldLength = oldVector.Length();
    const float newLength = newVector.Length();
    // A handle this short gives no reliable angle, and dividing by its length could fail. The node
    // stops being smooth and stays so until smooth is set again.
    if (newLength <= kSmoothMinLength || oldLength <= kSmoothMinLength) {
        node.smooth = 0;
        return;
    }
    const float cosine = FPointDot(newVector, oldVector) / (newLength * oldLength);
    // The cross product gives the sine with its sign, so the turn goes the right way. From (10, 0)
    // to (0, 20) the cosine is 0 and the sine 1, which turns an opposite handle of (-5, 0) to (0,
    // -5).
    const float sine =
        (oldVector.x * newVector.y - oldVector.y * newVector.x) / (newLength * oldLength);
    CFPoint& other = HandleOf(node, 1 - side);
    CFPoint w = other - anchor;
    if (std::fabs(w.x) < 1e-8f && std::fabs(w.y) < 1e-8f)
        w = anchor - to;
    w = CFPoint(w.x * cosine - w.y * sine, w.x * sine + w.y * cosine);
    // The handle may not pass the neighbouring anchors in x or the range in y. It is shortened
    // rather than bent, so it keeps the direction just worked out.
    if (path.rangeLimited) {
        if (index > 0) {
            const float left = path.nodes[size_t(index - 1)].anchor.x;
            if (anchor.x + w.x < left)
                ShortenTo(w, anchor.x, left, true);
        }
        if (index < n - 1) {
            const float right = path.nodes[size_t(index + 1)].anchor.x;
            if (anchor.x + w.x > right)
                ShortenTo(w, anchor.x, right, true);
        }
        if (anchor.y + w.y < path.rangeMin)
            ShortenTo(w, anchor.y, path.rangeMin, false);
        if (anchor.y + w.y > path.rangeMax)
            ShortenTo(w, anchor.y, path.rangeMax, false);
    }
    other = anchor + w;
}

} // namespace

bool IsCornerNode(const CBezierPath& path, int index) {
    if (!IsNode(path, index))
        return false;
    const CBezierNode& node = path.nodes[size_t(index)];
    // A tolerance instead of equality, because handles that were moved along with their anchor can
    // differ from it by rounding.
    return FPointDistance(node.inHandle, node.anchor) <= 0.1f &&
           FPointDistance(node.outHandle, node.anchor) <= 0.1f;
}

float GetHandleLength(const CBezierPath& path, int index, int side) {
    if (!IsNode(path, index))
        return 0;
    const CBezierNode& node = path.nodes[size_t(index)];
    return FPointDistance(HandleOf(node, side), node.anchor);
}

void SetSmooth(CBezierPath& path, int index, int flag) {
    if (IsNode(path, index))
        path.nodes[size_t(index)].smooth = flag;
}

int IsSmooth(const CBezierPath& path, int index) {
    return IsNode(path, index) ? path.nodes[size_t(index)].smooth : 0;
}

void MoveNode(CBezierPath& path, int index, float x, float y) {
    if (!IsNode(path, index))
        return;
    CBezierNode& node = path.nodes[size_t(index)];
    // Clamped before dy is taken, so the handles move by the distance the anchor really goes.
    if (path.rangeLimited)
        y = ClampRangeY(path, node, y);
    const float dx = x - node.anchor.x;
    const float dy = y - node.anchor.y;
    if (path.shapeType == kShapeArc) {
        // Only the anchor moves here; an arc's handles stay as they are.
        MoveArcNode(path, index, CFPoint(x, y));
    } else if (path.rangeLimited) {
        // The requested x is ignored, which keeps the nodes in their order along x.
        node.anchor.y = y;
        node.inHandle.y += dy;
        node.outHandle.y += dy;
    } else {
        node.anchor = CFPoint(x, y);
        node.inHandle += CFPoint(dx, dy);
        node.outHandle += CFPoint(dx, dy);
    }
    path.RecomputeBounds();
}

void MoveHandle(CBezierPath& path, int index, int side, float x, float y) {
    if (!IsNode(path, index) || (side != 0 && side != 1))
        return;
    const int n = path.GetNodeCount();
    CBezierNode& node = path.nodes[size_t(index)];
    if (path.rangeLimited) {
        y = std::clamp(y, path.rangeMin, std::max(path.rangeMin, path.rangeMax));
        // Keeps the handle between its own anchor and the neighbour's, so the curve cannot fold
        // back in x. With anchors at 100 and 160, an out handle asked to go to 180 stops at 160.
        if (side == 1) {
            x = std::max(x, node.anchor.x);
            if (index < n - 1)
                x = std::min(x, path.nodes[size_t(index + 1)].anchor.x);
        } else {
            x = std::min(x, node.anchor.x);
            if (index > 0)
                x = std::max(x, path.nodes[size_t(index - 1)].anchor.x);
        }
    }
    const CFPoint to(x, y);
    // This shape keeps the other handle exactly opposite, at its own length, whatever the smooth
    // flag says. A smooth node of another shape keeps the angle it had between its handles.
    if (path.shapeType == kShapeMotionPathEdit) {
        CFPoint v = node.anchor - to;
        if (v.Length() > 0.0001f)
            v.Normalize();
        CFPoint& other = HandleOf(node, 1 - side);
        const float length = FPointDistance(other, node.anchor);
        if (length > 0.0001f)
            other = node.anchor + v * length;
    } else if (node.smooth) {
        TurnOtherHandle(path, index, side, to);
    }
    // Stored last, as TurnOtherHandle measures the turn from the old position.
    HandleOf(node, side) = to;
    path.RecomputeBounds();
}

void MoveSelectedNodes(CBezierPath& path, int index, float x, float y) {
    // With one node selected or none, the node at index moves, whether it is the selected one or
    // not.
    if (GetSelectedNodeCount(path) <= 1) {
        MoveNode(path, index, x, y);
        return;
    }
    if (!IsNode(path, index))
        return;
    // Taken once before the loop, since the node at index may itself be selected and move during
    // it.
    const CFPoint d = CFPoint(x, y) - path.nodes[size_t(index)].anchor;
    for (CBezierNode& node : path.nodes) {
        if (!node.selected)
            continue;
        // Each node is clamped on its own, so their spacing can change: with rangeMax 100, corner
        // nodes at 90 and 50 moved by 20 end at 100 and 70.
        float newY = node.anchor.y + d.y;
        if (path.rangeLimited)
            newY = ClampRangeY(path, node, newY);
        const CFPoint move(path.rangeLimited ? 0.0f : d.x, newY - node.anchor.y);
        node.anchor += move;
        node.inHandle += move;
        node.outHandle += move;
    }
    path.RecomputeBounds();
}

void AlignOppositeHandle(CBezierPath& path, int index, int side) {
    if (!IsNode(path, index) || (side != 0 && side != 1))
        return;
    CBezierNode& node = path.nodes[size_t(index)];
    const CFPoint& handle = HandleOf(node, side);
    CFPoint& other = HandleOf(node, 1 - side);
    const float otherLength = FPointDistance(other, node.anchor);
    const float length = FPointDistance(handle, node.anchor);
    // The other handle keeps its length: with this one at (0, 10) from the anchor and the other 5
    // long, the other goes to (0, -5). If either has no length, both stay.
    if (otherLength > 1e-6f && length > 1e-6f)
        other = node.anchor - (handle - node.anchor) * (otherLength / length);
    path.RecomputeBounds();
}

void CollapseHandles(CBezierPath& path, int index) {
    if (!IsNode(path, index))
        return;
    CBezierNode& node = path.nodes[size_t(index)];
    node.inHandle = node.anchor;
    node.outHandle = node.anchor;
    path.RecomputeBounds();
}

void MakeDefaultHandles(CBezierPath& path, int index) {
    const int n = path.GetNodeCount();
    if (!IsNode(path, index) || n <= 1)
        return;
    CBezierNode& node = path.nodes[size_t(index)];
    // The handles lie along the line joining the two neighbours, the in handle towards the
    // previous one. Neighbours at (0, 0) and (100, 0) give d = (-100, 0) and c = 0.2, so the
    // handles sit at -20 and +20 in x. At the ends of an open path the neighbour wraps round to
    // the other end.
    const CFPoint d =
        path.nodes[size_t((index + n - 1) % n)].anchor - path.nodes[size_t((index + 1) % n)].anchor;
    if (std::fabs(d.x) > 1e-6f || std::fabs(d.y) > 1e-6f) {
        const float c = kDefaultHandleLength / d.Length();
        node.inHandle = node.anchor + d * c;
        node.outHandle = node.anchor - d * c;
    } else {
        // The neighbours share one position, as in a path of two nodes, where they are the same
        // node. Without this branch the division by the length would fail. Only x is set.
        node.inHandle.x = node.anchor.x + kDefaultHandleLength;
        node.outHandle.x = node.anchor.x - kDefaultHandleLength;
    }
    path.RecomputeBounds();
}

void InsertNodeAt(CBezierPath& path, int segment, float t) {
    const int n = path.GetNodeCount();
    const int segments = path.IsClosed() ? n : n - 1;
    if (segment < 0 || segment >= segments)
        return;
    t = std::clamp(t, 0.0f, 1.0f);
    const int j = (segment + 1) % n;
    CBezierNode& a = path.nodes[size_t(segment)];
    CBezierNode& b = path.nodes[size_t(j)];
    const CFPoint cubic[4] = {a.anchor, a.outHandle, b.inHandle, b.anchor};
    CFPoint head[4], tail[4];
    SplitCubicBezier(cubic, head, tail, t);
    // Both halves together trace the old curve, so the insertion does not change its shape. The
    // new node sits at the split point head[3], with head[2] and tail[1] as its handles.
    a.outHandle = head[1];
    b.inHandle = tail[2];
    const CBezierNode inserted{head[3], head[2], tail[1], 0, 0};
    // The insertion may move the node storage, so a and b must not be used after it. On the
    // closing segment j is 0, and the other nodes all shift up by one.
    path.nodes.insert(path.nodes.begin() + j, inserted);
}

int CanDeleteNodes(const CBezierPath& path) {
    if (path.shapeType == kShapeArc)
        return 0;
    if (path.shapeType == kShapeMotionPath)
        return 1;
    const int selected = GetSelectedNodeCount(path);
    const int remaining = path.GetNodeCount() - selected;
    // A closed path of 4 nodes with 2 selected answers 0, because 2 remaining nodes are fewer than
    // 3; the same path when open answers 1.
    return selected > 0 && remaining >= (path.IsClosed() ? 3 : 2) ? 1 : 0;
}

// A motion path loses the node at index and answers 0. Other paths ignore index, lose their
// selected nodes and answer the first index removed. -1 means that nothing was deleted.
int DeleteNodes(CBezierPath& path, int index) {
    if (path.shapeType == kShapeArc)
        return -1;
    if (path.shapeType == kShapeMotionPath) {
        if (!IsNode(path, index))
            return -1;
        path.nodes.erase(path.nodes.begin() + index);
        const int m = path.GetNodeCount();
        // The node that followed the deleted one takes its index and becomes current. After
        // deleting the last of 4 nodes, (3 + 3 - 1) % 3 = 2 picks the new last node.
        path.currentNode = index;
        if (m == 0)
            path.currentNode = -1;
        else if (index >= m)
            path.currentNode = (m + index - 1) % m;
        path.RecomputeBounds();
        return 0;
    }
    const int first = GetFirstSelectedNode(path);
    if (first < 0 || path.GetNodeCount() - GetSelectedNodeCount(path) < kMinFreePathNodes)
        return -1;
    DeleteSelectedNodes(path);
    return first;
}

// Checks no minimum, so the caller must make sure enough nodes remain. currentNode is reset only
// when it falls past the end; otherwise the same number may now mean a different node.
void DeleteSelectedNodes(CBezierPath& path) {
    std::erase_if(path.nodes, [](const CBezierNode& node) { return node.selected != 0; });
    if (path.currentNode >= path.GetNodeCount())
        path.currentNode = -1;
    path.RecomputeBounds();
}

// Never unselects the node itself: extending onto a selected node leaves it selected. Without
// extend the old selection goes even if index is out of range.
void SelectNode(CBezierPath& path, int index, bool extend) {
    if (!extend)
        ClearSelection(path);
    if (IsNode(path, index))
        path.nodes[size_t(index)].selected = 1;
}

// Expects a normalised rectangle, since a reversed one holds no point. Only anchors count,
// truncated toward zero; handles and curves inside the rectangle select nothing.
void SelectNodesInRect(CBezierPath& path, const RECT& rect, bool extend) {
    if (!extend)
        ClearSelection(path);
    for (CBezierNode& node : path.nodes) {
        const POINT p{int32_t(node.anchor.x), int32_t(node.anchor.y)};
        if (PtInRect(rect, p))
            node.selected = 1;
    }
}

void ClearSelection(CBezierPath& path) {
    for (CBezierNode& node : path.nodes)
        node.selected = 0;
}

int GetSelectedNodeCount(const CBezierPath& path) {
    return int(std::count_if(path.nodes.begin(), path.nodes.end(),
                             [](const CBezierNode& node) { return node.selected != 0; }));
}

int GetFirstSelectedNode(const CBezierPath& path) {
    for (int i = 0; i < path.GetNodeCount(); ++i) {
        if (path.nodes[size_t(i)].selected)
            return i;
    }
    return -1;
}

void SetCurrentNode(CBezierPath& path, int index) {
    path.currentNode = IsNode(path, index) ? index : -1;
}

// The selection comes first, then currentNode, so callers can serve paths that use the selected
// flags as well as arcs and motion paths.
int GetActiveNode(const CBezierPath& path) {
    const int first = GetFirstSelectedNode(path);
    return first >= 0 ? first : path.currentNode;
}
