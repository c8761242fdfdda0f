/*
 * Exercises a triangulator from outline to textured mesh, then the clipping of polygons to a
 * rectangle and the normal of a mesh face. Input goes in through SetPolygons or SetInput and
 * Triangulate runs before the triangles, the counters or a mesh are read. Most triangulation
 * checks compare counts and summed areas rather than exact triangles, so they hold whichever valid
 * diagonals are chosen. The clipping checks compare points in order, and also pin down what stays
 * untouched when nothing is left.
 */
#include "foundation/io/random_generator.h"
#include "foundation/mesh/mesh_face.h"
#include "foundation/mesh/rect_clipper.h"
#include "foundation/mesh/triangulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

// Half the absolute cross product of two sides, multiplied in double. Dropping the sign makes both
// turning directions count alike: (0,0), (0,10), (10,0) gives -100 before the absolute value and
// 50 after.
double TriangleArea(const CFPoint& a, const CFPoint& b, const CFPoint& c) {
    return std::fabs(double(b.x - a.x) * (c.y - a.y) - double(c.x - a.x) * (b.y - a.y)) / 2;
}

// Reads three points of every entry, so each must be a triangle. Overlap adds area and a gap loses
// it, which is why the tests pair this sum with a triangle count.
double TotalArea(const std::vector<CClipPolygon>& triangles) {
    double sum = 0;
    for (const CClipPolygon& t : triangles)
        sum += TriangleArea(t.points[0], t.points[1], t.points[2]);
    return sum;
}

// Runs one outline through a fresh triangulator. The counters are optional, and a null pointer
// leaves that one out.
std::vector<CClipPolygon> Triangulate(const std::vector<CFPoint>& polygon, int* made = nullptr,
                                      int* flips = nullptr) {
    CTriangulator t;
    t.SetPolygons({CClipPolygon(polygon)});
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
    // compile only in void functions.
    EXPECT_EQ(t.Triangulate(), 1);
    std::vector<CClipPolygon> out;
    t.GetTriangles(out);
    if (made)
        *made = t.MadeEdgeCount();
    if (flips)
        *flips = t.FlipCount();
    return out;
}

std::vector<CFPoint> Reversed(std::vector<CFPoint> p) {
    std::reverse(p.begin(), p.end());
    return p;
}

TEST(Triangulator, SingleTriangleNeedsNoMadeEdge) {
    // The same right triangle listed in both turning directions; neither may need an added edge.
    for (const auto& polygon : {std::vector<CFPoint>{{0, 0}, {0, 10}, {10, 0}},
                                std::vector<CFPoint>{{0, 0}, {10, 0}, {0, 10}}}) {
        // Starting at -1 means the zeros expected below must have been written by the helper.
        int made = -1, flips = -1;
        const auto triangles = Triangulate(polygon, &made, &flips);
        ASSERT_EQ(triangles.size(), 1u);
        EXPECT_EQ(made, 0);
        EXPECT_EQ(flips, 0);
        EXPECT_DOUBLE_EQ(TotalArea(triangles), 50);
    }
}

TEST(Triangulator, ConvexPolygonsAreCoveredOnceWhicheverWayTheyTurn) {
    const std::vector<std::vector<CFPoint>> polygons = {
        {{0, 0}, {0, 4}, {4, 4}, {4, 0}},
        {{0, 0}, {1, 10}, {10, 11}, {9, 1}},
        {{3, 0}, {0, 5}, {2, 9}, {7, 8}, {9, 3}},
    };
    for (const auto& polygon : polygons) {
        double area = 0;
        // A fan from point 0 gives the true area only because these outlines are convex. For the 4
        // x 4 square it adds 8 + 8 = 16.
        for (size_t i = 1; i + 1 < polygon.size(); ++i)
            area += TriangleArea(polygon[0], polygon[i], polygon[i + 1]);
        for (const auto& p : {polygon, Reversed(polygon)}) {
            const auto triangles = Triangulate(p);
            // A simple outline of n corners splits into n - 2 triangles, so the five-cornered one
            // gives 3.
            EXPECT_EQ(triangles.size(), p.size() - 2);
            EXPECT_NEAR(TotalArea(triangles), area, 1e-3);
        }
    }
    // A 40-gon turning either way.
    std::vector<CFPoint> circle;
    for (int i = 0; i < 40; ++i) {
        const double a = 2 * std::numbers::pi * i / 40;
        circle.emplace_back(50 + 40 * float(std::cos(a)), 50 + 40 * float(std::sin(a)));
    }
    for (const auto& p : {circle, Reversed(circle)}) {
        const auto triangles = Triangulate(p);
        EXPECT_EQ(triangles.size(), 38u);
        // A regular n-gon of radius r has area n / 2 * r * r * sin(2 pi / n), here 20 * 1600 *
        // 0.1564, about 5006. The tolerance allows for corners rounded to float.
        EXPECT_NEAR(TotalArea(triangles), 0.5 * 40 * 1600 * std::sin(2 * std::numbers::pi / 40),
                    0.1);
    }
}

