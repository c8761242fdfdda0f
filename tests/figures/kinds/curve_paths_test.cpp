/*
 * Checks the nodes that BuildStarNodes and BuildElipsePath make against positions worked out
 * separately with trigonometry and the ellipse equation. Star nodes lie around the origin, so
 * Radius and AngleDegrees read an anchor directly as polar coordinates. Ellipse paths lie in a
 * rectangle with its corner at the origin, so their centre is half the size. The tests also pin
 * down the refused inputs: edge counts out of range and sides of one pixel or less give no nodes.
 */
#include "figures/kinds/curve_paths.h"
#include "foundation/geometry/bezier_path.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

double Radius(const CFPoint& p) {
    return std::hypot(double(p.x), double(p.y));
}

// atan2 answers within -180 to 180, so expected angles have to be given in that range.
double AngleDegrees(const CFPoint& p) {
    return std::atan2(double(p.y), double(p.x)) * 180.0 / kPi;
}

TEST(StarNodes, FivePointStarOfRatioOneHasItsInnerPointsAtCos36) {
    const CBezierNodeArray nodes = BuildStarNodes(1.0f, 100.0f, 5, 0.0f, 0.0f);
    ASSERT_EQ(nodes.size(), 10u);
    for (size_t i = 0; i < nodes.size(); ++i) {
        // Even nodes are the inner points, at radius * ratio * cos(pi / edges): 100 * 1 * cos 36°
        // = 80.9017. At ratio one they fall on the middles of the outer pentagon's sides.
        const double expected = (i % 2 == 0) ? 80.9017 : 100.0;
        EXPECT_NEAR(Radius(nodes[i].anchor), expected, 1e-3) << i;
        // Straight edges: every handle lies on its anchor.
        EXPECT_EQ(nodes[i].inHandle, nodes[i].anchor) << i;
        EXPECT_EQ(nodes[i].outHandle, nodes[i].anchor) << i;
        EXPECT_EQ(nodes[i].smooth, 0);
        EXPECT_EQ(nodes[i].selected, 0);
    }
}

TEST(StarNodes, FirstPointIsInnerAtNinetyDegreesPlusTheDirection) {
    struct Case {
        float direction;
        double firstAngle;
    };
    // The first angle is 90 plus the direction, so -90 brings the first point round to the
    // positive x axis.
    for (const Case c : {Case{0, 90}, Case{90, 180}, Case{-90, 0}, Case{45, 135}}) {
        const CBezierNodeArray nodes = BuildStarNodes(0.5f, 60.0f, 6, 0.0f, c.direction);
        ASSERT_EQ(nodes.size(), 12u);
        // The inner radius here is 60 * 0.5 * cos 30°, about 25.98.
        const double inner = 60.0 * 0.5 * std::cos(kPi / 6);
        EXPECT_NEAR(Radius(nodes[0].anchor), inner, 1e-3) << c.direction;
        EXPECT_NEAR(AngleDegrees(nodes[0].anchor), c.firstAngle, 1e-3) << c.direction;
    }
    const CBezierNodeArray upright = BuildStarNodes(1.0f, 10.0f, 5, 0.0f, 0.0f);
    EXPECT_NEAR(upright[0].anchor.x, 0.0f, 1e-5f);
    EXPECT_NEAR(upright[0].anchor.y, 8.09017f, 1e-4f);
}

