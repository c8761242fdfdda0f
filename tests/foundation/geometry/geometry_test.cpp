/*
 * Exercises the 2D and 3D geometry helpers with small hand-worked inputs: conversion to integers,
 * vectors, rectangles, line and segment crossings, triangles, nearest points and Bezier curves.
 * The tests share no state, so they can run in any order. Many of the functions return an int
 * status and write their point or parameters through a reference, so the tests look at both,
 * including what the output holds when the status is 0. The rectangle tests also go through a
 * CArchive over a memory file to fix the stored order of the fields.
 */
#include "foundation/geometry/geometry.h"
#include "foundation/io/archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

std::vector<float> ArchivedFloats(const CFRect& r) {
    // The bytes are read while this archive is still open, so the floats must already have reached
    // the file. The byte count has to be a multiple of 4, because the vector is sized in whole
    // floats while the copy takes every byte.
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << r;
    std::vector<float> out(file.Bytes().size() / 4);
    std::memcpy(out.data(), file.Bytes().data(), file.Bytes().size());
    return out;
}

TEST(Geometry, FPointToPointTruncatesTowardZeroAndSaturates) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        CFPoint in;
        POINT out;
    };
    // Each coordinate converts on its own: a NaN in x gives 0 there while 3.5 in y still becomes
    // 3. Just below 2^31 floats are 128 apart, which makes 2147483520 the largest one that fits.
    const Case cases[] = {
        {{2.7f, -2.7f}, {2, -2}},
        {{-0.5f, 0.5f}, {0, 0}},
        {{nan, 3.5f}, {0, 3}},
        {{-9.9f, nan}, {-9, 0}},
        {{1e20f, -1e20f}, {kMax, kMin}},
        {{-1e20f, 1e20f}, {kMin, kMax}},
        {{inf, -inf}, {kMax, kMin}},
        // 2^31 is the first float beyond int32; the float below it converts.
        {{2147483648.0f, -2147483648.0f}, {kMax, kMin}},
        {{2147483520.0f, -2147483520.0f}, {2147483520, -2147483520}},
    };
    for (const Case& c : cases) {
        const POINT p = FPointToPoint(c.in);
        EXPECT_EQ(p.x, c.out.x) << c.in.x;
        EXPECT_EQ(p.y, c.out.y) << c.in.y;
    }
}

TEST(Geometry, NormalizeLeavesTinyVectorsAlone) {
    // A zero vector has no direction, and dividing by its length would give NaN. A length of 1e-9
    // is treated the same way, while (3, 4) has length 5 and becomes (0.6, 0.8).
    for (CFPoint p : {CFPoint(0, 0), CFPoint(1e-9f, 0)}) {
        const CFPoint before = p;
        p.Normalize();
        EXPECT_EQ(p, before);
    }
    CFPoint p(3, 4);
    p.Normalize();
    EXPECT_NEAR(p.x, 0.6f, 1e-6f);
    EXPECT_NEAR(p.y, 0.8f, 1e-6f);
}

TEST(Geometry, Vector3EqualityTolerance) {
    // The two values bracket the tolerance: a gap of 0.00009 still compares equal, 0.0001 no
    // longer does.
    EXPECT_TRUE(CVector3(0, 0, 0) == CVector3(0.00009f, 0, 0));
    EXPECT_FALSE(CVector3(0, 0, 0) == CVector3(0.0001f, 0, 0));
}

TEST(Geometry, Vector3ArithmeticCarriesLeftW) {
    CVector3 a(1, 2, 3), b(4, 5, 6);
    a.w = 7;
    b.w = 9;
    // A sum of the w values would be 16 and a difference -2; both operators keep the left 7
    // instead, and scaling resets w to 0.
    EXPECT_EQ((a + b).w, 7);
    EXPECT_EQ((a - b).w, 7);
    EXPECT_EQ((a * 2).w, 0);
    CVector3 c;
    Vector3Cross(CVector3(1, 0, 0), CVector3(0, 1, 0), c);
    EXPECT_TRUE(c == CVector3(0, 0, 1));
}