// Smallest corner angle in radians, the measure by which the flip test ranks the two diagonals of
// a quadrilateral.
float SmallestAngle(const CFPoint& p, const CFPoint& q, const CFPoint& r) {
    auto at = [](CFPoint o, CFPoint u, CFPoint w) {
        CFPoint a = u - o, b = w - o;
        a.Normalize();
        b.Normalize();
        // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
        // return NaN and spoil the minimum.
        return std::acos(std::clamp(FPointDot(a, b), -1.0f, 1.0f));
    };
    return std::min({at(p, q, r), at(q, r, p), at(r, p, q)});
}

TEST(Triangulator, FlipsKeepTheDiagonalWithTheLargerSmallestAngle) {
    // The fixed seed repeats the same sequence on each run, so a reported case number can be
    // reproduced.
    CRandomGenerator random(2024);
    int flipped = 0;
    for (int i = 0; i < 200; ++i) {
        // A convex quadrilateral: one point in each quadrant around a centre,
        // listed so that the outline turns one way.
        const float r[4] = {2 + 8 * random.NextUnit(), 2 + 8 * random.NextUnit(),
                            2 + 8 * random.NextUnit(), 2 + 8 * random.NextUnit()};
        std::vector<CFPoint> q;
        for (int k = 0; k < 4; ++k) {
            // With a unit draw between 0 and 1, point k stays between 0.2 and 0.8 of its quarter
            // turn, that is 18 to 72 degrees into it. Neighbours therefore never share a
            // direction.
            const double a = (k + 0.2 + 0.6 * random.NextUnit()) * std::numbers::pi / 2;
            q.emplace_back(r[k] * float(std::cos(a)), r[k] * float(std::sin(a)));
        }
        // One point per quadrant does not make the outline convex, since a short radius between
        // two long ones leaves a dent. Each corner's cross product must exceed 0.5, which also
        // drops nearly straight corners, where one diagonal would give a sliver.
        bool convex = true;
        for (int k = 0; k < 4; ++k) {
            const CFPoint a = q[size_t(k)], b = q[size_t(k + 1) % 4], c = q[size_t(k + 2) % 4];
            convex &= (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) > 0.5f;
        }
        if (!convex)
            continue;
        int flips = 0;
        const auto triangles = Triangulate(q, nullptr, &flips);
        ASSERT_EQ(triangles.size(), 2u);
        flipped += flips;
        const float got = std::min(
            SmallestAngle(triangles[0].points[0], triangles[0].points[1], triangles[0].points[2]),
            SmallestAngle(triangles[1].points[0], triangles[1].points[1], triangles[1].points[2]));
        // The two possible splits are worked out by hand: this one cuts along q[0]-q[2], the next
        // along q[1]-q[3].
        const float viaFirst =
            std::min(SmallestAngle(q[0], q[1], q[2]), SmallestAngle(q[0], q[2], q[3]));
        const float viaSecond =
            std::min(SmallestAngle(q[1], q[2], q[3]), SmallestAngle(q[1], q[3], q[0]));
        // Only the quality of the result is compared, not which diagonal was taken, so a tie
        // passes either way. The margin in radians absorbs float error in the angles.
        EXPECT_GE(got, std::max(viaFirst, viaSecond) - 0.0002f) << "case " << i;
    }
    // Without enough real flips the loop could pass merely because the first diagonal happened to
    // be the better one.
    EXPECT_GT(flipped, 10);
}

TEST(Triangulator, DiagonalOfAConcaveQuadIsNeverFlipped) {
    // A dart: only the diagonal from the reflex corner lies inside.
    int flips = -1;
    // The reflex corner is (5,3). The other diagonal, (0,0)-(10,0), runs outside the outline, so
    // flipping to it would cover the wrong region.
    const auto triangles = Triangulate({{0, 0}, {5, 3}, {10, 0}, {5, 10}}, nullptr, &flips);
    EXPECT_EQ(flips, 0);
    ASSERT_EQ(triangles.size(), 2u);
    // The hull triangle has area 50 and the notch below (5,3) has 15, which leaves 35.
    EXPECT_NEAR(TotalArea(triangles), 35, 1e-4);
}

