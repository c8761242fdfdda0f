/*
 * Checks union, difference and grouped union of polygon lists by measuring the results instead of
 * comparing vertices, whose order and starting point are left open. The operations work in place:
 * the list passed in holds the operands and comes back holding the result, so each case runs on a
 * copy. Area and outline count catch most mistakes, and winding numbers at chosen points show
 * where the holes are. The last test feeds in coordinates that cannot be used and expects false
 * with the list as it was.
 */
#include "foundation/geometry/polygon_booleans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// The corners run (l, t), (r, t), (r, b), (l, b), which gives a positive SignedArea: 100 for
// Rect(0, 0, 10, 10).
CFloatPolygon Rect(float l, float t, float r, float b) {
    return CFloatPolygon({{l, t}, {r, t}, {r, b}, {l, b}});
}

CFloatPolygon Reversed(CFloatPolygon p) {
    p.Reverse();
    return p;
}

CFloatPolygon RegularPolygon(CFPoint centre, float radius, int n) {
    std::vector<CFPoint> points;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        points.emplace_back(centre.x + radius * float(std::cos(a)),
                            centre.y + radius * float(std::sin(a)));
    }
    return CFloatPolygon(std::move(points));
}

// The polygon is n triangles of area r * r * sin(2 pi / n) / 2 about the centre. Using pi * r * r
// instead would be off by far more than the tolerance.
double RegularPolygonArea(float radius, int n) {
    return 0.5 * n * radius * radius * std::sin(2 * std::numbers::pi / n);
}

// Shoelace sum, with the last point joined back to the first. The products are taken in double
// because float would lose digits when large terms cancel. An empty polygon gives 0.
double SignedArea(const CClipPolygon& p) {
    double sum = 0;
    for (size_t i = 0; i < p.points.size(); ++i) {
        const CFPoint& a = p.points[i];
        const CFPoint& b = p.points[(i + 1) % p.points.size()];
        sum += double(a.x) * b.y - double(b.x) * a.y;
    }
    return sum / 2;
}

// Outer outlines and holes turn opposite ways, so the total of the signed
// areas is the covered area, up to the sign.
double CoveredArea(const CFloatPolygonList& list) {
    double sum = 0;
    for (const CFloatPolygon& p : list)
        sum += SignedArea(p);
    return std::fabs(sum);
}

// Counts the edges that cross the horizontal line through q at a greater x: +1 where y grows along
// the edge, -1 where it falls. Zero means q is outside or in a hole. A link between an outline and
// its hole is walked once each way, so its two crossings cancel.
int Winding(const CClipPolygon& p, CFPoint q) {
    int w = 0;
    for (size_t i = 0; i < p.points.size(); ++i) {
        const CFPoint& a = p.points[i];
        const CFPoint& b = p.points[(i + 1) % p.points.size()];
        const double cross = double(b.x - a.x) * (q.y - a.y) - double(q.x - a.x) * (b.y - a.y);
        // The test takes in the lower y of an edge and leaves out the upper one, so a vertex level
        // with q is not counted for both of its edges and a horizontal edge is not counted at all.
        if (a.y <= q.y && b.y > q.y && cross > 0)
            ++w;
        else if (b.y <= q.y && a.y > q.y && cross < 0)
            --w;
    }
    return w;
}

// Vertices snap to a thousandth of a unit: the area moves by a few
// millionths of itself at most.
double Tolerance(double area) {
    return 0.01 + area * 1e-5;
}

// One row of a table: the input list, the area the result must cover and the number of polygons it
// must hold. For the difference test the list is what gets taken away from the square.
struct BooleanCase {
    const char* name;
    CFloatPolygonList list;
    double area;
    size_t outlines;
};

// Overlaps count once whichever way the operands turn: two squares of 100 sharing 25 cover 175,
// also when one is reversed. Holes come back here as separate polygons, unlike in the difference
// and group tests.
TEST(PolygonBooleans, UnionAreas) {
    const BooleanCase cases[] = {
        {"overlapping squares", {Rect(0, 0, 10, 10), Rect(5, 5, 15, 15)}, 175, 1},
        {"turning both ways", {Rect(0, 0, 10, 10), Reversed(Rect(5, 5, 15, 15))}, 175, 1},
        {"apart", {Rect(0, 0, 10, 10), Rect(20, 0, 30, 10)}, 200, 2},
        {"one inside the other",
         {RegularPolygon({50, 50}, 40, 64), Rect(45, 45, 55, 55)},
         RegularPolygonArea(40, 64),
         1},
        // Four bars make a frame: its outer outline and its hole come back
        // as outlines of their own.
        {"frame",
         {Rect(0, 0, 30, 10), Rect(0, 20, 30, 30), Rect(0, 0, 10, 30), Rect(20, 0, 30, 30)},
         800,
         2},
        // The triangle's corner square (5..10)^2 lies under the square.
        {"triangle on a square",
         {Rect(0, 0, 10, 10), CFloatPolygon({{5, 5}, {15, 5}, {5, 15}})},
         100 + 50 - 25,
         1},
    };
    for (const BooleanCase& c : cases) {
        CFloatPolygonList list = c.list;
        ASSERT_TRUE(UnionPolygonList(list)) << c.name;
        EXPECT_NEAR(CoveredArea(list), c.area, Tolerance(c.area)) << c.name;
        EXPECT_EQ(list.size(), c.outlines) << c.name;
    }
}

