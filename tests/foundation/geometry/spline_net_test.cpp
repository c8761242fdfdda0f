/*
 * Checks the conversion of cubic B-spline curves and nets of points into Bezier form. Curves are
 * compared with an independent evaluation of the same spline at several parameters per piece. Nets
 * are checked for their output size, for what happens with unusable input, and, in the
 * interpolating form, for passing through the given points. Neighbouring Bezier pieces share their
 * end point, so a run of m pieces has 3m + 1 points along an axis, and piece s starts at index 3s.
 */
#include "foundation/geometry/spline_net.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// De Boor's evaluation of the cubic B-spline of the points over knots at u,
// the reference the Bezier pieces must retrace.
CFPoint DeBoor(const std::vector<CFPoint>& p, const std::vector<float>& knots, float u) {
    const int n = int(p.size());
    int k = 3;
    // Finds the span holding u. Using <= steps over repeated knots, and the bound on k keeps the
    // end of the curve in the last span. With knots 0 0 0 0 1 2 2 3 3 3 3, seven points and u = 2,
    // k goes from 3 to 6, the span from 2 to 3.
    while (k + 1 < n && knots[size_t(k) + 1] <= u)
        ++k;
    CFPoint d[4];
    for (int j = 0; j < 4; ++j)
        d[j] = p[size_t(k - 3 + j)];
    for (int r = 1; r <= 3; ++r) {
        // Runs downwards because d[j - 1] must still hold the value of the previous round.
        for (int j = 3; j >= r; --j) {
            const int i = k - 3 + j;
            const float span = knots[size_t(i + 4 - r)] - knots[size_t(i)];
            // Repeated knots can give a span of zero length, which must not be divided by.
            const float a = span > 0 ? (u - knots[size_t(i)]) / span : 0;
            d[j] = d[j - 1] * (1 - a) + d[j] * a;
        }
    }
    return d[3];
}

// Evaluates one cubic piece from the four points starting at q, with t from 0 to 1.
CFPoint Bezier(const CFPoint* q, float t) {
    const float s = 1 - t;
    return q[0] * (s * s * s) + q[1] * (3 * s * s * t) + q[2] * (3 * s * t * t) +
           q[3] * (t * t * t);
}

std::vector<CFPoint> Wavy(int n) {
    std::vector<CFPoint> p;
    for (int i = 0; i < n; ++i)
        p.emplace_back(float(10 * i), float(std::sin(i * 1.3) * 25));
    return p;
}

} // namespace

