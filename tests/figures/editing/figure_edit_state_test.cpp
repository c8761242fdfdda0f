/*
 * Checks how a figure's edit state carries outlines, masks, text baselines and motion paths
 * between object space and the canvas editors. A Load call maps a path onto the canvas, the test
 * changes or leaves that copy, and an Apply, Delete or Release call writes it back to the figure,
 * which is then read directly. Handle positions and the drags that move or scale the whole figure
 * are checked too. The fixture's scene logs undo snapshots and notifications instead of acting on
 * them; the one test that really undoes and redoes builds a full scene manager.
 */
#include "builtins/builtins.h"
#include "edit_test_scene.h"
#include "figures/animation/motion_path_track.h"
#include "figures/editing/figure_edit_state.h"
#include "figures/editing/path_node_edit.h"
#include "figures/kinds/curver_object.h"
#include "figures/kinds/text_object.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/geometry/transform.h"
#include "scene/scene_manager.h"
#include "scene/undo_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

CBezierNode Corner(float x, float y) {
    return CBezierNode{{x, y}, {x, y}, {x, y}, 0, 0};
}

// The outline is closed unless the caller says otherwise. The nodes are in object space, so a
// transform set later does not alter them.
std::unique_ptr<CCurverObject> MakeCurver(const CBezierNodeArray& nodes, int closed = 1) {
    CBezierPath path;
    path.SetRelativeNodes(nodes);
    path.SetClosed(closed);
    return std::make_unique<CCurverObject>(path, 1);
}

// Puts points into failure messages, which is how a failing row of a case table is recognised.
std::string Str(const CFPoint& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

class FigureEditState : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltins(); }
    CEditTestScene scene;
};

} // namespace

TEST_F(FigureEditState, RotationHandleSitsFifteenPixelsBeyondTheRightEdge) {
    // Anchors 2 inside (0, 0, 100, 50): the outline's bounds widen them by 2.
    auto figure = MakeCurver({Corner(2, 2), Corner(98, 2), Corner(98, 48), Corner(2, 48)});
    // Indices used here: 0 is the top left corner, 2 the bottom right, 6 lies on the right edge
    // and 4 is the rotation handle.
    CFPoint p[kHandlePointCount];
    figure->GetEditState()->GetAllHandlePoints(p, CViewTransform{});
    EXPECT_FLOAT_EQ(p[0].x, 0);
    EXPECT_FLOAT_EQ(p[2].y, 50);
    // The right edge at 100 plus the lever of 15; the height is the middle of the 50-high frame.
    EXPECT_FLOAT_EQ(p[4].x, 115);
    EXPECT_FLOAT_EQ(p[4].y, 25);
    EXPECT_FLOAT_EQ(p[6].x, 100);
}

TEST_F(FigureEditState, CurverPathLoadAndApplyRoundTripUnderTheTransform) {
    auto figure = MakeCurver({Corner(-40, -20), Corner(40, -20), Corner(40, 20), Corner(-40, 20)});
    CTransform2D& t = figure->GetTransform();
    // Turn and uneven scale together make the order of the steps matter: a mapping that scaled
    // after turning would put the nodes elsewhere.
    t.position = CFPoint(200, 150);
    t.angle = 30;
    t.scale = CFPoint(2, 0.5f);
    CFigureEditState& state = *figure->GetEditState();
    state.LoadCurverPath(false);
    ASSERT_EQ(state.outlineEditor.GetNodeCount(), 4);
    // The editor works on the canvas: the first node is mapped.
    CMatrix3 screen;
    t.BuildScreenMatrix(screen, CViewTransform{});
    const CFPoint expected = screen.MapPoint(CFPoint(-40, -20));
    EXPECT_NEAR(state.outlineEditor.nodes[0].anchor.x, expected.x, 1e-3f);
    // A drag of node 2 on the canvas, applied back, lands in object space.
    const CFPoint moved = screen.MapPoint(CFPoint(60, 30));
    MoveNode(state.outlineEditor, 2, moved.x, moved.y);
    state.ApplyCurverPath();
    const CBezierNodeArray& nodes = figure->outline->contours.front()->nodes;
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_NEAR(nodes[2].anchor.x, 60, 1e-2f) << Str(nodes[2].anchor);
    EXPECT_NEAR(nodes[2].anchor.y, 30, 1e-2f) << Str(nodes[2].anchor);
    // A node that was not dragged must come back to where it was, although it made the same trip
    // to the canvas.
    EXPECT_NEAR(nodes[0].anchor.x, -40, 1e-2f);
    EXPECT_EQ(figure->outline->contours.front()->closed, 1);
}

