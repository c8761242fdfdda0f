/*
 * Checks cubic segments from point evaluation and splitting up through flattening, length tables,
 * curve solving, nearest-point search and whole-path sampling. Results are compared with a
 * separate double-precision evaluation or with shapes simple enough to compute by hand. A shared
 * set of curves feeds the flattening and search tests. Other cases use NaN, infinite, huge or
 * coincident coordinates to require that the subdividing and halving loops end. The path tests
 * build nodes whose handles usually lie on their anchors, so segments are straight and lengths are
 * obvious.
 */
#include "foundation/geometry/bezier_curve.h"
#include "foundation/geometry/path_sampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Wraps the four control points so that segments can be listed in arrays and copied, which a bare
// array parameter would not allow.
struct Segment {
    CFPoint p[4];
};

// The textbook Bernstein form in double: an independent reference.
CFPoint Reference(const Segment& s, double t) {
    const double u = 1 - t;
    // The weights add up to 1 for any t. At t = 0.5 they are 1/8, 3/8, 3/8 and 1/8, the source of
    // the midpoints worked out in the cases below.
    const double b[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
    double x = 0, y = 0;
    for (int i = 0; i < 4; ++i) {
        x += b[i] * s.p[i].x;
        y += b[i] * s.p[i].y;
    }
    return CFPoint(float(x), float(y));
}

double DistanceToPolyline(const CFPoint& q, const std::vector<CFPoint>& line) {
    // With fewer than two points the loop does not run and this huge value is returned, so an
    // empty polyline fails a distance limit instead of passing it.
    double best = std::numeric_limits<double>::max();
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const double ax = line[i].x, ay = line[i].y;
        const double dx = line[i + 1].x - ax, dy = line[i + 1].y - ay;
        const double dd = dx * dx + dy * dy;
        // A piece of zero length has no direction to project on, so its start point is used.
        // Otherwise t is the projection of q on the piece's line, and the clamp below keeps the
        // nearest point between the two ends.
        double t = dd > 0 ? ((q.x - ax) * dx + (q.y - ay) * dy) / dd : 0;
        t = std::fmax(0, std::fmin(1, t));
        best = std::fmin(best, std::hypot(ax + t * dx - q.x, ay + t * dy - q.y));
    }
    return best;
}

std::vector<CFPoint> FlattenWithEnds(const Segment& s, float tolerance) {
    // FlattenBezierSegment appends interior points only, so both anchors have to be added around
    // it. Without them the polyline would stop short of the curve's ends.
    std::vector<CFPoint> line{s.p[0]};
    FlattenBezierSegment(s.p, line, tolerance);
    line.push_back(s.p[3]);
    return line;
}

using FlatteningTest = ::testing::Test;

// Tests pick entries by index: 0 for the arc, 1 for the S and 2 for the loop. New curves therefore
// belong at the end.
const Segment kCurves[] = {
    {{{0, 0}, {0, 55}, {45, 100}, {100, 100}}},                   // quarter-circle-like arc
    {{{0, 0}, {100, 100}, {200, -100}, {300, 0}}},                // symmetric S
    {{{0, 0}, {300, 200}, {-100, 200}, {200, 0}}},                // loop
    {{{0, 0}, {100, 80}, {0, 80}, {100, 0}}},                     // cusp-like
    {{{10, 10}, {10.5f, 10.2f}, {10.7f, 9.9f}, {11, 10}}},        // tiny
    {{{-4000, 2500}, {9000, -7000}, {-6000, 8000}, {5000, 100}}}, // large
};

TEST_F(FlatteningTest, ToleranceIsOneTenth) {
    EXPECT_FLOAT_EQ(kFlatteningTolerance, 0.1f);
}

TEST_F(FlatteningTest, PointEvaluationMatchesBernsteinForm) {
    for (const Segment& s : kCurves) {
        for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f}) {
            const CFPoint got = BezierPointAt(s.p, t), want = Reference(s, t);
            // The allowance grows with the coordinates, because float spacing does too. A fixed
            // one would be too strict for the large curve or too loose for the tiny one.
            const float tolerance = 1e-5f * (1 + std::fabs(want.x) + std::fabs(want.y));
            EXPECT_NEAR(got.x, want.x, tolerance) << t;
            EXPECT_NEAR(got.y, want.y, tolerance) << t;
        }
    }
}

