/*
 * Checks the path ribbon from the bottom up: Bezier point lists, then single ribbon pieces, then
 * whole meshes. A piece takes a cubic centre line and fits a quintic to the offset curve on either
 * side. The mesh takes a path of joined cubics through SetPath, and BuildRibbon turns it into
 * pairs of vertices with triangles between them. Exact results are checked where the geometry is
 * simple; elsewhere the curves and meshes are compared with independent formulas or with distances
 * to the path.
 */
#include "foundation/mesh/path_ribbon_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

CBezierPointList Cubic(CFPoint a, CFPoint b, CFPoint c, CFPoint d) {
    CBezierPointList list(4);
    const CFPoint p[4] = {a, b, c, d};
    list.CopyFrom(p);
    return list;
}

// The cubic by its Bernstein form, in double.
CFPoint CubicAt(const CBezierPointList& c, double t) {
    // Working in double from the textbook weights keeps this reference independent of PointAt. At
    // t = 0.5 the weights are 0.125, 0.375, 0.375 and 0.125.
    const double s = 1 - t;
    const double w[4] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
    double x = 0, y = 0;
    for (int i = 0; i < 4; ++i) {
        x += w[i] * c[i].x;
        y += w[i] * c[i].y;
    }
    return CFPoint(float(x), float(y));
}

void ExpectNear(const CFPoint& a, const CFPoint& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
}

// The inner points lie on opposite sides of the line between the ends, so the curve bends both
// ways.
const CBezierPointList kBend = Cubic({0, 0}, {30, -40}, {80, 40}, {100, 0});

TEST(BezierPointList, PointAtFollowsTheBernsteinForm) {
    for (float t : {0.0f, 0.1f, 0.37f, 0.5f, 0.9f, 1.0f})
        ExpectNear(kBend.PointAt(t), CubicAt(kBend, t), 1e-3f);
}

TEST(BezierPointList, SplitHalvesCoverTheCurve) {
    for (float t : {0.25f, 0.5f, 0.8f}) {
        CBezierPointList first(4), second(4);
        kBend.Split(t, first, second);
        for (float s : {0.0f, 0.3f, 1.0f}) {
            // Parameter s on the first half is s * t on the whole curve, and on the second half t
            // + s * (1 - t). With t = 0.25 and s = 0.3 these are 0.075 and 0.475.
            ExpectNear(first.PointAt(s), kBend.PointAt(s * t), 1e-3f);
            ExpectNear(second.PointAt(s), kBend.PointAt(t + s * (1 - t)), 1e-3f);
        }
        // SplitOff changes the list it is called on: kept shrinks to the first part and the rest
        // is returned. That is why it works on a copy of the shared curve.
        CBezierPointList kept = kBend;
        const CBezierPointList tail = kept.SplitOff(t);
        ExpectNear(kept[3], tail[0], 1e-4f);
        ExpectNear(tail.PointAt(0.5f), second.PointAt(0.5f), 1e-4f);
    }
}

TEST(BezierPointList, ParametersOutsideTheCurveTakeItsEnds) {
    // The tolerance of 0 asks for exactly the end point, not one merely close to it.
    ExpectNear(kBend.PointAt(-2.0f), kBend[0], 0);
    ExpectNear(kBend.PointAt(3.0f), kBend[3], 0);
    ExpectNear(kBend.OffsetPoint(7.0f, 5, 1), kBend.OffsetPoint(1.0f, 5, 1), 0);
}

TEST(BezierPointList, CountStaysWithinTenPoints) {
    // Requested counts are clamped at both ends, so asking for 0 still gives one point.
    EXPECT_EQ(CBezierPointList(40).Count(), CBezierPointList::kMaxPoints);
    EXPECT_EQ(CBezierPointList(0).Count(), 1);
}

