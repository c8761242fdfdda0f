/*
 * Replays mouse gestures on path editors and checks the nodes, results, notices and cursors they
 * leave, then covers hit testing, node editing and drawing on plain paths. Small helpers build
 * nodes and load them through Fill, and Replay feeds the events of a gesture to the editor in
 * order. The editor is itself passed where a path is expected, so its nodes can be read back
 * directly, in the same coordinates as the mouse points. The edit mode given to Fill decides what
 * a press does: 0 draws, 1 edits nodes, 2 is pen editing and 3 is free transform.
 */
#include "figures/editing/edit_painter.h"
#include "figures/editing/path_edit_draw.h"
#include "figures/editing/path_editor.h"
#include "figures/editing/path_hit.h"
#include "figures/editing/path_node_edit.h"
#include "figures/editing/tool_settings.h"
#include "figures/kinds/scene_services.h"
#include "foundation/geometry/bezier_curve.h"
#include "foundation/geometry/cursor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Both handles sit on the anchor, so they have no length and segments between two such nodes are
// straight.
CBezierNode Corner(float x, float y) {
    return CBezierNode{{x, y}, {x, y}, {x, y}, 0, 0};
}

// The handles lie opposite each other at equal distance: WithHandles(100, 100, 30, 0, 0) puts the
// in handle at (70, 100) and the out handle at (130, 100).
CBezierNode WithHandles(float x, float y, float dx, float dy, int smooth) {
    return CBezierNode{{x, y}, {x - dx, y - dy}, {x + dx, y + dy}, smooth, 0};
}

// Loads a plain path or an editor with nodes in canvas coordinates; the defaults give a free path
// in edit mode 1.
void Fill(CBezierPath& path, CBezierNodeArray nodes, int closed, int editMode = 1,
          int shapeType = kShapeFreePath) {
    path.SetRelativeNodes(nodes);
    path.SetClosed(closed);
    path.SetShapeType(shapeType);
    path.SetEditMode(editMode);
}

// One step of a recorded gesture.
enum class Step { Press, Move, Release, DoubleClick, Cancel };
// Keys belong to a single step, so a modifier meant to be held through a gesture has to be
// repeated on each of its steps.
struct GestureStep {
    Step step;
    POINT point;
    CEditKeys keys{};
};

// Replays the steps; answers the result of the last press, release, double
// click or cancel.
int Replay(CPathEditor& editor, const std::vector<GestureStep>& steps) {
    // Stays -1 when the steps contain nothing but moves.
    int result = -1;
    for (const GestureStep& s : steps) {
        const CEditEvent event{s.point, s.keys};
        switch (s.step) {
        case Step::Press:
            result = editor.Press(event);
            break;
        case Step::Move:
            // A move leaves the result alone, so a gesture that ends in moves still answers what
            // its last press or cancel gave.
            editor.Move(event);
            break;
        case Step::Release:
            result = editor.Release(event);
            break;
        case Step::DoubleClick:
            result = editor.DoubleClick(event);
            break;
        case Step::Cancel:
            result = editor.Cancel();
            break;
        }
    }
    return result;
}

bool Near(const CFPoint& a, const CFPoint& b, float tolerance = 1e-3f) {
    return FPointDistance(a, b) <= tolerance;
}

std::string Str(const CFPoint& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

// Collects the editor's notices in the order they arrive. The callback holds a pointer to this
// object, so it must stay in place while the editor can still send notices.
struct Notices {
    std::vector<std::pair<PathEditorNotice, int>> seen;
    void Attach(CPathEditor& editor) {
        editor.SetNoticeCallback([this](PathEditorNotice n, int v) { seen.emplace_back(n, v); });
    }
};

// A square of corner nodes, closed: (100,100) (200,100) (200,200) (100,200).
void Square(CBezierPath& path, int editMode = 1) {
    Fill(path, {Corner(100, 100), Corner(200, 100), Corner(200, 200), Corner(100, 200)}, 1,
         editMode);
}

} // namespace

