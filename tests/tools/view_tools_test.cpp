// The zoom steps and the zoom and pan tools: they change the view only.
#include "tool_test_scene.h"
#include "tools/view_tools.h"

namespace {

using ViewTools = ToolTest;

} // namespace

TEST(ZoomSteps, StepInAndOutThroughTheTableAndWholeNumbers) {
    struct Case {
        float zoom, in, out;
    };
    // A zoom between two steps goes to its neighbours: 2.5 steps to 3 or 2, and 0.3 to 0.333 or
    // 0.167. Below the first step, as at 0.005, stepping in lands on 0.01 and stepping out returns
    // the zoom as it was.
    const Case cases[] = {
        {1.0f, 2.0f, 0.667f},    {2.5f, 3.0f, 2.0f},     {3.0f, 4.0f, 2.0f},
        {0.5f, 0.667f, 0.333f},  {0.3f, 0.333f, 0.167f}, {0.012f, 0.015f, 0.01f},
        {0.01f, 0.015f, 0.01f}, // at the first step, out does nothing
        {0.005f, 0.01f, 0.005f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(ZoomStepIn(c.zoom), c.in) << c.zoom;
        EXPECT_FLOAT_EQ(ZoomStepOut(c.zoom), c.out) << c.zoom;
    }
}

TEST_F(ViewTools, AClickZoomsInAndControlClickZoomsOutAboutTheCanvasCentre) {
    Tools().SelectToolById(kToolZoomIn);
    CViewTransform& view = site.View();
    Replay({{CGestureStep::Press, 50, 50}, {CGestureStep::Release, 50, 50}});
    EXPECT_FLOAT_EQ(view.GetZoom(), 2.0f) << "a band without size is a click";
    // Half of the 400 x 300 canvas, and not the clicked point (50, 50).
    EXPECT_FLOAT_EQ(view.GetZoomCenter().x, 200.0f);
    EXPECT_FLOAT_EQ(view.GetZoomCenter().y, 150.0f);
    Replay({{CGestureStep::Press, 50, 50, CToolEvent::kControl},
            {CGestureStep::Release, 50, 50, CToolEvent::kControl}});
    EXPECT_FLOAT_EQ(view.GetZoom(), 1.0f);
    Tools().SelectToolById(kToolZoomOut);
    Replay({{CGestureStep::Press, 5, 5}, {CGestureStep::Release, 5, 5}});
    EXPECT_FLOAT_EQ(view.GetZoom(), 0.667f);
}

TEST_F(ViewTools, ARectangleFillsTheWindowWithItsCornerAtTheTopLeft) {
    Tools().SelectToolById(kToolZoomIn);
    Drag(POINT{100, 60}, POINT{260, 180}); // 160 + 120 against 640 + 480
    CViewTransform& view = site.View();
    // (640 + 480) / (160 + 120) is 1120 / 280, so 4.
    EXPECT_FLOAT_EQ(view.GetZoom(), 4.0f);
    CMatrix3 toWindow;
    view.BuildMatrix(toWindow);
    const CFPoint corner = toWindow.MapPoint(CFPoint{100, 60});
    EXPECT_NEAR(corner.x, 0.0f, 1.0f);
    EXPECT_NEAR(corner.y, 0.0f, 1.0f);

    // A tiny rectangle stops at zoom 100.
    Drag(POINT{10, 10}, POINT{11, 11});
    // Even at zoom 1 a band of 1 + 1 pixels would ask for 1120 / 2 = 560, so the limit decides.
    EXPECT_FLOAT_EQ(view.GetZoom(), kMaxRectZoom);
}

TEST_F(ViewTools, PanningMovesTheViewOnlyWhenTheCanvasDoesNotFit) {
    Tools().SelectToolById(kToolPan);
    CViewTransform& view = site.View();
    Drag(POINT{10, 10}, POINT{50, 30});
    EXPECT_FLOAT_EQ(view.GetPanOffset().x, 0.0f) << "400 x 300 fits into 640 x 480";
    // At zoom 3 the canvas measures 1200 x 900 and overflows the window. The same drag now moves
    // the view by its own length in window pixels, 50 - 10 = 40 and 30 - 10 = 20, not divided by
    // the zoom.
    view.SetZoom(3.0f);
    Drag(POINT{10, 10}, POINT{50, 30});
    EXPECT_FLOAT_EQ(view.GetPanOffset().x, 40.0f);
    EXPECT_FLOAT_EQ(view.GetPanOffset().y, 20.0f);
    EXPECT_EQ(scene.GetUndoManager().CanUndo(), false) << "the view records no undo";
}