TEST(StarNodes, PointsAlternateRadiiAtEvenAngularSteps) {
    for (int edges : {1, 2, 3, 7, 12, 100}) {
        const CBezierNodeArray nodes = BuildStarNodes(0.7f, 50.0f, edges, 0.0f, 10.0f);
        ASSERT_EQ(nodes.size(), size_t(2 * edges));
        // The cosine changes sign at low counts: one edge gives 50 * 0.7 * cos 180° = -35, and two
        // edges give 0, which puts the inner points on the centre.
        const double inner = 50.0 * 0.7 * std::cos(kPi / edges);
        for (size_t i = 0; i < nodes.size(); ++i) {
            // Neighbouring nodes are 180 / edges degrees apart, starting from 90 plus the
            // direction of 10. With three edges, node 1 is expected at 60 + 10 + 90 = 160 degrees.
            const CFPoint& p = nodes[i].anchor;
            // A signed radius: inner points of a one-point star lie behind the
            // centre.
            const double a = (double(i) / edges + 10.0 / 180.0 + 0.5) * kPi;
            const double r = (i % 2 == 0) ? inner : 50.0;
            EXPECT_NEAR(p.x, r * std::cos(a), 2e-3) << edges << " " << i;
            EXPECT_NEAR(p.y, r * std::sin(a), 2e-3) << edges << " " << i;
        }
    }
}

TEST(StarNodes, RoundnessLaysTangentHandlesAroundEachAnchor) {
    const float roundness = 0.4f;
    const CBezierNodeArray nodes = BuildStarNodes(1.0f, 100.0f, 4, roundness, 0.0f);
    ASSERT_EQ(nodes.size(), 8u);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const CBezierNode& n = nodes[i];
        const double r = Radius(n.anchor);
        // The handle length scales with the anchor's own radius: an outer point at 100 gets about
        // 31.4, an inner one at 70.7 about 22.2.
        const double h = r * kPi / 4 * roundness;
        const CFPoint in = n.inHandle - n.anchor, out = n.outHandle - n.anchor;
        EXPECT_NEAR(Radius(in), h, 1e-3) << i;
        EXPECT_NEAR(Radius(out), h, 1e-3) << i;
        // Tangent to the circle, opposite each other, the out handle ahead
        // in the order of the points (counter-clockwise in y-up terms).
        EXPECT_NEAR(FPointDot(in, n.anchor), 0.0, 1e-2) << i;
        EXPECT_NEAR(in.x + out.x, 0.0f, 1e-4f) << i;
        EXPECT_NEAR(in.y + out.y, 0.0f, 1e-4f) << i;
        // The dot product is zero for both tangent directions, so the sign of the cross product is
        // needed to tell the out handle from the in handle.
        const double cross = double(n.anchor.x) * out.y - double(n.anchor.y) * out.x;
        EXPECT_GT(cross, 0.0) << i;
    }
}

TEST(StarNodes, EdgeCountsOutsideTheRangeGiveNoNodes) {
    // Two nodes per edge would overflow a 32-bit int at 1 << 30, so this count has to be refused
    // before it is doubled.
    for (int edges : {0, -1, -5, kMaxStarEdges + 1, 1 << 30})
        EXPECT_TRUE(BuildStarNodes(1.0f, 10.0f, edges, 0.5f, 0.0f).empty()) << edges;
    // The limit itself is still a valid count.
    EXPECT_EQ(BuildStarNodes(1.0f, 10.0f, kMaxStarEdges, 0.0f, 0.0f).size(),
              size_t(2 * kMaxStarEdges));
}

// Anchors of the path relative to the rectangle's centre, on the ellipse.
void ExpectOnEllipse(const CBezierPath& path, size_t count, double rx, double ry, double cx,
                     double cy) {
    // The count is passed in so that a pie's centre node, which is not on the ellipse, can be left
    // out.
    for (size_t i = 0; i < count; ++i) {
        const CFPoint& p = path.nodes[i].anchor;
        // The sum is 1 on the ellipse. Its tolerance is relative to the radii: 1e-3 allows about
        // 0.02 pixels at a radius of 40.
        const double e = std::pow((p.x - cx) / rx, 2) + std::pow((p.y - cy) / ry, 2);
        EXPECT_NEAR(e, 1.0, 1e-3) << i;
    }
}

