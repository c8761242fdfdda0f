// The editable outline of a Figure Text figure: one segment of points per
// contour. Control points are the off-curve points of quadratic splines; the
// last point of a segment repeats its contour's start.
#pragma once

#include "foundation/geometry/geometry.h"

#include <cstdint>
#include <vector>

struct CFigureTextPoint {
    int32_t selected = 0; // selected in the point editor
    int32_t control = 0;  // non-zero: off-curve control point of a quadratic spline
    CFPoint pos{0, 0};    // object coordinates
};

using CFigureTextSegment = std::vector<CFigureTextPoint>;
using CFigureTextOutline = std::vector<CFigureTextSegment>;

// The number of outline records the points of the segment make: a run of
// on-curve points is one polyline record, a run of control points together
// with the on-curve point that ends it one spline record. 0 for no points.
int CountOutlineRecords(const CFigureTextSegment& segment);