TEST(Geometry, RectArchivesLeftRightTopBottom) {
    const CFRect r(RECT{10, 20, 30, 40});
    // RECT lists left, top, right, bottom, so the archive order swaps the middle two values: 10,
    // 20, 30, 40 is stored as 10, 30, 20, 40.
    EXPECT_EQ(ArchivedFloats(r), (std::vector<float>{10, 30, 20, 40}));
    CMemFile file;
    {
        // The inner scope ends the writing archive before the file is rewound and a second archive
        // reads from it.
        CArchive out(&file, CArchive::store);
        out << r;
    }
    file.Seek(0);
    CArchive in(&file, CArchive::load);
    CFRect back;
    in >> back;
    EXPECT_TRUE(in.IsOk());
    EXPECT_EQ(back, r);
}

TEST(Geometry, BoundingRectOfOnePointIsDegenerate) {
    const CFPoint p(3, -4);
    // Bounds that started from (0, 0) would give left 0 and bottom 0 here, so the result shows
    // that they start from the first point.
    const CFRect r = BoundingRectOfPoints(&p, 1);
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.top, -4);
    EXPECT_EQ(r.bottom, -4);
}

TEST(Geometry, ScaleRectRoundsHalfAwayFromZero) {
    // A factor of 2.5 puts every product exactly on a half. Truncation or rounding to even would
    // both give 2, -2, 12 and -12.
    RECT r{1, -1, 5, -5};
    ScaleRect(r, 2.5f);
    EXPECT_EQ(r.left, 3);   // 2.5
    EXPECT_EQ(r.top, -3);   // -2.5
    EXPECT_EQ(r.right, 13); // 12.5
    EXPECT_EQ(r.bottom, -13);
}

TEST(Geometry, IntersectLinesParallelGivesCentre) {
    CFPoint out;
    // Parallel lines return 0 but still write a point, the mean of the four end points: x = (0 + 4
    // + 0 + 4) / 4 = 2 and y = (0 + 0 + 2 + 2) / 4 = 1.
    EXPECT_EQ(IntersectLines(CFPoint(0, 0), CFPoint(4, 0), CFPoint(0, 2), CFPoint(4, 2), out), 0);
    EXPECT_FLOAT_EQ(out.x, 2);
    EXPECT_FLOAT_EQ(out.y, 1);
    EXPECT_EQ(IntersectLines(CFPoint(0, 0), CFPoint(4, 4), CFPoint(0, 4), CFPoint(4, 0), out), 1);
    EXPECT_NEAR(out.x, 2, 1e-5);
    EXPECT_NEAR(out.y, 2, 1e-5);
}

TEST(Geometry, SegmentCrossPointRejectsEndPoints) {
    // The start value (-1, -1) makes a write visible. Segments that only touch at (2, 2) return 0
    // and leave it alone; the crossing diagonals meet at (1, 1).
    CFPoint out(-1, -1);
    EXPECT_EQ(SegmentCrossPoint(0, 0, 2, 2, CFPoint(2, 2), CFPoint(4, 0), out), 0);
    EXPECT_EQ(out, CFPoint(-1, -1));
    EXPECT_EQ(SegmentCrossPoint(0, 0, 2, 2, CFPoint(0, 2), CFPoint(2, 0), out), 1);
    EXPECT_NEAR(out.x, 1, 1e-6);
}