// Gestures replayed on a square in edit mode 1 and the node they leave.
TEST(PathEditorGesture, NodeDragsFollowTheMouseWithTheShiftLocks) {
    // Node 1 starts at (200, 100) and the mouse moves by (30, 20), so a lock shows as the one
    // coordinate that keeps its old value.
    struct Case {
        const char* name;
        std::vector<GestureStep> steps;
        CFPoint node1;
    };
    CEditKeys leftShift;
    leftShift.leftShift = true;
    CEditKeys rightShift;
    rightShift.rightShift = true;
    // The releases in the shift cases carry no shift key, yet the locked coordinate holds: a
    // release must not place the node again from its own point. In the cancel case the move after
    // the cancel must have no effect.
    const Case cases[] = {
        {"plain drag",
         {{Step::Press, {200, 100}}, {Step::Move, {230, 120}}, {Step::Release, {230, 120}}},
         {230, 120}},
        {"left shift keeps y",
         {{Step::Press, {200, 100}},
          {Step::Move, {230, 120}, leftShift},
          {Step::Release, {230, 120}}},
         {230, 100}},
        {"right shift keeps x",
         {{Step::Press, {200, 100}},
          {Step::Move, {230, 120}, rightShift},
          {Step::Release, {230, 120}}},
         {200, 120}},
        {"cancel keeps the last move",
         {{Step::Press, {200, 100}},
          {Step::Move, {210, 90}},
          {Step::Cancel, {0, 0}},
          {Step::Move, {260, 160}}},
         {210, 90}},
    };
    for (const Case& c : cases) {
        CPathEditor editor;
        Square(editor);
        // The last press, release or cancel gives the result, so this checks the release of the
        // three plain drags and the cancel of the fourth case.
        EXPECT_EQ(Replay(editor, c.steps), 1) << c.name;
        EXPECT_TRUE(Near(editor.nodes[1].anchor, c.node1))
            << c.name << ": " << Str(editor.nodes[1].anchor);
        // Corner handles travel with their anchor.
        EXPECT_TRUE(Near(editor.nodes[1].outHandle, c.node1)) << c.name;
        EXPECT_TRUE(Near(editor.nodes[0].anchor, {100, 100})) << c.name;
        // Release and cancel must both end the drag and forget the dragged node.
        EXPECT_FALSE(editor.IsDragging()) << c.name;
        EXPECT_EQ(editor.dragNode, -1) << c.name;
    }
}

TEST(PathEditorGesture, DraggingASelectedNodeMovesTheWholeSelection) {
    CPathEditor editor;
    Square(editor);
    CEditKeys control;
    control.control = true;
    // A plain click leaves node 0 selected for the gesture that follows.
    Replay(editor, {{Step::Press, {100, 100}}, {Step::Release, {100, 100}}});
    // Control on the press adds node 1 to the selection instead of replacing it. The drag by (10,
    // 5) then carries both nodes, and node 2 stays.
    Replay(editor, {{Step::Press, {200, 100}, control},
                    {Step::Move, {210, 105}},
                    {Step::Release, {210, 105}}});
    EXPECT_TRUE(Near(editor.nodes[0].anchor, {110, 105}));
    EXPECT_TRUE(Near(editor.nodes[1].anchor, {210, 105}));
    EXPECT_TRUE(Near(editor.nodes[2].anchor, {200, 200}));
}

// At t = 0.5 each handle has weight 3/8, so moving both by d moves the curve by 3/4 d. To bring
// the middle down by 30 the handles must move by 30 * 4/3 = 40, from y 100 to 140.
TEST(PathEditorGesture, SegmentDragAtTheMiddleMovesBothHandlesByFourThirds) {
    CPathEditor editor;
    Fill(editor,
         {CBezierNode{{0, 100}, {0, 100}, {100, 100}, 0, 0},
          CBezierNode{{300, 100}, {200, 100}, {300, 100}, 0, 0}},
         0);
    Notices notices;
    notices.Attach(editor);
    const int result = Replay(
        editor, {{Step::Press, {150, 100}}, {Step::Move, {150, 130}}, {Step::Release, {150, 130}}});
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(Near(editor.nodes[0].outHandle, {100, 140})) << Str(editor.nodes[0].outHandle);
    EXPECT_TRUE(Near(editor.nodes[1].inHandle, {200, 140})) << Str(editor.nodes[1].inHandle);
    const CFPoint cubic[4] = {editor.nodes[0].anchor, editor.nodes[0].outHandle,
                              editor.nodes[1].inHandle, editor.nodes[1].anchor};
    // The check that matters to the user: the curve passes through the mouse point again, 100/8 +
    // 2 * 140 * 3/8 + 100/8 = 130.
    EXPECT_TRUE(Near(BezierPointAt(cubic, 0.5f), {150, 130}));
    // Pressing a segment selects the node it starts from.
    EXPECT_EQ(editor.nodes[0].selected, 1);
    // The whole gesture sends a single notice, at its end and not on each move.
    ASSERT_EQ(notices.seen.size(), 1u);
    EXPECT_EQ(notices.seen[0].first, PathEditorNotice::LoopEnded);
}

