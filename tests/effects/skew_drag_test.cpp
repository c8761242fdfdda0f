// The skew dragged on the canvas, replayed as gestures without a window.
#include "effects/skew_effect.h"
#include "scripted_canvas_window.h"

#include <gtest/gtest.h>

namespace {

// The change callback is a plain function with no argument to carry a counter, so the count is
// global and every case sets it back to 0.
int g_changes = 0;
int CountChange() {
    return ++g_changes;
}

} // namespace

TEST(SkewDrag, MouseTravelInTheFigureFrameAddsToTheSkew) {
    using E = ICanvasWindow::ETrackEvent;
    struct Case {
        const char* what;
        float scale;
        std::deque<ICanvasWindow::CTrackEvent> script;
        CFPoint skew;
        int changes;
        size_t left; // events not read: the drag ended before them
    };
    // Each drag starts at (10, 10) and a move adds its distance from the previous position. In the
    // third case (12, 13) adds (2, 3) and (8, 20) adds (-4, 7), giving (-2, 10). Events other than
    // moves leave the skew and the change count alone.
    const Case cases[] = {
        {"20 pixels right, released",
         1,
         {{E::MouseMove, {30, 10}}, {E::Timer, {0, 0}}, {E::LeftButtonUp, {30, 10}}},
         {20, 0},
         1,
         0},
        {"right button ends the drag",
         1,
         {{E::MouseMove, {15, 5}}, {E::RightButtonDown, {15, 5}}, {E::MouseMove, {90, 90}}},
         {5, -5},
         1,
         1},
        {"moves add up",
         1,
         {{E::MouseMove, {12, 13}}, {E::MouseMove, {8, 20}}, {E::CaptureLost, {0, 0}}},
         {-2, 10},
         2,
         0},
        // The figure drawn at twice its size: 20 screen pixels are 10 of its own.
        {"zoomed figure",
         2,
         {{E::MouseMove, {30, 10}}, {E::LeftButtonUp, {30, 10}}},
         {10, 0},
         1,
         0},
    };
    for (const Case& c : cases) {
        CSkewEffect effect;
        CTransform2D t;
        t.scale = CFPoint(c.scale, c.scale);
        // The scale divides the mouse travel: at scale 2, a drag of 20 pixels adds 10 to the skew.
        effect.SetTransform(t);
        effect.SetChangeCallback(&CountChange);
        g_changes = 0;
        CScriptedCanvasWindow window;
        // Each case gets its own copy of the script, and whatever the drag does not read stays in
        // it for the count below.
        window.script = c.script;
        EXPECT_EQ(effect.TrackMouse(0, window, POINT{10, 10}), 1) << c.what;
        EXPECT_FLOAT_EQ(effect.Key().skew.x, c.skew.x) << c.what;
        EXPECT_FLOAT_EQ(effect.Key().skew.y, c.skew.y) << c.what;
        EXPECT_EQ(g_changes, c.changes) << c.what;
        EXPECT_EQ(window.script.size(), c.left) << c.what;
        // Tracking must begin and end exactly once however the drag finishes, by button release,
        // right button or lost capture.
        EXPECT_EQ(window.begun, 1) << c.what;
        EXPECT_EQ(window.ended, 1) << c.what;
        EXPECT_EQ(effect.IsModified(), 1) << c.what;
        // The tool never steps the skew.
        effect.Step();
        EXPECT_FLOAT_EQ(effect.Key().skew.x, c.skew.x) << c.what;
    }
}
