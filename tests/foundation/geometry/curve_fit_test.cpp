/*
 * Exercises FitBezierCurve, which turns a trail of samples into Bezier nodes, mainly by measuring
 * how far the samples lie from the fitted curve instead of comparing it with stored nodes.
 * Generator functions make the trails and Fit runs the fitter on an empty node array.
 * LargestDeviation then flattens the nodes through DensePath and keeps the worst distance that
 * DistanceToPolyline reports. The tests about earlier array contents call FitBezierCurve directly,
 * because Fit would hide what happens to nodes already there.
 */
#include "foundation/geometry/curve_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Double coordinates keep the rounding of the measurement itself far below the tolerances under
// test; CFPoint coordinates are narrowed to float.
struct PointD {
    double x;
    double y;
};

// p must point at four control points. The weights sum to 1 for every t, so the ends come out as
// p[0] at t = 0 and p[3] at t = 1; at t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8.
PointD Bernstein(const CFPoint* p, double t) {
    const double u = 1 - t;
    const double b[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
    PointD r{0, 0};
    for (int i = 0; i < 4; ++i) {
        r.x += b[i] * p[i].x;
        r.y += b[i] * p[i].y;
    }
    return r;
}

// The fitted path as a dense polyline: 400 steps per segment keep the chord
// error far below the distances measured against it.
std::vector<PointD> DensePath(const CBezierNodeArray& nodes) {
    std::vector<PointD> line;
    // Writing k + 1 < size() instead of k < size() - 1 matters for an empty array, where the
    // unsigned subtraction would wrap. Fewer than two nodes give an empty line.
    for (size_t k = 0; k + 1 < nodes.size(); ++k) {
        const CFPoint seg[4] = {nodes[k].anchor, nodes[k].outHandle, nodes[k + 1].inHandle,
                                nodes[k + 1].anchor};
        // Both ends are included, so an inner anchor is emitted twice, once per adjoining segment.
        // That makes a step of zero length, which DistanceToPolyline has to cope with.
        for (int s = 0; s <= 400; ++s)
            line.push_back(Bernstein(seg, s / 400.0));
    }
    return line;
}

// Projects q onto each chord and keeps the smallest distance. With fewer than two points in the
// line the result stays at the largest double, so a fit without any segment fails the upper bounds
// instead of passing as a perfect match.
double DistanceToPolyline(const CFPoint& q, const std::vector<PointD>& line) {
    double best = std::numeric_limits<double>::max();
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const double dx = line[i + 1].x - line[i].x, dy = line[i + 1].y - line[i].y;
        const double dd = dx * dx + dy * dy;
        // A chord of zero length has no direction; t = 0 then measures to its single point and
        // avoids dividing by zero.
        double t = dd > 0 ? ((q.x - line[i].x) * dx + (q.y - line[i].y) * dy) / dd : 0;
        // Clamping keeps the foot on the chord. For the chord (0,0) to (10,0) and q = (13,4), t is
        // 1.3, becomes 1, and the distance is 5 instead of the 4 to the infinite line.
        t = std::fmax(0, std::fmin(1, t));
        best = std::fmin(best, std::hypot(line[i].x + t * dx - q.x, line[i].y + t * dy - q.y));
    }
    return best;
}

// Largest distance from a finite sample to the fitted curve.
double LargestDeviation(const std::vector<CFPoint>& samples, const CBezierNodeArray& nodes) {
    const std::vector<PointD> line = DensePath(nodes);
    double worst = 0;
    for (const CFPoint& p : samples) {
        if (std::isfinite(p.x) && std::isfinite(p.y))
            worst = std::fmax(worst, DistanceToPolyline(p, line));
    }
    return worst;
}

// Spreads count samples evenly around the centre (200, 150) with both end angles included, so
// count must be at least 2 for the division by count - 1. Arc(80, 0, 180, 90) puts its samples 180
// / 89, about 2.02 degrees, apart.
std::vector<CFPoint> Arc(double radius, double fromDegrees, double toDegrees, int count) {
    std::vector<CFPoint> out;
    for (int i = 0; i < count; ++i) {
        const double a = (fromDegrees + (toDegrees - fromDegrees) * i / (count - 1)) * kPi / 180;
        out.emplace_back(float(200 + radius * std::cos(a)), float(150 + radius * std::sin(a)));
    }
    return out;
}

