/*
 * Checks the timeline's conversions between frames and pixels, the clamping of the scale, and the
 * ruler's ticks and marker rectangle. Frame 0 sits at x 40, and 160 pixels span eight times the
 * scale in frames, 256 at scale 32.
 */
#include "scene/timeline_scale.h"

#include <gtest/gtest.h>

struct ScaleCase {
    int frame;
    int scale;
    int x;
};

TEST(TimeScale, FrameToXTruncatesEachDivision) {
    // In whole numbers x is frame * 160 / scale / 8 + 40: frame 2 at scale 20 gives 320 / 20 = 16,
    // 16 / 8 = 2, so 42.
    const ScaleCase cases[] = {
        {0, 32, 40},  {0, 1, 40},     {0, 256, 40},
        {32, 32, 60}, {256, 32, 200}, {1, 32, 40}, // 160 / 32 = 5, 5 / 8 = 0
        {2, 20, 42},  {-8, 1, -120},
    };
    for (const ScaleCase& c : cases)
        EXPECT_EQ(FrameToX(c.frame, c.scale), c.x) << c.frame << " at scale " << c.scale;
}

TEST(TimeScale, XToFrameTruncatesTowardZero) {
    EXPECT_EQ(XToFrame(60, 32), 32);
    EXPECT_EQ(XToFrame(40, 32), 0);
    EXPECT_EQ(XToFrame(41, 32), 1);  // 256 / 160
    EXPECT_EQ(XToFrame(39, 32), -1); // -256 / 160, left of the margin
    EXPECT_EQ(XToFrame(30, 1), 0);   // -80 / 160 truncates to 0
    EXPECT_EQ(XToFrame(240, 20), 200);
}

TEST(TimeScale, ScaleIsKeptInRange) {
    EXPECT_EQ(ClampTimeScale(0), 1);
    EXPECT_EQ(ClampTimeScale(-5), 1);
    EXPECT_EQ(ClampTimeScale(300), 256);
    EXPECT_EQ(ClampTimeScale(32), 32);
    // A bad scale never divides by zero.
    EXPECT_EQ(FrameToX(10, 0), FrameToX(10, 1));
}

TEST(TimeRuler, MajorTicksEvery160PixelsFromTheOneLeftOfView) {
    const auto ticks = RulerMajorTicks(0, 32, 400);
    ASSERT_EQ(ticks.size(), 4u); // -120, 40, 200, 360
    EXPECT_EQ(ticks[0].x, -120);
    EXPECT_EQ(ticks[1].x, 40);
    EXPECT_EQ(ticks[1].frame, 0);
    EXPECT_EQ(ticks[2].frame, 256);
    EXPECT_EQ(ticks[3].frame, 512);

    // Scrolling by 200 shifts the ticks at 40 and 200 to -160 and 0, and the one left of view is
    // still returned.
    const auto scrolled = RulerMajorTicks(200, 32, 100);
    ASSERT_GE(scrolled.size(), 2u);
    EXPECT_EQ(scrolled[0].x, -160);
    EXPECT_EQ(scrolled[0].frame, 0);
    EXPECT_EQ(scrolled[1].x, 0);
    EXPECT_EQ(scrolled[1].frame, 256);
}

TEST(TimeRuler, MarkerRectIsCentredOnTheMarker) {
    // Marker x 140 less the scroll of 100 is 40, with 8 pixels to either side.
    const RECT r = RulerMarkerRect(140, 100, 0);
    EXPECT_EQ(r.left, 32);
    EXPECT_EQ(r.right, 48);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, 8);
}
