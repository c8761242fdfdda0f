/*
 * Checks how cubic chains are measured, cut at a fraction of their length, offset sideways and
 * used to bend a rectangle along a path. A chain of n segments is 3n + 1 points, with neighbouring
 * segments sharing an anchor. Expected values come from straight lines, circles and a dense chord
 * sum, so most results can be worked out by hand. The mapping tests also pass a running length
 * table that starts at 0 and has one entry more than there are segments. Degenerate chains and
 * tables are included to fix what comes back when there is no length or no segment.
 */
#include "foundation/geometry/bezier_chain.h"
#include "foundation/geometry/bezier_curve.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/geometry/grid_warp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

// Length of the chain by 20000 chords per segment, in double.
double DenseLength(const std::vector<CFPoint>& chain) {
    double length = 0;
    // The bound admits whole segments only: 13 points give s = 0, 3, 6 and 9, and leftover points
    // at the end add nothing.
    for (size_t s = 0; s + 3 < chain.size(); s += 3) {
        CFPoint previous = chain[s];
        for (int i = 1; i <= 20000; ++i) {
            const CFPoint p = BezierPointAt(&chain[s], float(i) / 20000);
            length += std::hypot(double(p.x) - previous.x, double(p.y) - previous.y);
            // Points are evaluated in float, but the differences and the sum are in double, so
            // adding up 20000 short chords loses little.
            previous = p;
        }
    }
    return length;
}

std::vector<CFPoint> CircleChain(float r, float k) {
    // Four quarters, handles k r from their anchors.
    const float h = k * r;
    // The first anchor is repeated at the end, which makes 3 * 4 + 1 = 13 points and closes the
    // ring without a separate flag.
    return {{r, 0},   {r, h},   {h, r},  {0, r},  {-h, r}, {-r, h}, {-r, 0},
            {-r, -h}, {-h, -r}, {0, -r}, {h, -r}, {r, -h}, {r, 0}};
}

TEST(ChainLength, StraightSegmentMeasuresItsChord) {
    const CFPoint seg[4] = {{0, 0}, {33.3f, 0}, {66.7f, 0}, {100, 0}};
    EXPECT_NEAR(GetBezierSegmentLength(seg), 100, 1e-3);
    const CFPoint point[4] = {{5, 5}, {5, 5}, {5, 5}, {5, 5}};
    // Four equal points must give exactly 0, hence the comparison without a tolerance.
    EXPECT_EQ(GetBezierSegmentLength(point), 0);
}

TEST(ChainLength, CircleLengthsAgainstTwoPiR) {
    const float r = 100;
    // The best-fit handle factor traces a circle to 0.03 %.
    const std::vector<CFPoint> exact = CircleChain(r, 0.5522847f);
    const float exactLength = GetBezierChainLength(exact.data(), int(exact.size()));
    // For r = 100 the circumference is 628.3, so the allowed error is about 0.19.
    EXPECT_NEAR(exactLength, 2 * std::numbers::pi * r, 2 * std::numbers::pi * r * 3e-4);

    // The ellipse preset puts its handles 13/24 of the radius out, a little
    // inside the circle; the flattening still measures that curve.
    CBezierPath path;
    const RECT box{-100, -100, 100, 100};
    path.CreateShape(kShapeEllipse, &box, 0);
    // The 1 asks for the closed polygon, so the four nodes give four segments and 13 points.
    const std::vector<CFPoint> preset = BuildControlPolygon(path.nodes, 1);
    ASSERT_EQ(preset.size(), 13u);
    const float presetLength = GetBezierChainLength(preset.data(), int(preset.size()));
    EXPECT_NEAR(presetLength, DenseLength(preset), DenseLength(preset) * 1e-4);
    // Handles of 13/24 r are 54.2 long against 55.2 for the best fit, so the curve is slightly
    // shorter than the circle. The two bounds place it between 622.0 and 628.3.
    EXPECT_LT(presetLength, 2 * std::numbers::pi * r);
    EXPECT_GT(presetLength, 2 * std::numbers::pi * r * 0.99);
}