TEST_F(FigureEditState, CurverPointDeletionKeepsTwoNodesAndRecordsUndo) {
    struct Case {
        int nodes;
        int deletedTo;
        size_t snapshots;
    };
    // From three nodes one may go, which logs a "before" and an "after" snapshot. With two nodes
    // the deletion is refused and must log nothing, or the user would get an undo step that
    // changes nothing.
    for (const Case c : {Case{3, 2, 2}, Case{2, 2, 0}}) {
        CBezierNodeArray nodes;
        for (int i = 0; i < c.nodes; ++i)
            nodes.push_back(Corner(float(i * 30), float(i % 2 * 30)));
        auto figure = MakeCurver(nodes);
        CFigureEditState& state = *figure->GetEditState();
        state.LoadCurverPath(false);
        // Selects the node straight in the editor's copy, as a click would, so LoadCurverPath has
        // to come first.
        state.outlineEditor.nodes[1].selected = 1;
        // Drops whatever building and loading the figure logged, so that the count belongs to the
        // deletion alone.
        scene.undo.clear();
        state.DeleteCurverPoint();
        EXPECT_EQ(figure->outline->contours.front()->nodes.size(), size_t(c.deletedTo)) << c.nodes;
        EXPECT_EQ(scene.undo.size(), c.snapshots) << c.nodes;
        // The figure reads as modified in both cases, the refused one included, so this flag does
        // not tell whether a node went.
        EXPECT_EQ(figure->IsModified(), 1);
    }
}

// The scene's own undo list: undoing the deletion brings the node back,
// redoing it takes the node away again.
TEST(CurverPointDeletionUndo, UndoAndRedoRestoreTheOutline) {
    RegisterBuiltins();
    // Created before the scene manager and therefore destroyed after it, so the temporary home is
    // there for the manager's whole life.
    CTempHome home;
    CSceneManager scene(SceneSettingsFiles::Ignore);
    // Looks the figure up again at each call, so it does not depend on the object staying the same
    // one across undo and redo. For the same reason the edit state reference below is not used
    // after the deletion.
    const auto anchors = [&scene] {
        std::vector<CFPoint> out;
        for (const CBezierNode& node : scene.GetObjectAt(0)->outline->contours.front()->nodes)
            out.push_back(node.anchor);
        return out;
    };
    auto curver = MakeCurver({Corner(-30, -20), Corner(30, -20), Corner(40, 25), Corner(-30, 20)});
    curver->GetTransform().position = CFPoint(100, 80);
    // The scene takes ownership and the local pointer is empty from here on.
    scene.AddObject(std::move(curver));
    CFigureEditState& state = *scene.GetObjectAt(0)->GetEditState();
    state.LoadCurverPath(false);
    state.outlineEditor.nodes[2].selected = 1;
    // Leaves the deletion as the step that Undo takes back, with nothing from adding the figure in
    // the list.
    scene.GetUndoManager().ClearAll();
    const std::vector<CFPoint> original = anchors();

    state.DeleteCurverPoint();
    const std::vector<CFPoint> deleted = anchors();
    ASSERT_EQ(deleted.size(), original.size() - 1);
    // The size alone would not show which node went. The anchor (40, 25) occurs once in the
    // outline, so a count of 0 means the selected node was removed.
    EXPECT_EQ(std::count(deleted.begin(), deleted.end(), original[2]), 0);

    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    // Compared exactly: undo has to restore the stored coordinates, not recalculate them with
    // rounding.
    EXPECT_EQ(anchors(), original);
    ASSERT_EQ(scene.GetUndoManager().Redo(), 1);
    EXPECT_EQ(anchors(), deleted);
}

TEST_F(FigureEditState, MaskPointsDeleteOnlyAboveThreeOrAll) {
    auto figure = MakeCurver({Corner(0, 0), Corner(50, 0), Corner(50, 50)});
    CBezierPath mask;
    mask.SetRelativeNodes({Corner(0, 0), Corner(10, 0), Corner(10, 10)});
    figure->SetPath(mask);
    CFigureEditState& state = *figure->GetEditState();
    state.LoadMaskPath(false);
    state.maskEditor.nodes[0].selected = 1;
    // With three nodes the deletion of a selected one is refused, as two could not enclose an
    // area. Passing true empties the mask whatever is selected.
    state.DeleteMaskPoints(false);
    EXPECT_EQ(figure->GetMaskPath().GetNodeCount(), 3);
    state.DeleteMaskPoints(true);
    EXPECT_EQ(figure->GetMaskPath().GetNodeCount(), 0);
    EXPECT_EQ(scene.modified, 1);
}