TEST(PathEditorGesture, SegmentDragCancelledAnswersZeroAndTellsNothing) {
    CPathEditor editor;
    Fill(editor, {Corner(0, 100), Corner(300, 100)}, 0);
    Notices notices;
    notices.Attach(editor);
    // A cancelled segment drag answers 0, unlike a cancelled node drag, which answers 1, and the
    // callback is never called.
    EXPECT_EQ(Replay(editor,
                     {{Step::Press, {150, 100}}, {Step::Move, {150, 110}}, {Step::Cancel, {0, 0}}}),
              0);
    EXPECT_TRUE(notices.seen.empty());
}

TEST(PathEditorGesture, DragSegmentAtAnEndOrAfterItBendsNothing) {
    // At t = 0 and t = 1 the handles have no weight, so no handle move could bring the curve to
    // the mouse. At 0.9999 the in handle weighs about 0.0003, and a mouse move of 10 would throw
    // it some 33000 units away; values outside 0 to 1 lie on no segment.
    for (float t : {0.0f, 1.0f, 0.9999f, 1.5f, -0.2f}) {
        CPathEditor editor;
        Fill(editor, {Corner(0, 0), Corner(90, 0)}, 0);
        const CFPoint start[4] = {{0, 0}, {0, 0}, {90, 0}, {90, 0}};
        editor.DragSegment(0, t, start, POINT{0, 0}, POINT{10, 10});
        EXPECT_TRUE(Near(editor.nodes[0].outHandle, {0, 0})) << t;
        EXPECT_TRUE(Near(editor.nodes[1].inHandle, {90, 0})) << t;
    }
}

TEST(PathEditorGesture, RubberBandSelectsTheAnchorsInside) {
    CPathEditor editor;
    Square(editor);
    // From inside the bounds, on no node or segment, up and left over two
    // anchors: the band is normalised.
    EXPECT_EQ(
        Replay(editor,
               {{Step::Press, {150, 150}}, {Step::Move, {120, 120}}, {Step::Move, {95, 210}}}),
        0);
    RECT band;
    ASSERT_TRUE(editor.GetRubberBand(band));
    // While the button is down, right holds the mouse's x of 95 although the press was at 150; a
    // normalised band would have 150 here.
    EXPECT_EQ(band.right, 95);
    Replay(editor, {{Step::Release, {95, 210}}});
    // The release ends the band, so there is nothing left to draw.
    EXPECT_FALSE(editor.GetRubberBand(band));
    EXPECT_EQ(editor.nodes[0].selected, 0);
    EXPECT_EQ(editor.nodes[1].selected, 0);
    EXPECT_EQ(editor.nodes[2].selected, 0);
    // The band covers x from 95 to 150 and y from 150 to 210, which holds only the anchor at (100,
    // 200).
    EXPECT_EQ(editor.nodes[3].selected, 1);
}

TEST(PathEditorGesture, PenEditingInsertsOnASegmentAndTogglesNodes) {
    CPathEditor editor;
    Square(editor, 2);
    Notices notices;
    notices.Attach(editor);
    // The insertion is done by the press itself, which answers 0; no release is needed for it.
    EXPECT_EQ(Replay(editor, {{Step::Press, {150, 100}}}), 0);
    ASSERT_EQ(editor.GetNodeCount(), 5);
    // The new node takes index 1, which moves the old node at (200, 100) to index 2, the index
    // used further down.
    EXPECT_TRUE(Near(editor.nodes[1].anchor, {150, 100}, 0.5f)) << Str(editor.nodes[1].anchor);
    EXPECT_EQ(editor.nodes[1].selected, 1);
    ASSERT_EQ(notices.seen.size(), 2u);
    // The order is fixed: the current node, with the new index 1 as its value, is announced before
    // the insertion.
    EXPECT_EQ(notices.seen[0], std::make_pair(PathEditorNotice::CurrentNodeChanged, 1));
    EXPECT_EQ(notices.seen[1], std::make_pair(PathEditorNotice::NodeInserted, 0));

    // A click on a corner node gives it handles of length 20 along the line
    // from the next node to the previous one; a second click collapses them.
    Replay(editor, {{Step::Press, {200, 100}}, {Step::Release, {200, 100}}});
    EXPECT_NEAR(GetHandleLength(editor, 2, 0), 20.0f, 1e-3f);
    EXPECT_NEAR(GetHandleLength(editor, 2, 1), 20.0f, 1e-3f);
    Replay(editor, {{Step::Press, {200, 100}}, {Step::Release, {200, 100}}});
    // The second click lands on the same anchor and brings both handles back onto it.
    EXPECT_TRUE(IsCornerNode(editor, 2));
}

