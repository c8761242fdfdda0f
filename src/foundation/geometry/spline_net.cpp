/*
 * Turns a net of surface points into a net of cubic Bezier points one axis at a time: the rows go
 * into a temporary net, then the columns of that net give the result. The B-spline reading runs
 * through ConvertLines, which picks the knots, raises short lines to cubics and has
 * BSplineToBezier insert knots. The interpolating reading ignores the knots and fits splines over
 * intervals shared along each axis. Both clear their outputs before checking the counts, so a
 * refused net leaves them empty and zero.
 */
#include "foundation/geometry/spline_net.h"

#include "foundation/geometry/bicubic_patch.h"
#include "foundation/geometry/tone_curve.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kDegree = 3;

bool AxisInRange(int n, int minimum) {
    return n >= minimum && n <= CSplineNet::kMaxAxisPoints;
}

bool PointCountMatches(const CSplineNet& net, int minimum) {
    return AxisInRange(net.columns, minimum) && AxisInRange(net.rows, minimum) &&
           net.points.size() == size_t(net.columns) * size_t(net.rows);
}

// Whether knots can drive the conversion of n points: n + 4 finite,
// non-decreasing values, four equal at each end of a domain of non-zero
// length, no interior value more than three times. Anything else (a stored
// vector is not to be trusted) takes the clamped uniform vector.
bool UsableKnots(const std::vector<float>& knots, int n) {
    if (n < 4 || knots.size() != size_t(n) + 4)
        return false;
    for (size_t i = 0; i < knots.size(); ++i) {
        if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1]))
            return false;
    }
    const size_t end = size_t(n);
    // The values are already known not to decrease, so equal outer values mean that all four are
    // equal. The strict comparisons keep a fifth equal knot out of either end.
    if (knots[0] != knots[3] || knots[end] != knots[end + 3] || !(knots[3] < knots[4]) ||
        !(knots[end - 1] < knots[end]))
        return false;
    // Counts equal neighbours from knots[4], the first interior knot. A value held four times
    // would break the rule of 3 s + 1 points: 0, 1 and 2 four times each belong to 8 control
    // points, but two spans need 7.
    size_t run = 1;
    for (size_t i = 5; i < end; ++i) {
        run = knots[i] == knots[i - 1] ? run + 1 : 1;
        if (run > size_t(kDegree))
            return false;
    }
    return true;
}

// The cubic control polygon of one row or column: axes of 2 or 3 points
// (one line or parabola) are raised to 4 points.
void CubicPolygon(const CFPoint* in, int n, std::vector<CFPoint>& out) {
    if (n >= 4) {
        out.assign(in, in + n);
        return;
    }
    CFPoint quadratic[3], cubic[4];
    const CFPoint* source = in;
    int degree = n - 1;
    if (degree == 1) {
        // Two points take two steps, line to parabola to cubic, while three points need only the
        // second one.
        ElevateCurveDegree(in, quadratic, 1);
        source = quadratic;
        degree = 2;
    }
    ElevateCurveDegree(source, cubic, degree);
    out.assign(cubic, cubic + 4);
}

// Converts lines of n points each (get(line, k) reads point k of a line)
// into Bezier points handed to put(line, k, length, point); returns the
// length every line converts to.
template <class TGet, class TPut>
int ConvertLines(int lines, int n, const std::vector<float>& userKnots, TGet get, TPut put) {
    // CubicPolygon turns 2 or 3 points into 4, hence max(n, 4): such an axis gets the knots 0 0 0
    // 0 1 1 1 1, with nothing to insert, and the raised polygon is already the Bezier line.
    const std::vector<float> knots =
        UsableKnots(userKnots, n) ? userKnots : ClampedUniformKnots(std::max(n, 4));
    std::vector<CFPoint> line(static_cast<size_t>(n)), polygon, bezier;
    int length = 0;
    for (int l = 0; l < lines; ++l) {
        for (int k = 0; k < n; ++k)
            line[size_t(k)] = get(l, k);
        CubicPolygon(line.data(), n, polygon);
        BSplineToBezier(polygon.data(), int(polygon.size()), knots, bezier);
        // The length follows from n and the knots alone, so it is the same for every line and the
        // callers can use it as a row stride.
        length = int(bezier.size());
        for (int k = 0; k < length; ++k)
            put(l, k, length, bezier[size_t(k)]);
    }
    return length;
}

} // namespace

std::vector<float> ClampedUniformKnots(int n) {
    std::vector<float> knots(n > 0 ? size_t(n) + 4 : 0, 0.0f);
    // For n = 6 this gives 0 0 0 0 1 2 3 3 3 3: three spans of length one.
    for (size_t i = 4; i < knots.size(); ++i)
        knots[i] = float(std::min(int(i), n) - 3);
    return knots;
}