TEST_F(FigureEditState, TextBaselineIsAnArcOnlyForTheCircleArrangement) {
    for (int arrangement : {kArrangeCircle, kArrangeCurve, kArrangeNormal}) {
        CTextObject text;
        CTextAttrib attrib;
        text.GetTextAttrib(attrib);
        // The same three nodes are used each time, so a different shape type can come from the
        // arrangement alone.
        attrib.arrangement = arrangement;
        attrib.baseline = {Corner(0, 50), Corner(50, 0), Corner(100, 50)};
        text.SetTextAttrib(attrib);
        CFigureEditState& state = *text.GetEditState();
        state.LoadTextPath(false);
        EXPECT_EQ(state.baselineEditor.shapeType,
                  arrangement == kArrangeCircle ? kShapeArc : kShapeFreePath)
            << arrangement;
        // The baseline stays open in all three arrangements, the circle included.
        EXPECT_EQ(state.baselineEditor.IsClosed(), 0);
    }
}

TEST_F(FigureEditState, AFigureDragIsOneUndoStepAndFollowsTheMouse) {
    auto figure = MakeCurver({Corner(-10, -10), Corner(10, -10), Corner(10, 10)});
    CFigureEditState& state = *figure->GetEditState();
    // The offsets count from this press. After (5, 3) and (12, 7) the figure must stand at (12,
    // 7); adding up the moves would give (17, 10).
    state.BeginFigureDrag(FigureDragKind::Move, -1, POINT{0, 0});
    state.MoveFigureDrag(POINT{5, 3});
    state.MoveFigureDrag(POINT{12, 7});
    state.EndFigureDrag();
    EXPECT_FLOAT_EQ(figure->GetTransform().position.x, 12);
    EXPECT_FLOAT_EQ(figure->GetTransform().position.y, 7);
    // Two moves, yet one pair of snapshots: the number of mouse moves must not show in the undo
    // list.
    ASSERT_EQ(scene.undo.size(), 2u);
    EXPECT_EQ(scene.undo[0], "Curver before");
    EXPECT_EQ(scene.undo[1], "Curver after");
    // The Curver editor followed the figure.
    EXPECT_NEAR(state.outlineEditor.nodes[0].anchor.x, 2, 1e-3f);
}

TEST_F(FigureEditState, APressOnTheMotionPathThatMovesNothingLeavesPathAndKeysAsTheyWere) {
    // A zoomed, panned canvas: the path mapped there and back is not the
    // path it was.
    CViewTransform view;
    view.SetZoom(1.37f);
    view.SetZoomCenter(CFPoint(313.3f, 241.7f));
    view.SetPanOffset(CFPoint(-17.3f, 9.1f));
    auto figure = MakeCurver({Corner(-10, -10), Corner(10, -10), Corner(10, 10)});
    figure->GetTransform().position = CFPoint(20.3f, 20.7f);
    // Records the current transform as the key at frame 0; the second call, at frame 10, gives the
    // motion path its second node.
    figure->ApplyKeys(0, KeyMode::Record);
    figure->GetTransform().position = CFPoint(120.1f, 20.9f);
    figure->ApplyKeys(10, KeyMode::Record);
    CFigureEditState& state = *figure->GetEditState();
    // Copies, not references: the press and release below work on the originals, and these are
    // what they are compared with.
    const CBezierNodeArray keys = figure->GetKeyTracks().GetPositionTrack()->GetPath()->nodes;
    const CBezierNodeArray path = state.motionPathEditor.nodes;
    ASSERT_EQ(path.size(), 2u);
    CMatrix3 toCanvas;
    view.BuildMatrix(toCanvas);
    CFPoint node;
    toCanvas.TransformPoint(path[1].anchor, node);
    // Mouse positions are whole pixels, so the press lands up to half a pixel off the node on each
    // axis. The node must not jump to the mouse because of that.
    const POINT at{int(std::lround(node.x)), int(std::lround(node.y))};
    ASSERT_EQ(state.PressMotionPath({at, {}, view}), 1);
    state.ReleaseMotionPath({at, {}, view});
    EXPECT_FALSE(state.IsDraggingMotionPath());
    EXPECT_TRUE(scene.undo.empty());
    const CBezierNodeArray& now = figure->GetKeyTracks().GetPositionTrack()->GetPath()->nodes;
    ASSERT_EQ(now.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        // Exact comparison on purpose. A tolerance would hide the small drift of a path that was
        // mapped to the canvas and back.
        EXPECT_EQ(now[i].anchor, keys[i].anchor) << "key " << i;
        EXPECT_EQ(state.motionPathEditor.nodes[i].anchor, path[i].anchor) << "node " << i;
    }
}