TEST_F(FlatteningTest, SplitHalvesRetraceTheCurve) {
    const Segment& s = kCurves[2];
    for (float t : {0.0f, 0.3f, 0.5f, 0.9f}) {
        CFPoint first[4], second[4];
        // The first half covers parameters 0 to t and the second t to 1, so a local u corresponds
        // to t * u and t + (1 - t) * u. For t = 0.3 and u = 0.5 these are 0.15 and 0.65. At t = 0
        // the first half shrinks to the start point.
        SplitCubicBezier(s.p, first, second, t);
        EXPECT_EQ(first[0], s.p[0]);
        EXPECT_EQ(second[3], s.p[3]);
        EXPECT_EQ(first[3], second[0]);
        for (float u : {0.0f, 0.25f, 0.5f, 1.0f}) {
            const CFPoint a = BezierPointAt(first, u), b = Reference(s, t * u);
            EXPECT_NEAR(a.x, b.x, 1e-3) << t << " " << u;
            EXPECT_NEAR(a.y, b.y, 1e-3) << t << " " << u;
            const CFPoint c = BezierPointAt(second, u), d = Reference(s, t + (1 - t) * u);
            EXPECT_NEAR(c.x, d.x, 1e-3) << t << " " << u;
            EXPECT_NEAR(c.y, d.y, 1e-3) << t << " " << u;
        }
    }
}

TEST_F(FlatteningTest, StraightSegmentGivesItsMidpointOnly) {
    // Handles at the thirds, and handles on the anchors (corner nodes).
    const Segment cases[] = {{{{0, 0}, {30, 15}, {60, 30}, {90, 45}}},
                             {{{0, 0}, {0, 0}, {90, 45}, {90, 45}}}};
    for (const Segment& s : cases) {
        std::vector<CFPoint> out;
        FlattenBezierSegment(s.p, out);
        // A flat piece still contributes its midpoint, so the output is not empty even for a
        // straight line. In the second case the midpoint is (3 * 90 + 90) / 8 = 45 in x, the same
        // as with handles at the thirds.
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0], CFPoint(45, 22.5f));
    }
}

TEST_F(FlatteningTest, SubdivisionStopsAtTheToleranceInclusive) {
    // An arc symmetric about its middle: the curve's midpoint lies 0.75 h
    // from the chord's, all values exact in float.
    struct Case {
        float h;
        float tolerance;
        bool onePoint;
    };
    const Case cases[] = {
        {0.5f, 0.375f, true}, // offset exactly at the tolerance
        {0.5f, 0.37f, false},
        {0.125f, 0.1f, true},    // offset 0.09375 at the paths' tolerance
        {0.13348f, 0.1f, false}, // offset 0.10011
    };
    for (const Case& c : cases) {
        // Handles at the x thirds put the curve's midpoint at x = 4.5, exactly above the chord's,
        // so only the y offset decides whether to subdivide.
        const Segment s{{{0, 0}, {3, c.h}, {6, c.h}, {9, 0}}};
        std::vector<CFPoint> out;
        FlattenBezierSegment(s.p, out, c.tolerance);
        EXPECT_EQ(out.size() == 1, c.onePoint) << c.h << " " << c.tolerance << " " << out.size();
        if (c.onePoint) {
            EXPECT_EQ(out[0], CFPoint(4.5f, 0.75f * c.h));
        }
    }
}

TEST_F(FlatteningTest, PolylineStaysWithinToleranceOfDenseSamples) {
    for (float tolerance : {0.1f, 0.01f, 1.0f}) {
        for (const Segment& s : kCurves) {
            const std::vector<CFPoint> line = FlattenWithEnds(s, tolerance);
            // The midpoint offset and the cross-chord swing are each held
            // to the tolerance per axis: together at most twice it, plus
            // float rounding at the curve's scale.
            const double scale = std::fabs(s.p[0].x) + std::fabs(s.p[1].y) + 1;
            // For the large curve the scale is 11001, which adds 0.022 for rounding. At tolerance
            // 0.1 the limit is then about 0.222.
            const double limit = 2 * tolerance + 2e-6 * scale;
            double worst = 0;
            for (int i = 0; i <= 2000; ++i)
                worst = std::fmax(worst, DistanceToPolyline(Reference(s, i / 2000.0), line));
            // Distances are taken from curve to polyline, so a swing that the flattening skipped
            // shows up as a large value.
            EXPECT_LE(worst, limit) << "tolerance " << tolerance << " from " << s.p[0].x;
        }
    }
}