TEST(ChainLength, CountsWholeSegmentsOnly) {
    const std::vector<CFPoint> chain = CircleChain(10, 0.5522847f);
    // Six points hold one segment and two leftovers, as a second segment would need seven. Three
    // points hold none, which gives 0.
    EXPECT_FLOAT_EQ(GetBezierChainLength(chain.data(), 6), GetBezierSegmentLength(chain.data()));
    EXPECT_EQ(GetBezierChainLength(chain.data(), 3), 0);
    EXPECT_EQ(GetBezierChainLength(chain.data(), 0), 0);
}

TEST(ParamAtFraction, ArcLengthUpToTheParameterIsTheFraction) {
    const CFPoint seg[4] = {{0, 0}, {0, 150}, {300, -50}, {300, 100}};
    const float length = GetBezierSegmentLength(seg);
    for (float x : {0.0f, 0.1f, 0.37f, 0.5f, 0.9f, 1.0f}) {
        const float t = FindBezierParamAtFraction(seg, x);
        // The head of a split at t covers the curve from 0 to t, so measuring it checks the
        // parameter by its arc length. Comparing t with x would be wrong here, because this S
        // curve is not travelled at constant speed.
        CFPoint head[4], tail[4];
        SplitCubicBezier(seg, head, tail, t);
        // Pieces end under 2 x 2 units: the arc is found to about 2 units.
        EXPECT_NEAR(GetBezierSegmentLength(head), x * length, 2.5f) << x;
    }
}

TEST(ParamAtFraction, TinySegmentGivesItsMiddle) {
    const CFPoint tiny[4] = {{10, 10}, {10.5f, 11}, {11, 10.2f}, {11.5f, 10}};
    // The control points span 1.5 by 1 units, already below the 2 x 2 limit, so the search has
    // nothing to halve and answers 0.5 whatever the fraction, even 7.
    for (float x : {0.0f, 0.3f, 1.0f, 7.0f})
        EXPECT_EQ(FindBezierParamAtFraction(tiny, x), 0.5f) << x;
}

TEST(ParamAtFraction, DegenerateSegmentsReturnAParameter) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        CFPoint p[4];
        float x;
    };
    const Case cases[] = {
        {{{0, 0}, {50, 0}, {-50, 0}, {0, 0}}, 0.5f},  // wide box, flattens to one point
        {{{0, 0}, {0, 0}, {100, 0}, {100, 0}}, 0.7f}, // handles on the anchors
        {{{0, 0}, {nan, 0}, {1, 1}, {2, 2}}, 0.5f},
        {{{-inf, 0}, {0, inf}, {1, 1}, {inf, 2}}, 0.5f},
        {{{1e9f, 1e9f}, {1e9f + 640, 1e9f}, {1e9f, 1e9f + 640}, {1e9f + 64, 1e9f}}, 0.3f},
        {{{0, 0}, {30, 40}, {60, 80}, {90, 120}}, nan},
    };
    for (const Case& c : cases) {
        const float t = FindBezierParamAtFraction(c.p, c.x);
        // Both comparisons are false for NaN, so this also rejects a NaN parameter and not just
        // one out of range. The case near 1e9 has float steps of 64, where halving soon stops
        // making progress.
        EXPECT_TRUE(t >= 0 && t <= 1) << t;
    }
}

TEST(SplitAtFraction, StraightSegmentSplitsAtTheDistance) {
    const CFPoint seg[4] = {{0, 0}, {33.3f, 0}, {66.7f, 0}, {100, 0}};
    for (float x : {0.25f, 0.5f, 0.8f}) {
        // Each output leaves out the end anchor the caller already has: first is two handles and
        // the cut point, second is the cut point and two handles.
        CFPoint first[3], second[3];
        SplitBezierSegmentAtFraction(seg, x, first, second);
        EXPECT_NEAR(first[2].x, 100 * x, 0.05f) << x;
        EXPECT_EQ(first[2], second[0]);
        EXPECT_EQ(first[2].y, 0);
    }
    // The halves retrace the curve: their lengths add up.
    const CFPoint curve[4] = {{0, 0}, {0, 150}, {300, -50}, {300, 100}};
    CFPoint first[3], second[3];
    SplitBezierSegmentAtFraction(curve, 0.4f, first, second);
    // Putting the original end anchors back gives two complete segments that can be measured.
    const CFPoint a[4] = {curve[0], first[0], first[1], first[2]};
    const CFPoint b[4] = {second[0], second[1], second[2], curve[3]};
    const float whole = GetBezierSegmentLength(curve);
    EXPECT_NEAR(GetBezierSegmentLength(a), 0.4f * whole, 0.5f);
    EXPECT_NEAR(GetBezierSegmentLength(a) + GetBezierSegmentLength(b), whole, 0.2f);
}

