/*
 * Checks a mapping from a rectangle onto a four-cornered shape. Init fixes the rectangle and its
 * target corners, and Map then converts single points. The corners go top-left, bottom-left,
 * bottom-right, top-right, so swapping the second and fourth would transpose the result.
 */
#include "foundation/geometry/quad_warp.h"

#include <gtest/gtest.h>

namespace {

TEST(QuadWarp, IdentityCornersMapPointsToThemselves) {
    CQuadWarp w;
    const CFPoint corners[4] = {{0, 0}, {0, 50}, {100, 50}, {100, 0}};
    w.Init(RECT{0, 0, 100, 50}, corners);
    for (CFPoint p : {CFPoint(0, 0), CFPoint(30, 20), CFPoint(100, 50), CFPoint(75, 10)}) {
        CFPoint out;
        w.Map(out, p);
        EXPECT_NEAR(out.x, p.x, 1e-3);
        EXPECT_NEAR(out.y, p.y, 1e-3);
    }
}

TEST(QuadWarp, LeftEdgeMapsOntoFirstEdge) {
    CQuadWarp w;
    const CFPoint corners[4] = {{10, 10}, {0, 90}, {120, 70}, {90, 0}};
    w.Init(RECT{0, 0, 100, 100}, corners);
    CFPoint out;
    w.Map(out, CFPoint(0, 25));
    // On the segment c0-c1 a quarter of the way down.
    EXPECT_NEAR(out.x, 7.5f, 1e-3);
    EXPECT_NEAR(out.y, 30, 1e-3);
    w.Map(out, CFPoint(100, 100));
    EXPECT_NEAR(out.x, 120, 1e-3);
    EXPECT_NEAR(out.y, 70, 1e-3);
}

TEST(QuadWarp, DegenerateQuadGivesMeanOfEdgePoints) {
    CQuadWarp w;
    const CFPoint corners[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    w.Init(RECT{0, 0, 10, 10}, corners);
    // Starts away from the expected result, so a Map that wrote nothing would fail.
    CFPoint out(5, 5);
    w.Map(out, CFPoint(3, 3));
    EXPECT_EQ(out, CFPoint(0, 0));
}

} // namespace
