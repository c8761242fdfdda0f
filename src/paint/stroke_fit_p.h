// Curve fitting of a stroke's recent points, for the dab directions.
#pragma once

#include "geometry.h"

#include <vector>

// Fits cubic segments to the points within the tolerance (a squared pixel
// distance) and returns how many it made (0 when fewer than two distinct
// points remain or the fit fails); segments receives four control points
// per segment.
size_t FitStrokeSegments(const std::vector<CFPoint>& points, float tolerance,
                         std::vector<CFPoint>& segments);
// Direction at the end of a cubic: (0, 1) or the chord for a straight
// segment whose handles lie on its ends, else the derivative at t = 1.
CFPoint CubicEndTangent(const CFPoint* control);