TEST_F(FlatteningTest, SymmetricSCurveIsNotFlattenedToItsChord) {
    // Its midpoint lies on the chord, yet the curve swings 29 units away.
    const Segment& s = kCurves[1];
    std::vector<CFPoint> out;
    FlattenBezierSegment(s.p, out);
    // A test of the midpoint offset alone would accept the whole S at once and return one point.
    // The count shows that the second check, on the cross-chord swing, also forces subdivision.
    EXPECT_GT(out.size(), 16u);
}

TEST_F(FlatteningTest, QuarterCircleNeedsAModestNumberOfPoints) {
    const float k = 0.5522847f * 100;
    const Segment s{{{100, 0}, {100, k}, {k, 100}, {0, 100}}};
    std::vector<CFPoint> out;
    FlattenBezierSegment(s.p, out);
    // About 18 chords keep a radius-100 arc within 0.1; the subdivision
    // rounds up to powers of two.
    EXPECT_GE(out.size(), 15u);
    EXPECT_LE(out.size(), 63u);
}

TEST_F(FlatteningTest, SamplesAreCurvePointsInIncreasingT) {
    const Segment& s = kCurves[0];
    std::vector<CBezierSample> samples;
    // Unlike the plain flattening, the sample list includes both anchors, with t exactly 0 and 1.
    BuildBezierSampleList(s.p, samples);
    ASSERT_GE(samples.size(), 3u);
    EXPECT_EQ(samples.front().point, s.p[0]);
    EXPECT_EQ(samples.front().t, 0.0f);
    EXPECT_EQ(samples.back().point, s.p[3]);
    EXPECT_EQ(samples.back().t, 1.0f);
    for (size_t i = 0; i < samples.size(); ++i) {
        // A lone segment belongs to no path, which is marked by segment index -1.
        EXPECT_EQ(samples[i].segment, -1);
        if (i > 0) {
            // The parameter must strictly rise, or interpolating between two neighbouring samples
            // could divide by zero or run backwards.
            EXPECT_GT(samples[i].t, samples[i - 1].t);
        }
        const CFPoint want = Reference(s, samples[i].t);
        EXPECT_NEAR(samples[i].point.x, want.x, 1e-3);
        EXPECT_NEAR(samples[i].point.y, want.y, 1e-3);
    }
}

TEST_F(FlatteningTest, ArcLengthTableAccumulatesChords) {
    const Segment s{{{0, 0}, {30, 40}, {60, 80}, {90, 120}}}; // straight, length 150
    CArcLengthTable table;
    BuildBezierLookup(s.p, table);
    // Each entry holds the length so far in x and the curve parameter in y. The straight line
    // flattens to its start, midpoint and end, so half its length of 150 pairs with t = 0.5.
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0], CFPoint(0, 0));
    EXPECT_FLOAT_EQ(table[1].x, 75);
    EXPECT_FLOAT_EQ(table[1].y, 0.5f);
    EXPECT_FLOAT_EQ(table[2].x, 150);
    EXPECT_FLOAT_EQ(table[2].y, 1);

    std::vector<CBezierSample> samples;
    CArcLengthTable lengths;
    BuildBezierSamplesAndLengths(kCurves[2].p, samples, lengths);
    // Samples and lengths are parallel lists: entry i of one describes entry i of the other, so
    // their sizes have to agree.
    ASSERT_EQ(samples.size(), lengths.size());
    for (size_t i = 1; i < lengths.size(); ++i)
        EXPECT_GE(lengths[i].x, lengths[i - 1].x);
}