TEST(PathEditorGesture, PenEditingHandleClicksToggleSmoothing) {
    // The setting lives in the scene's tool settings and not in the editor, so the test sets the
    // value it relies on.
    GetScene().GetToolSettings().canvasSmoothToggle = 0;
    CPathEditor editor;
    Fill(editor, {WithHandles(100, 100, 30, 0, 0), WithHandles(200, 100, 0, 30, 0)}, 0, 2);
    // The first click makes node 0 smooth and turns its in handle opposite.
    editor.nodes[0].inHandle = CFPoint(100, 80);
    // The in handle was written straight into the node, past any setter, so the bounds have to be
    // brought up to date before the press is hit tested.
    editor.RecomputeBounds();
    Replay(editor, {{Step::Press, {130, 100}}, {Step::Release, {130, 100}}});
    EXPECT_EQ(editor.nodes[0].smooth, 1);
    // The out handle points right, so the in handle turns to point left and keeps its length of
    // 20: from (100, 80) to (80, 100).
    EXPECT_TRUE(Near(editor.nodes[0].inHandle, {80, 100})) << Str(editor.nodes[0].inHandle);
    // The second click clears it again.
    Replay(editor, {{Step::Press, {130, 100}}, {Step::Release, {130, 100}}});
    EXPECT_EQ(editor.nodes[0].smooth, 0);
}

// In edit mode 0 one drawing loop spans several clicks: each press adds a node, moves with the
// button down pull out its handles, and only the double click closes the loop.
TEST(PathEditorGesture, DrawingAppendsSmoothNodesUntilADoubleClick) {
    CPathEditor editor;
    Fill(editor, {}, 0, 0);
    Notices notices;
    notices.Attach(editor);
    CEditKeys control;
    control.control = true;
    EXPECT_EQ(editor.Press({{10, 10}, {}}), 1);
    editor.Move({{30, 10}, {}});
    EXPECT_TRUE(Near(editor.nodes[0].outHandle, {30, 10}));
    // The in handle mirrors the out handle through the anchor: 2 * 10 - 30 = -10.
    EXPECT_TRUE(Near(editor.nodes[0].inHandle, {-10, 10}));
    editor.Release({{30, 10}, {}});
    // Unlike in node editing, a release does not end the gesture, because the next press continues
    // the same curve.
    EXPECT_TRUE(editor.IsDragging());
    // Moves without the button change nothing.
    editor.Move({{60, 60}, {}}, false);
    EXPECT_TRUE(Near(editor.nodes[0].outHandle, {30, 10}));
    editor.Press({{100, 50}, {}});
    // Control breaks the symmetry for good.
    editor.Move({{120, 50}, control});
    // Control is no longer held, yet the in handle stays on the anchor at (100, 50) and only the
    // out handle follows the mouse.
    editor.Move({{130, 60}, {}});
    EXPECT_TRUE(Near(editor.nodes[1].inHandle, {100, 50}));
    EXPECT_TRUE(Near(editor.nodes[1].outHandle, {130, 60}));
    EXPECT_EQ(editor.DoubleClick({{130, 60}, {}}), 1);
    EXPECT_FALSE(editor.IsDragging());
    // The double click ends the loop without adding a node of its own.
    EXPECT_EQ(editor.GetNodeCount(), 2);
    ASSERT_EQ(notices.seen.size(), 1u);
    EXPECT_EQ(notices.seen[0].first, PathEditorNotice::LoopEnded);
}