// One period takes 2 * pi / 0.15, about 42 samples, so Wave(120) runs through nearly three of them
// and cannot be taken for a single bend.
std::vector<CFPoint> Wave(int count) {
    std::vector<CFPoint> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(float(i * 4), float(40 * std::sin(i * 0.15)));
    return out;
}

// Two straight legs meeting at a right angle at (20, 0).
std::vector<CFPoint> Ell() {
    std::vector<CFPoint> out;
    for (int i = 0; i <= 20; ++i)
        out.emplace_back(float(i), 0.0f);
    // Starts at 1 because the first leg has already placed the corner (20, 0); the trail has 41
    // distinct points.
    for (int i = 1; i <= 20; ++i)
        out.emplace_back(20.0f, float(i));
    return out;
}

// Angle and radius grow together, so curvature falls along the trail. With 150 samples the radius
// goes from 5 to 124.2 over about 2.4 turns.
std::vector<CFPoint> Spiral(int count) {
    std::vector<CFPoint> out;
    for (int i = 0; i < count; ++i) {
        const double a = i * 0.1, r = 5 + i * 0.8;
        out.emplace_back(float(r * std::cos(a)), float(r * std::sin(a)));
    }
    return out;
}

// A hand-drawn trail: repeats where the pen rested, and unsteady steps.
std::vector<CFPoint> Scribble() {
    std::vector<CFPoint> out;
    for (int i = 0; i < 150; ++i) {
        // The added term climbs by 0.3 and drops by 1.8 every seventh sample, so x steps are 2.3
        // or 0.2: uneven, yet always forward.
        const float x = float(i * 2 + (i % 7) * 0.3);
        const float y = float(30 * std::sin(i * 0.07) + (i % 5) * 0.4 - (i % 3) * 0.5);
        out.emplace_back(x, y);
        // Also true for i = 0, so the trail opens with a repeated point. There are 14 repeats, 164
        // points in all.
        if (i % 11 == 0)
            out.emplace_back(x, y);
    }
    return out;
}

// Starting from an empty array means that nothing carries over between fits, and that input the
// fitter rejects comes back as an empty result.
CBezierNodeArray Fit(const std::vector<CFPoint>& points, float error, int unused = 0) {
    CBezierNodeArray nodes;
    FitBezierCurve(points, nodes, unused, error);
    return nodes;
}

// Sizes are compared first so that every index is valid in both arrays. The selected flag counts
// too, which lets a test notice a change that leaves the geometry alone.
bool SameNodes(const CBezierNodeArray& a, const CBezierNodeArray& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!(a[i].anchor == b[i].anchor) || !(a[i].inHandle == b[i].inHandle) ||
            !(a[i].outHandle == b[i].outHandle) || a[i].smooth != b[i].smooth ||
            a[i].selected != b[i].selected)
            return false;
    }
    return true;
}

TEST(CurveFit, TwoPointsGiveStraightSegmentWithThirdHandles) {
    const CBezierNodeArray nodes = Fit({CFPoint(10, 20), CFPoint(40, 50)}, 1.0f);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].anchor, CFPoint(10, 20));
    EXPECT_EQ(nodes[0].inHandle, CFPoint(10, 20));
    // The handles sit at one and two thirds of the way: (10,20) plus a third of (30,30) is
    // (20,30), and two thirds give (30,40). The outward handles of both ends rest on their
    // anchors.
    EXPECT_NEAR(nodes[0].outHandle.x, 20, 1e-4);
    EXPECT_NEAR(nodes[0].outHandle.y, 30, 1e-4);
    EXPECT_NEAR(nodes[1].inHandle.x, 30, 1e-4);
    EXPECT_NEAR(nodes[1].inHandle.y, 40, 1e-4);
    EXPECT_EQ(nodes[1].anchor, CFPoint(40, 50));
    EXPECT_EQ(nodes[1].outHandle, CFPoint(40, 50));
    EXPECT_EQ(nodes[0].smooth, 1);
    EXPECT_EQ(nodes[1].smooth, 1);
}