TEST(SplitChain, EndsOfAThreeSegmentChain) {
    const std::vector<CFPoint> chain = {{0, 0},    {10, 20}, {30, 20}, {40, 0},   {50, -20},
                                        {70, -20}, {80, 0},  {90, 20}, {110, 20}, {120, 0}};
    std::vector<CFPoint> first, second;
    // A cut turns n segments into n + 1 and puts the cut point in both outputs, so the sizes add
    // up to 3n + 5, here 14. At fraction 0 that is 4 + 10: the first part is a segment shrunk to
    // the start point, and nothing is dropped.
    ASSERT_TRUE(SplitBezierChainAtFraction(chain.data(), int(chain.size()), 0, first, second));
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0], chain[0]);
    EXPECT_NEAR(first[3].x, 0, 1e-4);
    EXPECT_NEAR(first[3].y, 0, 1e-4);
    EXPECT_EQ(second.size(), 10u);

    // The same vectors are passed again while still filled. The sizes expected below hold only if
    // the call replaces their contents rather than appending.
    ASSERT_TRUE(SplitBezierChainAtFraction(chain.data(), int(chain.size()), 1, first, second));
    ASSERT_EQ(second.size(), 4u);
    EXPECT_NEAR(second[0].x, 120, 1e-3);
    EXPECT_NEAR(second[0].y, 0, 1e-3);
    EXPECT_EQ(second[3], chain[9]);
    EXPECT_EQ(first.size(), 10u);

    // Three equal segments: half way is the middle of the second, (60, -15)
    // by symmetry.
    ASSERT_TRUE(SplitBezierChainAtFraction(chain.data(), int(chain.size()), 0.5f, first, second));
    EXPECT_EQ(first.size(), 7u);
    EXPECT_EQ(second.size(), 7u);
    EXPECT_NEAR(first.back().x, 60, 0.2f);
    EXPECT_NEAR(first.back().y, -15, 0.2f);
    EXPECT_EQ(first.back(), second.front());
}

TEST(SplitChain, ChainsWithoutASegmentOrLength) {
    const std::vector<CFPoint> three = {{0, 0}, {1, 1}, {2, 2}};
    // The stale point in both outputs shows that a failed call empties them instead of leaving old
    // data.
    std::vector<CFPoint> first{{9, 9}}, second{{9, 9}};
    EXPECT_FALSE(SplitBezierChainAtFraction(three.data(), 3, 0.5f, first, second));
    EXPECT_TRUE(first.empty());
    EXPECT_TRUE(second.empty());
    EXPECT_FALSE(SplitBezierChainAtFraction(nullptr, 0, 0.5f, first, second));

    // All points coincide, so the total length is 0 and no fraction of it picks a place. The call
    // still succeeds, and the sum below holds whichever segment is cut: 4 + 7 or 7 + 4.
    const std::vector<CFPoint> still(7, CFPoint(4, 4));
    ASSERT_TRUE(SplitBezierChainAtFraction(still.data(), 7, 0.5f, first, second));
    // Two segments: 3d + 4 and 3n - 3d + 1 points, 11 together.
    EXPECT_EQ(first.size() + second.size(), 11u);
    for (const CFPoint& p : first)
        EXPECT_EQ(p, CFPoint(4, 4));
}