TEST(PathEditorGesture, BoxModeMovesOrResizesThePath) {
    CPathEditor editor;
    Square(editor);
    // With node mode off, a press inside the path grabs the whole path instead of starting a
    // rubber band.
    editor.SetNodeMode(0);
    EXPECT_EQ(Replay(editor, {{Step::Press, {150, 150}},
                              {Step::Move, {160, 155}},
                              {Step::Move, {170, 150}},
                              {Step::Release, {170, 150}}}),
              0);
    // The second move takes back the 5 units down of the first, which leaves a net move of (20,
    // 0).
    EXPECT_TRUE(Near(editor.nodes[0].anchor, {120, 100}));
    EXPECT_EQ(editor.moveWhole, 0);
    // Bound handle 5 (bottom right) resizes about the top-left corner.
    const POINT corner = GetBoundHandlePoint(editor, 5);
    Replay(editor, {{Step::Press, corner},
                    {Step::Move, {corner.x + 52, corner.y + 52}},
                    {Step::Release, {corner.x + 52, corner.y + 52}}});
    // The corner node stood at (220, 200) and the drag adds 52 each way. The limits ask for at
    // least 30 of that and do not pin the exact scale.
    EXPECT_GT(editor.nodes[2].anchor.x, 250.0f);
    EXPECT_GT(editor.nodes[2].anchor.y, 230.0f);
    // The opposite corner is the fixed point of the resize, with up to 3 units of drift allowed.
    EXPECT_LT(FPointDistance(editor.nodes[0].anchor, {120, 100}), 3.0f);
}

TEST(PathEditorGesture, FreeTransformMovesAndScalesTheNodes) {
    CPathEditor editor;
    Square(editor, 3);
    // Inside the box: everything moves.
    Replay(editor,
           {{Step::Press, {150, 150}}, {Step::Move, {160, 170}}, {Step::Release, {160, 170}}});
    EXPECT_TRUE(Near(editor.nodes[0].anchor, {110, 120}));
    EXPECT_TRUE(Near(editor.nodes[2].anchor, {210, 220}));
    // The right edge's handle widens the box (its widened bounds, 120 wide)
    // and the nodes with it.
    CFPoint handles[CTransformHandles::kHandleCount];
    // Handles 1 and 2 are the two corners of the right edge, so their middle is the point to grab.
    // Asking the box for them keeps the press on the handle wherever the earlier move left it.
    editor.transformHandles->ComputeHandlePoints(handles, nullptr);
    const CFPoint right = (handles[1] + handles[2]) * 0.5f;
    const POINT from{int(right.x), int(right.y)};
    Replay(editor, {{Step::Press, from},
                    {Step::Move, {from.x + 10, from.y}},
                    {Step::Release, {from.x + 10, from.y}}});
    // The box grows from 120 to 130, so the nodes' spread of 100 becomes about 108.3. The factor
    // comes from the box's width, not from the nodes' own.
    EXPECT_NEAR(editor.nodes[1].anchor.x - editor.nodes[0].anchor.x, 100.0f * 130 / 120, 0.01f);
}

TEST(PathEditorGesture, APainterSurfaceReportsTheAreaToRepaint) {
    CPathEditor editor(PathEditSurface::Painter);
    Square(editor);
    // Loading nodes alone asks for no repaint.
    EXPECT_TRUE(IsRectEmpty(editor.TakeRepaintArea()));
    Replay(editor,
           {{Step::Press, {200, 100}}, {Step::Move, {260, 100}}, {Step::Release, {260, 100}}});
    const RECT area = editor.TakeRepaintArea();
    // The area must reach past the resting node at x 100, since the segments next to the dragged
    // node change too, and past the new position at 260, by 8 units on either side.
    EXPECT_LE(area.left, 92);
    EXPECT_GE(area.right, 268);
    // Taking the area also clears it, so a second call answers an empty rectangle.
    EXPECT_TRUE(IsRectEmpty(editor.TakeRepaintArea()));
}