TEST_F(FigureEditState, MotionPathDragWritesThePositionKeys) {
    auto figure = MakeCurver({Corner(-10, -10), Corner(10, -10), Corner(10, 10)});
    figure->GetTransform().position = CFPoint(20, 20);
    figure->ApplyKeys(0, KeyMode::Record);
    figure->GetTransform().position = CFPoint(120, 20);
    figure->ApplyKeys(10, KeyMode::Record);
    CFigureEditState& state = *figure->GetEditState();
    ASSERT_EQ(state.motionPathEditor.GetNodeCount(), 2);
    // With the default view canvas and path coordinates agree, so the second key's position is
    // also the place to press.
    EXPECT_EQ(state.PressMotionPath({{120, 20}, {}}), 1);
    // The figure is flagged for as long as the drag lasts, and the release must clear the flag
    // again.
    EXPECT_EQ(figure->motionPathEditing, 1);
    state.MoveMotionPath({{120, 70}, {}});
    state.ReleaseMotionPath({{120, 70}, {}});
    EXPECT_EQ(figure->motionPathEditing, 0);
    EXPECT_FALSE(state.IsDraggingMotionPath());
    EXPECT_EQ(scene.undo.size(), 2u);
    // Calling back() on an empty vector is undefined, so the test stops here if no notification
    // came.
    ASSERT_FALSE(scene.hints.empty());
    EXPECT_EQ(scene.hints.back(), 7);
    // Fills the editor again from the figure's keys. Without this the check could pass on the
    // dragged copy even if the keys had never been written.
    state.LoadMotionPath();
    ASSERT_EQ(state.motionPathEditor.GetNodeCount(), 2);
    EXPECT_NEAR(state.motionPathEditor.nodes[1].anchor.y, 70, 1e-3f)
        << Str(state.motionPathEditor.nodes[1].anchor);
}

// Key-frame effects shrink figures to a scale of 0 on one or both axes: the
// handles then lie on a line or a point, yet a corner drag still sizes the
// figure from its fixed corner to the mouse, as it does for any other scale.
TEST_F(FigureEditState, ACornerDragSizesAFigureShrunkToNothing) {
    struct Case {
        CFPoint scale;
        float angle;
    };
    // Scales of 0 on both axes or one, at several angles, and one that is tiny but not 0. The last
    // two rows are ordinary scales, which must behave the same way.
    const Case cases[] = {{{0, 0}, 0},  {{0, 0}, 30},        {{0, 1}, 0}, {{1, 0}, 30},
                          {{0, 1}, 90}, {{0.0005f, 1}, 180}, {{1, 1}, 0}, {{1.5f, 0.5f}, 30}};
    for (const Case& c : cases) {
        const std::string what = Str(c.scale) + " at " + std::to_string(c.angle);
        auto figure = MakeCurver({Corner(2, 2), Corner(98, 2), Corner(98, 48), Corner(2, 48)});
        CTransform2D& t = figure->GetTransform();
        t.position = CFPoint(200, 150);
        t.angle = c.angle;
        t.scale = c.scale;
        CFigureEditState& state = *figure->GetEditState();
        CFPoint before[kHandlePointCount];
        state.GetAllHandlePoints(before, CViewTransform{});
        // Corner 2 goes to a point off the fixed corner 0 along the turned
        // frame: the frame becomes 60 x 30 there.
        const CFPoint aim = before[0] + RotationMatrix(c.angle).MapPoint(CFPoint(60, 30));
        const POINT from{int(std::lround(before[2].x)), int(std::lround(before[2].y))};
        // The mouse has whole pixels, so the checks below compare with this rounded point and not
        // with the exact aim.
        const POINT to{int(std::lround(aim.x)), int(std::lround(aim.y))};
        state.ScaleObject(2, from, to, CViewTransform{});
        // Dividing the new size by a frame of width or height 0 would give infinity or NaN, so
        // this is checked before the positions.
        EXPECT_TRUE(std::isfinite(t.scale.x) && std::isfinite(t.scale.y)) << what;
        CFPoint after[kHandlePointCount];
        state.GetAllHandlePoints(after, CViewTransform{});
        // The corner opposite the dragged one has to stay in place, so a change of scale may need
        // a matching change of position.
        EXPECT_NEAR(after[0].x, before[0].x, 0.05f) << what;
        EXPECT_NEAR(after[0].y, before[0].y, 0.05f) << what;
        EXPECT_NEAR(after[2].x, float(to.x), 0.05f) << what;
        EXPECT_NEAR(after[2].y, float(to.y), 0.05f) << what;
        // The new size must come from the scale alone; the drag may not turn the figure, even
        // where the collapsed frame no longer shows its direction.
        EXPECT_FLOAT_EQ(t.angle, c.angle) << what;
    }
}