TEST(BezierPointList, Flatness) {
    struct Case {
        CBezierPointList curve;
        float tolerance;
        bool flat;
    };
    // The second and third curves are the same, with one handle 0.01 off the line, and just the
    // tolerance decides the answer.
    const Case cases[] = {
        {Cubic({0, 0}, {3, 0}, {7, 0}, {10, 0}), 0.001f, true},
        {Cubic({0, 0}, {3, 0.01f}, {7, 0}, {10, 0}), 0.001f, false},
        {Cubic({0, 0}, {3, 0.01f}, {7, 0}, {10, 0}), 0.02f, true},
        // A tolerance beyond the curve's span makes any curve flat.
        {Cubic({0, 0}, {1, 1}, {0, 1}, {1, 0}), 2.0f, true},
        // The farthest pair is (0,0)-(10,10); (10,0) lies 7.07 off that line.
        {Cubic({0, 0}, {10, 0}, {10, 10}, {5, 5}), 7.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.curve.IsFlat(c.tolerance), c.flat);
}

TEST(BezierPointList, OffsetSides) {
    const CBezierPointList line = Cubic({0, 0}, {10, 0}, {20, 0}, {30, 0});
    // Side 1 is (-dy, dx): below a rightward line on the y-down canvas.
    ExpectNear(line.OffsetPoint(0.5f, 4, 1), CFPoint(15, 4), 1e-4f);
    // Side 0 is the opposite normal (dy, -dx), so the midpoint (15, 0) moves to y = -4.
    ExpectNear(line.OffsetPoint(0.5f, 4, 0), CFPoint(15, -4), 1e-4f);
}

TEST(BezierPointList, OffsetAtACuspUsesTheNextDerivative) {
    // The first three points coincide: the first and second derivatives
    // vanish at t = 0 and the third one gives the direction.
    const CBezierPointList cusp = Cubic({0, 0}, {0, 0}, {0, 0}, {3, 0});
    // The direction is (1, 0), so side 1 points along (0, 1) and a distance of 2 gives (0, 2).
    ExpectNear(cusp.OffsetPoint(0, 2, 1), CFPoint(0, 2), 1e-5f);
    // A single point has no direction at all.
    CBezierPointList point(1);
    point[0] = CFPoint(4, 5);
    ExpectNear(point.OffsetPoint(0.5f, 3, 1), CFPoint(4, 5), 0);
}

TEST(BezierPointList, OffsetResidualIsTheInnerPartOfTheQuintic) {
    for (double t : {0.1, 0.5, 0.77}) {
        const CFPoint o = kBend.OffsetPoint(float(t), 6, 1);
        const CFPoint o0 = kBend.OffsetPoint(0, 6, 1), o1 = kBend.OffsetPoint(1, 6, 1);
        const double s = 1 - t;
        // A quintic with ends o0 and o1 is s^5 o0 + t^5 o1 plus inner terms that share the factor
        // t * s. Taking off the end terms and dividing by that factor leaves the residual. At t =
        // 0.5 this is 4o - (o0 + o1) / 8.
        const double x = (o.x - std::pow(s, 5) * o0.x - std::pow(t, 5) * o1.x) / (t * s);
        const double y = (o.y - std::pow(s, 5) * o0.y - std::pow(t, 5) * o1.y) / (t * s);
        // The tolerance is wider than elsewhere for curves because dividing by t * s enlarges
        // float errors, about 11 times at t = 0.1.
        ExpectNear(kBend.OffsetResidual(float(t), 6, 1), CFPoint(float(x), float(y)), 0.01f);
    }
    // The ends, where the form divides by zero, give finite values.
    for (float t : {0.0f, 1.0f, -1.0f}) {
        const CFPoint r = kBend.OffsetResidual(t, 6, 1);
        EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y));
    }
}

TEST(RibbonPiece, HandlesOnTheirAnchorsAreNudged) {
    CRibbonPiece piece;
    // The first handle sits on its anchor, which leaves the curve without a first derivative
    // there. It moves 1% of the way towards the other handle: (10, 5) x 0.01.
    const CFPoint p[4] = {{0, 0}, {0, 0}, {10, 5}, {20, 0}};
    piece.SetCentre(p);
    ExpectNear(piece.centre[1], CFPoint(0.1f, 0.05f), 1e-6f);
    ExpectNear(piece.centre[2], CFPoint(10, 5), 0);

    const CFPoint q[4] = {{0, 0}, {5, 5}, {20, 0}, {20, 0}};
    piece.SetCentre(q);
    // P1 + (P3 - P1) x 0.99.
    ExpectNear(piece.centre[2], CFPoint(19.85f, 0.05f), 1e-5f);
}

TEST(RibbonPiece, FittedQuinticsFollowTheOffsetCurves) {
    CRibbonPiece piece;
    const CFPoint p[4] = {{0, 0}, {30, -20}, {70, -20}, {100, 0}};
    piece.SetCentre(p);
    // FitOffsetCurve takes just the side, so the centre and the half width must be set before it
    // is called.
    piece.halfWidth = 8;
    piece.FitOffsetCurve(1);
    piece.FitOffsetCurve(0);
    // Side 1 is stored at index 0 of offsetCurve and side 0 at index 1.
    for (int side : {1, 0})
        for (float t : {0.0f, 0.2f, 0.5f, 0.9f, 1.0f})
            ExpectNear(piece.offsetCurve[side == 1 ? 0 : 1].PointAt(t),
                       piece.centre.OffsetPoint(t, 8, side), 0.05f);
}

