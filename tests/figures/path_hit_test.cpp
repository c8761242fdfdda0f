/*
 * Checks which part of a Bezier path a point falls on, first among anchors and handles alone, then
 * over the whole path with its segments and bound handles. FillPath builds the same three-node
 * path in each test, and ExpectHits runs a table of points through HitTestPathNodes. The handle
 * scale belongs to no path, so the test that raises it to 2 must put it back to 1, or the reaches
 * expected elsewhere no longer hold.
 */
#include "figures/editing/path_hit.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/geometry/handle_scale.h"

#include <gtest/gtest.h>

namespace {

// Three nodes with handles 20 units to either side of their anchors.
void FillPath(CBezierPath& path, int editMode, int shapeType, int closed) {
    CBezierNodeArray nodes;
    // The handles fall at x = 80 and 120, 180 and 220, 280 and 320, so 150 lies clear of each box.
    for (float x : {100.0f, 200.0f, 300.0f})
        nodes.push_back(CBezierNode{{x, 100}, {x - 20, 100}, {x + 20, 100}, 1, 0});
    path.SetRelativeNodes(nodes);
    path.SetEditMode(editMode);
    path.SetShapeType(shapeType);
    path.SetClosed(closed);
}

// The node counts only for anchor and handle codes; the -1 beside other codes is never compared.
struct HitCase {
    POINT point;
    int code;
    int node;
};

void ExpectHits(const CBezierPath& path, std::initializer_list<HitCase> cases) {
    for (const HitCase& c : cases) {
        // No case expects -7, so a hit that leaves the node unwritten fails.
        int node = -7;
        EXPECT_EQ(HitTestPathNodes(path, c.point, node), c.code)
            << "(" << c.point.x << ", " << c.point.y << ")";
        if (c.code == kPathHitAnchor || c.code == kPathHitHandle) {
            EXPECT_EQ(node, c.node) << "(" << c.point.x << ", " << c.point.y << ")";
        }
    }
}

TEST(PathHit, AnchorBoxesReachFourUnitsBeforeAndThreeAfter) {
    CBezierPath path;
    FillPath(path, 1, kShapeMotionPath, 0);
    // A miss close to the path gives kPathHitNothing, a point far away kPathHitOutside.
    ExpectHits(path, {{{200, 100}, kPathHitAnchor, 1},
                      {{196, 96}, kPathHitAnchor, 1},
                      {{203, 103}, kPathHitAnchor, 1},
                      {{204, 100}, kPathHitNothing, -1},
                      {{200, 95}, kPathHitNothing, -1},
                      {{300, 100}, kPathHitAnchor, 2},
                      {{150, 100}, kPathHitNothing, -1},
                      {{1000, 1000}, kPathHitOutside, -1}});
}

TEST(PathHit, MotionPathsHitOnlyTheCurrentNodesHandles) {
    CBezierPath path;
    FillPath(path, 1, kShapeMotionPath, 0);
    // No current node: a handle point is nothing.
    ExpectHits(path, {{{220, 100}, kPathHitNothing, -1}});
    path.currentNode = 1;
    // Besides node 1's own handles, the neighbours' handles that face it answer: 120 is node 0's
    // out handle, 280 node 2's in handle. The one at 80 faces away and stays nothing.
    ExpectHits(path, {{{220, 100}, kPathHitHandle, 1},
                      {{180, 100}, kPathHitHandle, 1},
                      {{120, 100}, kPathHitHandle, 0},
                      {{280, 100}, kPathHitHandle, 2},
                      {{80, 100}, kPathHitNothing, -1}});
    // The first node of an open path: its out handle and the next in handle.
    path.currentNode = 0;
    ExpectHits(path, {{{120, 100}, kPathHitHandle, 0},
                      {{180, 100}, kPathHitHandle, 1},
                      {{80, 100}, kPathHitNothing, -1}});
}

TEST(PathHit, EditablePathsHitEveryHandleButCornersInSelectMode) {
    CBezierPath path;
    FillPath(path, 1, kShapeMotionPathEdit, 1);
    ExpectHits(path, {{{80, 100}, kPathHitHandle, 0},
                      {{322, 100}, kPathHitHandle, 2},
                      {{222, 102}, kPathHitHandle, 1},
                      {{223, 100}, kPathHitNothing, -1}});
    // A corner node's handles lie on its anchor: in select mode they are
    // not handles, so the anchor wins.
    path.nodes[1].inHandle = path.nodes[1].anchor;
    path.nodes[1].outHandle = path.nodes[1].anchor;
    ExpectHits(path, {{{200, 100}, kPathHitAnchor, 1}});
    path.SetEditMode(2);
    // Where both boxes cover the point, the handle now comes before the anchor.
    ExpectHits(path, {{{200, 100}, kPathHitHandle, 1}});
}

} // namespace

TEST(PathHit, ReachesFollowTheHandleScale) {
    CBezierPath path;
    FillPath(path, 1, kShapeMotionPathEdit, 0);
    path.bounds = RECT{100, 50, 300, 150};
    SetHandleScale(2);
    // Anchors reach 8 before and 7 after, handles 6 and 5.
    ExpectHits(path, {{{192, 92}, kPathHitAnchor, 1},
                      {{207, 107}, kPathHitAnchor, 1},
                      {{200, 91}, kPathHitNothing, -1},
                      {{214, 94}, kPathHitHandle, 1},
                      {{225, 105}, kPathHitHandle, 1},
                      {{226, 100}, kPathHitNothing, -1},
                      {{220, 93}, kPathHitNothing, -1}});
    // The segment's tolerance doubles (points within twice it of the
    // middle sample count), and the bound handles reach 8.
    CPathHit hit;
    EXPECT_EQ(HitTestPath(path, POINT{150, 109}, hit), kPathHitSegment);
    EXPECT_EQ(HitTestPath(path, POINT{150, 117}, hit), kPathHitNothing);
    // Bound handle 3 sits on the top right corner (300, 50): 300 - 8 = 292 and 50 + 8 = 58.
    EXPECT_EQ(GetBoundHandleBox(path, 3).left, 292);
    EXPECT_EQ(GetBoundHandleBox(path, 3).bottom, 58);
    // Here -1 asks for the anchor's box and 1 for the out handle's. The right edge is exclusive:
    // 220 + 6 = 226, while x = 225 still hits.
    EXPECT_EQ(GetNodeBox(path, 1, -1).left, 192);
    EXPECT_EQ(GetNodeBox(path, 1, 1).right, 226);
    SetHandleScale(1);
    EXPECT_EQ(HitTestPath(path, POINT{150, 109}, hit), kPathHitNothing);
    EXPECT_EQ(GetBoundHandleBox(path, 3).left, 296);
    EXPECT_EQ(GetNodeBox(path, 1, -1).left, 196);
    EXPECT_EQ(GetNodeBox(path, 1, 1).right, 223);
}
