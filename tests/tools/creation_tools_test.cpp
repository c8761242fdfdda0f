// The creation tools replayed through the canvas routing: rectangles with
// their corner rule and Shift squares, ellipses, two-stage stars, curves
// drawn node by node, free-hand strokes and masks. Each new figure is one
// undo step and is keyed at the current frame; a click creates nothing.
#include "figures/animation/key_item.h"
#include "figures/animation/key_track.h"
#include "figures/animation/key_track_set.h"
#include "figures/decorations/object_attr.h"
#include "figures/editing/figure_edit_state.h"
#include "figures/kinds/curver_object.h"
#include "figures/kinds/elipse_object.h"
#include "foundation/raster/shape.h"
#include "test_support.h"
#include "tool_test_scene.h"
#include "tools/curve_tools.h"
#include "tools/shape_template_tool.h"
#include "tools/shape_templates.h"
#include "tools/shape_tools.h"

#include <cmath>
#include <filesystem>
#include <numbers>

namespace {

// The tests share this fixture: a test picks a tool with Use, sets its fields, sends gestures
// through Replay, Drag, Click or DoubleClick, then reads the result from the scene through Last.
// Tool settings have to be set before the gesture that is meant to use them.
class CreationTool : public ToolTest {
protected:
    // Selecting comes first, so the returned tool is also the one that receives the next gesture.
    // The id must belong to a tool of type T, because the reference is taken straight from the
    // cast.
    template <typename T> T& Use(int32_t id) {
        Tools().SelectToolById(id);
        auto* tool = dynamic_cast<T*>(Tools().FindTool(id));
        EXPECT_NE(tool, nullptr);
        return *tool;
    }

    // New figures are appended, so the highest index is the newest one. An empty scene gives null,
    // so check the object count before dereferencing. Fetch the figure again after an undo or a
    // redo, which may put another object in its place.
    CGraph* Last() {
        const int n = scene.GetObjectCount();
        return n ? scene.GetObjectAt(n - 1) : nullptr;
    }

