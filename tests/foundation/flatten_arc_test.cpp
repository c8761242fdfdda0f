#include "foundation/gl/gl_overlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

float AngleOf(const CFPoint& p) {
    return std::atan2(p.y, p.x);
}

// Sum of the turning angles of the pieces, each taken the short way.
float SweptAngle(const std::vector<CFPoint>& points) {
    float sum = 0;
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        float d = AngleOf(points[i + 1]) - AngleOf(points[i]);
        if (d > 3.14159265f)
            d -= 2 * 3.14159265f;
        if (d < -3.14159265f)
            d += 2 * 3.14159265f;
        sum += d;
    }
    return sum;
}

TEST(FlattenArc, CloseEndPointsAreAppendedAsTheyAre) {
    std::vector<CFPoint> points;
    FlattenArc(CFPoint(10, 10), CFPoint(10.05f, 10), 20, CFPoint(0, 0), points);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], CFPoint(10, 10));
    EXPECT_EQ(points[1], CFPoint(10.05f, 10));
}

TEST(FlattenArc, PiecesLieOnTheCircleAndJoin) {
    struct Case {
        CFPoint from, to;
        float radius;
    };
    const Case cases[] = {{{10, 0}, {0, 10}, 10},
                          {{100, 0}, {-100, 0}, 100},
                          {{0, -300}, {300, 0}, 300},
                          {{3, 4}, {-3, 4}, 5}};
    for (const Case& c : cases) {
        std::vector<CFPoint> points;
        FlattenArc(c.from, c.to, c.radius, CFPoint(0, 0), points);
        ASSERT_GE(points.size(), 4u);
        ASSERT_EQ(points.size() % 2, 0u);
        EXPECT_EQ(points.front(), c.from);
        EXPECT_EQ(points.back(), c.to);
        for (size_t i = 0; i < points.size(); i += 2) {
            EXPECT_NEAR(points[i].Length(), c.radius, 1e-3 * c.radius);
            if (i + 2 < points.size()) {
                EXPECT_EQ(points[i + 1], points[i + 2]);
            }
            // No chord strays more than the tolerance from the circle.
            const CFPoint middle = (points[i] + points[i + 1]) * 0.5f;
            EXPECT_LE(c.radius - middle.Length(), 0.2f + 1e-3f * c.radius);
        }
    }
}

TEST(FlattenArc, TakesTheSideTheOrientationRuleChooses) {
    // From (10, 0) to (0, 10) about the origin the first arc point is
    // C - r n with n = (dy, -dx) / |d| = (0.707, 0.707): (-7.07, -7.07),
    // so the arc goes three quarters of the way round through it.
    std::vector<CFPoint> points;
    FlattenArc(CFPoint(10, 0), CFPoint(0, 10), 10, CFPoint(0, 0), points);
    bool throughFarSide = false;
    for (const CFPoint& p : points)
        throughFarSide |=
            std::fabs(p.x + 7.0710678f) < 1e-3f && std::fabs(p.y + 7.0710678f) < 1e-3f;
    EXPECT_TRUE(throughFarSide);
    EXPECT_NEAR(std::fabs(SweptAngle(points)), 1.5f * 3.14159265f, 1e-3);
}

TEST(FlattenArc, FollowsAMovedCentre) {
    std::vector<CFPoint> moved, plain;
    FlattenArc(CFPoint(60, 50), CFPoint(50, 60), 10, CFPoint(50, 50), moved);
    FlattenArc(CFPoint(10, 0), CFPoint(0, 10), 10, CFPoint(0, 0), plain);
    ASSERT_EQ(moved.size(), plain.size());
    for (size_t i = 0; i < moved.size(); ++i) {
        EXPECT_NEAR(moved[i].x - 50, plain[i].x, 1e-3);
        EXPECT_NEAR(moved[i].y - 50, plain[i].y, 1e-3);
    }
}

TEST(FlattenArc, ChordLongerThanTheDiameterStaysStraight) {
    std::vector<CFPoint> points;
    FlattenArc(CFPoint(0, 0), CFPoint(100, 0), 10, CFPoint(50, 0), points);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1], CFPoint(100, 0));
}

TEST(FlattenArc, EndPointsOffTheCircleStillFinish) {
    // The start lies 4 units inside the circle: arc points never come close
    // to the chords that start there, so only the depth limit ends it.
    std::vector<CFPoint> points;
    FlattenArc(CFPoint(6, 0), CFPoint(0, 10), 10, CFPoint(0, 0), points);
    EXPECT_LE(points.size(), 2u * 65536u);
    EXPECT_EQ(points.back(), CFPoint(0, 10));
}

} // namespace