TEST(OffsetPoint, NormalSideFollowsTheOffsetSign) {
    const CFPoint seg[4] = {{0, 0}, {30, 0}, {70, 0}, {100, 0}};
    struct Case {
        float t, offset, width;
        CFPoint want;
    };
    const Case cases[] = {
        {0.5f, 0.5f, 10, {50, 5}}, {0.5f, -0.5f, 10, {50, -5}}, {0, -0.5f, 20, {0, -10}},
        {1, 0.25f, 8, {100, 2}},   {0.5f, 0, 10, {50, 0}},
    };
    for (const Case& c : cases) {
        CFPoint out;
        // The third argument packs the curve parameter in x and the signed offset in y. The
        // distance moved is offset times width, so -0.5 with width 20 goes 10 units towards
        // negative y when travelling along positive x.
        GetCubicOffsetPoint(out, seg, CFPoint(c.t, c.offset), c.width);
        EXPECT_NEAR(out.x, c.want.x, 1e-4) << c.t << " " << c.offset;
        EXPECT_NEAR(out.y, c.want.y, 1e-4) << c.t << " " << c.offset;
    }
}

TEST(OffsetPoint, HandlesOnTheAnchorsKeepTheSide) {
    // Corner nodes: the tangent vanishes at both ends, where the side must
    // still be the one of the segment's middle.
    const CFPoint seg[4] = {{0, 0}, {0, 0}, {100, 0}, {100, 0}};
    for (float t : {0.0f, 0.5f, 1.0f}) {
        CFPoint out;
        GetCubicOffsetPoint(out, seg, CFPoint(t, 0.5f), 10);
        EXPECT_NEAR(out.y, 5, 1e-4) << t;
    }
    // With four equal points there is no direction anywhere, so no side can be chosen and the
    // curve point itself is returned without an offset.
    const CFPoint point[4] = {{3, 4}, {3, 4}, {3, 4}, {3, 4}};
    CFPoint out;
    GetCubicOffsetPoint(out, point, CFPoint(0.5f, 0.5f), 10);
    EXPECT_EQ(out, CFPoint(3, 4));
}

// A straight path from (0, 0) to (200, 0) in two segments and its table.
struct StraightPath {
    // Handles lie on their anchors, so both segments are straight but not evenly paced in t. A
    // mapping that took the length fraction as t would miss the expected points except at the ends
    // and middle of a segment.
    std::vector<CFPoint> chain = {{0, 0}, {0, 0}, {100, 0}, {100, 0}, {100, 0}, {200, 0}, {200, 0}};
    std::vector<float> lengths = {0, 100, 200};
};

TEST(MapToPath, RectangleLiesAlongThePath) {
    const StraightPath path;
    CFRect r;
    r.SetRect(10, 0, 60, 20);
    struct Case {
        CFPoint in, want;
    };
    // The horizontal share of the rectangle becomes the share of path length, and the distance
    // from its middle line becomes the offset. For (47.5, 15), 37.5 / 50 = 0.75 gives x = 150, and
    // 15 - 10 gives y = 5.
    const Case cases[] = {
        {{10, 0}, {0, -10}},   // top-left: the start, half the height to side 0
        {{10, 10}, {0, 0}},    // left end of the middle line
        {{35, 10}, {100, 0}},  // half way
        {{60, 20}, {200, 10}}, // bottom-right
        {{47.5f, 15}, {150, 5}},
    };
    for (const Case& c : cases) {
        CFPoint out;
        MapPointToPath(out, path.chain.data(), 2, path.lengths.data(), c.in, r);
        // t comes from pieces of about 2 units.
        EXPECT_NEAR(out.x, c.want.x, 1.5f) << c.in.x << "," << c.in.y;
        EXPECT_NEAR(out.y, c.want.y, 1e-3) << c.in.x << "," << c.in.y;
    }
}