struct Unfittable {
    const char* name;
    std::vector<CFPoint> points;
    float error;
};

// A fit needs two distinct finite points and an error that is neither negative nor NaN. Otherwise
// the output array must keep its size and contents.
TEST(CurveFit, NothingToFitLeavesNodesAsTheyWere) {
    const std::vector<CFPoint> line = {CFPoint(0, 0), CFPoint(5, 5), CFPoint(10, 0)};
    const Unfittable cases[] = {
        {"no points", {}, 1.0f},
        {"one point", {CFPoint(3, 4)}, 1.0f},
        {"all equal", {CFPoint(3, 4), CFPoint(3, 4), CFPoint(3, 4)}, 1.0f},
        {"one distinct point among NaNs",
         {CFPoint(kNaN, 1), CFPoint(3, 4), CFPoint(2, kNaN), CFPoint(3, 4)},
         1.0f},
        {"infinite and equal", {CFPoint(kInf, 0), CFPoint(3, 4), CFPoint(3, 4)}, 1.0f},
        {"negative error", line, -1.0f},
        {"NaN error", line, kNaN},
    };
    for (const Unfittable& c : cases) {
        // Three nodes with a marked one in the middle: clearing, resizing or resetting the array
        // would each show up in the comparison.
        CBezierNodeArray nodes(3);
        nodes[1].anchor = CFPoint(7, 8);
        nodes[1].selected = 1;
        const CBezierNodeArray before = nodes;
        FitBezierCurve(c.points, nodes, 0, c.error);
        EXPECT_TRUE(SameNodes(nodes, before)) << c.name;
    }
}

TEST(CurveFit, EvenlySpacedLineGivesOneSegmentAtAnyTolerance) {
    // One step along each axis, one of them negative, and an oblique one whose coordinates float
    // cannot hold exactly, so the points are only nearly collinear.
    for (const CFPoint step : {CFPoint(3, 0), CFPoint(0, -2), CFPoint(3.7f, 2.3f)}) {
        std::vector<CFPoint> points;
        for (int i = 0; i <= 30; ++i)
            points.push_back(CFPoint(5, 7) + step * float(i));
        // Zero is a valid error, unlike a negative one, and must not split the line because of
        // rounding.
        for (const float error : {0.0f, 0.01f, 1.0f, 128.0f}) {
            const CBezierNodeArray nodes = Fit(points, error);
            ASSERT_EQ(nodes.size(), 2u) << step.x << "," << step.y << " error " << error;
            EXPECT_EQ(nodes[0].anchor, points.front());
            EXPECT_EQ(nodes[1].anchor, points.back());
            EXPECT_LT(LargestDeviation(points, nodes), 1e-3);
        }
    }
}

TEST(CurveFit, ThirdArgumentHasNoEffect) {
    const std::vector<CFPoint> points = Wave(60);
    const CBezierNodeArray reference = Fit(points, 3.0f, 0);
    for (const int unused : {1, -1, 1000})
        EXPECT_TRUE(SameNodes(Fit(points, 3.0f, unused), reference)) << unused;
}

struct Trail {
    const char* name;
    std::vector<CFPoint> points;
};

