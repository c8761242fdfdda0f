// The canvas input routing: drags stay with the tool that took the press,
// the pen's ends pick their tools, a double click switches tools by the
// current figure, and the cursor a point wants comes back with the event.
#include "figures/kinds/curver_object.h"
#include "foundation/geometry/bezier_path.h"
#include "scene/undo_manager.h"
#include "tool_test_scene.h"
#include "tools/curve_tools.h"

#include <optional>

namespace {

using CanvasInput = ToolTest;

CToolEvent At(int x, int y, uint32_t flags = 0) {
    CToolEvent event;
    event.x = x;
    event.y = y;
    event.flags = flags;
    return event;
}

int32_t ActingId(CToolManager& tools) {
    CTool* tool = tools.GetCurrentTool();
    if (auto* group = dynamic_cast<CToolGroup*>(tool))
        return group->GetActiveMember()->GetId();
    return tool->GetId();
}

} // namespace

TEST_F(CanvasInput, TheDragStaysWithTheToolThatTookThePress) {
    CGraph& a = AddStar(100, 100);
    ASSERT_TRUE(input.Press(At(100, 112)));
    // Another tool becomes current in the middle of the drag.
    Tools().SelectToolById(kToolPan);
    input.Move(At(120, 112));
    input.Release(At(120, 112));
    EXPECT_FLOAT_EQ(a.GetTransform().position.x, 120.0f);
    EXPECT_FALSE(input.IsDragging());
    // A press that finds no figure is not taken: the canvas's own click
    // goes on.
    Tools().SelectToolById(kToolImageEffectEdit);
    scene.DeselectAll();
    EXPECT_FALSE(input.Press(At(10, 10)));
}

// Two canvases on one scene, one at zoom 1 and one zoomed about the page's
// centre and panned, each handing its view with its events: the same window
// drag takes the figure under it in that canvas and moves it by the drag
// over that canvas's zoom.
TEST_F(CanvasInput, EachCanvasTakesTheSamePointThroughItsOwnView) {
    const CViewTransform plain;
    CViewTransform zoomed;
    zoomed.SetZoom(2);
    zoomed.SetZoomCenter(CFPoint(200, 150));
    zoomed.SetPanOffset(CFPoint(-30, 10));
    // zoomed: window = 2 scene - (200, 150) + (-30, 10), so the window point
    // (100, 112) is the scene's (165, 126): a body point of the star at
    // (165, 114), as it is of the star at (100, 100) through plain.
    CGraph& left = AddStar(100, 100);
    CGraph& right = AddStar(165, 114);
    const POINT at = Body(100, 100);
    const POINT to{at.x + 40, at.y + 20};
    struct Case {
        const char* canvas;
        const CViewTransform& view;
        CFPoint left, right; // the stars' places after the drag
    };
    const Case cases[] = {{"plain", plain, {140, 120}, {165, 114}},
                          {"zoomed", zoomed, {140, 120}, {185, 124}}};
    for (const Case& c : cases) {
        DragOn(c.view, at, to);
        EXPECT_EQ(left.GetTransform().position, c.left) << c.canvas;
        EXPECT_EQ(right.GetTransform().position, c.right) << c.canvas;
    }
    // The zoomed drag left its star selected alone; its motion path's anchor
    // (at its centre) is hit on the plain canvas where plain puts it, not
    // where the zoomed view had it.
    EXPECT_FALSE(left.IsSelected());
    ASSERT_TRUE(right.IsSelected());
    int code = kFigureHitOutside;
    EXPECT_EQ(scene.ObjectFromPoint(POINT{185, 124}, plain, &code), &right);
    EXPECT_EQ(code, kFigureHitMotionAnchor);
}

TEST_F(CanvasInput, ThePensBarrelButtonPansWhateverToolIsCurrent) {
    site.View().SetZoom(4.0f);
    ASSERT_TRUE(input.PenPress(At(10, 10), PenButton::Barrel));
    input.Move(At(30, 15));
    input.Release(At(30, 15));
    EXPECT_FLOAT_EQ(site.View().GetPanOffset().x, 20.0f);
    EXPECT_EQ(Tools().GetCurrentTool()->GetId(), kToolSelection);
    // The eraser end goes to the Erase tool, whatever tool is current; with
    // no Painter it changes nothing.
    const int records = scene.GetUndoManager().GetUndoStack().GetCount();
    EXPECT_TRUE(input.PenPress(At(10, 10), PenButton::Eraser));
    input.Release(At(10, 10));
    EXPECT_EQ(scene.GetUndoManager().GetUndoStack().GetCount(), records);
    EXPECT_EQ(Tools().GetCurrentTool()->GetId(), kToolSelection);
}

