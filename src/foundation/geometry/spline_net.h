// The control net of a bicubic spline surface (columns x rows points, row
// after row) and its two readings as a net of bicubic Bezier patches: as the
// control net of a cubic B-spline (the warp meshes draw pictures through it)
// and as the points an interpolating spline passes through (the grid lines
// of the point grid editor).
#pragma once

#include "foundation/geometry/geometry.h"

#include <cstdint>
#include <vector>

class CSplineNet {
public:
    // The most points per axis a net is read with; larger nets convert to
    // nothing.
    static constexpr int kMaxAxisPoints = 4096;

    virtual ~CSplineNet() = default;

    // Replaces the points with a copy of columns x rows points.
    void SetNet(const CFPoint* net, int columns, int rows);

    // The Bezier net of the B-spline surface: every interior knot inserted
    // up to multiplicity three, rows first, then the columns of the result.
    // Without knot vectors (or with one that is not max(n, 4) + 4
    // non-decreasing finite values clamped at both ends with interior
    // multiplicities up to three) an axis takes the clamped uniform vector.
    // An axis of 2 or 3 points is one line or parabola raised to a cubic.
    // The result has a multiple of 3 plus 1 points per axis, point (3i, 3j)
    // on the surface; false (out empty) for a net with an axis below 2 or
    // above kMaxAxisPoints points, or whose point count does not match.
    bool ConvertToBezierNet(std::vector<CFPoint>& out, int& outColumns, int& outRows) const;

    // The Bezier net of the interpolating cubic spline surface through all
    // points: (3 columns - 2) x (3 rows - 2) points. The parameter interval
    // between two neighbouring columns is their distance averaged over the
    // rows (rows: over the columns). False (out empty) as above, for a net
    // without points.
    bool ConvertToInterpolatingNet(std::vector<CFPoint>& out, int& outColumns, int& outRows) const;

    std::vector<CFPoint> points;
    int32_t columns = 0;
    int32_t rows = 0;
    // Empty for the clamped uniform vector.
    std::vector<float> knotsU;
    std::vector<float> knotsV;
};

// The clamped uniform knot vector of a cubic B-spline of n points (n + 4
// values): 0 four times, then min(i, n) - 3 for entry i.
std::vector<float> ClampedUniformKnots(int n);

// The Bezier points of the cubic B-spline of n control points over knots
// (n + 4 values, clamped at both ends): each interior knot inserted (Boehm)
// until it has multiplicity three. 3 s + 1 points for s spans of non-zero
// length.
void BSplineToBezier(const CFPoint* control, int n, const std::vector<float>& knots,
                     std::vector<CFPoint>& out);