// n points of a 30-bit grid inside a square outline: all distinct.
CFeatureLines PointsInSquare(int n, uint64_t seed) {
    CRandomGenerator random(seed);
    auto coordinate = [&] {
        // Two draws are joined as a high and a low part: 32768 is 2 to the 15th and the divisor is
        // 2 to the 30th.
        const double u = (random.Next() * 32768.0 + random.Next()) / 1073741824.0;
        // For u from 0 to 1 this yields 1 to 999, which keeps the points off the outline at 0 and
        // 1000. A point on the outline would change the triangle count the tests expect.
        return float(1 + 998 * u);
    };
    CFeatureLines lines;
    // In this file the entries that serve as outlines begin with 1, and loose points and single
    // segments with 0.
    lines.lines.push_back({1, 0, {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}});
    for (int i = 0; i < n; ++i) {
        const float x = coordinate(), y = coordinate();
        lines.lines.push_back({0, 0, {{x, y}}});
    }
    return lines;
}

TEST(Triangulator, RandomPointsInASquareMakeAValidTriangulation) {
    for (uint64_t seed : {1u, 2u, 3u}) {
        // The 500 points and 4 corners make 504 vertices, so the count expected below is 1008 - 6
        // = 1002. A dropped point would lower it by two.
        const CFeatureLines lines = PointsInSquare(500, seed);
        CTriangulator t;
        t.SetInput(lines);
        t.Triangulate();
        std::vector<CClipPolygon> triangles;
        t.GetTriangles(triangles);
        // Euler: 2 (vertices) - 4 (outline corners) - 2 triangles.
        EXPECT_EQ(triangles.size(), 2u * 504 - 6) << "seed " << seed;
        EXPECT_NEAR(TotalArea(triangles), 1e6, 1) << "seed " << seed;
        // A triangle of zero area would not show in the total above, so each one is checked by
        // itself.
        for (const CClipPolygon& tri : triangles)
            EXPECT_GT(TriangleArea(tri.points[0], tri.points[1], tri.points[2]), 0);
    }
}

TEST(Triangulator, ConstraintsBecomeTriangleEdges) {
    CFeatureLines lines = PointsInSquare(200, 9);
    // The segment spans 800 units of a square strewn with 200 points, so it would hardly come out
    // as an edge unless it were enforced.
    const CFPoint a(100, 500), b(900, 520);
    lines.lines.push_back({0, 0, {a, b}});
    CTriangulator t;
    t.SetInput(lines);
    t.Triangulate();
    std::vector<CClipPolygon> triangles;
    t.GetTriangles(triangles);
    int withSegment = 0;
    for (const CClipPolygon& tri : triangles) {
        const auto& p = tri.points;
        // Exact comparison is intended: the ends of the segment must come out with the coordinates
        // they went in with.
        const bool hasA = std::find(p.begin(), p.end(), a) != p.end();
        const bool hasB = std::find(p.begin(), p.end(), b) != p.end();
        withSegment += hasA && hasB;
    }
    // The segment is an edge, with a triangle on each side.
    EXPECT_EQ(withSegment, 2);
}