TEST_F(CanvasInput, ADoubleClickTogglesTheCurrentFiguresTool) {
    CBezierPath path;
    path.SetRelativeNodes({CBezierNode{{0, 0}, {0, 0}, {0, 0}, 0, 1},
                           CBezierNode{{40, 0}, {40, 0}, {40, 0}, 0, 1},
                           CBezierNode{{40, 30}, {40, 30}, {40, 30}, 0, 1}});
    path.SetClosed(1);
    auto curver = std::make_unique<CCurverObject>(path, 1);
    curver->SetSpan(0, 100);
    curver->SetSelected(1);
    scene.AddObject(std::move(curver));

    EXPECT_TRUE(input.DoubleClick(At(5, 5)));
    EXPECT_EQ(ActingId(Tools()), kToolCurve);
    EXPECT_TRUE(input.DoubleClick(At(5, 5)));
    EXPECT_EQ(ActingId(Tools()), kToolSelection);
    EXPECT_TRUE(input.DoubleClick(At(5, 5, CToolEvent::kShift)));
    EXPECT_EQ(ActingId(Tools()), kToolMask);
    // Under the zoom tools a double click switches nothing.
    Tools().SelectToolById(kToolZoomIn);
    EXPECT_FALSE(input.DoubleClick(At(5, 5)));
    EXPECT_EQ(ActingId(Tools()), kToolZoomIn);
    // Nor without a current figure.
    Tools().SelectToolById(kToolSelection);
    scene.DeselectAll();
    EXPECT_FALSE(input.DoubleClick(At(5, 5)));
}

// What the window shows over a point is what the routed event brings back:
// the selection tool's handle cursors, the skew tool's, the view tools',
// the Curver's pen editing, and the arrow of a tool without a cursor of its
// own, which a change of tool brings back. A tool with no say over the point
// answers false and leaves the event's cursor empty, so the window's own
// cursor stands.
TEST_F(CanvasInput, TheCursorAPointWantsComesBackWithTheEvent) {
    Tools().SelectToolById(kToolCurve);
    auto* curveTool = dynamic_cast<CCurveTool*>(Tools().FindTool(kToolCurve));
    ASSERT_NE(curveTool, nullptr);
    // The press that starts drawing asks for the arrow; those that add the
    // later nodes leave the cursor as it is.
    const struct {
        POINT at;
        std::optional<CursorShape> cursor;
    } presses[] = {
        {{40, 40}, CursorShape::Arrow}, {{120, 40}, std::nullopt}, {{120, 100}, std::nullopt}};
    for (const auto& p : presses) {
        const CToolEvent press = At(p.at.x, p.at.y, CToolEvent::kLeftButton);
        ASSERT_TRUE(input.Press(press));
        EXPECT_EQ(press.cursor, p.cursor) << p.at.x << "," << p.at.y;
        input.Release(At(p.at.x, p.at.y));
    }
    input.DoubleClick(At(120, 100));
    ASSERT_EQ(scene.GetObjectCount(), 1);
    CGraph& curver = *scene.GetObjectAt(0);
    ASSERT_EQ(curver.GetTypeName(), "Curver");
    curveTool->SetEditMode(2);

    CGraph& star = AddStar(300, 200);
    star.SetSelected(1);
    struct Case {
        const char* name;
        int32_t tool;
        CGraph& selected; // alone
        POINT at;
        uint32_t flags;
        std::optional<CursorShape> cursor;
    };
    const Case cases[] = {
        {"right edge handle", kToolSelection, star, Handle(star, 6), 0, CursorShape::SizeWestEast},
        {"top-left corner", kToolSelection, star, Handle(star, 0), 0,
         CursorShape::SizeNorthWestSouthEast},
        {"rotation handle", kToolSelection, star, Handle(star, CTransformHandles::kRotationHandle),
         0, CursorShape::Rotate},
        {"body", kToolSelection, star, Body(300, 200), 0, CursorShape::SizeAll},
        {"off every figure", kToolSelection, star, POINT{10, 280}, 0, std::nullopt},
        {"skew", kToolSkirl, star, Body(300, 200), 0, CursorShape::Skirl},
        {"skew with Shift", kToolSkirl, star, Body(300, 200), CToolEvent::kShift,
         CursorShape::Trapezia},
        {"zoom in", kToolZoomIn, star, POINT{10, 10}, 0, CursorShape::ZoomIn},
        {"zoom in with Control", kToolZoomIn, star, POINT{10, 10}, CToolEvent::kControl,
         CursorShape::ZoomOut},
        {"rectangle after zoom", kToolRect, star, POINT{10, 10}, 0, CursorShape::Arrow},
        {"zoom out", kToolZoomOut, star, POINT{10, 10}, 0, CursorShape::ZoomOut},
        {"pan", kToolPan, star, POINT{10, 10}, 0, CursorShape::Pan},
        {"pen editing over a segment", kToolCurve, curver, POINT{80, 40}, 0, CursorShape::AddNode},
        {"pen editing over a node", kToolCurve, curver, POINT{120, 40}, 0, CursorShape::Arrow},
    };
    for (const Case& c : cases) {
        scene.DeselectAll();
        c.selected.SetSelected(1);
        Tools().SelectToolById(c.tool);
        const CToolEvent event = At(c.at.x, c.at.y, c.flags);
        EXPECT_EQ(input.SetCursor(event), c.cursor.has_value()) << c.name;
        EXPECT_EQ(event.cursor, c.cursor) << c.name;
    }
}