TEST_F(FlatteningTest, HostileSegmentsEndWithBoundedOutput) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Segment cases[] = {
        {{{0, 0}, {nan, 1}, {2, 2}, {3, 0}}},
        {{{0, 0}, {1, inf}, {2, 2}, {3, 0}}},
        {{{-inf, 0}, {1, 1}, {2, 2}, {inf, 0}}},
        {{{0, 0}, {1e30f, -1e30f}, {-1e30f, 1e30f}, {1, 0}}},
        {{{0, 0}, {3e38f, 3e38f}, {-3e38f, -3e38f}, {0, 0}}},
    };
    // NaN makes comparisons false, and 3e38 values overflow to infinity once added or scaled, so a
    // flatness test alone may never be met. The limit of 65535 interior points corresponds to 2^16
    // chords, and at least one point still has to come out.
    for (const Segment& s : cases) {
        std::vector<CFPoint> out;
        FlattenBezierSegment(s.p, out);
        EXPECT_GE(out.size(), 1u);
        EXPECT_LE(out.size(), 65535u);
    }
    // Neither does a tolerance of zero (or NaN) subdivide for ever.
    for (float tolerance : {0.0f, -1.0f, nan}) {
        std::vector<CFPoint> out;
        FlattenBezierSegment(kCurves[0].p, out, tolerance);
        EXPECT_LE(out.size(), 65535u);
    }
}

TEST(PolylineAtX, InterpolatesAndExtendsLinearly) {
    const CFPoint table[] = {{0, 0}, {10, 100}, {20, 100}, {40, 0}};
    struct Case {
        float x, y;
    };
    // Outside the table the first or last piece is extended: x = -5 follows the slope 10 to -50,
    // and x = 50 follows the slope -5 from (40, 0) to -50.
    const Case cases[] = {{0, 0},   {5, 50}, {10, 100}, {15, 100},
                          {30, 50}, {40, 0}, {-5, -50}, {50, -50}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(EvaluatePolylineAtX(table, 4, c.x), c.y) << c.x;
    const CFPoint pair[] = {{0, 1}, {2, 5}};
    EXPECT_FLOAT_EQ(EvaluatePolylineAtX(pair, 2, 1), 3);
}

TEST(PolylineAtX, DegenerateTablesStayFinite) {
    // Two entries share x = 10, so the piece between them has no width to divide by. Only a finite
    // answer is required there, not a particular height.
    const CFPoint step[] = {{0, 0}, {10, 10}, {10, 50}, {20, 60}};
    for (float x : {10.0f, 5.0f, 15.0f})
        EXPECT_TRUE(std::isfinite(EvaluatePolylineAtX(step, 4, x))) << x;
    // If the whole table has one x, the first entry's y is the answer. A single entry gives its
    // own y, and an empty table gives 0.
    const CFPoint vertical[] = {{3, 1}, {3, 9}};
    EXPECT_FLOAT_EQ(EvaluatePolylineAtX(vertical, 2, 7), 1);
    const CFPoint single[] = {{3, 4}};
    EXPECT_FLOAT_EQ(EvaluatePolylineAtX(single, 1, 100), 4);
    EXPECT_FLOAT_EQ(EvaluatePolylineAtX(nullptr, 0, 1), 0);
}

TEST(TimingCurve, SolveFindsYWhereTheCurveReachesX) {
    const CFPoint ease[4] = {{0, 0}, {40, 0}, {60, 100}, {100, 100}};
    for (float x : {0.0f, 10.0f, 37.5f, 50.0f, 90.0f, 100.0f}) {
        // Reference: bisect x(t) = x in double, then y(t).
        double lo = 0, hi = 1;
        const Segment s{{ease[0], ease[1], ease[2], ease[3]}};
        for (int i = 0; i < 60; ++i) {
            // Bisection works because x rises steadily with t on this curve. Sixty halvings narrow
            // t to the limits of double, far finer than the 0.01 allowed.
            const double mid = (lo + hi) / 2;
            (Reference(s, mid).x < x ? lo : hi) = mid;
        }
        EXPECT_NEAR(SolveBezierYAtX(ease, x), Reference(s, lo).y, 0.01) << x;
    }
    // Outside the curve's x range the solver holds the y of the nearer end and does not
    // extrapolate.
    EXPECT_NEAR(SolveBezierYAtX(ease, -20), 0, 0.01);
    EXPECT_NEAR(SolveBezierYAtX(ease, 150), 100, 0.01);
}

TEST(TimingCurve, FlatHandlesGiveTheStraightLine) {
    // Handles displaced in x but level with their anchors.
    const CFPoint flat[4] = {{0, 10}, {30, 10}, {5, 30}, {20, 30}};
    // The end points alone define the line, here with slope 1, so x = 5 gives 15. Unlike the
    // solver, this branch extends past the ends: x = 30 gives 40.
    EXPECT_FLOAT_EQ(BezierYAtX(flat, 5), 10 + 5.0f / 20 * 20);
    EXPECT_FLOAT_EQ(BezierYAtX(flat, 30), 40);
    const CFPoint vertical[4] = {{7, 1}, {7, 1}, {7, 9}, {7, 9}};
    // A line with no width in x has no slope, so the starting y is returned.
    EXPECT_FLOAT_EQ(BezierYAtX(vertical, 3), 1);
    const CFPoint curved[4] = {{0, 0}, {0, 50}, {100, 50}, {100, 100}};
    // These handles are not level with their anchors, so the straight-line shortcut does not apply
    // and the result has to equal the solver's.
    EXPECT_FLOAT_EQ(BezierYAtX(curved, 50), SolveBezierYAtX(curved, 50));
}

TEST(TimingCurve, HostileCurvesReturn) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const CFPoint withNan[4] = {{0, 0}, {nan, 1}, {2, 2}, {3, 3}};
    SolveBezierYAtX(withNan, 1); // must come back
    // Float steps at these coordinates exceed the 0.001 target width.
    const CFPoint huge[4] = {{1e7f, 0}, {2e7f, 1e7f}, {3e7f, 2e7f}, {4e7f, 3e7f}};
    // The control points are evenly spaced on a straight line with y = x - 1e7, so x = 2.5e7 gives
    // 1.5e7.
    EXPECT_NEAR(SolveBezierYAtX(huge, 2.5e7f), 1.5e7f, 1e5f);
}