TEST(Geometry, SegmentIntersectParamsSharedEnds) {
    struct Case {
        CFPoint a, b, c, d;
        float s, u;
    };
    const Case cases[] = {
        {{0, 0}, {1, 0}, {0, 0}, {0, 1}, 0, 0},
        {{0, 0}, {1, 0}, {0, 1}, {0, 0}, 0, 1},
        {{0, 0}, {1, 0}, {1, 0}, {1, 1}, 1, 0},
        {{0, 0}, {1, 0}, {1, 1}, {1, 0}, 1, 1},
    };
    // Unlike SegmentCrossPoint, shared ends count as a hit here. s runs along a-b and u along c-d,
    // each from 0 at the first point to 1 at the second, and the ends must come out exactly.
    for (const Case& c : cases) {
        float s = -1, u = -1;
        EXPECT_EQ(SegmentIntersectParams(c.a, c.b, c.c, c.d, s, u), 1);
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(u, c.u);
    }
    float s, u;
    // The second line passes through (0, 0), so s would be 0, but that point lies at u = -5,
    // outside its segment.
    EXPECT_EQ(
        SegmentIntersectParams(CFPoint(0, 0), CFPoint(1, 0), CFPoint(5, 5), CFPoint(6, 6), s, u),
        0);
}

TEST(Geometry, SegmentIntersectionAlwaysWritesLinePoint) {
    CFPoint out;
    // The lines cross at (3, 0), outside the first segment.
    EXPECT_EQ(SegmentIntersection(CFPoint(0, 0), CFPoint(1, 0), CFPoint(3, -1), CFPoint(3, 1), out),
              0);
    EXPECT_NEAR(out.x, 3, 1e-5);
    EXPECT_EQ(SegmentIntersection(CFPoint(0, 0), CFPoint(4, 0), CFPoint(3, -1), CFPoint(3, 1), out),
              1);
}

TEST(Geometry, PointInTriangleExcludesEdgesForBothWindings) {
    const CFPoint a(0, 0), b(10, 0), c(0, 10);
    // Swapping b and c reverses the winding, so a test that accepts only one sign of the edge
    // products would fail in one of the two passes. The point (5, 0) lies on edge a-b.
    for (bool flip : {false, true}) {
        const CFPoint& q = flip ? c : b;
        const CFPoint& r = flip ? b : c;
        EXPECT_EQ(IsPointInTriangle(a, q, r, CFPoint(2, 2)), 1);
        EXPECT_EQ(IsPointInTriangle(a, q, r, a), 0);
        EXPECT_EQ(IsPointInTriangle(a, q, r, CFPoint(5, 0)), 0);
        EXPECT_EQ(IsPointInTriangle(a, q, r, CFPoint(20, 20)), 0);
    }
    const CFPoint tri[3] = {a, b, c};
    EXPECT_EQ(IsXYInTriangle(tri, 1, 1), 1);
}

TEST(Geometry, SegmentBoxAndCollinearOverlap) {
    // The cases fit one rule: the point is in the box and strictly inside it on at least one axis.
    // (0, 0) sits on a bound on both axes.
    EXPECT_EQ(IsPointInSegmentBox(0, 0, 0, 0, 4, 4), 0);
    EXPECT_EQ(IsPointInSegmentBox(2, 2, 0, 0, 4, 4), 1);
    EXPECT_EQ(IsPointInSegmentBox(2, 4, 0, 0, 4, 4), 1); // y on a bound, x strictly inside
    EXPECT_EQ(IsPointInSegmentBox(4, 4, 4, 0, 0, 4), 0); // corner of the box but no end point
    // Overlapping collinear pieces.
    EXPECT_EQ(CollinearOverlap(0, 0, 4, 0, 2, 0, 6, 0), 1);
    // The first lies inside the second.
    EXPECT_EQ(CollinearOverlap(1, 0, 2, 0, 0, 0, 6, 0), -1);
    // Not collinear.
    EXPECT_EQ(CollinearOverlap(0, 1, 4, 1, 0, 0, 6, 0), -1);
}

