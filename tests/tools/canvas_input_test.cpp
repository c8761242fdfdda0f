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

TEST_F(CanvasInput, ThePensBarrelButtonPansWhateverToolIsCurrent) {
    GetViewTransform().SetZoom(4.0f);
    ASSERT_TRUE(input.PenPress(At(10, 10), PenButton::Barrel));
    input.Move(At(30, 15));
    input.Release(At(30, 15));
    EXPECT_FLOAT_EQ(GetViewTransform().GetPanOffset().x, 20.0f);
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