// Here a hole does not add to the outline count, because it is linked into the polygon around it.
// The island case therefore gives two: the outer ring with its hole, and the inner square of 100.
// Taking everything away is a success with an empty list, not a failure.
TEST(PolygonBooleans, DifferenceAreas) {
    const CFloatPolygon square = Rect(0, 0, 30, 30);
    const BooleanCase cases[] = {
        {"nothing taken", {}, 900, 1},
        {"one hole", {Rect(10, 10, 20, 20)}, 800, 1},
        {"two holes", {Rect(3, 3, 8, 8), Rect(20, 10, 25, 20)}, 900 - 25 - 50, 1},
        {"cut in two", {Rect(10, -5, 15, 40)}, 750, 2},
        // A frame taken out leaves a ring with a hole and an island in it.
        {"island",
         {Rect(5, 5, 25, 10), Rect(5, 20, 25, 25), Rect(5, 5, 10, 25), Rect(20, 5, 25, 25)},
         900 - 400 + 100,
         2},
        {"everything", {Rect(-1, -1, 31, 31)}, 0, 0},
        {"circle hole", {RegularPolygon({15, 15}, 10, 48)}, 900 - RegularPolygonArea(10, 48), 1},
    };
    for (const BooleanCase& c : cases) {
        CFloatPolygonList list = c.list;
        ASSERT_TRUE(SubtractPolygonList(list, square)) << c.name;
        EXPECT_NEAR(CoveredArea(list), c.area, Tolerance(c.area)) << c.name;
        EXPECT_EQ(list.size(), c.outlines) << c.name;
    }
    // The subject is shared by all cases, so it must come through them unchanged.
    EXPECT_EQ(square.points, Rect(0, 0, 30, 30).points);
}

TEST(PolygonBooleans, HolesAreLinkedIntoTheirOutline) {
    CFloatPolygonList list = {Rect(5, 5, 10, 10), Rect(18, 12, 24, 20)};
    ASSERT_TRUE(SubtractPolygonList(list, Rect(0, 0, 30, 30)));
    ASSERT_EQ(list.size(), 1u);
    const CFloatPolygon& outline = list[0];
    // One outline that covers the ring and leaves both holes out.
    EXPECT_EQ(std::abs(Winding(outline, {2, 2})), 1);
    EXPECT_EQ(std::abs(Winding(outline, {27, 15})), 1);
    EXPECT_EQ(Winding(outline, {7, 7}), 0);
    EXPECT_EQ(Winding(outline, {20, 15}), 0);
    EXPECT_EQ(Winding(outline, {40, 15}), 0);
}

TEST(PolygonBooleans, UnitePolygonGroups) {
    // The last two are the new group; the two-point polygon is dropped.
    CFloatPolygonList list = {Rect(0, 0, 10, 10), CFloatPolygon({{50, 50}, {60, 60}}),
                              Rect(5, 0, 15, 10), Rect(100, 100, 101, 101)};
    // The second argument counts the polygons at the end of the list that form the new group.
    ASSERT_TRUE(UnitePolygonGroups(list, 2));
    EXPECT_NEAR(CoveredArea(list), 150 + 1, 0.01);
    EXPECT_EQ(list.size(), 2u);

    // k = 0: everything in the first group still unites.
    CFloatPolygonList one = {Rect(0, 0, 10, 10), Rect(5, 5, 15, 15)};
    ASSERT_TRUE(UnitePolygonGroups(one, 0));
    EXPECT_NEAR(CoveredArea(one), 175, 0.01);

    // Closing a frame makes a hole, linked into the outline.
    CFloatPolygonList frame = {Rect(0, 0, 30, 10), Rect(0, 20, 30, 30), Rect(0, 0, 10, 30),
                               Rect(20, 0, 30, 30)};
    ASSERT_TRUE(UnitePolygonGroups(frame, 1));
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_NEAR(CoveredArea(frame), 800, 0.01);
    EXPECT_EQ(Winding(frame[0], {15, 15}), 0);
}

TEST(PolygonBooleans, FailureKeepsTheSelection) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const CFloatPolygonList broken[] = {
        {Rect(0, 0, 10, 10), CFloatPolygon({{0, 0}, {nan, 1}, {2, 2}})},
        {Rect(0, 0, 10, 10), Rect(0, 0, 1e20f, 1e20f)},
        {Rect(0, 0, 10, 10), Rect(0, 0, std::numeric_limits<float>::infinity(), 5)},
    };
    for (const CFloatPolygonList& input : broken) {
        CFloatPolygonList list = input;
        EXPECT_FALSE(UnionPolygonList(list));
        ASSERT_EQ(list.size(), input.size());
        // Only the first polygon is compared point by point: the second may hold a NaN, which is
        // not equal even to itself.
        EXPECT_EQ(list[0].points, input[0].points);
        EXPECT_FALSE(UnitePolygonGroups(list, 1));
        EXPECT_EQ(list.size(), input.size());
        EXPECT_FALSE(SubtractPolygonList(list, Rect(0, 0, 5, 5)));
        EXPECT_EQ(list.size(), input.size());
    }
    CFloatPolygonList list = {Rect(0, 0, 1, 1)};
    // Now the bad coordinate is in the subject, while the list itself is good.
    EXPECT_FALSE(SubtractPolygonList(list, CFloatPolygon({{0, 0}, {nan, 0}, {1, 1}})));
    EXPECT_EQ(list.size(), 1u);
}

} // namespace