// The error is a squared distance: every sample ends up within its square
// root of the curve, for the tolerances the program's tools use.
TEST(CurveFit, EverySampleLiesWithinRootOfError) {
    const Trail trails[] = {
        {"half circle", Arc(80, 0, 180, 90)},
        {"full circle", Arc(50, 0, 360, 200)},
        {"wave", Wave(120)},
        {"right angle", Ell()},
        {"spiral", Spiral(150)},
        {"scribble", Scribble()},
    };
    for (const Trail& trail : trails) {
        for (const float error : {0.25f, 1.0f, 3.0f, 28.0f, 128.0f}) {
            const CBezierNodeArray nodes = Fit(trail.points, error);
            ASSERT_GE(nodes.size(), 2u) << trail.name << " error " << error;
            // End anchors are compared with the raw samples without a tolerance: the fitter may
            // move the curve between the ends but not the ends.
            EXPECT_EQ(nodes.front().anchor, trail.points.front()) << trail.name;
            EXPECT_EQ(nodes.back().anchor, trail.points.back()) << trail.name;
            // Float narrowing of the fitted points adds well under 0.01.
            EXPECT_LE(LargestDeviation(trail.points, nodes), std::sqrt(error) + 0.01)
                << trail.name << " error " << error;
        }
    }
}

TEST(CurveFit, ErrorIsSquaredNotLinear) {
    // Below one pixel squared the root is the larger: at 0.25 this coarse
    // corner misses by more than 0.25, which a plain distance would forbid.
    std::vector<CFPoint> corner;
    for (int i = 0; i <= 10; ++i)
        corner.emplace_back(float(i * 3), 0.0f);
    // Starts at 1 so that the corner (30, 0) occurs once.
    for (int i = 1; i <= 10; ++i)
        corner.emplace_back(30.0f, float(i * 3));
    const double fine = LargestDeviation(corner, Fit(corner, 0.25f));
    EXPECT_GT(fine, 0.25);
    EXPECT_LE(fine, 0.5 + 0.01);

    // Above it the root is the smaller: one segment misses this coarse half
    // circle by 2 to 4 pixels, enough for error 16 (4 pixels) but not for
    // error 4 (2 pixels), which as a plain distance would take it.
    const std::vector<CFPoint> arc = Arc(150, 0, 180, 12);
    const CBezierNodeArray loose = Fit(arc, 16.0f);
    // Makes sure that one segment was accepted, since the miss measured next is meant to be that
    // of a single segment.
    ASSERT_EQ(loose.size(), 2u);
    const double miss = LargestDeviation(arc, loose);
    EXPECT_GT(miss, 2.0);
    EXPECT_LE(miss, 4.0 + 0.01);
    const CBezierNodeArray tight = Fit(arc, 4.0f);
    EXPECT_GT(tight.size(), 2u);
    EXPECT_LE(LargestDeviation(arc, tight), 2.0 + 0.01);
}

TEST(CurveFit, MoreToleranceNeverNeedsMoreSegments) {
    const std::vector<CFPoint> points = Scribble();
    size_t previous = Fit(points, 0.1f).size();
    for (const float error : {1.0f, 3.0f, 28.0f, 128.0f}) {
        const size_t count = Fit(points, error).size();
        EXPECT_LE(count, previous) << error;
        // Each count is held against the one for the next smaller error, so the whole sequence
        // must not rise.
        previous = count;
    }
    // Without this strict check a fitter that ignored the error and returned a constant count
    // would pass.
    EXPECT_LT(previous, Fit(points, 0.1f).size());
}

// Distance from the anchor to the segment between its handles, in double.
double AnchorOffHandleLine(const CBezierNode& node) {
    const double ax = node.inHandle.x, ay = node.inHandle.y;
    const double dx = node.outHandle.x - ax, dy = node.outHandle.y - ay;
    const double dd = dx * dx + dy * dy;
    double t = dd > 0 ? ((node.anchor.x - ax) * dx + (node.anchor.y - ay) * dy) / dd : 0;
    // The foot stays between the handles, so an anchor lying beyond both of them on the same line
    // counts as off the line. Where a handle rests on the anchor the distance is 0.
    t = std::fmax(0, std::fmin(1, t));
    return std::hypot(ax + t * dx - node.anchor.x, ay + t * dy - node.anchor.y);
}