// A segment has the index of the node it starts from, so the closing segment of three nodes has
// index 2.
TEST(PathHit, ClassifiesHandlesAnchorsAndSegments) {
    CBezierPath path;
    Fill(path, {WithHandles(100, 100, 0, 0, 0), Corner(200, 100), Corner(200, 200)}, 1);
    struct Case {
        POINT point;
        int code;
        int index;
    };
    // The point (150, 150) lies on the diagonal from (200, 200) back to (100, 100). (170, 120) is
    // within the bounds but at least 20 units from the outline, while (400, 400) is out of the
    // bounds; both give index -1.
    const Case cases[] = {
        {{103, 100}, kPathHitAnchor, 0}, // a corner's handles are skipped in edit mode 1
        {{150, 100}, kPathHitSegment, 0},  {{200, 150}, kPathHitSegment, 1},
        {{150, 150}, kPathHitSegment, 2}, // the closing segment
        {{170, 120}, kPathHitNothing, -1}, {{400, 400}, kPathHitOutside, -1},
    };
    for (const Case& c : cases) {
        CPathHit hit;
        EXPECT_EQ(HitTestPath(path, c.point, hit), c.code) << c.point.x << "," << c.point.y;
        EXPECT_EQ(hit.index, c.index) << c.point.x << "," << c.point.y;
    }
    // Open, the gap between the last and the first node is not a segment.
    path.SetClosed(0);
    CPathHit hit;
    EXPECT_EQ(HitTestPath(path, POINT{150, 150}, hit), kPathHitNothing);
}

TEST(PathNodeEdit, CanDeleteNodesByShapeAndSelection) {
    struct Case {
        int nodes;
        int closed;
        int selected;
        int shapeType;
        int can;
    };
    // Of the free paths, an open one may be left with two nodes but not one, and the closed one
    // with three but not two. An empty selection or an arc refuses, while a motion path may give
    // up its last node with nothing selected.
    const Case cases[] = {
        {3, 0, 2, kShapeFreePath, 0},   {3, 0, 1, kShapeFreePath, 1}, {4, 1, 2, kShapeFreePath, 0},
        {4, 1, 1, kShapeFreePath, 1},   {3, 0, 0, kShapeFreePath, 0}, {3, 0, 1, kShapeArc, 0},
        {1, 0, 0, kShapeMotionPath, 1},
    };
    for (const Case& c : cases) {
        CBezierPath path;
        CBezierNodeArray nodes;
        for (int i = 0; i < c.nodes; ++i)
            nodes.push_back(Corner(float(i * 10), float(i * i)));
        Fill(path, nodes, c.closed, 1, c.shapeType);
        for (int i = 0; i < c.selected; ++i)
            path.nodes[size_t(i)].selected = 1;
        EXPECT_EQ(CanDeleteNodes(path), c.can)
            << c.nodes << " nodes, closed " << c.closed << ", " << c.selected << " selected";
    }
}

// Motion paths can be emptied, arcs keep their three nodes, and a free path is judged by how many
// nodes are selected. A refusal answers -1 and leaves the count as it was.
TEST(PathNodeEdit, DeletionsKeepEachKindsMinimum) {
    CBezierPath motion;
    Fill(motion, {Corner(0, 0), Corner(10, 0), Corner(20, 0)}, 0, 1, kShapeMotionPath);
    EXPECT_EQ(DeleteNodes(motion, 2), 0);
    // The last node is gone, so the current node falls back to the new last one.
    EXPECT_EQ(motion.currentNode, 1);
    // Only indices 0 and 1 are left, so 7 is refused.
    EXPECT_EQ(DeleteNodes(motion, 7), -1);
    DeleteNodes(motion, 0);
    DeleteNodes(motion, 0);
    EXPECT_EQ(motion.GetNodeCount(), 0);
    // An empty path has no current node, which is marked by -1.
    EXPECT_EQ(motion.currentNode, -1);

    CBezierPath arc;
    Fill(arc, {Corner(0, 0), Corner(50, 40), Corner(100, 0)}, 0, 1, kShapeArc);
    EXPECT_EQ(DeleteNodes(arc, 1), -1);
    EXPECT_EQ(arc.GetNodeCount(), 3);

    CBezierPath free;
    Fill(free, {Corner(0, 0), Corner(10, 0), Corner(20, 0)}, 1);
    free.nodes[0].selected = free.nodes[1].selected = 1;
    // Deleting both selected nodes would leave a single node, so nothing is deleted.
    EXPECT_EQ(DeleteNodes(free, 0), -1);
    EXPECT_EQ(free.GetNodeCount(), 3);
    free.nodes[0].selected = 0;
    // With one node selected the same call goes through, and the closed path drops from three
    // nodes to two.
    EXPECT_EQ(DeleteNodes(free, 0), 1);
    EXPECT_EQ(free.GetNodeCount(), 2);
}

