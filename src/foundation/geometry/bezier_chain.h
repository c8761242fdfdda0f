// Chains of cubic Bezier segments measured by arc length: a chain is 3n + 1
// points for n segments, segment i using points 3i to 3i + 3. PathForm and
// the path warp lay pictures and glyphs along such chains.
#pragma once

#include "foundation/geometry/geometry.h"

#include <vector>

// a + t (b - a).
CFPoint LerpPoint(const CFPoint& a, const CFPoint& b, float t);

// Sum of the chords of the segment's flattening, end points included.
float GetBezierSegmentLength(const CFPoint* segment);
float GetBezierChainLength(const CFPoint* chain, int count);

// The parameter at which the arc length from the start is x times the
// segment's length (found to within pieces of about 2 x 2 units).
float FindBezierParamAtFraction(const CFPoint* segment, float x);
// Splits where the arc length reaches x times the length: first gets the
// first half's two control points and its end, second the second half's
// start and two control points.
void SplitBezierSegmentAtFraction(const CFPoint* segment, float x, CFPoint* first, CFPoint* second);
// Splits the chain at x times its total length into two new chains. A chain
// of fewer than 4 points has no segment to split: both come back empty and
// the result is false.
bool SplitBezierChainAtFraction(const CFPoint* chain, int count, float x,
                                std::vector<CFPoint>& first, std::vector<CFPoint>& second);

// The curve point at t moved along the curve's normal by offset x width:
// positive offsets go to the left of the direction of travel in a y-down
// frame, (-dy, dx); negative ones to the other side.
void GetCubicOffsetPoint(CFPoint& out, const CFPoint* segment, const CFPoint& tAndOffset,
                         float width);

// Maps a point of the rectangle r onto the chain: x runs along the arc
// length from the start (left edge) to the end (right edge), the horizontal
// centre line lands on the path, and the height keeps its size across it.
// cumulative holds n + 1 lengths at the segment joins, the first 0. Without
// a segment the point maps to itself.
void MapPointToPath(CFPoint& out, const CFPoint* chain, int segmentCount, const float* cumulative,
                    const CFPoint& p, const CFRect& r);