// Works in place on out and a double copy of the knots, both growing by one per insertion. With 5
// points over 0 0 0 0 1 2 2 2 2, the knot 1 is inserted twice and 7 points come out, two cubic
// pieces sharing point 3.
void BSplineToBezier(const CFPoint* control, int n, const std::vector<float>& knots,
                     std::vector<CFPoint>& out) {
    out.assign(control, control + n);
    if (n < 4 || knots.size() != size_t(n) + 4)
        return;
    std::vector<double> u(knots.begin(), knots.end());
    std::vector<CFPoint> next;
    // i: the first index of an interior knot value; the end knots start at
    // index out.size() and stay there, since every insertion adds one point.
    size_t i = 4;
    // u[out.size()] is the first of the four end knots, so the loop stops there and leaves the end
    // clamp alone.
    while (i < out.size() && u[i] < u[out.size()]) {
        const double value = u[i];
        size_t multiplicity = 1;
        while (i + multiplicity < u.size() && u[i + multiplicity] == value)
            ++multiplicity;
        // s is the multiplicity value has before this insertion; a knot already there three times
        // is skipped.
        for (size_t s = multiplicity; s < size_t(kDegree); ++s) {
            // Boehm: the span k holds value; points k - 2 .. k - s blend.
            const size_t k = i + s - 1;
            next.resize(out.size() + 1);
            // Points up to k - 3 lie before the reach of the new knot and keep their index.
            for (size_t j = 0; j + kDegree <= k; ++j)
                next[j] = out[j];
            // Each new point lies between two old neighbours. In the 5-point example the first
            // insertion (k = 4, s = 1) blends points 2 and 3, both with a = (1 - 0) / 2 = 0.5; the
            // second (k = 5, s = 2) blends only point 3. These reads need out and u as they were
            // before the insertion, which is why the result goes to next.
            for (size_t j = k - kDegree + 1; j <= k - s; ++j) {
                const double span = u[j + kDegree] - u[j];
                const float a = span > 0 ? float((value - u[j]) / span) : 0.0f;
                next[j] = out[j - 1] * (1.0f - a) + out[j] * a;
            }
            // The points behind the blend move up by one to make room for the added point.
            for (size_t j = k - s + 1; j < next.size(); ++j)
                next[j] = out[j - 1];
            out.swap(next);
            u.insert(u.begin() + std::ptrdiff_t(k) + 1, value);
        }
        // The value now fills at least three entries, so this lands on the next distinct knot.
        i += std::max(multiplicity, size_t(kDegree));
    }
}

// The knot vectors stay as they are. If one no longer fits the new number of points,
// ConvertToBezierNet falls back to the clamped uniform vector for that axis.
void CSplineNet::SetNet(const CFPoint* net, int c, int r) {
    columns = std::max(c, 0);
    rows = std::max(r, 0);
    points.assign(net, net + size_t(columns) * size_t(rows));
}

bool CSplineNet::ConvertToBezierNet(std::vector<CFPoint>& out, int& outColumns,
                                    int& outRows) const {
    out.clear();
    outColumns = outRows = 0;
    if (!PointCountMatches(*this, 2))
        return false;
    std::vector<CFPoint> rowsDone;
    int width = 0;
    const auto putRow = [&](int row, int k, int length, const CFPoint& p) {
        // The converted length is first known when a point arrives, so the first call sizes the
        // net.
        if (rowsDone.empty())
            rowsDone.resize(size_t(rows) * size_t(length));
        rowsDone[size_t(row) * size_t(length) + size_t(k)] = p;
    };
    width = ConvertLines(
        rows, columns, knotsU,
        [&](int row, int k) { return points[size_t(row) * size_t(columns) + size_t(k)]; }, putRow);
    const auto putColumn = [&](int column, int k, int length, const CFPoint& p) {
        if (out.empty())
            out.resize(size_t(length) * size_t(width));
        out[size_t(k) * size_t(width) + size_t(column)] = p;
    };
    // Runs over the converted columns, so it needs width from the row pass. A net of 5 x 2 points
    // with uniform knots becomes 7 x 2, then 7 x 4.
    outRows = ConvertLines(
        width, rows, knotsV,
        [&](int column, int k) { return rowsDone[size_t(k) * size_t(width) + size_t(column)]; },
        putColumn);
    outColumns = width;
    return true;
}

bool CSplineNet::ConvertToInterpolatingNet(std::vector<CFPoint>& out, int& outColumns,
                                           int& outRows) const {
    out.clear();
    outColumns = outRows = 0;
    if (!PointCountMatches(*this, 1))
        return false;
    const size_t c = size_t(columns), r = size_t(rows);
    const auto at = [&](size_t row, size_t column) { return points[row * c + column]; };
    // The minimum of 1 checked above keeps c - 1 and r - 1 from wrapping. A single row or column
    // has no intervals and passes through unchanged.
    std::vector<double> du(c - 1, 0.0), dv(r - 1, 0.0);
    // All rows share one set of intervals, so that equal parameters line up across the rows when
    // the columns are fitted. Distances of 2 and 4 between the same two columns in two rows give
    // 3.
    for (size_t row = 0; row < r; ++row)
        for (size_t k = 0; k + 1 < c; ++k)
            du[k] += double(FPointDistance(at(row, k), at(row, k + 1))) / double(r);
    for (size_t column = 0; column < c; ++column)
        for (size_t k = 0; k + 1 < r; ++k)
            dv[k] += double(FPointDistance(at(k, column), at(k + 1, column))) / double(c);

    const size_t width = 3 * c - 2, height = 3 * r - 2;
    std::vector<CFPoint> rowsDone(r * width), line, bezier;
    for (size_t row = 0; row < r; ++row) {
        SplineBezierControlPoints(&points[row * c], columns, du.data(), bezier);
        std::copy(bezier.begin(), bezier.end(), rowsDone.begin() + std::ptrdiff_t(row * width));
    }
    out.resize(width * height);
    line.resize(r);
    for (size_t column = 0; column < width; ++column) {
        for (size_t row = 0; row < r; ++row)
            line[row] = rowsDone[row * width + column];
        SplineBezierControlPoints(line.data(), rows, dv.data(), bezier);
        for (size_t k = 0; k < height; ++k)
            out[k * width + column] = bezier[k];
    }
    outColumns = int(width);
    outRows = int(height);
    return true;
}
