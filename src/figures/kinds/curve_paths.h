// The outlines of the Elipse and star figures, in object coordinates.
#pragma once

#include "foundation/geometry/bezier_node.h"

#include <cstdint>

class CBezierPath;

// Points a star may have: every point costs two nodes, and a stored count
// beyond this is taken as damage.
constexpr int32_t kMaxStarEdges = 1000;

// The 2 x edges nodes of a star of outer radius radius, starting with an
// inner point at 90 degrees + direction and alternating inner (radius x
// ratio x cos(pi / edges)) and outer points. With roundness the handles lie
// along the circle's tangent at radius x pi / edges x roundness from their
// anchor, the in handle before the anchor in the direction of travel;
// without, on the anchor. Flag words 0. Empty for an edge count outside
// 1..kMaxStarEdges.
CBezierNodeArray BuildStarNodes(float ratio, float radius, int32_t edges, float roundness,
                                float direction);

// Replaces path's nodes by the closed outline of the ellipse inscribed in
// (0, 0, width, height), or of the circle of side (width + height) / 2 with
// the square flag: the arc from 360 - startAngle to 360 - endAngle, closed
// through the centre with the arc flag and along the chord without. A side
// of 1 or less leaves the path without nodes.
void BuildElipsePath(int32_t width, int32_t height, int32_t square, float startAngle,
                     float endAngle, int32_t arcFlag, CBezierPath& path);