TEST(NearPoint, FindsAParameterOfANearbyCurvePoint) {
    const Segment& s = kCurves[2];
    for (float t : {0.05f, 0.3f, 0.62f, 0.95f}) {
        // The target is moved about 1.8 units off the curve, well inside the reach of 4 passed to
        // the search.
        const CFPoint target = Reference(s, t) + CFPoint(1.5f, -1.0f);
        const float found = FindBezierParamNearPoint(target, s.p, 4.0f, 0, 1);
        ASSERT_GE(found, 0) << t;
        // The check compares distance, not the parameter. The loop crosses itself, so near the
        // crossing two quite different parameters are both right.
        EXPECT_LT(FPointDistance(Reference(s, found), target), 8.0f) << t;
    }
    // A miss is reported as -1, which cannot be confused with a parameter in the 0 to 1 range.
    EXPECT_EQ(FindBezierParamNearPoint(CFPoint(500, 500), s.p, 4.0f, 0, 1), -1.0f);
    // The parameter range passed in is the one reported.
    const float ranged = FindBezierParamNearPoint(s.p[0], s.p, 4.0f, 0.25f, 0.5f);
    EXPECT_EQ(ranged, 0.25f);
}

TEST(NearPoint, HostileInputEndsTheSearch) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Segment infinite{{{-inf, 0}, {0, inf}, {1, 1}, {inf, 0}}};
    // An infinite box cannot shrink by halving, and a NaN target compares false with everything.
    // Both have to end as a miss.
    EXPECT_EQ(FindBezierParamNearPoint(CFPoint(0, 0), infinite.p, 4.0f, 0, 1), -1.0f);
    EXPECT_EQ(FindBezierParamNearPoint(CFPoint(nan, 0), kCurves[0].p, 4.0f, 0, 1), -1.0f);
    // At 1e9 a float step is 64 units: halving stops shrinking the boxes.
    const Segment huge{{{1e9f, 1e9f}, {1e9f + 512, 1e9f}, {1e9f, 1e9f + 512}, {1e9f, 1e9f}}};
    const float t = FindBezierParamNearPoint(CFPoint(1e9f + 100, 1e9f + 100), huge.p, 4.0f, 0, 1);
    // At this size either a miss or a valid parameter is acceptable. What matters is that the
    // search returns.
    EXPECT_TRUE(t == -1.0f || (t >= 0 && t <= 1));
}

