// The selection and skirl tools replayed through the canvas routing:
// selecting, moving with the axis lock, turning and scaling by the handles,
// the undo step of each drag and the keys it leaves.
#include "figures/animation/key_track.h"
#include "figures/animation/key_track_set.h"
#include "figures/editing/figure_edit_state.h"
#include "figures/kinds/painter_object.h"
#include "scene/frame_renderer.h"
#include "test_support.h"
#include "tool_test_scene.h"
#include "tools/selection_tools.h"

#include <cmath>

namespace {

using SelectionTool = ToolTest;

// Adds up the keys of the tracks numbered from kPositionTrack through kAngleTrack, both ends
// included. Tests compare the sum before and after a gesture, so they need not know which of these
// tracks a gesture writes to or how many keys a new figure starts with.
int KeyCount(CGraph& figure) {
    int keys = 0;
    for (int track = CKeyTrackSet::kPositionTrack; track <= CKeyTrackSet::kAngleTrack; ++track)
        keys += figure.GetKeyTracks().GetTrack(track)->GetKeyCount();
    return keys;
}

} // namespace

// The gestures build on one another: each one starts from the selection the one before it left, so
// their order matters.
TEST_F(SelectionTool, ClicksAndBandsSelect) {
    CGraph& a = AddStar(100, 100);
    CGraph& b = AddStar(200, 100);
    Replay({{CGestureStep::Press, 100, 112}, {CGestureStep::Release, 100, 112}});
    EXPECT_TRUE(a.IsSelected());
    EXPECT_FALSE(b.IsSelected());
    Replay({{CGestureStep::Press, 200, 112, CToolEvent::kControl},
            {CGestureStep::Release, 200, 112, CToolEvent::kControl}});
    EXPECT_TRUE(a.IsSelected() && b.IsSelected()) << "Control adds to the selection";
    // A click on empty canvas deselects everything and selects nothing.
    Replay({{CGestureStep::Press, 350, 250}, {CGestureStep::Release, 350, 250}});
    EXPECT_FALSE(a.IsSelected() || b.IsSelected());
    // A band dragged up and to the left still selects what it meets.
    Drag(POINT{240, 150}, POINT{150, 50});
    // The band spans x 150 to 240 and y 50 to 150. That takes in b's position (200, 100), while
    // a's at (100, 100) is 50 units left of it. The press corner is the bottom right one, so a
    // rectangle used without ordering its corners would have a negative size and miss b.
    EXPECT_FALSE(a.IsSelected());
    EXPECT_TRUE(b.IsSelected());
}