TEST(ElipsePath, FullEllipseIsClosedAndInscribedInItsRectangle) {
    CBezierPath path;
    BuildElipsePath(80, 40, 0, 0.0f, 360.0f, 0, path);
    EXPECT_EQ(path.IsClosed(), 1);
    ASSERT_GT(path.GetNodeCount(), 4);
    ExpectOnEllipse(path, size_t(path.GetNodeCount()), 40, 20, 40, 20);
    // The full turn ends on a node that repeats the first anchor, although the path is also marked
    // closed.
    const CFPoint first = path.nodes.front().anchor, last = path.nodes.back().anchor;
    EXPECT_NEAR(FPointDistance(first, last), 0.0f, 1e-3f);
}

TEST(ElipsePath, QuarterWithArcFlagIsAPieAndWithoutItAChord) {
    CBezierPath pie, chord;
    BuildElipsePath(100, 60, 0, 0.0f, 90.0f, 1, pie);
    BuildElipsePath(100, 60, 0, 0.0f, 90.0f, 0, chord);
    // The pie has the same arc nodes as the chord plus the centre of the rectangle, (50, 30), as
    // its last node.
    ASSERT_EQ(pie.GetNodeCount(), chord.GetNodeCount() + 1);
    EXPECT_EQ(pie.nodes.back().anchor, CFPoint(50, 30));
    for (const CBezierPath* p : {&pie, &chord}) {
        EXPECT_EQ(p->IsClosed(), 1);
        ExpectOnEllipse(*p, size_t(chord.GetNodeCount()), 50, 30, 50, 30);
        // The arc runs between the right end and the top of the ellipse
        // (y down): a quarter turn and no more.
        for (int i = 0; i < chord.GetNodeCount(); ++i) {
            const CFPoint& a = p->nodes[size_t(i)].anchor;
            EXPECT_GE(a.x, 50.0f - 1e-3f) << i;
            EXPECT_LE(a.y, 30.0f + 1e-3f) << i;
        }
    }
    // Either drawing direction is accepted; only the two end points of the arc are fixed.
    const CFPoint ends[2] = {chord.nodes.front().anchor, chord.nodes.back().anchor};
    const bool rightThenTop = FPointDistance(ends[0], CFPoint(100, 30)) < 1e-3f &&
                              FPointDistance(ends[1], CFPoint(50, 0)) < 1e-3f;
    const bool topThenRight = FPointDistance(ends[1], CFPoint(100, 30)) < 1e-3f &&
                              FPointDistance(ends[0], CFPoint(50, 0)) < 1e-3f;
    EXPECT_TRUE(rightThenTop || topThenRight);
}

TEST(ElipsePath, SquareFlagDrawsACircleOfTheMeanSide) {
    struct Case {
        int width, height;
        double side;
    };
    // The mean is a whole number: 41 and 20 give 30, not 30.5. The circle then sits in a square of
    // that side at the origin, with its centre at (15, 15).
    for (const Case c : {Case{80, 40, 60}, Case{41, 20, 30}, Case{10, 10, 10}}) {
        CBezierPath path;
        BuildElipsePath(c.width, c.height, 1, 0.0f, 360.0f, 0, path);
        ASSERT_GT(path.GetNodeCount(), 0) << c.width;
        const double r = double(int(c.side) / 2);
        ExpectOnEllipse(path, size_t(path.GetNodeCount()), r, r, c.side / 2, c.side / 2);
    }
}

TEST(ElipsePath, SidesOfOnePixelOrLessGiveNoNodes) {
    for (const auto& [w, h] :
         {std::pair{1, 50}, std::pair{50, 1}, std::pair{0, 0}, std::pair{-20, 30}}) {
        CBezierPath path;
        // The path starts with a node in it, so a count of zero shows that a refused size also
        // clears what was there.
        path.AddNode(5, 5);
        BuildElipsePath(w, h, 0, 0.0f, 360.0f, 1, path);
        EXPECT_EQ(path.GetNodeCount(), 0) << w << " x " << h;
    }
}

} // namespace
