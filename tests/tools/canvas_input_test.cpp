// The canvas input routing: drags stay with the tool that took the press,
// the pen's ends pick their tools, and a double click switches tools by the
// current figure.
#include "figures/kinds/curver_object.h"
#include "foundation/geometry/bezier_path.h"
#include "tool_test_scene.h"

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
    // An unbuilt tool takes no press.
    Tools().SelectToolById(kToolSpecialGraph);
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
    // The eraser is not built yet: its press goes nowhere.
    EXPECT_FALSE(input.PenPress(At(10, 10), PenButton::Eraser));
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