    // There is no Move step between press and release, so the pointer never leaves the point. The
    // flags go with both steps, as a modifier key held through the whole click would.
    void Click(POINT at, uint32_t flags = 0) {
        Replay(
            {{CGestureStep::Press, at.x, at.y, flags}, {CGestureStep::Release, at.x, at.y, flags}});
    }
    // This sends the double-click event alone, with no press or release before it. Tests that
    // finish a curve or mask therefore Click the last node first and then double-click the same
    // point, which ends the drawing without adding a node.
    void DoubleClick(POINT at) {
        CToolEvent event;
        event.x = at.x;
        event.y = at.y;
        input.DoubleClick(event);
    }
};

// The figure must already have an outline with at least one contour, since neither is checked
// here. The result refers into the figure and lasts only as long as that contour does.
const CContour& FirstContour(const CGraph& figure) {
    return *figure.outline->contours.front();
}

// The box of the first contour's anchors, in scene pixels.
CFRect AnchorBox(CGraph& figure) {
    // The box starts inside out, so the first node replaces all four sides. Only anchors count,
    // not curve handles, and only the figure's position is added, not any turn or scale. A contour
    // without nodes would leave the box inverted.
    CFRect box;
    box.SetRect(1e9f, 1e9f, -1e9f, -1e9f);
    for (const CBezierNode& node : FirstContour(figure).nodes) {
        const CFPoint p = node.anchor + figure.GetTransform().position;
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    return box;
}

// Only the position track is searched, and the key's time must equal the frame exactly. A key on
// another track or on a neighbouring frame does not count.
bool HasKeyAt(CGraph& figure, int frame) {
    const CKeyTrack* track = figure.GetKeyTracks().GetTrack(CKeyTrackSet::kPositionTrack);
    for (int i = 0; i < track->GetKeyCount(); ++i) {
        if (track->GetKey(i)->GetTime() == frame)
            return true;
    }
    return false;
}

} // namespace

TEST_F(CreationTool, RoundedCornersStayWithinHalfTheShorterSide) {
    struct Case {
        POINT from, to;
        float corner;
    };
    // The expected corner is the smaller of the panel's 8 and half the shorter side: 10 x 40 gives
    // min(8, 5) = 5, 100 x 40 gives min(8, 20) = 8, and 14 x 100 gives min(8, 7) = 7. The reversed
    // drag must give the same corner as its forward twin.
    const Case cases[] = {
        {{100, 100}, {110, 140}, 5.0f}, // 10 x 40
        {{100, 100}, {200, 140}, 8.0f}, // 100 x 40: the panel's value
        {{110, 140}, {100, 100}, 5.0f}, // 10 x 40 dragged up and left
        {{50, 50}, {64, 150}, 7.0f},
    };
    auto& rect = Use<CRectangleTool>(kToolRect);
    rect.shapeKind = kShapeRoundRect;
    rect.cornerValue = 8;
    for (const Case& c : cases) {
        // Figures from earlier cases stay in the scene, so the count is compared with the one
        // before this drag and not with a fixed number.
        const int before = scene.GetObjectCount();
        Drag(c.from, c.to);
        ASSERT_EQ(scene.GetObjectCount(), before + 1);
        CGraph& figure = *Last();
        EXPECT_EQ(figure.GetTypeName(), "Curver");
        const CFRect box = AnchorBox(figure);
        // The first node ends the top-left corner's arc.
        const CFPoint first =
            FirstContour(figure).nodes.front().anchor + figure.GetTransform().position;
        // That node lies on the top edge, where the arc meets the straight side, so its distance
        // from the left side is the corner size actually used.
        EXPECT_FLOAT_EQ(first.x - box.left, c.corner) << c.to.x << "," << c.to.y;
        EXPECT_FLOAT_EQ(box.right - box.left, float(std::abs(c.to.x - c.from.x)));
        EXPECT_FLOAT_EQ(box.bottom - box.top, float(std::abs(c.to.y - c.from.y)));
    }
}

TEST_F(CreationTool, ShiftMakesASquareOfTheMeanSide) {
    Use<CRectangleTool>(kToolRect).shapeKind = kShapeRectangle;
    // The drag is 40 x 20, so the side is (40 + 20) / 2 = 30. The pressed corner stays at (100,
    // 100), which puts the opposite one at (130, 130) and not at the release point.
    Drag(POINT{100, 100}, POINT{140, 120}, CToolEvent::kShift);
    ASSERT_EQ(scene.GetObjectCount(), 1);
    const CFRect box = AnchorBox(*Last());
    EXPECT_FLOAT_EQ(box.right - box.left, 30.0f);
    EXPECT_FLOAT_EQ(box.bottom - box.top, 30.0f);
    EXPECT_FLOAT_EQ(box.left, 100.0f);
    EXPECT_FLOAT_EQ(box.top, 100.0f);
}

// The same drag on two canvases of one scene, one at zoom 1 and one zoomed
// about the page's centre and panned: each rectangle is the dragged one
// taken into the scene through the view its canvas handed with the events.
TEST_F(CreationTool, ARectangleIsTakenIntoTheSceneThroughItsCanvasView) {
    Use<CRectangleTool>(kToolRect).shapeKind = kShapeRectangle;
    const CViewTransform plain;
    CViewTransform zoomed;
    zoomed.SetZoom(2);
    zoomed.SetZoomCenter(CFPoint(200, 150));
    zoomed.SetPanOffset(CFPoint(-30, 10));
    // zoomed: window = 2 scene - (200, 150) + (-30, 10).
    struct Case {
        const char* canvas;
        const CViewTransform& view;
        float left, top, right, bottom;
    };
    // Solving the zoomed view for the scene gives (window + (230, 140)) / 2: the press (40, 30)
    // lands on (135, 85) and the release (140, 90) on (185, 115). The third case repeats the first
    // to show that nothing of the zoomed view stays in the tool.
    const Case cases[] = {{"plain", plain, 40, 30, 140, 90},
                          {"zoomed", zoomed, 135, 85, 185, 115},
                          {"plain again", plain, 40, 30, 140, 90}};
    for (const Case& c : cases) {
        DragOn(c.view, POINT{40, 30}, POINT{140, 90});
        const CFRect box = AnchorBox(*Last());
        EXPECT_FLOAT_EQ(box.left, c.left) << c.canvas;
        EXPECT_FLOAT_EQ(box.top, c.top) << c.canvas;
        EXPECT_FLOAT_EQ(box.right, c.right) << c.canvas;
        EXPECT_FLOAT_EQ(box.bottom, c.bottom) << c.canvas;
    }
    EXPECT_EQ(scene.GetObjectCount(), 3);
}

TEST_F(CreationTool, AClickOfAtMostOnePixelSelectsInsteadOfCreating) {
    CGraph& star = AddStar(200, 150);
    const POINT body = Body(200, 150);
    for (int32_t id : {kToolRect, kToolEllipse, kToolStar}) {
        // The steps cover no movement, one pixel on both axes and one pixel on a single axis; all
        // three still count as a click.
        for (POINT step : {POINT{0, 0}, POINT{1, 1}, POINT{1, 0}}) {
            Tools().SelectToolById(id);
            // The selection is cleared before each click, so a star found selected afterwards was
            // selected by that click and not by an earlier round.
            scene.DeselectAll();
            Replay({{CGestureStep::Press, body.x, body.y},
                    {CGestureStep::Move, body.x + step.x, body.y + step.y},
                    {CGestureStep::Release, body.x + step.x, body.y + step.y}});
            EXPECT_EQ(scene.GetObjectCount(), 1) << id << " " << step.x << "," << step.y;
            EXPECT_TRUE(star.IsSelected()) << id;
        }
    }
    // Two pixels make a rectangle.
    Use<CRectangleTool>(kToolRect);
    // The expected count of two is the star added at the start plus this rectangle.
    Drag(POINT{20, 20}, POINT{22, 22});
    EXPECT_EQ(scene.GetObjectCount(), 2);
}

// Undo and Redo answer 1 when they carried out a step and 0 when none was left, which is how the
// test proves that a gesture recorded exactly one step.
TEST_F(CreationTool, EveryCreationIsOneUndoStepKeyedAtTheCurrentFrame) {
    struct Case {
        int32_t tool;
        const char* kind;
        std::function<void()> gesture;
    };
    // Seven events, well above the four points a free-hand stroke needs. The lambdas below capture
    // this vector by reference, so it has to outlive the cases.
    const std::vector<CGestureStep> stroke = {
        {CGestureStep::Press, 50, 50},    {CGestureStep::Move, 60, 58},
        {CGestureStep::Move, 70, 62},     {CGestureStep::Move, 80, 64},
        {CGestureStep::Move, 90, 62},     {CGestureStep::Move, 100, 58},
        {CGestureStep::Release, 110, 50},
    };
    const Case cases[] = {
        {kToolRect, "Curver",
         [&] {
             Drag(POINT{40, 40}, POINT{90, 80});
         }},
        {kToolEllipse, "Elipse",
         [&] {
             Drag(POINT{40, 40}, POINT{90, 80});
         }},
        {kToolStar, "star",
         [&] {
             // A star takes two drags: the first sets the centre (70, 40) and the outer radius 30,
             // the second ends 15 pixels below the centre and sets the inner radius. Both together
             // must still be one undo step.
             Drag(POINT{40, 40}, POINT{100, 40});
             Drag(POINT{70, 40}, POINT{70, 55});
         }},
        {kToolSpecialGraph, "Curver",
         [&] {
             Drag(POINT{40, 40}, POINT{90, 80});
         }},
        {kToolArbLine, "Curver", [&] { Replay(stroke); }},
        {kToolFreeHand, "Curver", [&] { Replay(stroke); }},
        {kToolCurve, "Curver",
         [&] {
             Click(POINT{40, 40});
             Click(POINT{90, 40});
             Click(POINT{90, 90});
             DoubleClick(POINT{90, 90});
         }},
    };
    // A frame other than 0 tells a key set at the current frame from one set at the start of the
    // animation.
    scene.SetCurrentFrame(7, false);
    for (const Case& c : cases) {
        Tools().SelectToolById(c.tool);
        // Earlier cases leave their own history behind, so it is cleared here; the Undo calls
        // below then count this gesture's steps alone.
        scene.GetUndoManager().ClearAll();
        c.gesture();
        ASSERT_EQ(scene.GetObjectCount(), 1) << c.tool;
        CGraph& figure = *Last();
        EXPECT_EQ(figure.GetTypeName(), c.kind);
        EXPECT_TRUE(figure.IsSelected());
        EXPECT_EQ(scene.GetCurrentObject(), &figure);
        EXPECT_TRUE(HasKeyAt(figure, 7)) << c.tool;
        // The undo takes the figure out of the scene, so the reference above must not be used from
        // here on. The redone figure is read through GetObjectAt instead.
        ASSERT_EQ(scene.GetUndoManager().Undo(), 1) << c.tool;
        EXPECT_EQ(scene.GetObjectCount(), 0) << c.tool;
        EXPECT_EQ(scene.GetUndoManager().Undo(), 0) << c.tool << ": one step only";
        ASSERT_EQ(scene.GetUndoManager().Redo(), 1);
        ASSERT_EQ(scene.GetObjectCount(), 1);
        EXPECT_EQ(scene.GetObjectAt(0)->GetTypeName(), c.kind);
        EXPECT_TRUE(HasKeyAt(*scene.GetObjectAt(0), 7)) << c.tool << ": the redone figure's key";
        // The redone figure is removed so that the next case starts from an empty scene and its
        // count of one holds.
        scene.RemoveObjectAt(0);
    }
}

TEST_F(CreationTool, EllipsesTakeTheToolsArcAndTheDraggedRectangle) {
    auto& tool = Use<CElipseTool>(kToolEllipse);
    tool.startAngle = 30;
    tool.endAngle = 200;
    tool.fan = 0;
    Drag(POINT{150, 120}, POINT{90, 100}); // up and to the left
    auto* ellipse = dynamic_cast<CElipseObject*>(Last());
    ASSERT_NE(ellipse, nullptr);
    // The drag runs from (150, 120) to (90, 100), so the size is the absolute difference, 60 x 20,
    // and the position is the smaller corner, (90, 100), although the drag ended there.
    EXPECT_EQ(ellipse->width, 60);
    EXPECT_EQ(ellipse->height, 20);
    EXPECT_FLOAT_EQ(ellipse->GetTransform().position.x, 90.0f);
    EXPECT_FLOAT_EQ(ellipse->GetTransform().position.y, 100.0f);
    EXPECT_FLOAT_EQ(ellipse->startAngle, 30.0f);
    EXPECT_FLOAT_EQ(ellipse->endAngle, 200.0f);
    EXPECT_EQ(ellipse->arcFlag, 0);
    EXPECT_EQ(ellipse->squareFlag, 0);

    // The circle flag squares the drag as Shift does, and the figure keeps it.
    tool.circle = 1;
    // The 40 x 20 drag becomes a square of side (40 + 20) / 2 = 30 with no Shift flag sent.
    Drag(POINT{10, 10}, POINT{50, 30});
    ellipse = dynamic_cast<CElipseObject*>(Last());
    ASSERT_NE(ellipse, nullptr);
    EXPECT_EQ(ellipse->width, 30);
    EXPECT_EQ(ellipse->height, 30);
    EXPECT_EQ(ellipse->squareFlag, 1);
}

TEST_F(CreationTool, TheStarsInnerRadiusIsTheOneShown) {
    auto& tool = Use<CStarTool>(kToolStar);
    tool.edgeCount = 6;
    // The first drag spans the star's diameter: the centre is the midpoint, (130, 100), and the
    // outer radius is half of the 60 pixels.
    Drag(POINT{100, 100}, POINT{160, 100});
    ASSERT_EQ(tool.GetStage(), CStarTool::Stage::Inner);
    EXPECT_FLOAT_EQ(tool.GetShownOuterRadius(), 30.0f);
    // With ratio 1 the inner points lie on the edges of the 2n-gon.
    EXPECT_NEAR(tool.GetShownInnerRadius(), 30.0f * std::cos(std::numbers::pi_v<float> / 6), 1e-4);
    EXPECT_EQ(scene.GetObjectCount(), 0) << "the second drag is still to come";
    Drag(POINT{120, 120}, POINT{130, 112}); // 12 pixels below the centre (130, 100)
    ASSERT_EQ(scene.GetObjectCount(), 1);
    auto* star = dynamic_cast<CStarObject*>(Last());
    ASSERT_NE(star, nullptr);
    // The ratio is relative to the largest inner radius, radius * cos(pi / 6), about 25.98 here,
    // and not to the outer radius itself. An inner radius of 12 therefore means a ratio of about
    // 0.462.
    const float inner = star->radius * star->ratio * std::cos(std::numbers::pi_v<float> / 6);
    EXPECT_NEAR(inner, 12.0f, 1e-4);
    EXPECT_NEAR(inner, tool.GetShownInnerRadius(), 1e-4);
    EXPECT_FLOAT_EQ(star->radius, 30.0f);
    EXPECT_EQ(star->edgeCount, 6);
    EXPECT_NEAR(star->direction, 90.0f, 1e-3) << "the mouse straight below the centre";
    EXPECT_FLOAT_EQ(star->GetTransform().position.x, 130.0f);
    EXPECT_FLOAT_EQ(star->GetTransform().position.y, 100.0f);
    // The outline the figure builds from its values is the one dragged.
    const CBezierNodeArray dragged = FirstContour(*star).nodes;
    // The dragged nodes are copied above before this call, because BuildPath makes the outline
    // anew from the star's stored values and the two have to be compared.
    star->BuildPath();
    const CBezierNodeArray built = FirstContour(*star).nodes;
    ASSERT_EQ(dragged.size(), built.size());
    for (size_t i = 0; i < built.size(); ++i) {
        EXPECT_NEAR(dragged[i].anchor.x, built[i].anchor.x, 0.01f) << i;
        EXPECT_NEAR(dragged[i].anchor.y, built[i].anchor.y, 0.01f) << i;
    }
}

TEST_F(CreationTool, AStarWithTheMouseOnItsCentreStaysDefined) {
    Use<CStarTool>(kToolStar);
    Drag(POINT{100, 100}, POINT{140, 140}); // centre (120, 120)
    Replay({{CGestureStep::Press, 120, 140},
            {CGestureStep::Move, 120, 130}, // straight below: turned to 90 degrees
            {CGestureStep::Move, 120, 120}, // the centre exactly
            {CGestureStep::Release, 120, 120}});
    ASSERT_EQ(scene.GetObjectCount(), 1);
    auto* star = dynamic_cast<CStarObject*>(Last());
    ASSERT_NE(star, nullptr);
    EXPECT_NEAR(star->direction, 90.0f, 1e-3) << "the turn stays as it was";
    // At the centre the distance is 0, so the ratio is 0 and the inner points fall together on the
    // centre. A zero vector has no angle either, which is why the direction must keep the 90
    // degrees of the move before.
    EXPECT_FLOAT_EQ(star->ratio, 0.0f);
    for (const CBezierNode& node : FirstContour(*star).nodes)
        EXPECT_TRUE(std::isfinite(node.anchor.x) && std::isfinite(node.anchor.y));
}

TEST_F(CreationTool, AShortFirstStarDragEndsTheTool) {
    CGraph& star = AddStar(300, 200);
    auto& tool = Use<CStarTool>(kToolStar);
    scene.DeselectAll();
    const POINT body = Body(300, 200);
    // Three pixels is more than the one-pixel click of the other shapes, yet the star is still
    // refused for its small outer radius. The stage must go back to None, or the next drag would
    // be taken as the inner one.
    Drag(body, POINT{body.x + 3, body.y}); // outer radius 1.5
    EXPECT_EQ(tool.GetStage(), CStarTool::Stage::None);
    EXPECT_EQ(scene.GetObjectCount(), 1);
    EXPECT_TRUE(star.IsSelected()) << "a click selects";
}

TEST_F(CreationTool, FreehandStrokesOfFewerThanFourPointsCreateNothing) {
    for (int32_t id : {kToolArbLine, kToolFreeHand}) {
        Tools().SelectToolById(id);
        // The press and two moves; a repeat and the release add no point.
        Replay({{CGestureStep::Press, 10, 10},
                {CGestureStep::Move, 30, 20},
                {CGestureStep::Move, 30, 20},
                {CGestureStep::Move, 40, 22},
                {CGestureStep::Release, 50, 10}});
        EXPECT_EQ(scene.GetObjectCount(), 0) << id;
        Replay({{CGestureStep::Press, 10, 10},
                {CGestureStep::Move, 30, 20},
                {CGestureStep::Move, 40, 22},
                {CGestureStep::Move, 50, 10},
                {CGestureStep::Release, 50, 10}});
        // The press and three different moves make the four points; the release repeats the last
        // position and is not needed for the count.
        EXPECT_EQ(scene.GetObjectCount(), 1) << id << ": four points";
        scene.RemoveObjectAt(0);
    }
}

TEST_F(CreationTool, FreehandStrokesBecomeSmoothCurvesNearTheStroke) {
    struct Case {
        int32_t tool;
        int closed;
    };
    // The two tools differ in the contour they leave: the first keeps the stroke open, the second
    // closes it.
    for (const Case c : {Case{kToolArbLine, 0}, Case{kToolFreeHand, 1}}) {
        Tools().SelectToolById(c.tool);
        // A half circle of radius 50 about (150, 150), every 3 degrees.
        std::vector<CGestureStep> steps{{CGestureStep::Press, 100, 150}};
        for (int deg = 3; deg <= 180; deg += 3) {
            const double a = deg * std::numbers::pi / 180;
            // The angle runs from the left end (100, 150) over the top (150, 100) to the right end
            // (200, 150). Rounding to whole pixels moves points by up to half a pixel on each
            // axis, one reason the box below is compared loosely.
            steps.push_back({CGestureStep::Move, int(std::lround(150 - 50 * std::cos(a))),
                             int(std::lround(150 - 50 * std::sin(a)))});
        }
        steps.push_back({CGestureStep::Release, 200, 150});
        Replay(steps);
        ASSERT_EQ(scene.GetObjectCount(), 1);
        CGraph& curve = *Last();
        const CContour& contour = FirstContour(curve);
        EXPECT_EQ(contour.closed, c.closed);
        EXPECT_GE(contour.nodes.size(), 2u);
        EXPECT_LT(contour.nodes.size(), 12u) << "fitted, not one node per point";
        const CFRect box = AnchorBox(curve);
        EXPECT_NEAR(box.left, 100.0f, 2.0f);
        EXPECT_NEAR(box.right, 200.0f, 2.0f);
        scene.RemoveObjectAt(0);
    }
}

TEST_F(CreationTool, CurvesAreDrawnNodeByNodeAndEditedInPlace) {
    auto& tool = Use<CCurveTool>(kToolCurve);
    tool.closed = 0;
    Click(POINT{40, 40});
    Click(POINT{120, 40});
    EXPECT_TRUE(tool.IsDrawing());
    Click(POINT{120, 100});
    DoubleClick(POINT{120, 100});
    EXPECT_FALSE(tool.IsDrawing());
    ASSERT_EQ(scene.GetObjectCount(), 1);
    CGraph& curve = *Last();
    const CContour& contour = FirstContour(curve);
    // Three clicks give three nodes; the double-click on the last one ends the curve and adds
    // none.
    ASSERT_EQ(contour.nodes.size(), 3u);
    EXPECT_EQ(contour.closed, 0);
    const CFPoint corner = contour.nodes[1].anchor + curve.GetTransform().position;
    EXPECT_FLOAT_EQ(corner.x, 120.0f);
    EXPECT_FLOAT_EQ(corner.y, 40.0f);

    // Edit mode 1 drags a node of the current Curver: one undo step.
    tool.SetEditMode(1);
    scene.GetUndoManager().ClearAll();
    // The press has to land on node 1, which the second click placed at (120, 40). History was
    // cleared just before, so the single Undo below takes back this move and not the drawing of
    // the curve.
    Drag(POINT{120, 40}, POINT{140, 30});
    const CFPoint moved = FirstContour(curve).nodes[1].anchor + curve.GetTransform().position;
    EXPECT_NEAR(moved.x, 140.0f, 0.5f);
    EXPECT_NEAR(moved.y, 30.0f, 0.5f);
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    // The figure is fetched again because an undo can put a copy in its place, which leaves the
    // old reference unusable.
    CGraph& restored = *scene.GetObjectAt(0);
    const CFPoint back = FirstContour(restored).nodes[1].anchor + restored.GetTransform().position;
    EXPECT_NEAR(back.x, 120.0f, 0.5f);
    EXPECT_NEAR(back.y, 40.0f, 0.5f);
}

TEST_F(CreationTool, EditModesFallBackToDrawingWithoutACurver) {
    auto& tool = Use<CCurveTool>(kToolCurve);
    tool.SetEditMode(2);
    AddStar(200, 200).SetSelected(1); // current, but no Curver
    Click(POINT{20, 20});
    // The click that finds no Curver to edit both resets the mode to 0 and starts the new curve,
    // so no second click is needed.
    EXPECT_EQ(tool.GetEditMode(), 0);
    EXPECT_TRUE(tool.IsDrawing());
}

TEST_F(CreationTool, MasksAreDrawnOnTheCurrentFigureThenEdited) {
    auto& tool = Use<CMaskTool>(kToolMask);
    {
        CCapturingReportSink reports;
        Click(POINT{50, 50});
        ASSERT_EQ(reports.entries.size(), 1u);
        EXPECT_EQ(reports.entries[0].text, "There is not selected Object!");
    }
    CGraph& star = AddStar(200, 150);
    star.SetSelected(1);
    tool.softness = 6;
    scene.GetUndoManager().ClearAll();
    // The clicks lie around the star's centre (200, 150). They add nodes to the star's mask path
    // and not a new figure, and the tool's softness ends up as the star's feather.
    Click(POINT{180, 130});
    Click(POINT{220, 130});
    Click(POINT{220, 170});
    DoubleClick(POINT{220, 170});
    EXPECT_EQ(star.GetMaskPath().GetNodeCount(), 3);
    EXPECT_EQ(star.GetObjectAttr().feather, 6);
    EXPECT_EQ(tool.GetEditMode(), 1) << "the next press edits the new mask";
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    EXPECT_EQ(scene.GetObjectAt(0)->GetMaskPath().GetNodeCount(), 0);
    EXPECT_EQ(scene.GetUndoManager().Undo(), 0) << "drawing a mask is one step";
}

TEST_F(CreationTool, AMaskBeingDrawnEndsWhenItsFigureGoes) {
    auto& tool = Use<CMaskTool>(kToolMask);
    // Between two presses of a new mask the figure goes: an undo puts a copy
    // in its place, a deletion takes it.
    for (const bool byUndo : {true, false}) {
        while (scene.GetObjectCount() > 0)
            scene.RemoveObjectAt(0);
        CGraph& star = AddStar(200, 150);
        star.SetSelected(1);
        // A finished mask leaves the tool in edit mode 1, as the first round does, so the second
        // round has to go back to drawing explicitly.
        tool.SetEditMode(0);
        scene.GetUndoManager().ClearAll();
        Click(POINT{180, 130});
        Click(POINT{220, 130});
        ASSERT_TRUE(tool.IsDrawing()) << byUndo;
        if (byUndo)
            ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
        else
            scene.RemoveObjectAt(0);

        CToolEvent move;
        move.x = 230;
        move.y = 160;
        // A move with no button held is enough for the tool to drop the drawing, before any press
        // could add a node to a figure that is no longer there.
        input.Move(move);
        EXPECT_FALSE(tool.IsDrawing()) << byUndo;
        if (byUndo) {
            // The next presses draw a mask of their own on the copy.
            Click(POINT{180, 130});
            Click(POINT{220, 170});
            Click(POINT{180, 170});
            DoubleClick(POINT{180, 170});
            ASSERT_EQ(scene.GetObjectCount(), 1);
            // Three nodes and not five: the two placed before the undo must not carry over into
            // the copy's mask.
            EXPECT_EQ(scene.GetObjectAt(0)->GetMaskPath().GetNodeCount(), 3);
        } else {
            CCapturingReportSink reports;
            Click(POINT{220, 170});
            DoubleClick(POINT{220, 170});
            // The click reports the missing figure once, and the double-click after it must not
            // add a second report.
            ASSERT_EQ(reports.entries.size(), 1u);
            EXPECT_EQ(reports.entries[0].text, "There is not selected Object!");
        }
    }
}

// The template's anchors in the scene: node i of the figure's outline.
CFPoint SceneAnchor(CGraph& figure, size_t i) {
    // The checked at() throws on an index beyond the outline, so a template with fewer nodes fails
    // the test and is not read past its end.
    return FirstContour(figure).nodes.at(i).anchor + figure.GetTransform().position;
}

TEST_F(CreationTool, SpecialGraphicShiftDragMakesASquareOfTheMeanSide) {
    // The cross spans 0..100 both ways; with 8 pixels about it the dragged
    // square of side (40 + 10) / 2 = 25 takes 100 of every 116 units.
    Use<CSpecialGraphicTool>(kToolSpecialGraph).SetSelectedShape(14);
    Drag(POINT{100, 100}, POINT{140, 110}, CToolEvent::kShift);
    ASSERT_EQ(scene.GetObjectCount(), 1);
    const CFRect box = AnchorBox(*Last());
    // This is about 21.55 pixels. The square itself runs from 100 to 125 on both axes, so the
    // shape is centred on 112.5 with an equal margin on every side.
    const float side = 25.0f * 100.0f / 116.0f;
    EXPECT_NEAR(box.right - box.left, side, 1e-3f);
    EXPECT_NEAR(box.bottom - box.top, side, 1e-3f);
    EXPECT_NEAR((box.left + box.right) / 2, 112.5f, 1e-3f);
    EXPECT_NEAR((box.top + box.bottom) / 2, 112.5f, 1e-3f);
}

TEST_F(CreationTool, SpecialGraphicDraggedUpAndLeftIsMirrored) {
    // The right arrow: tail corner (0, 30), tip (100, 50), barb (60, 5); with
    // 8 pixels about it, 116 x 106 units centred on (50, 50).
    Use<CSpecialGraphicTool>(kToolSpecialGraph).SetSelectedShape(0);
    Drag(POINT{200, 200}, POINT{100, 100});
    ASSERT_EQ(scene.GetObjectCount(), 1);
    CGraph& arrow = *Last();
    // Both scales are negative because the drag runs left and up, and the template's centre (50,
    // 50) lands on the drag's centre (150, 150). The tail's x becomes -50 * k + 150, about 193.1,
    // and the tip's about 106.9, so left and right change places.
    const float k = -100.0f / 116.0f, ky = -100.0f / 106.0f;
    const CFPoint tail = SceneAnchor(arrow, 0), barb = SceneAnchor(arrow, 2),
                  tip = SceneAnchor(arrow, 3);
    EXPECT_NEAR(tail.x, -50.0f * k + 150.0f, 1e-3f);
    EXPECT_NEAR(tail.y, -20.0f * ky + 150.0f, 1e-3f);
    EXPECT_NEAR(tip.x, 50.0f * k + 150.0f, 1e-3f);
    EXPECT_NEAR(barb.y, -45.0f * ky + 150.0f, 1e-3f);
    EXPECT_LT(tip.x, tail.x) << "the tip points left";
    EXPECT_GT(barb.y, tip.y) << "the upper barb is below";
}

TEST_F(CreationTool, SpecialGraphicClickWithinAPixelSelects) {
    CGraph& star = AddStar(200, 150);
    Use<CSpecialGraphicTool>(kToolSpecialGraph);
    const POINT at = Body(200, 150);
    Drag(at, POINT{at.x + 1, at.y + 1});
    EXPECT_EQ(scene.GetObjectCount(), 1);
    EXPECT_TRUE(star.IsSelected());
    // This drag has no height at all; two pixels along one axis are enough to create the figure.
    Drag(POINT{20, 20}, POINT{22, 20});
    EXPECT_EQ(scene.GetObjectCount(), 2) << "two pixels across is a drag";
}

TEST_F(CreationTool, SpecialGraphicFilesHoldTheLibrarysShapes) {
    for (int i = 0; i < kSpecialGraphicCount; ++i) {
        CBezierPath built, read;
        ASSERT_TRUE(BuildSpecialGraphicShape(i, built));
        std::string error;
        ASSERT_TRUE(LoadSpecialGraphicTemplate(SpecialGraphicName(i), read, error)) << error;
        // The sizes must match before the loop below, which indexes both paths by the built one's
        // count. The coordinates are then compared exactly, with no tolerance.
        ASSERT_EQ(read.nodes.size(), built.nodes.size()) << i;
        EXPECT_TRUE(read.IsClosed());
        for (size_t n = 0; n < built.nodes.size(); ++n) {
            EXPECT_EQ(read.nodes[n].anchor, built.nodes[n].anchor) << i << " node " << n;
            EXPECT_EQ(read.nodes[n].outHandle, built.nodes[n].outHandle) << i << " node " << n;
        }
    }
    CBezierPath none;
    // Valid shapes run from 0 to kSpecialGraphicCount - 1, so the count itself is the first index
    // to be refused.
    EXPECT_FALSE(BuildSpecialGraphicShape(kSpecialGraphicCount, none));
}

// A user's damaged or empty shape in the data folder is refused: the press
// creates nothing and the document version is the one before the reading.
TEST_F(CreationTool, DamagedOrEmptySpecialGraphicsCreateNothing) {
    const std::string dir = home.Path() + "/Data";
    std::filesystem::create_directories(dir);
    std::string error;
    CBezierPath arrow;
    BuildSpecialGraphicShape(0, arrow);
    CCurverObject good(arrow, 1);
    ASSERT_TRUE(SerializeToDataFile(good, dir + "/SpecialGraphic2.dat", false, error)) << error;
    const auto size = std::filesystem::file_size(dir + "/SpecialGraphic2.dat");
    // Cutting the file to half its length leaves a record that starts properly and then runs out,
    // so reading fails partway through.
    std::filesystem::resize_file(dir + "/SpecialGraphic2.dat", size / 2);
    CCurverObject empty;
    ASSERT_TRUE(SerializeToDataFile(empty, dir + "/SpecialGraphic3.dat", false, error)) << error;

    // The version is set to a known value first, so the checks below can tell whether a refused
    // reading put it back.
    SetDocumentVersion(45);
    for (int shape : {2, 3}) {
        Use<CSpecialGraphicTool>(kToolSpecialGraph).SetSelectedShape(shape);
        Drag(POINT{40, 40}, POINT{120, 100});
        EXPECT_EQ(scene.GetObjectCount(), 0) << shape;
        EXPECT_EQ(GetDocumentVersion(), 45) << shape;
    }
    CCurverObject missing;
    EXPECT_FALSE(SerializeToDataFile(missing, dir + "/none.dat", true, error));
    EXPECT_EQ(error, "Open File error!");
    EXPECT_EQ(GetDocumentVersion(), 45);
    // The document version lives outside the scene and the fixture, so it is reset here to keep
    // later tests from running with 45.
    ResetDocumentVersion();
}