TEST(Triangulator, BuildMeshMapsDestinationPointsOntoTheTexture) {
    CFeatureLines source, destination;
    source.lines.push_back({1, 0, {{0, 0}, {0, 10}, {10, 10}, {10, 0}}});
    // Points pair with the source by index. This rectangle covers only the lower right quarter of
    // the 100 x 50 texture area used below, so an offset or scale error shows up in the
    // coordinates.
    destination.lines.push_back({1, 0, {{50, 25}, {50, 50}, {100, 50}, {100, 25}}});
    CTriangulator t;
    t.SetInput(source);
    t.Triangulate();
    CFormMesh2D mesh;
    std::vector<CTriangulator::CVertexSource> pairs;
    ASSERT_EQ(t.BuildMesh(source, destination, mesh, RECT{0, 0, 100, 50}, 0, 1, 0.5f, 1, &pairs),
              4);
    ASSERT_EQ(mesh.VertexCount(), 4);
    EXPECT_EQ(mesh.TriangleCount(), 2);
    for (size_t i = 0; i < 4; ++i) {
        const CFormMeshVertex& v = mesh.Vertices()[i];
        // The vertex order is left to the triangulator, so the source point is looked up through
        // pairs instead of being assumed equal to i.
        const CFPoint& s = source.lines[0].points[size_t(pairs[i].point)];
        const CFPoint& d = destination.lines[0].points[size_t(pairs[i].point)];
        EXPECT_EQ(v.position, s);
        // For the destination point (50,25) this is 50 / 100 = 0.5 across and 0.5 + 0.5 * 25 / 50
        // = 0.75 down, as the second range runs from 0.5 to 1.
        EXPECT_FLOAT_EQ(v.texCoord.x, d.x / 100);
        EXPECT_FLOAT_EQ(v.texCoord.y, 0.5f + 0.5f * d.y / 50);
        EXPECT_EQ(v.extra, -1);
    }
    for (uint16_t index : mesh.Indices())
        EXPECT_LT(index, 4);

    // A flat rectangle maps every coordinate onto the range's start.
    CFormMesh2D flat;
    // Width and height are zero here, so a plain division by them would give NaN or infinity
    // instead of the range's start.
    ASSERT_EQ(t.BuildMesh(source, destination, flat, RECT{5, 5, 5, 5}, 0.25f, 1, 0.5f, 1, &pairs),
              4);
    for (const CFormMeshVertex& v : flat.Vertices())
        EXPECT_EQ(v.texCoord, CFPoint(0.25f, 0.5f));

    // Positions follow the source lines when they move.
    CFeatureLines moved = source;
    for (CFPoint& p : moved.lines[0].points)
        p += CFPoint(1, 2);
    pairs.push_back({7, 0}); // names no point: skipped
    // The list was refilled by the flat build, yet it is applied to the earlier mesh. That relies
    // on two builds from one triangulation ordering their vertices alike.
    CTriangulator::UpdatePositions(moved, mesh.Vertices(), pairs);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(mesh.Vertices()[i].position, moved.lines[0].points[size_t(pairs[i].point)]);
}

TEST(Triangulator, BuildMeshRefusesWhatItCannotIndex) {
    CFeatureLines source;
    source.lines.push_back({1, 0, {{0, 0}, {0, 10}, {10, 10}}});
    CTriangulator t;
    t.SetInput(source);
    t.Triangulate();
    CFormMesh2D mesh;
    CFeatureLines shortDestination;
    // Two points against the source's three leave one corner without a partner, so the build must
    // return 0 and keep the mesh empty.
    shortDestination.lines.push_back({1, 0, {{0, 0}, {0, 10}}});
    EXPECT_EQ(t.BuildMesh(source, shortDestination, mesh, RECT{0, 0, 10, 10}, 0, 1, 0, 1), 0);
    EXPECT_EQ(mesh.VertexCount(), 0);

    // More vertices than 16-bit indices reach.
    CFeatureLines many;
    // Sixteen bits address 65536 vertices, fewer than these 70000. Triangulate is not called for
    // this input, so the refusal must not depend on it.
    many.lines.push_back({0, 0, std::vector<CFPoint>(70000, CFPoint(1, 1))});
    t.SetInput(many);
    std::vector<CTriangulator::CVertexSource> pairs;
    EXPECT_EQ(t.BuildMesh(many, many, mesh, RECT{0, 0, 10, 10}, 0, 1, 0, 1, &pairs), 0);
    EXPECT_EQ(mesh.VertexCount(), 0);
    EXPECT_TRUE(pairs.empty());
}

TEST(RectClipper, ClipsAgainstEachSide) {
    struct Case {
        std::vector<CFPoint> polygon;
        CFRect rect;
        std::vector<CFPoint> expected;
    };
    auto rect = [](float l, float t, float r, float b) {
        CFRect f;
        f.SetRect(l, t, r, b);
        return f;
    };
    // In the second row the corner (4,4) lies inside the long side x + y = 10, so the whole square
    // remains. In the last row the slanted side follows y = 2 + (x + 5) / 10, giving 2.5 at x = 0
    // and 2.9 at x = 4.
    const Case cases[] = {
        {{{1, 1}, {3, 1}, {2, 3}}, rect(0, 0, 4, 4), {{1, 1}, {3, 1}, {2, 3}}},
        {{{0, 0}, {0, 10}, {10, 0}}, rect(0, 0, 4, 4), {{0, 0}, {0, 4}, {4, 4}, {4, 0}}},
        // The rectangle's corner lies on the long side and comes out twice.
        {{{0, 0}, {0, 10}, {10, 0}}, rect(0, 0, 5, 5), {{0, 0}, {0, 5}, {5, 5}, {5, 5}, {5, 0}}},
        {{{-5, 2}, {5, 2}, {5, 3}}, rect(0, 0, 4, 4), {{0, 2}, {4, 2}, {4, 2.9f}, {0, 2.5f}}},
    };
    for (const Case& c : cases) {
        const CClipPolygon source(c.polygon);
        CClipPolygon destination;
        CRectClipper clipper(source, destination);
        clipper.SetRect(c.rect);
        // Clip returns the number of points left. Stopping on a mismatch keeps the index loop
        // below within both lists.
        ASSERT_EQ(clipper.Clip(), int(c.expected.size()));
        ASSERT_EQ(destination.points.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(destination.points[i].x, c.expected[i].x, 1e-5f);
            EXPECT_NEAR(destination.points[i].y, c.expected[i].y, 1e-5f);
        }
    }
}

