/*
 * Checks a tone curve in three layers: the evaluated spline, the editable list of points with its
 * value ranges, and the model that turns mouse positions into hits and drags. Most tests start
 * from the default curve, which has four points with the second at (60, 60), and the expected
 * numbers follow from that. Changing the default points would therefore break tests that seem to
 * be about something else.
 */
#include "foundation/geometry/tone_curve.h"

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
    // The second call scales from the ranges set by the first, so point 1 goes from (60, 60) to
    // about (23.5, 11.8).
    curve.Rescale(0, 100, 0, 50);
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

// A new point needs one neighbour with a smaller x and one with an equal or larger x. The result
// is the index where it was put, or -1 when no such pair exists: at the first point's x, past the
// last point, or with a single point.
TEST(ToneCurve, InsertsBetweenBracketingPointsOnly) {
    CToneCurve curve;
    EXPECT_EQ(curve.InsertPoint(CFPoint(60, 10)), 1); // equal to point 1's x: goes before it
    EXPECT_EQ(curve.points[1], CFPoint(60, 10));
    EXPECT_EQ(curve.InsertPoint(CFPoint(0, 5)), -1);
    EXPECT_EQ(curve.InsertPoint(CFPoint(500, 5)), -1);
    CToneCurve single;
    single.points.resize(1);
    EXPECT_EQ(single.InsertPoint(CFPoint(1, 1)), -1);
}

TEST(ToneCurve, FlipAndCoincidentPoints) {
    CToneCurve curve;
    curve.FlipVertical();
    // The flip is about the value range: 255 - 60 = 195.
    EXPECT_EQ(curve.points[1].y, 195.0f);
    CSplineCurve doubled;
    // The repeated point makes a piece of zero width, where a division by the width would give
    // infinity or NaN. The loop below hits x = 50 exactly.
    const CFPoint points[] = {CFPoint(0, 0), CFPoint(50, 50), CFPoint(50, 50), CFPoint(100, 0)};
    doubled.SetPoints(points, 4);
    for (float x = 0; x <= 100; x += 5)
        ASSERT_TRUE(std::isfinite(doubled.Evaluate(x))) << x;
}

TEST(ToneCurve, SplineNodesMatchControlPoints) {
    CToneCurve curve;
    CBezierNodeArray nodes;
    curve.GetSplineNodes(nodes);
    std::vector<CFPoint> control;
    SplineBezierControlPoints(curve.points.data(), int(curve.points.size()), control);
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[0].inHandle, nodes[0].anchor);
    EXPECT_EQ(nodes[3].outHandle, nodes[3].anchor);
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i].anchor, curve.points[i]);
        EXPECT_EQ(nodes[i].smooth, 1);
        if (i + 1 < nodes.size()) {
            // The control points run anchor, handle, handle, anchor, so the outgoing handle of
            // node i is at 3i + 1. The end nodes have no neighbour on one side and keep that
            // handle on the anchor.
            EXPECT_EQ(nodes[i].outHandle, control[i * 3 + 1]);
        }
    }
    CToneCurve one;
    one.points = {CFPoint(3, 4)};
    // The array still holds four nodes from before, so the call must replace them and not append.
    one.GetSplineNodes(nodes);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].inHandle, CFPoint(3, 4));
}

TEST(ToneCurve, ZeroRangeScalesOntoTheStart) {
    CToneCurve curve;
    // The range has no width to divide by, so each point goes to the start of the new one.
    curve.SetRange(5, 5, 0, 255);
    curve.ScaleX(0, 100);
    for (const CFPoint& p : curve.points)
        EXPECT_EQ(p.x, 0.0f);
}

// Kind 0 is a hit on a point, 1 on the curve and 2 on nothing. Points are tried first, since (103,
// 200) is also close to the curve. Index and y are compared only for the kind that uses them; the
// other values in the table are fillers.
TEST(CurveEditModel, HitTestDistances) {
    CCurveEditModel model;
    model.rect = RECT{0, 0, 255, 255};
    model.curve.linear = 1;
    model.curve.points = {CFPoint(0, 200), CFPoint(100, 200), CFPoint(200, 100)};
    struct Case {
        POINT p;
        int kind;
        int index;
        float y;
    };
    const Case cases[] = {
        {{103, 200}, 0, 1, 0},    // 3 pixels from point 1
        {{104, 200}, 1, -1, 196}, // the square's right edge is out; the curve is 4 away
        {{50, 193}, 1, -1, 200},  // 7 pixels above the curve
        {{50, 192}, 2, -1, 0},    // 8 pixels above: nothing
    };
    for (const Case& c : cases) {
        const HitTestResult r = model.HitTest(c.p);
        EXPECT_EQ(r.kind, c.kind) << c.p.x << "," << c.p.y;
        if (c.kind == 0) {
            EXPECT_EQ(r.index, c.index);
        }
        if (c.kind == 1) {
            EXPECT_FLOAT_EQ(r.y, c.y);
        }
    }
}

// A drag changes only y and keeps it within the rectangle's top and bottom, here 10 to 90, so 500
// ends at 90 and x stays at 60.
TEST(CurveEditModel, DragClampsToRect) {
    CCurveEditModel model;
    model.rect = RECT{0, 10, 255, 90};
    model.DragSelectedPoint(50); // nothing selected
    EXPECT_EQ(model.curve.points[1].y, 60.0f);
    model.selected = 1;
    model.DragSelectedPoint(500);
    EXPECT_EQ(model.curve.points[1].y, 90.0f);
    EXPECT_EQ(model.curve.points[1].x, 60.0f);
}

} // namespace