TEST(MapToPath, DegenerateInputsStayFinite) {
    const StraightPath path;
    CFRect flat;
    flat.SetRect(10, 5, 10, 5);
    CFPoint out;
    // The rectangle has no width or height to divide by. The point then lands at the path's start
    // with no offset, although it lies outside the rectangle.
    MapPointToPath(out, path.chain.data(), 2, path.lengths.data(), CFPoint(30, 9), flat);
    EXPECT_NEAR(out.x, 0, 1.5f);
    EXPECT_EQ(out.y, 0);

    CFRect r;
    r.SetRect(0, 0, 100, 10);
    const std::vector<CFPoint> still(4, CFPoint(7, 7));
    const float zero[2] = {0, 0};
    MapPointToPath(out, still.data(), 1, zero, CFPoint(50, 5), r);
    EXPECT_EQ(out, CFPoint(7, 7));

    // Without segments the input point is passed through unchanged, and the null tables are
    // acceptable.
    MapPointToPath(out, nullptr, 0, nullptr, CFPoint(3, 4), r);
    EXPECT_EQ(out, CFPoint(3, 4));
}

TEST(GridWarp, MapsThroughTheBaseInterface) {
    const StraightPath path;
    CGridWarp warp;
    CFRect r;
    r.SetRect(0, 0, 100, 40);
    warp.SetPath(2, path.lengths, path.chain, r);
    // Calling through the base reference shows that Map dispatches to the grid version. The exact
    // comparison requires the same result as the free function, not just a close one.
    const CQuadWarp& base = warp;
    CFPoint viaBase, direct;
    base.Map(viaBase, CFPoint(50, 0));
    MapPointToPath(direct, path.chain.data(), 2, path.lengths.data(), CFPoint(50, 0), r);
    EXPECT_EQ(viaBase, direct);
    EXPECT_NEAR(viaBase.x, 100, 1.5f);
    EXPECT_NEAR(viaBase.y, -20, 1e-3);
}

TEST(GridWarp, MiddleLineFollowsACurvedPathAtItsHeight) {
    // A half circle of radius 100 from (-100, 0) over the top to (100, 0).
    const float k = 0.5522847f * 100;
    std::vector<CFPoint> chain = {{-100, 0}, {-100, -k}, {-k, -100}, {0, -100},
                                  {k, -100}, {100, -k},  {100, 0}};
    // The table must hold running sums, so the second segment's length is added to the first's
    // instead of being stored alone.
    std::vector<float> lengths = {0, GetBezierSegmentLength(chain.data())};
    lengths.push_back(lengths[1] + GetBezierSegmentLength(chain.data() + 3));
    CGridWarp warp;
    CFRect r;
    r.SetRect(0, 0, 300, 30);
    warp.SetPath(2, lengths, chain, r);
    for (float x : {0.0f, 40.0f, 150.0f, 222.0f, 300.0f}) {
        for (float y : {0.0f, 15.0f, 30.0f}) {
            CFPoint out;
            warp.Map(out, CFPoint(x, y));
            // Travelling clockwise on the y-down screen, the rectangle's top
            // (side 0) lies outside the circle and its bottom inside.
            EXPECT_NEAR(std::hypot(out.x, out.y), 100 - (y - 15), 0.6f) << x << "," << y;
        }
    }
}

TEST(GridWarp, UnsetOrMismatchedTablesAreSafe) {
    CGridWarp warp;
    CFPoint out;
    warp.Map(out, CFPoint(3, 4));
    EXPECT_EQ(out, CFPoint(3, 4));

    const StraightPath path;
    CFRect r;
    r.SetRect(0, 0, 100, 10);
    // The segment count is cut down to what both tables can serve. Five are asked for, but three
    // lengths and seven points allow two. Two lengths then allow one, two points allow none, and a
    // negative count becomes 0.
    warp.SetPath(5, path.lengths, path.chain, r);
    EXPECT_EQ(warp.segmentCount, 2);
    warp.SetPath(2, {0, 100}, path.chain, r);
    EXPECT_EQ(warp.segmentCount, 1);
    warp.SetPath(2, path.lengths, {{0, 0}, {1, 1}}, r);
    EXPECT_EQ(warp.segmentCount, 0);
    warp.SetPath(-3, path.lengths, path.chain, r);
    EXPECT_EQ(warp.segmentCount, 0);
    // The last SetPath left no segments, so the warp is back to passing points through, despite
    // the usable tables it was given.
    warp.Map(out, CFPoint(5, 6));
    EXPECT_EQ(out, CFPoint(5, 6));
}

} // namespace