TEST(BSplineToBezier, PiecesRetraceTheSpline) {
    struct Case {
        const char* what;
        int n;
        std::vector<float> knots; // empty: clamped uniform
    };
    const Case cases[] = {
        {"four points, one piece", 4, {}},
        {"five points", 5, {}},
        {"nine points", 9, {}},
        {"uneven spans", 6, {0, 0, 0, 0, 0.5f, 3, 4, 4, 4, 4}},
        {"a double knot", 7, {0, 0, 0, 0, 1, 2, 2, 3, 3, 3, 3}},
        {"a triple knot: already Bezier there", 7, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        const std::vector<CFPoint> p = Wavy(c.n);
        const std::vector<float> knots = c.knots.empty() ? ClampedUniformKnots(c.n) : c.knots;
        std::vector<CFPoint> bezier;
        BSplineToBezier(p.data(), c.n, knots, bezier);
        std::vector<float> breaks;
        // The curve's range runs from knot 3 to knot n, and each distinct value in it bounds a
        // piece. The double knot case has 0 1 2 2 3 there, so three pieces and 10 points.
        for (size_t i = 3; i <= size_t(c.n); ++i)
            if (breaks.empty() || knots[i] > breaks.back())
                breaks.push_back(knots[i]);
        ASSERT_EQ(bezier.size(), 3 * (breaks.size() - 1) + 1) << c.what;
        EXPECT_EQ(bezier.front(), p.front()) << c.what;
        EXPECT_EQ(bezier.back(), p.back()) << c.what;
        for (size_t s = 0; s + 1 < breaks.size(); ++s) {
            // t stops short of 1: the start of the next piece covers the joint, and the check on
            // the last point covers the end.
            for (float t : {0.0f, 0.3f, 0.5f, 0.9f}) {
                const CFPoint want = DeBoor(p, knots, breaks[s] + (breaks[s + 1] - breaks[s]) * t);
                const CFPoint got = Bezier(&bezier[3 * s], t);
                EXPECT_NEAR(got.x, want.x, 1e-3f) << c.what << " piece " << s << " at " << t;
                EXPECT_NEAR(got.y, want.y, 1e-3f) << c.what << " piece " << s << " at " << t;
            }
        }
    }
}

TEST(SplineNet, BezierNetSizesAndFallbacks) {
    struct Case {
        const char* what;
        int columns, rows;
        size_t pointCount;
        std::vector<float> knotsU;
        bool ok;
        int outColumns, outRows;
    };
    // An axis of n points, n at least 4, has n - 3 pieces and so 3(n - 3) + 1 output points: 6
    // gives 10 and 7 gives 13. Two or three points are raised to a single cubic of 4. A knot
    // vector needs n + 4 entries that do not decrease; otherwise the uniform one is used and the
    // call still succeeds.
    const Case cases[] = {
        {"4 x 4", 4, 4, 16, {}, true, 4, 4},
        {"6 x 5", 6, 5, 30, {}, true, 10, 7},
        {"2 x 2 raised to a cubic", 2, 2, 4, {}, true, 4, 4},
        {"3 x 7", 3, 7, 21, {}, true, 4, 13},
        {"unusable knots take the uniform vector",
         5,
         4,
         20,
         {0, 1, 0, 0, 0, 0, 0, 0, 0},
         true,
         7,
         4},
        {"knots of the wrong length", 5, 4, 20, {0, 0, 0, 0, 1, 1, 1, 1}, true, 7, 4},
        {"one column", 1, 4, 4, {}, false, 0, 0},
        {"points missing", 4, 4, 15, {}, false, 0, 0},
        {"too many columns",
         CSplineNet::kMaxAxisPoints + 1,
         2,
         size_t(CSplineNet::kMaxAxisPoints + 1) * 2,
         {},
         false,
         0,
         0},
    };
    for (const Case& c : cases) {
        CSplineNet net;
        net.columns = c.columns;
        net.rows = c.rows;
        net.points.assign(c.pointCount, CFPoint(1, 2));
        net.knotsU = c.knotsU;
        std::vector<CFPoint> out;
        // Neither value is a possible result, so a failing call has to write the zeros itself.
        int columns = -1, rows = -1;
        EXPECT_EQ(net.ConvertToBezierNet(out, columns, rows), c.ok) << c.what;
        EXPECT_EQ(columns, c.outColumns) << c.what;
        EXPECT_EQ(rows, c.outRows) << c.what;
        EXPECT_EQ(out.size(), size_t(c.outColumns) * size_t(c.outRows)) << c.what;
    }
}

TEST(SplineNet, InterpolatingNetPassesThroughEveryPoint) {
    CSplineNet net;
    net.columns = 5;
    net.rows = 3;
    for (int r = 0; r < net.rows; ++r)
        for (int c = 0; c < net.columns; ++c)
            net.points.emplace_back(float(c * 30 + r * 7), float(r * 40 + (c % 2) * 9));
    std::vector<CFPoint> out;
    int columns = 0, rows = 0;
    ASSERT_TRUE(net.ConvertToInterpolatingNet(out, columns, rows));
    ASSERT_EQ(columns, 13);
    ASSERT_EQ(rows, 7);
    // Along an axis n points are joined by n - 1 pieces, hence 13 by 7, and given point (r, c)
    // lands at row 3r, column 3c. For r = 1, c = 1 that is index 3 * 13 + 3 = 42.
    for (int r = 0; r < net.rows; ++r)
        for (int c = 0; c < net.columns; ++c)
            EXPECT_EQ(out[size_t(3 * r * columns + 3 * c)], net.points[size_t(r * 5 + c)]);
    // Each row is a smooth curve through its points, so the handles on
    // either side of an inner point are collinear with it (the middle row,
    // at the second point).
    ASSERT_EQ(out.size(), size_t(columns * rows));
    const CFPoint& before = out[size_t(3 * columns + 2)];
    const CFPoint& at = out[size_t(3 * columns + 3)];
    const CFPoint& after = out[size_t(3 * columns + 4)];
    const CFPoint u = at - before, v = after - at;
    // The cross product of the two handle vectors vanishes when they are parallel.
    EXPECT_NEAR(u.x * v.y - u.y * v.x, 0.0f, 1e-2f);
}