TEST(AxisLock, TheFirstMoveDecidesTheAxis) {
    struct Case {
        int dx, dy;
        AxisLock lock;
        POINT locked; // where a move of (dx, dy) from (0, 0) lands
    };
    // The diagonal results are what projecting the move onto the diagonal gives. For (-7, 3) half
    // the difference is (-7 - 3) / 2 = -5, giving (-5, 5). For (6, 3) half the sum is 4.5, cut to
    // 4, giving (4, 4). A move need not be exactly diagonal to lock that way: (6, 3) does, (10, 2)
    // does not.
    const Case cases[] = {
        {10, 2, AxisLock::Horizontal, {10, 0}},   {2, 10, AxisLock::Vertical, {0, 10}},
        {5, 5, AxisLock::Diagonal, {5, 5}},       {5, -5, AxisLock::AntiDiagonal, {5, -5}},
        {-7, 3, AxisLock::AntiDiagonal, {-5, 5}}, {6, 3, AxisLock::Diagonal, {4, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecideAxisLock(c.dx, c.dy), c.lock) << c.dx << ", " << c.dy;
        // The lock passed in is the expected one, not the one just decided, so a wrong decision
        // fails only its own check and not the two position checks as well.
        const POINT p = ApplyAxisLock(c.lock, POINT{0, 0}, POINT{c.dx, c.dy});
        EXPECT_EQ(p.x, c.locked.x) << c.dx << ", " << c.dy;
        EXPECT_EQ(p.y, c.locked.y) << c.dx << ", " << c.dy;
    }
}

// The first step is (10, 2), which locks to the horizontal. The whole move is then (30, 15), the
// same proportion as (6, 3) in the axis table, which is diagonal. Deciding again on each move
// would therefore change y, and the expected (130, 100) shows that the first decision holds until
// release.
TEST_F(SelectionTool, ShiftLocksTheMoveToTheAxisOfItsFirstStep) {
    CGraph& a = AddStar(100, 100);
    const uint32_t shift = CToolEvent::kShift;
    Replay({{CGestureStep::Press, 100, 112, shift},
            {CGestureStep::Move, 110, 114, shift},
            {CGestureStep::Move, 130, 127, shift},
            {CGestureStep::Release, 130, 127, shift}});
    EXPECT_FLOAT_EQ(a.GetTransform().position.x, 130.0f);
    EXPECT_FLOAT_EQ(a.GetTransform().position.y, 100.0f);
    // Without Shift the move follows the mouse.
    Drag(Body(130, 100), Body(140, 120));
    // The second drag moves by (10, 20) from (130, 100). Both parts arrive, so the lock of the
    // first drag did not outlive it.
    EXPECT_FLOAT_EQ(a.GetTransform().position.x, 140.0f);
    EXPECT_FLOAT_EQ(a.GetTransform().position.y, 120.0f);
}

TEST_F(SelectionTool, MovingEverySelectedFigureIsOneUndoStep) {
    CGraph& a = AddStar(100, 100);
    CGraph& b = AddStar(200, 100);
    a.SetSelected(1);
    b.SetSelected(1);
    Drag(Body(100, 100), Body(120, 140));
    EXPECT_FLOAT_EQ(a.GetTransform().position.x, 120.0f);
    EXPECT_FLOAT_EQ(b.GetTransform().position.y, 140.0f);
    // A single Undo has to put both figures back. If each figure had its own step, one of the two
    // checks below would still see the moved position.
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    EXPECT_FLOAT_EQ(a.GetTransform().position.x, 100.0f);
    EXPECT_FLOAT_EQ(b.GetTransform().position.y, 100.0f);
    ASSERT_EQ(scene.GetUndoManager().Redo(), 1);
    EXPECT_FLOAT_EQ(b.GetTransform().position.x, 220.0f);
}

// A press that changes nothing, on a figure's body or on a handle, leaves
// both stacks as they were: the step to redo and the older steps stay.
TEST_F(SelectionTool, APressThatChangesNothingLeavesTheHistoryAsItWas) {
    // Nothing was pressed yet, so the two drags below make the whole history that the later counts
    // are compared with.
    CGraph& a = AddStar(100, 100);
    AddStar(200, 100);
    Drag(Body(100, 100), Body(120, 100));
    Drag(Body(200, 100), Body(200, 130));
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    // The counts are of records, not of steps. Two drags were made and one was undone, yet each
    // stack holds 2, because a move leaves one record from before it and one from after it.
    const int undoCount = scene.GetUndoManager().GetUndoStack().GetCount();
    const int redoCount = scene.GetUndoManager().GetRedoStack().GetCount();
    ASSERT_EQ(undoCount, 2);
    ASSERT_EQ(redoCount, 2);
    // The first star stands at (120, 100) after its drag, and the second is back at (200, 100)
    // after the undo, so the presses at y 112 land on their bodies. The last entry adds a Move of
    // no length, which must not count as a change either.
    const std::vector<std::vector<CGestureStep>> presses = {
        {{CGestureStep::Press, 120, 112}, {CGestureStep::Release, 120, 112}},
        {{CGestureStep::Press, 200, 112}, {CGestureStep::Release, 200, 112}},
        {{CGestureStep::Press, 200, 112},
         {CGestureStep::Move, 200, 112},
         {CGestureStep::Release, 200, 112}},
    };
    for (size_t i = 0; i < presses.size(); ++i) {
        Replay(presses[i]);
        EXPECT_EQ(scene.GetUndoManager().GetUndoStack().GetCount(), undoCount) << i;
        EXPECT_EQ(scene.GetUndoManager().GetRedoStack().GetCount(), redoCount) << i;
    }
    // The last press above was on the other star, so this one is selected directly, without a
    // further click, before its rotation handle is pressed.
    a.SetSelected(1);
    const POINT rotate = Handle(a, CTransformHandles::kRotationHandle);
    Replay(
        {{CGestureStep::Press, rotate.x, rotate.y}, {CGestureStep::Release, rotate.x, rotate.y}});
    EXPECT_EQ(scene.GetUndoManager().GetUndoStack().GetCount(), undoCount);
    EXPECT_EQ(scene.GetUndoManager().GetRedoStack().GetCount(), redoCount);
    // The step taken back is still there to redo.
    ASSERT_EQ(scene.GetUndoManager().Redo(), 1);
    // Index 1 is the second star added, whose move from y 100 to 130 was the step undone above.
    EXPECT_FLOAT_EQ(scene.GetObjectAt(1)->GetTransform().position.y, 130.0f);
}

TEST_F(SelectionTool, HandlesTurnAndScaleTheFigureAndUndoPutsItBack) {
    CGraph& a = AddStar(100, 100);
    a.SetSelected(1);
    const POINT rotate = Handle(a, CTransformHandles::kRotationHandle);
    // The target lies straight below the centre (100, 100). The check asks only for more than 45
    // degrees, so it does not depend on the exact spot where the handle was picked up.
    Drag(rotate, POINT{100, 160});
    EXPECT_GT(a.GetTransform().angle, 45.0f) << "a quarter turn about the centre";
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    EXPECT_FLOAT_EQ(a.GetTransform().angle, 0.0f);

    // Handle 6 is on the right edge and handle 8 on the left, so the difference of their x is the
    // figure's width in the window. It is measured after the undo, when the angle is 0 again; on a
    // turned figure the difference would not be the width.
    const float width = float(Handle(a, 6).x - Handle(a, 8).x);
    const POINT right = Handle(a, 6);
    Drag(right, POINT{right.x + 20, right.y});
    EXPECT_GT(a.GetTransform().scale.x, 1.2f);
    // A handle in the middle of an edge scales one axis only, so y must stay exactly 1.
    EXPECT_FLOAT_EQ(a.GetTransform().scale.y, 1.0f);
    // Asking for more than 10 of the 20 dragged units keeps the check free of which point the
    // scaling holds fixed.
    EXPECT_GT(float(Handle(a, 6).x - Handle(a, 8).x), width + 10);
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    EXPECT_FLOAT_EQ(a.GetTransform().scale.x, 1.0f);
}

TEST_F(SelectionTool, ScalingKeysOnlyTheDraggedFigureAndMovingKeysAll) {
    CGraph& a = AddStar(100, 100);
    CGraph& b = AddStar(200, 100);
    a.SetSelected(1);
    b.SetSelected(1);
    scene.SetCurrentFrame(20, false);
    // b's pose differs from its track at frame 20, so a key there would show.
    b.GetTransform().scale = CFPoint{2, 2};
    // The counts are taken after b's pose was changed by hand and before the drags, so any
    // difference comes from the drags alone.
    const int keysA = KeyCount(a), keysB = KeyCount(b);
    const POINT right = Handle(a, 6);
    Drag(right, POINT{right.x + 12, right.y});
    EXPECT_GT(KeyCount(a), keysA);
    EXPECT_EQ(KeyCount(b), keysB) << "the other selected figure is not keyed";
    Drag(Body(100, 100), Body(100, 120));
    // keysB is still the count from before the scaling. It serves here too because the check above
    // showed that the scaling left it unchanged.
    EXPECT_GT(KeyCount(b), keysB);
}

TEST_F(SelectionTool, RecordingMovesTheFrameOnAfterEachDrag) {
    CGraph& a = AddStar(100, 100);
    // The end frame is exclusive: a span of 0 to 11 has 10 as its last frame. The drag is made on
    // frame 10, so the step to frame 11 leaves the span and the end has to grow to 12.
    a.SetSpan(0, 11);
    scene.SetCurrentFrame(10, false);
    scene.GetToolManager().GetSettings().recordKeyFrames = true;
    Drag(Body(100, 100), Body(110, 100));
    // The setting belongs to the tool manager and not to a single drag, so it has to be switched
    // off before the second drag can show the plain behaviour.
    scene.GetToolManager().GetSettings().recordKeyFrames = false;
    EXPECT_EQ(scene.GetCurrentFrame(), 11);
    EXPECT_EQ(a.GetEndFrame(), 12) << "the span grows to hold the new frame";
    Drag(Body(110, 100), Body(120, 100));
    EXPECT_EQ(scene.GetCurrentFrame(), 11) << "without recording the frame stays";
}

TEST_F(SelectionTool, CursorsFollowTheHandleTurnedByTheFigureAngle) {
    CGraph& a = AddStar(100, 100);
    a.SetSelected(1);
    struct Case {
        float angle;
        int handle;
        CursorShape shape;
    };
    // The shape follows where the handle points in the window, not its number. At 90 degrees the
    // right edge handle 6 comes to stand above or below the centre and takes the vertical arrow,
    // and corner 0 changes to the other diagonal.
    const Case cases[] = {
        {0, 6, CursorShape::SizeWestEast},
        {0, 5, CursorShape::SizeNorthSouth},
        {0, 0, CursorShape::SizeNorthWestSouthEast},
        {0, 1, CursorShape::SizeNorthEastSouthWest},
        {0, CTransformHandles::kRotationHandle, CursorShape::Rotate},
        {90, 6, CursorShape::SizeNorthSouth},
        {90, 0, CursorShape::SizeNorthEastSouthWest},
    };
    for (const Case& c : cases) {
        // The angle has to be set before the handle is looked up, since the handle's place depends
        // on it.
        a.GetTransform().angle = c.angle;
        const POINT at = Handle(a, c.handle);
        CToolEvent event;
        event.x = at.x;
        event.y = at.y;
        EXPECT_TRUE(input.SetCursor(event)) << c.angle << " " << c.handle;
        EXPECT_EQ(event.cursor, c.shape) << c.angle << " " << c.handle;
    }
}

// The pointer over the figure being edited reads in the figure's picture:
// back through the view and the figure's transform, less the picture's
// corner, truncated.
TEST_F(SelectionTool, ThePointerReadsInThePictureOfTheEditedFigure) {
    CGraph& star = AddStar(100, 100);
    EXPECT_EQ(PicturePositionText(scene, site.View(), CFPoint(100, 100)), "")
        << "nothing is selected";
    Replay({{CGestureStep::Press, 100, 112}, {CGestureStep::Release, 100, 112}});
    ASSERT_EQ(scene.GetCurrentObject(), &star);
    // The picture exists only once the figure is rendered, and its rectangle is needed for the
    // expected text below.
    star.RenderImageIfModified(PictureRequest(scene));
    ASSERT_NE(star.picture, nullptr);
    const RECT r = star.picture->rect;
    ASSERT_LT(r.left, 0) << "a star's picture lies about its centre";

    struct Case {
        float scale, angle, zoom;
        CFPoint at;             // on the canvas
        float objectX, objectY; // where that is on the figure
    };
    // Each point is taken back through zoom, position, angle and scale. At scale 2, (110, 106) is
    // (10, 6) from the centre, so (5, 3) on the figure. At 90 degrees, (99.5, 104.5) is (-0.5,
    // 4.5) away, which turns back to (4.5, 0.5). At zoom 2, (214, 206) is first halved to (107,
    // 103).
    const Case cases[] = {
        {1, 0, 1, CFPoint(107, 97), 7, -3},       {2, 0, 1, CFPoint(110, 106), 5, 3},
        {2, 0, 1, CFPoint(103, 103), 1.5f, 1.5f}, {1, 90, 1, CFPoint(99.5f, 104.5f), 4.5f, 0.5f},
        {1, 0, 2, CFPoint(214, 206), 7, 3},
    };
    for (const Case& c : cases) {
        star.GetTransform().scale = CFPoint(c.scale, c.scale);
        star.GetTransform().angle = c.angle;
        site.View().SetZoom(c.zoom);
        // The corner is subtracted before the cut to a whole number. With a left edge of -20, for
        // example, a figure x of 1.5 would read as 21.
        const std::string expected = "Position:(" + std::to_string(int(c.objectX - float(r.left))) +
                                     "," + std::to_string(int(c.objectY - float(r.top))) + ")";
        EXPECT_EQ(PicturePositionText(scene, site.View(), c.at), expected)
            << c.scale << " " << c.angle << " " << c.zoom;
    }
    // Only the selection tools edit the figure.
    Tools().SelectToolById(kToolStar);
    EXPECT_EQ(PicturePositionText(scene, site.View(), CFPoint(100, 100)), "");
}

// A skirl press that skews nothing (a click, a move of no length, a drag
// against the limit) records no step and keeps the redo history.
TEST_F(SelectionTool, ASkirlPressThatSkewsNothingLeavesTheHistoryAsItWas) {
    CGraph& a = AddStar(100, 100);
    Tools().SelectToolById(kToolSkirl);
    Drag(Body(100, 100), Body(-3000, 100));
    // The third press below relies on the skew already being at its limit, so the test stops here
    // if it is not.
    ASSERT_FLOAT_EQ(a.shear.x, CSkirlTool::kSkirlLimit);
    Drag(Body(100, 100), Body(100, 130));
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    const int undoCount = scene.GetUndoManager().GetUndoStack().GetCount();
    const int redoCount = scene.GetUndoManager().GetRedoStack().GetCount();
    // With an empty redo stack the comparisons below could not show that a press had cleared it.
    ASSERT_GT(redoCount, 0);
    const POINT at = Body(100, 100);
    const std::vector<std::vector<CGestureStep>> presses = {
        {{CGestureStep::Press, at.x, at.y}, {CGestureStep::Release, at.x, at.y}},
        {{CGestureStep::Press, at.x, at.y},
         {CGestureStep::Move, at.x, at.y},
         {CGestureStep::Release, at.x, at.y}},
        {{CGestureStep::Press, at.x, at.y},
         {CGestureStep::Move, at.x - 3000, at.y},
         {CGestureStep::Release, at.x - 3000, at.y}},
    };
    for (size_t i = 0; i < presses.size(); ++i) {
        Replay(presses[i]);
        EXPECT_EQ(scene.GetUndoManager().GetUndoStack().GetCount(), undoCount) << i;
        EXPECT_EQ(scene.GetUndoManager().GetRedoStack().GetCount(), redoCount) << i;
        // The figure is looked up in the scene each time, because the Undo above puts the recorded
        // figure in its place and the reference a may no longer be the one shown.
        EXPECT_FLOAT_EQ(scene.GetObjectAt(0)->shear.x, CSkirlTool::kSkirlLimit) << i;
    }
    ASSERT_EQ(scene.GetUndoManager().Redo(), 1);
    EXPECT_NE(scene.GetObjectAt(0)->shear.y, 0.0f) << "the vertical skew comes back";
}

TEST_F(SelectionTool, TheSkirlToolSkewsWithinItsLimitsAndRefusesPictures) {
    CGraph& a = AddStar(100, 100);
    Tools().SelectToolById(kToolSkirl);
    Drag(Body(100, 100), Body(60, 100));
    EXPECT_GT(a.shear.x, 0.0f) << "dragged left: the skirl point moves right";
    // A plain drag changes only the shear. The Shift drag further down changes the perspective
    // instead, with the opposite sign: dragging down ends at the negative limit.
    EXPECT_FLOAT_EQ(a.perspective.x, 0.0f);
    Drag(Body(100, 100), Body(-3000, 100));
    EXPECT_FLOAT_EQ(a.shear.x, CSkirlTool::kSkirlLimit);
    Drag(Body(100, 100), Body(100, 3000), CToolEvent::kShift);
    EXPECT_FLOAT_EQ(a.perspective.y, -CSkirlTool::kTrapeziaLimit);
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    // The undo puts the figure as it was recorded in its place.
    EXPECT_FLOAT_EQ(scene.GetObjectAt(0)->perspective.y, 0.0f);
    // Only the Shift drag was undone, so the skew from the drag before it must still be there.
    EXPECT_FLOAT_EQ(scene.GetObjectAt(0)->shear.x, CSkirlTool::kSkirlLimit);

    auto painter = std::make_unique<CPainterObject>();
    const uint32_t pixels[16 * 16] = {};
    ASSERT_TRUE(painter->SetPixels(pixels, 16, 16));
    painter->SetSpan(0, 100);
    painter->GetTransform().position = CFPoint(300, 200);
    // The reference is taken while the pointer still owns the object, since the next line moves it
    // into the scene and leaves the pointer null.
    CGraph& picture = *painter;
    scene.AddObject(std::move(painter));
    // The sink is set up right before the drag, so its single entry can only come from that drag.
    CCapturingReportSink reports;
    Drag(POINT{300, 200}, POINT{280, 200});
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_EQ(reports.entries[0].text, "The object can not be skirled!");
    EXPECT_FLOAT_EQ(picture.shear.x, 0.0f);
}