TEST(RibbonPiece, StraightPiecesNeedNoSplit) {
    CRibbonPiece piece;
    const CFPoint p[4] = {{0, 10}, {10, 10}, {20, 10}, {30, 10}};
    piece.SetCentre(p);
    piece.FitOffsetCurve(1);
    piece.FitOffsetCurve(0);
    // Offsets of an evenly spaced straight centre are straight too, and a quintic can match them,
    // so the answer is -1: no place to split.
    EXPECT_EQ(piece.MaxFitError(0.001f), -1.0f);
}

TEST(PathRibbonMesh, StraightSegmentIsOneQuad) {
    const std::vector<CFPoint> path = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    CPathRibbonMesh mesh;
    mesh.SetPath(path.data(), int(path.size()), 5);
    // The first two arguments are the u range along the path and the last two the v range across
    // it. Side 0 gets the first v value and side 1 the second.
    ASSERT_EQ(mesh.BuildRibbon(0.1f, 0.9f, 0.0f, 1.0f), 1);
    EXPECT_EQ(mesh.AnchorCount(), 2);
    ASSERT_EQ(mesh.VertexCount(), 4);
    // Vertices come in pairs, side 1 before side 0, and the two triangles of a quad share the
    // diagonal from 0 to 3.
    EXPECT_EQ(mesh.Indices(), (std::vector<uint16_t>{0, 1, 3, 0, 3, 2}));
    const auto& v = mesh.Vertices();
    ExpectNear(v[0].position, CFPoint(0, 5), 1e-4f);
    ExpectNear(v[1].position, CFPoint(0, -5), 1e-4f);
    ExpectNear(v[2].position, CFPoint(30, 5), 1e-4f);
    ExpectNear(v[3].position, CFPoint(30, -5), 1e-4f);
    ExpectNear(v[0].texCoord, CFPoint(0.1f, 1.0f), 1e-6f);
    ExpectNear(v[1].texCoord, CFPoint(0.1f, 0.0f), 1e-6f);
    ExpectNear(v[3].texCoord, CFPoint(0.9f, 0.0f), 1e-6f);
    for (const CFormMeshVertex& vertex : v)
        EXPECT_EQ(vertex.extra, -1);
}

// The distance from p to the path, sampled finely.
float DistanceToPath(const std::vector<CFPoint>& path, const CFPoint& p) {
    float best = 1e30f;
    // Neighbouring cubics share their joint, so the step is three points; seven points make two
    // segments.
    for (size_t s = 0; s + 3 < path.size(); s += 3) {
        const CBezierPointList c = Cubic(path[s], path[s + 1], path[s + 2], path[s + 3]);
        for (int i = 0; i <= 2000; ++i)
            best = std::min(best, FPointDistance(c.PointAt(float(i) / 2000), p));
    }
    return best;
}

TEST(PathRibbonMesh, RibbonFollowsACurvedPathAtItsHalfWidth) {
    // Two segments, the second bending back: joined at (100, 0).
    const std::vector<CFPoint> path = {{0, 0},    {40, -60}, {80, -60}, {100, 0},
                                       {120, 60}, {160, 80}, {200, 20}};
    const float half = 12;
    CPathRibbonMesh mesh;
    mesh.SetPath(path.data(), int(path.size()), half);
    ASSERT_EQ(mesh.BuildRibbon(0, 1, 0, 1), 1);
    EXPECT_EQ(mesh.AnchorCount(), 3);
    const auto& v = mesh.Vertices();
    ASSERT_GT(v.size(), 4u);
    // A strip of n pairs has 2n vertices and 2(n - 1) triangles, which is the vertex count less 2.
    EXPECT_EQ(mesh.TriangleCount(), int(v.size()) - 2);
    // Starts below the u range so that the first pair passes the check for u not running
    // backwards.
    float lastU = -1;
    for (size_t k = 0; k + 1 < v.size(); k += 2) {
        const CFPoint& side1 = v[k].position;
        const CFPoint& side0 = v[k + 1].position;
        EXPECT_NEAR(FPointDistance(side1, side0), 2 * half, 0.05f);
        EXPECT_LT(DistanceToPath(path, (side1 + side0) * 0.5f), 0.1f);
        EXPECT_NEAR(DistanceToPath(path, side1), half, 0.1f);
        EXPECT_GE(v[k].texCoord.x, lastU);
        lastU = v[k].texCoord.x;
    }
    EXPECT_FLOAT_EQ(lastU, 1.0f);
}

