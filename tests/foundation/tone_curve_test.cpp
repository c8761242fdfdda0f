/*
 * Checks the point list of CToneCurve, with its rescaling, insertion and flipping, and the values
 * CSplineCurve computes between points. Most tests start from the default points, which include
 * (60, 60) and (120, 120).
 */
#include "tone_curve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ToneCurve, DefaultSplinePassesThroughItsPoints) {
    CSplineCurve curve;
    EXPECT_NEAR(curve.Evaluate(0), 0.0f, 1e-3);
    EXPECT_NEAR(curve.Evaluate(60), 60.0f, 0.05);
    EXPECT_NEAR(curve.Evaluate(120), 120.0f, 0.05);
    EXPECT_GT(curve.Evaluate(200), 120.0f);
    EXPECT_EQ(curve.Evaluate(-1), 0.0f); // outside every piece
    EXPECT_EQ(curve.Evaluate(401), 0.0f);
}

TEST(ToneCurve, RescaleClampsIntoTheNewRanges) {
    CToneCurve curve;
    curve.Rescale(0, 255, 0, 255);
    EXPECT_EQ(curve.points.back(), CFPoint(255, 180));
    curve.Rescale(0, 100, 0, 50);
    // The second call scales instead of cutting: 60 of 255 becomes about 23.53 of 100 across and
    // 11.76 of 50 upwards.
    EXPECT_FLOAT_EQ(curve.points[1].x, 60.0f * 100 / 255);
    EXPECT_FLOAT_EQ(curve.points[1].y, 60.0f * 50 / 255);
}

TEST(ToneCurve, LinearCurveIsThePolyline) {
    CSplineCurve curve;
    const CFPoint points[] = {CFPoint(0, 0), CFPoint(255, 255)};
    curve.linear = 1;
    curve.SetPoints(points, 2);
    for (float x : {0.0f, 1.5f, 100.0f, 254.9f, 255.0f})
        EXPECT_FLOAT_EQ(curve.Evaluate(x), x);
}

TEST(ToneCurve, InsertsBetweenBracketingPointsOnly) {
    CToneCurve curve;
    EXPECT_EQ(curve.InsertPoint(CFPoint(60, 10)), 1); // equal to point 1's x: goes before it
    EXPECT_EQ(curve.points[1], CFPoint(60, 10));
    // The first point already lies at x 0, so no pair of points encloses the new one.
    EXPECT_EQ(curve.InsertPoint(CFPoint(0, 5)), -1);
    EXPECT_EQ(curve.InsertPoint(CFPoint(500, 5)), -1);
    CToneCurve single;
    single.points.resize(1);
    EXPECT_EQ(single.InsertPoint(CFPoint(1, 1)), -1);
}

TEST(ToneCurve, FlipAndCoincidentPoints) {
    CToneCurve curve;
    curve.FlipVertical();
    // Mirrored within 0 to 255: 255 - 60 = 195.
    EXPECT_EQ(curve.points[1].y, 195.0f);
    CSplineCurve doubled;
    // The doubled point makes a piece of zero width, where a slope would divide by zero.
    const CFPoint points[] = {CFPoint(0, 0), CFPoint(50, 50), CFPoint(50, 50), CFPoint(100, 0)};
    doubled.SetPoints(points, 4);
    for (float x = 0; x <= 100; x += 5)
        ASSERT_TRUE(std::isfinite(doubled.Evaluate(x))) << x;
}

} // namespace