// The editors work on the canvas and write back through the inverse of the
// figure's screen matrix. A press that moves nothing must give back the
// outline and mask as they were: under a quarter turn as under none, and
// under a scale of 0 on an axis, which the canvas copy cannot undo.
TEST_F(FigureEditState, OutlineAndMaskComeBackUnchangedFromTheCanvas) {
    struct Case {
        CFPoint scale;
        float angle;
        float tolerance; // a tiny factor magnifies the canvas' float rounding
    };
    // A scale of 0 sends all nodes to one canvas coordinate on that axis, so the matrix has no
    // inverse and the old values cannot be worked out from the canvas. For 0.0005, a float near
    // 300 has steps of about 0.00003, which become about 0.06 in object space, hence the tolerance
    // of 0.1.
    const Case cases[] = {{{1, 1}, 0, 1e-3f},     {{1, 1}, 90, 1e-3f},    {{2, 0.5f}, 270, 1e-3f},
                          {{1.5f, 1}, 30, 1e-3f}, {{0, 1}, 0, 1e-3f},     {{1, 0}, 90, 1e-3f},
                          {{0, 0}, 30, 1e-3f},    {{0.0005f, 1}, 0, 0.1f}};
    // The last corner breaks the symmetry, so swapped or mirrored axes after a quarter turn cannot
    // pass unnoticed.
    const CBezierNodeArray shape = {Corner(-40, -20), Corner(40, -20), Corner(40, 20),
                                    Corner(-30, 25)};
    const CBezierNodeArray mask = {Corner(-10, -5), Corner(12, -6), Corner(9, 8)};
    const auto expectSame = [](const CBezierNodeArray& now, const CBezierNodeArray& was,
                               float tolerance, const std::string& what) {
        // Ends the lambda on a size mismatch, before the loop could index past the shorter array;
        // the calling test goes on.
        ASSERT_EQ(now.size(), was.size()) << what;
        for (size_t i = 0; i < was.size(); ++i) {
            EXPECT_NEAR(now[i].anchor.x, was[i].anchor.x, tolerance) << what << " node " << i;
            EXPECT_NEAR(now[i].anchor.y, was[i].anchor.y, tolerance) << what << " node " << i;
        }
    };
    for (const Case& c : cases) {
        const std::string what = Str(c.scale) + " at " + std::to_string(c.angle);
        auto figure = MakeCurver(shape);
        CBezierPath maskPath;
        maskPath.SetRelativeNodes(mask);
        figure->SetPath(maskPath);
        CTransform2D& t = figure->GetTransform();
        t.position = CFPoint(300, 200);
        t.angle = c.angle;
        t.scale = c.scale;
        CFigureEditState& state = *figure->GetEditState();
        // A copy taken from the finished figure, so the comparison covers just the load and apply
        // that follow.
        const CBezierNodeArray outlineBefore = figure->outline->contours.front()->nodes;
        state.LoadCurverPath(false);
        // Nothing was edited since the load, so this must write back the same nodes.
        state.ApplyCurverPath();
        expectSame(figure->outline->contours.front()->nodes, outlineBefore, c.tolerance,
                   "outline " + what);
        // Taken after the outline was applied, so the mask is judged by its own round trip.
        const CBezierNodeArray maskBefore = figure->GetMaskPath().nodes;
        state.LoadMaskPath(false);
        state.ApplyMaskPath();
        expectSame(figure->GetMaskPath().nodes, maskBefore, c.tolerance, "mask " + what);
    }
}