TEST(PathRibbonMesh, CuspEndsWithABoundedMesh) {
    // The derivative vanishes at t = 0.5: the offset curves jump sides.
    const std::vector<CFPoint> path = {{0, 0}, {100, 100}, {0, 100}, {100, 0}};
    CPathRibbonMesh mesh;
    mesh.SetPath(path.data(), int(path.size()), 30);
    ASSERT_EQ(mesh.BuildRibbon(0, 1, 0, 1), 1);
    // No smooth fit can follow the jump at the cusp, so splitting has to stop at some limit of its
    // own. The number is just a ceiling that shows it did.
    EXPECT_LT(mesh.VertexCount(), 20000);
    for (const CFormMeshVertex& vertex : mesh.Vertices()) {
        EXPECT_TRUE(std::isfinite(vertex.position.x) && std::isfinite(vertex.position.y));
        EXPECT_TRUE(std::isfinite(vertex.texCoord.x));
    }
}

// A wavy path of `segments` segments, each needing hundreds of pieces at
// half width 50.
std::vector<CFPoint> Wave(int segments, float base) {
    std::vector<CFPoint> path{{base, base}};
    for (int i = 0; i < segments; ++i) {
        const float x = base + 300.0f * float(i);
        // The last point added is the next segment's first, so 60 segments make 181 points.
        path.insert(path.end(), {{x + 100, base - 100}, {x + 200, base + 100}, {x + 300, base}});
    }
    return path;
}

TEST(PathRibbonMesh, RibbonBeyondSixteenBitIndicesIsRefused) {
    // With two vertices at each piece boundary, passing 65536 takes more than about 546 pieces a
    // segment. The refused build must leave the mesh empty, not cut short.
    const std::vector<CFPoint> path = Wave(60, 0);
    CPathRibbonMesh mesh;
    mesh.SetPath(path.data(), int(path.size()), 50);
    EXPECT_EQ(mesh.BuildRibbon(0, 1, 0, 1), 0);
    EXPECT_EQ(mesh.VertexCount(), 0);
    EXPECT_EQ(mesh.TriangleCount(), 0);
}

TEST(PathRibbonMesh, FarFromTheOriginTheRibbonKeepsItsShape) {
    // Floats near 100000 are 1/128 apart, so the tolerance of 0.05 allows a few steps of rounding.
    // Equal vertex counts mean that the splitting does not depend on where the path lies.
    const float far = 100000;
    const std::vector<CFPoint> nearPath = Wave(2, 0), farPath = Wave(2, far);
    CPathRibbonMesh nearMesh, farMesh;
    nearMesh.SetPath(nearPath.data(), int(nearPath.size()), 50);
    farMesh.SetPath(farPath.data(), int(farPath.size()), 50);
    ASSERT_EQ(nearMesh.BuildRibbon(0, 1, 0, 1), 1);
    ASSERT_EQ(farMesh.BuildRibbon(0, 1, 0, 1), 1);
    ASSERT_EQ(nearMesh.VertexCount(), farMesh.VertexCount());
    for (int i = 0; i < nearMesh.VertexCount(); ++i)
        ExpectNear(farMesh.Vertices()[size_t(i)].position - CFPoint(far, far),
                   nearMesh.Vertices()[size_t(i)].position, 0.05f);
}

TEST(PathRibbonMesh, DegeneratePaths) {
    CPathRibbonMesh mesh;
    // Fewer than four points: no segment.
    const std::vector<CFPoint> three = {{0, 0}, {1, 1}, {2, 2}};
    mesh.SetPath(three.data(), 3, 4);
    EXPECT_EQ(mesh.BuildRibbon(0, 1, 0, 1), 0);
    EXPECT_EQ(mesh.VertexCount(), 0);
    mesh.SetPath(nullptr, 0, 4);
    EXPECT_EQ(mesh.BuildRibbon(0, 1, 0, 1), 0);

    // A path of zero length spreads u evenly instead of dividing by zero.
    const std::vector<CFPoint> still(7, CFPoint(5, 5));
    // The same mesh is used again after two refused builds and must recover from them.
    mesh.SetPath(still.data(), 7, 4);
    ASSERT_EQ(mesh.BuildRibbon(0, 1, 0, 1), 1);
    for (const CFormMeshVertex& vertex : mesh.Vertices())
        EXPECT_TRUE(std::isfinite(vertex.texCoord.x) && vertex.texCoord.x >= 0 &&
                    vertex.texCoord.x <= 1);
}

} // namespace