TEST(PathNodeEdit, SmoothHandlesTurnTogetherUntilOneCollapses) {
    CBezierPath path;
    Fill(path, {WithHandles(100, 100, 20, 0, 1), Corner(200, 100)}, 0);
    // The out handle turns by 90 degrees: the in handle turns with it.
    MoveHandle(path, 0, 1, 100, 130);
    // The in handle keeps its own length of 20 although the out handle is now 30 long; only the
    // direction is shared.
    EXPECT_TRUE(Near(path.nodes[0].inHandle, {100, 80})) << Str(path.nodes[0].inHandle);
    // Within 1 unit of its anchor the node stops being smooth and the other
    // handle stays.
    MoveHandle(path, 0, 1, 100.5f, 100);
    EXPECT_EQ(path.nodes[0].smooth, 0);
    EXPECT_TRUE(Near(path.nodes[0].inHandle, {100, 80}));
    EXPECT_TRUE(Near(path.nodes[0].outHandle, {100.5f, 100}));
}

TEST(PathNodeEdit, TimingCurvesMoveVerticallyInsideTheirRange) {
    CBezierPath curve;
    Fill(
        curve,
        {WithHandles(0, 0, 10, 0, 0), WithHandles(50, 20, 10, 0, 0), WithHandles(100, 0, 10, 0, 0)},
        0);
    curve.rangeLimited = 1;
    curve.rangeMin = 0;
    curve.rangeMax = 100;
    // The node's x of 50 cannot change, and 500 is cut to rangeMax, giving (50, 100).
    MoveNode(curve, 1, 80, 500);
    EXPECT_TRUE(Near(curve.nodes[1].anchor, {50, 100}));
    MoveHandle(curve, 1, 1, 20, 50);
    // The out handle may not go back past its own anchor, so x 20 becomes 50.
    EXPECT_FLOAT_EQ(curve.nodes[1].outHandle.x, 50);
    MoveHandle(curve, 1, 1, 150, 50);
    // On the other side 150 is cut to 100, here both the next anchor's x and rangeMax.
    EXPECT_FLOAT_EQ(curve.nodes[1].outHandle.x, 100);
}

TEST(PathNodeEdit, ArcNodesStopShortOfALine) {
    CBezierPath arc;
    Fill(arc, {Corner(0, 0), Corner(50, 40), Corner(100, 0)}, 0, 1, kShapeArc);
    // At (50, 0) the three nodes would lie on one line, and no circle passes through three such
    // points.
    MoveNode(arc, 1, 50, 0);
    // The stopping height is read back instead of expected as a number; what counts is that an arc
    // still exists there.
    const float y = arc.nodes[1].anchor.y;
    EXPECT_GT(y, 0.0f);
    EXPECT_FALSE(
        IsRectEmpty(GetArcBounds(arc.nodes[0].anchor, arc.nodes[1].anchor, arc.nodes[2].anchor)));
    // Two units nearer the line the arc would be gone.
    EXPECT_TRUE(
        IsRectEmpty(GetArcBounds(arc.nodes[0].anchor, CFPoint(50, y - 2.0f), arc.nodes[2].anchor)));
}

TEST(PathNodeEdit, InsertingANodeKeepsTheCurve) {
    CBezierPath path;
    Fill(path, {WithHandles(0, 0, 0, 0, 0), WithHandles(100, 0, 0, 0, 0)}, 0);
    path.nodes[0].outHandle = CFPoint(30, 60);
    path.nodes[1].inHandle = CFPoint(70, -40);
    // The segment is copied first, because the insertion rewrites the handles on both sides of the
    // new node.
    const CFPoint before[4] = {path.nodes[0].anchor, path.nodes[0].outHandle,
                               path.nodes[1].inHandle, path.nodes[1].anchor};
    InsertNodeAt(path, 0, 0.25f);
    ASSERT_EQ(path.GetNodeCount(), 3);
    EXPECT_TRUE(Near(path.nodes[1].anchor, BezierPointAt(before, 0.25f)));
    const CFPoint second[4] = {path.nodes[1].anchor, path.nodes[1].outHandle,
                               path.nodes[2].inHandle, path.nodes[2].anchor};
    // The second piece covers t from 0.25 to 1 of the old segment, so its middle is 0.25 + 0.75 /
    // 2 = 0.625 there.
    EXPECT_TRUE(Near(BezierPointAt(second, 0.5f), BezierPointAt(before, 0.625f)));
    // Segment 5 does not exist, so the path stays as it is.
    InsertNodeAt(path, 5, 0.5f);
    EXPECT_EQ(path.GetNodeCount(), 3);
}