TEST(CurveFit, SmoothTrailGivesSmoothJoinsAndJaggedOneSharpJoins) {
    const CBezierNodeArray round = Fit(Arc(80, 0, 300, 120), 0.25f);
    ASSERT_GT(round.size(), 2u);
    for (size_t i = 0; i < round.size(); ++i)
        EXPECT_EQ(round[i].smooth, 1) << "node " << i;

    // A jagged trail makes the fitter split at corners, where each side
    // picks its own direction.
    const std::vector<CFPoint> jagged = {{9, 98},  {48, 7}, {56, 91}, {43, 58}, {0, 31},
                                         {74, 84}, {42, 7}, {82, 15}, {52, 41}, {68, 73}};
    const CBezierNodeArray nodes = Fit(jagged, 4.0f);
    int sharp = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const double off = AnchorOffHandleLine(nodes[i]);
        if (nodes[i].smooth == 0) {
            ++sharp;
            // The bounds for the two flags overlap between 0.001 and 0.0011. An anchor that close
            // to the limit passes with either flag, which absorbs rounding when the distance is
            // worked out again from the float nodes.
            EXPECT_GT(off, 0.001) << "node " << i;
        } else {
            EXPECT_EQ(nodes[i].smooth, 1) << "node " << i;
            EXPECT_LE(off, 0.0011) << "node " << i;
        }
    }
    // Guards the sharp branch above, which would otherwise go unchecked if every join came out
    // smooth.
    EXPECT_GE(sharp, 1);
}

TEST(CurveFit, NonFiniteSamplesAreSkipped) {
    const std::vector<CFPoint> clean = Wave(80);
    std::vector<CFPoint> dirty;
    for (size_t i = 0; i < clean.size(); ++i) {
        // The three patterns put bad samples in front of good ones at different strides. At i = 58
        // the first two coincide, which gives two bad samples in a row; the one added after the
        // loop covers the end of the trail.
        if (i % 9 == 4)
            dirty.emplace_back(kNaN, 3.0f);
        if (i % 13 == 6)
            dirty.emplace_back(1.0f, kInf);
        if (i % 17 == 8)
            dirty.emplace_back(-kInf, -kInf);
        dirty.push_back(clean[i]);
    }
    dirty.emplace_back(kInf, kNaN);
    const CBezierNodeArray expected = Fit(clean, 2.0f);
    const CBezierNodeArray nodes = Fit(dirty, 2.0f);
    // Exact equality is possible because skipping must leave the fitter with precisely the samples
    // of the clean trail.
    EXPECT_TRUE(SameNodes(nodes, expected));
    for (const CBezierNode& node : nodes) {
        EXPECT_TRUE(std::isfinite(node.inHandle.x) && std::isfinite(node.outHandle.y));
    }
}

TEST(CurveFit, RefitKeepsSelectionOfExistingNodesAndZeroesNewOnes) {
    CBezierNodeArray nodes(2);
    nodes[0].selected = 1;
    nodes[1].selected = 1;
    FitBezierCurve(Wave(120), nodes, 0, 1.0f);
    // More than three nodes are needed so that there are both kept and newly added ones to look
    // at.
    ASSERT_GT(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].selected, 1);
    EXPECT_EQ(nodes[1].selected, 1);
    for (size_t i = 2; i < nodes.size(); ++i)
        EXPECT_EQ(nodes[i].selected, 0) << i;

    // Shrinking drops the nodes past the new end.
    FitBezierCurve({CFPoint(0, 0), CFPoint(1, 1)}, nodes, 0, 1.0f);
    EXPECT_EQ(nodes.size(), 2u);
}

TEST(CurveFit, JoinsLieOnSamples) {
    const std::vector<CFPoint> points = Spiral(150);
    const CBezierNodeArray nodes = Fit(points, 1.0f);
    ASSERT_GT(nodes.size(), 2u);
    // The fitter splits the trail at samples and keeps the ends of every piece.
    for (const CBezierNode& node : nodes) {
        bool found = false;
        // The search allows 1e-3 per axis instead of asking for equality, and does not ask which
        // sample an anchor belongs to.
        for (const CFPoint& p : points)
            found = found || (std::fabs(p.x - node.anchor.x) < 1e-3f &&
                              std::fabs(p.y - node.anchor.y) < 1e-3f);
        EXPECT_TRUE(found) << node.anchor.x << "," << node.anchor.y;
    }
}

} // namespace