TEST(RectClipper, NothingLeftLeavesTheDestinationAlone) {
    const CClipPolygon source({{10, 10}, {20, 10}, {15, 20}});
    // The single point is a marker that shows whether the destination was written. Callers must go
    // by the returned 0, since old points remain in place.
    CClipPolygon destination({{1, 2}});
    CRectClipper clipper(source, destination);
    CFRect r;
    r.SetRect(0, 0, 4, 4);
    clipper.SetRect(r);
    EXPECT_EQ(clipper.Clip(), 0);
    EXPECT_EQ(destination.points, (std::vector<CFPoint>{{1, 2}}));
}

TEST(RectClipper, NanCountsAsInside) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Every ordered comparison with NaN is false, so this corner cannot be found beyond any side.
    // Only the count is checked, because NaN does not equal itself.
    const CClipPolygon source({{1, 1}, {nan, 2}, {2, 3}});
    CClipPolygon destination;
    CRectClipper clipper(source, destination);
    CFRect r;
    r.SetRect(0, 0, 4, 4);
    clipper.SetRect(r);
    EXPECT_EQ(clipper.Clip(), 3);
}

TEST(ClipTriangleToRect, TrianglesOfWhatRemains) {
    struct Case {
        CFPoint a, b, c;
        CFRect rect;
        int triangles; // -1: any number
        double area;
    };
    auto rect = [](float l, float t, float r, float b) {
        CFRect f;
        f.SetRect(l, t, r, b);
        return f;
    };
    // A remainder of n corners gives n - 2 triangles: the square gives 2 and the pentagon 3. In
    // the pentagon row the cut-off corner at (7,7) has legs of 4 and area 8, leaving 25 - 8 = 17.
    const Case cases[] = {
        {{0, 0}, {10, 0}, {0, 10}, rect(0, 0, 4, 4), 2, 16},
        {{0, 0}, {10, 0}, {0, 10}, rect(0, 0, 20, 20), 1, 50},
        {{0, 0}, {10, 0}, {0, 10}, rect(20, 20, 30, 30), 0, 0},
        // The long side cuts the square's corner (3..7, 3..7) off: a pentagon.
        {{0, 0}, {10, 0}, {0, 10}, rect(2, 2, 7, 7), 3, 25 - 8},
        // A zero-size rectangle leaves nothing of any area.
        {{0, 0}, {10, 0}, {0, 10}, rect(2, 2, 2, 2), -1, 0},
    };
    for (const Case& c : cases) {
        // Appended after what the list held.
        std::vector<CClipPolygon> out(1);
        ClipTriangleToRect(c.a, c.b, c.c, c.rect, out);
        if (c.triangles >= 0) {
            EXPECT_EQ(int(out.size()) - 1, c.triangles);
        }
        // The preset entry is no triangle, and TotalArea would read three points from it.
        out.erase(out.begin());
        EXPECT_NEAR(TotalArea(out), c.area, 1e-3);
    }
}

TEST(MeshFace, NormalFollowsTheIndexOrder) {
    const CVector3 positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    CMeshFace face;
    // A face whose indices were never set must keep its zero normal.
    face.ComputeNormal(positions, 3);
    EXPECT_TRUE(face.normal == CVector3(0, 0, 0));
    // The sides (1,0,0) and (0,1,0) have the cross product (0,0,1); swapping the last two indices
    // further down reverses it.
    face.indices = std::array<int32_t, 3>{0, 1, 2};
    face.ComputeNormal(positions, 3);
    EXPECT_TRUE(face.normal == CVector3(0, 0, 1));
    face.indices = std::array<int32_t, 3>{0, 2, 1};
    face.ComputeNormal(positions, 3);
    EXPECT_TRUE(face.normal == CVector3(0, 0, -1));
    // An index outside the positions keeps the normal.
    face.indices = std::array<int32_t, 3>{0, 2, 3};
    // Index 3 is one past the three positions. The check relies on the normal left by the previous
    // step, so these steps must stay in order.
    face.ComputeNormal(positions, 3);
    EXPECT_TRUE(face.normal == CVector3(0, 0, -1));
}

} // namespace