// Builds corner nodes: both handles lie on the anchor, so the segments between them are straight
// lines.
CBezierNodeArray Nodes(std::initializer_list<CFPoint> anchors) {
    CBezierNodeArray nodes;
    for (const CFPoint& a : anchors)
        nodes.push_back(CBezierNode{a, a, a, 0, 0});
    return nodes;
}

TEST(PathSegmentAtPoint, HitsSegmentInteriorsOnly) {
    const CBezierNodeArray nodes = Nodes({{0, 0}, {100, 0}, {100, 100}});
    struct Case {
        CFPoint point;
        int closed;
        int result;
        int segment;
    };
    // The diagonal hit at (50, 50) exists only when the path is closed, as segment 2 from (100,
    // 100) back to (0, 0). A miss reports the last segment tried, here 1. Anchors themselves count
    // as misses, because a hit needs t between 0.001 and 0.999.
    const Case cases[] = {
        {{50, 2}, 0, 1, 0},  {{101, 40}, 0, 1, 1}, {{50, 50}, 1, 1, 2},
        {{50, 50}, 0, 0, 1}, {{0, 0}, 0, 0, 1},    {{100, 100}, 0, 0, 1},
    };
    for (const Case& c : cases) {
        CFPoint p[4];
        int segment = -7;
        float t = -7;
        EXPECT_EQ(FindPathSegmentAtPoint(nodes, c.closed, c.point, p, segment, t), c.result)
            << c.point.x << "," << c.point.y;
        EXPECT_EQ(segment, c.segment) << c.point.x << "," << c.point.y;
        if (c.result) {
            EXPECT_GT(t, 0.001f);
            EXPECT_LT(t, 0.999f);
        }
    }
    // The -7 values are outside any real result, so the check below shows that an empty path
    // leaves the segment index unwritten.
    CFPoint p[4];
    int segment = -7;
    float t = -7;
    EXPECT_EQ(FindPathSegmentAtPoint(CBezierNodeArray{}, 1, CFPoint(0, 0), p, segment, t), 0);
    EXPECT_EQ(segment, -7);
}

TEST(ControlPolygon, CountsAndOrder) {
    // A node lists its anchor, then the incoming handle, then the outgoing one. The polygon
    // reorders them to anchor, outgoing handle, next incoming handle, next anchor.
    CBezierNodeArray nodes = {
        {{0, 0}, {-1, 0}, {1, 0}, 0, 0},
        {{10, 0}, {9, 1}, {11, 1}, 0, 0},
        {{20, 0}, {19, 2}, {21, 2}, 0, 0},
    };
    const std::vector<CFPoint> open = BuildControlPolygon(nodes, 0);
    const std::vector<CFPoint> wantOpen = {{0, 0},  {1, 0},  {9, 1}, {10, 0},
                                           {11, 1}, {19, 2}, {20, 0}};
    EXPECT_EQ(open, wantOpen);
    const std::vector<CFPoint> closed = BuildControlPolygon(nodes, 1);
    // Three nodes give 3 * 2 + 1 = 7 points when open and 3 * 3 + 1 = 10 when closed. The extra
    // three are the last node's outgoing handle, the first node's incoming handle and the first
    // anchor again.
    ASSERT_EQ(closed.size(), 10u);
    EXPECT_EQ(closed[7], CFPoint(21, 2));
    EXPECT_EQ(closed[8], CFPoint(-1, 0));
    EXPECT_EQ(closed[9], CFPoint(0, 0));

    // A single node has no segment when open, so only its anchor is left. When closed it loops
    // back to itself, out through (1, 0) and in through (-1, 0).
    nodes.resize(1);
    EXPECT_EQ(BuildControlPolygon(nodes, 0), std::vector<CFPoint>{CFPoint(0, 0)});
    const std::vector<CFPoint> one = {{0, 0}, {1, 0}, {-1, 0}, {0, 0}};
    EXPECT_EQ(BuildControlPolygon(nodes, 1), one);
    EXPECT_TRUE(BuildControlPolygon(CBezierNodeArray{}, 1).empty());
}

