// The Create Paint Object tool: a drag makes an empty Painter over the
// dragged canvas rectangle on the current frame only; a drag narrower than
// two pixels is a click that selects.
#include "figures/kinds/painter_object.h"
#include "foundation/raster/argb_image.h"
#include "tool_test_scene.h"
#include "tools/paint_object_tool.h"

namespace {

class PaintObjectTool : public ToolTest {
protected:
    CPaintObjectTool& Use() {
        Tools().SelectToolById(kToolPaintObject);
        auto* tool = dynamic_cast<CPaintObjectTool*>(Tools().FindTool(kToolPaintObject));
        EXPECT_NE(tool, nullptr);
        return *tool;
    }
};

// Dragged at frame 40 through a canvas zoomed by 2: the block covers the
// dragged canvas rectangle, transparent, named as the tool says, and the
// figure shows on frame 40 and on no other. Undo takes it away.
TEST_F(PaintObjectTool, ADragMakesAPainterOnTheCurrentFrameOnly) {
    scene.SetCurrentFrame(40, false);
    Use().SetName("  sky ");
    CViewTransform view;
    view.SetZoom(2);
    DragOn(view, POINT{40, 60}, POINT{140, 100});
    ASSERT_EQ(scene.GetObjectCount(), 1);
    auto* painter = dynamic_cast<CPainterObject*>(scene.GetObjectAt(0));
    ASSERT_NE(painter, nullptr);
    EXPECT_EQ(painter->GetName(), "sky");
    EXPECT_TRUE(painter->IsSelected());
    // Canvas (20, 30)-(70, 50): 50 x 20 centred on (45, 40).
    EXPECT_TRUE((painter->GetBlockRect() == RECT{-25, -10, 25, 10}));
    EXPECT_EQ(painter->GetTransform().position.x, 45.0f);
    EXPECT_EQ(painter->GetTransform().position.y, 40.0f);
    const CArgbImage& block = *painter->GetBlock();
    for (size_t i = 0; i < block.PixelCount(); ++i)
        ASSERT_EQ(block.Pixels()[i], 0u);
    for (int frame : {0, 39, 40, 41, 100}) {
        scene.SetCurrentFrame(frame, false);
        EXPECT_EQ(scene.IsObjectVisible(painter), frame == 40) << "frame " << frame;
    }
    EXPECT_EQ(scene.GetUndoManager().Undo(), 1);
    EXPECT_EQ(scene.GetObjectCount(), 0);
}

// Width alone decides: one pixel wide selects (here: nothing, so all are
// deselected), two wide and none high makes an empty-high Painter.
TEST_F(PaintObjectTool, NarrowDragsSelectAndFlatOnesCreate) {
    CGraph& star = AddStar(200, 150);
    star.SetSelected(1);
    Use();
    Drag(POINT{10, 10}, POINT{11, 60});
    EXPECT_EQ(scene.GetObjectCount(), 1);
    EXPECT_FALSE(star.IsSelected());
    Drag(POINT{10, 10}, POINT{12, 10});
    ASSERT_EQ(scene.GetObjectCount(), 2);
    auto* painter = dynamic_cast<CPainterObject*>(scene.GetObjectAt(1));
    ASSERT_NE(painter, nullptr);
    const RECT r = painter->GetBlockRect();
    EXPECT_EQ(r.right - r.left, 2);
    EXPECT_EQ(r.bottom - r.top, 0);
}

} // namespace