TEST(Geometry, NearestPointOnSegmentClamps) {
    CFPoint out;
    // The return value is the distance and out the nearest point. (-3, 4) projects before the
    // start, so it clamps to (0, 0) at distance 5.
    EXPECT_FLOAT_EQ(NearestPointOnSegment(CFPoint(-3, 4), CFPoint(0, 0), CFPoint(10, 0), out), 5);
    EXPECT_EQ(out, CFPoint(0, 0));
    EXPECT_FLOAT_EQ(NearestPointOnSegment(CFPoint(5, 2), CFPoint(0, 0), CFPoint(10, 0), out), 2);
    EXPECT_EQ(out, CFPoint(5, 0));
    // Zero-length segments give their end point, never NaN.
    EXPECT_FLOAT_EQ(NearestPointOnSegment(CFPoint(3, 4), CFPoint(0, 0), CFPoint(0, 0), out), 5);
    EXPECT_FLOAT_EQ(ProjectPointOnLine(CFPoint(3, 4), CFPoint(0, 0), CFPoint(0, 0), out), 5);
}

TEST(Geometry, SplitCubicHeadAndTailMeet) {
    const CFPoint c[4] = {{0, 0}, {1, 3}, {3, 3}, {4, 0}};
    CFPoint head[4], tail[4];
    SplitCubicBezierHead(c, head, 0.25f);
    SplitCubicBezierTail(c, tail, 0.25f);
    // The ends and the shared split point are compared without a tolerance, so head and tail must
    // arrive at the same point for t = 0.25.
    EXPECT_EQ(head[0], c[0]);
    EXPECT_EQ(tail[3], c[3]);
    EXPECT_EQ(head[3], tail[0]);
    // The tail may overwrite its input.
    CFPoint same[4] = {c[0], c[1], c[2], c[3]};
    SplitCubicBezierTail(same, same, 0.25f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(same[i], tail[i]);
}

TEST(Geometry, FindCubicRootFindsCrossing) {
    // Explicit cubic through values -1, -1, 1, 1: crosses at t = 0.5.
    const CFPoint curve[4] = {{0, -1}, {1.0f / 3, -1}, {2.0f / 3, 1}, {1, 1}};
    // Only y is searched for a zero. The control x values are a third apart, which makes x equal
    // to t.
    EXPECT_NEAR(FindCubicRoot(curve, 0, 1), 0.5f, 0.01f);
    const CFPoint positive[4] = {{0, 1}, {1.0f / 3, 2}, {2.0f / 3, 2}, {1, 1}};
    // A Bezier curve stays within the range of its control values, here 1 to 2, so it never
    // reaches 0 and the result is -1.
    EXPECT_EQ(FindCubicRoot(positive, 0, 1), -1.0f);
    // A curve lying on the axis over its whole length terminates.
    const CFPoint flat[4] = {{0, 0}, {1.0f / 3, 0}, {2.0f / 3, 0}, {1, 0}};
    // Every t is a root here, so any value in 0 to 1 is accepted, as is -1.
    const float r = FindCubicRoot(flat, 0, 1);
    EXPECT_TRUE(r == -1.0f || (r >= 0 && r <= 1));
}

TEST(Geometry, QuadBezierDistance) {
    CFPoint out;
    const CFPoint p0(0, 0), p1(5, 10), p2(10, 0);
    // Beyond an end: that end point wins.
    EXPECT_FLOAT_EQ(QuadBezierDistance(CFPoint(-3, -4), p0, p1, p2, out), 5);
    EXPECT_EQ(out, p0);
    // Above the apex (5, 5) of the curve.
    const float d = QuadBezierDistance(CFPoint(5, 8), p0, p1, p2, out);
    // At t = 0.5 the curve is at 0.5 * (5, 10) + 0.25 * (10, 0) = (5, 5), 3 below the query point.
    // The wider tolerances accept an approximate minimum.
    EXPECT_NEAR(d, 3, 0.05);
    EXPECT_NEAR(out.x, 5, 0.1);
    EXPECT_NEAR(out.y, 5, 0.05);
    // Evenly spaced collinear control points: the segment itself.
    EXPECT_NEAR(
        QuadBezierDistance(CFPoint(5, 2), CFPoint(0, 0), CFPoint(5, 0), CFPoint(10, 0), out), 2,
        1e-5);
}

} // namespace