namespace {

// Stands in for a drawing surface and keeps what the tests look at: counts for frames and lines,
// the rectangles of fills and arcs, and the points of the last PolyBezier call.
class CRecordingPainter : public IEditPainter {
public:
    void FrameRect(const RECT&) override { ++frames; }
    void FillRect(const RECT& r) override { fills.push_back(r); }
    void Line(const POINT&, const POINT&) override { ++lines; }
    void PolyBezier(const POINT* points, int count) override {
        // Copies the points, which belong to the caller, and replaces those of an earlier call.
        bezier.assign(points, points + count);
    }
    void Arc(const RECT& bounds, const POINT&, const POINT&) override { arcs.push_back(bounds); }

    int frames = 0;
    int lines = 0;
    std::vector<RECT> fills;
    std::vector<POINT> bezier;
    std::vector<RECT> arcs;
};

} // namespace

TEST(PathEditDraw, PainterGetsBoxesSegmentsAndTheCurrentNodesHandles) {
    CBezierPath path;
    Fill(path,
         {WithHandles(100, 100, 10, 0, 0), WithHandles(200, 100, 10, 0, 0),
          WithHandles(200, 200, 10, 0, 0)},
         1);
    path.currentNode = 1;
    CRecordingPainter painter;
    DrawPathPainter(path, painter, RECT{50, 60, 300, 300}, true);
    // One frame for each node.
    EXPECT_EQ(painter.frames, 3);
    // Three closed segments, moved by minus the area's corner.
    ASSERT_EQ(painter.bezier.size(), 10u);
    // The first anchor (100, 100) minus the area's corner (50, 60). The ten points are one start
    // point and three for each of the three segments.
    EXPECT_EQ(painter.bezier[0], (POINT{50, 40}));
    // The current node's anchor box and its four handle boxes, each with a
    // line from its anchor.
    EXPECT_EQ(painter.fills.size(), 5u);
    EXPECT_EQ(painter.lines, 4);

    CBezierPath arc;
    Fill(arc, {Corner(0, 50), Corner(50, 0), Corner(100, 50)}, 0, 1, kShapeArc);
    CRecordingPainter arcPainter;
    DrawPathPainter(arc, arcPainter, RECT{0, 0, 0, 0}, false);
    // An arc is drawn by the painter's own arc call and not as Bezier segments.
    ASSERT_EQ(arcPainter.arcs.size(), 1u);
    EXPECT_TRUE(arcPainter.bezier.empty());
}

TEST(PathEditorCursor, SegmentsOfferNodeInsertionOnlyInPenEditing) {
    CPathEditor editor;
    Square(editor, 2);
    std::optional<CursorShape> cursor;
    // The cursor is handed back only when it has to change, while the return value says whether
    // the editor answers for the point.
    EXPECT_EQ(editor.UpdateCursor(POINT{150, 100}, cursor), 1);
    EXPECT_EQ(cursor, CursorShape::AddNode);
    // The same cursor is not asked for twice.
    cursor.reset();
    EXPECT_EQ(editor.UpdateCursor(POINT{150, 101}, cursor), 1);
    EXPECT_EQ(cursor, std::nullopt);
    editor.SetEditMode(1);
    EXPECT_EQ(editor.UpdateCursor(POINT{150, 100}, cursor), 1);
    // A new edit mode over the same point asks for a new cursor, since the segment no longer
    // offers an insertion.
    EXPECT_EQ(cursor, CursorShape::Arrow);
    // Free transform: the box's own cursors.
    editor.SetEditMode(3);
    cursor.reset();
    EXPECT_EQ(editor.UpdateCursor(POINT{150, 150}, cursor), 1);
    EXPECT_EQ(cursor, CursorShape::SizeAll);
}

TEST(PathEditorCursor, OnlyAPressThatDrawsAsksForTheArrow) {
    struct Case {
        int editMode;
        std::optional<CursorShape> cursor;
    };
    const Case cases[] = {{0, CursorShape::Arrow}, {1, std::nullopt}, {2, std::nullopt}};
    for (const Case& c : cases) {
        CPathEditor editor;
        Square(editor, c.editMode);
        // The event is const, yet Press writes its cursor wish into it, so the same object is read
        // after the call.
        const CEditEvent press{{150, 150}, {}};
        editor.Press(press);
        EXPECT_EQ(press.cursor, c.cursor) << "edit mode " << c.editMode;
    }
}