TEST(PathSampler, MeasuresAndPlacesPointsAlongThePath) {
    // Two straight segments (handles on the anchors): 100 along x, 50 down.
    const CBezierNodeArray open = Nodes({{0, 0}, {100, 0}, {100, 50}});
    const CPathSampler sampler(open);
    // The sampler keeps the array's address, not a copy, so this pointer is good only while the
    // array lives.
    EXPECT_EQ(sampler.nodes, &open);
    EXPECT_NEAR(sampler.GetTotalLength(), 150, 1e-3);
    struct Case {
        float d;
        CFPoint want;
    };
    // A length is looked up in the running sums: 120 is 20 past the corner at 100, so the point
    // lies 20 down the second segment. Lengths outside 0 to 150 continue along the first or last
    // piece, which is why -10 gives (-10, 0) and 160 gives (100, 60).
    const Case cases[] = {{0, {0, 0}},      {25, {25, 0}},   {100, {100, 0}}, {120, {100, 20}},
                          {150, {100, 50}}, {-10, {-10, 0}}, {160, {100, 60}}};
    for (const Case& c : cases) {
        const CFPoint p = sampler.GetPointAtLength(c.d);
        EXPECT_NEAR(p.x, c.want.x, 1e-3) << c.d;
        EXPECT_NEAR(p.y, c.want.y, 1e-3) << c.d;
    }
    // Joints appear twice, once per segment.
    int atJoint = 0;
    for (const CBezierSample& s : sampler.samples)
        atJoint += s.point == CFPoint(100, 0);
    EXPECT_EQ(atJoint, 2);
    EXPECT_EQ(sampler.samples.front().segment, 0);
    EXPECT_EQ(sampler.samples.back().segment, 1);
}

TEST(PathSampler, SingleSegmentAndBounds) {
    // Straight and evenly spaced: samples P0, the midpoint (15.6, -1.6), P3.
    const CFPoint seg[4] = {{0.7f, -0.7f}, {10.6f, -1.3f}, {20.6f, -1.9f}, {30.5f, -2.5f}};
    const CPathSampler sampler(seg);
    ASSERT_EQ(sampler.samples.size(), 3u);
    EXPECT_EQ(sampler.nodes, nullptr);
    EXPECT_EQ(sampler.samples.front().segment, -1);
    // The first point truncated to (0, 0); the others rounded half away from
    // zero, (16, -2) and (31, -3).
    EXPECT_EQ(sampler.GetBounds(), (RECT{0, -3, 31, 0}));
}

TEST(PathSampler, DegeneratePathsAnswerWithoutNaN) {
    const CPathSampler empty(CBezierNodeArray{});
    EXPECT_EQ(empty.GetTotalLength(), 0);
    EXPECT_EQ(empty.GetPointAtLength(5), CFPoint(0, 0));
    EXPECT_EQ(empty.GetBounds(), (RECT{0, 0, 0, 0}));
    const CBezierNodeArray lone = Nodes({{4, 4}});
    // One open node makes no segment, so there is nothing to measure.
    EXPECT_EQ(CPathSampler(lone).GetTotalLength(), 0);

    const CBezierNodeArray stacked = Nodes({{7, 3}, {7, 3}, {7, 3}});
    const CPathSampler zero(stacked);
    EXPECT_EQ(zero.GetTotalLength(), 0);
    // There are segments here, but their running lengths are all 0. Interpolating between equal
    // lengths would divide 0 by 0, so the shared anchor is expected for a length before, at or
    // after the path.
    for (float d : {-1.0f, 0.0f, 2.0f})
        EXPECT_EQ(zero.GetPointAtLength(d), CFPoint(7, 3)) << d;

    // These coordinates exceed the 32-bit integer range, about 2.1e9 either way. The bounds must
    // stop at its limits, as a plain conversion of such a float is undefined.
    const CFPoint far[4] = {{3e9f, -3e9f}, {3e9f, 0}, {0, 0}, {-3e9f, 3e9f}};
    const RECT r = CPathSampler(far).GetBounds();
    EXPECT_EQ(r.left, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(r.right, std::numeric_limits<int32_t>::max());
}

} // namespace
