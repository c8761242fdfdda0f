// Single cubic Bezier segments: evaluation, splitting, adaptive flattening,
// arc-length tables, timing curves and the search for a parameter near a
// point. A segment is four consecutive control points P0..P3; the parameter
// t runs from 0 at P0 to 1 at P3.
#pragma once

#include "foundation/geometry/bezier_node.h"
#include "foundation/geometry/geometry.h"

#include <cstdint>
#include <vector>

// The flattening tolerance of every path operation: the largest distance,
// on each axis separately, between a flattened piece and its chord at which
// subdivision stops. Callers that need finer pieces pass their own.
constexpr float kFlatteningTolerance = 0.1f;

// One sample of a segment. segment is the index of the path segment it
// belongs to, -1 for a sample of a lone segment.
struct CBezierSample {
    CFPoint point;
    int32_t segment;
    float t;
};

// Arc-length table: pairs (length along the curve from its start, t) held
// as CFPoint x and y. Lengths never decrease.
using CArcLengthTable = std::vector<CFPoint>;

// One coordinate in Bernstein form.
float BezierCoord(float a, float b, float c, float d, float t);
CFPoint BezierPointAt(const CFPoint* p, float t);
// De Casteljau split at t: first gets P0..S, second S..P3.
void SplitCubicBezier(const CFPoint* p, CFPoint* first, CFPoint* second, float t);

// Appends the interior points of the adaptive subdivision in increasing t;
// the end points are not appended. A straight segment gives its midpoint.
void FlattenBezierSegment(const CFPoint* p, std::vector<CFPoint>& out,
                          float tolerance = kFlatteningTolerance);
// Appends P0 (t = 0), the interior points and P3 (t = 1), segment -1.
void BuildBezierSampleList(const CFPoint* p, std::vector<CBezierSample>& out);
// Replaces table with one (length, t) entry per sample, the first length 0.
void BuildArcLengthTable(const std::vector<CBezierSample>& samples, CArcLengthTable& table);
void BuildBezierLookup(const CFPoint* p, CArcLengthTable& table);
// samples is appended to; table is replaced by the lengths of all of them.
void BuildBezierSamplesAndLengths(const CFPoint* p, std::vector<CBezierSample>& samples,
                                  CArcLengthTable& table);

// y on the polyline through table (x not decreasing) at x, extended
// linearly past both ends.
float EvaluatePolylineAtX(const CFPoint* table, int count, float x);

// Timing curves: control points (x, y) with x rising along the curve.
float SolveBezierYAtX(const CFPoint* p, float x);
float BezierYAtX(const CFPoint* p, int x);

// A parameter in [t0, t1] of a curve point within about tolerance of point,
// or -1 when there is none.
float FindBezierParamNearPoint(const CFPoint& point, const CFPoint* p, float tolerance, float t0,
                               float t1);
// 1 when point lies near a segment strictly inside its ends (0.001 < t <
// 0.999): segment, its four control points and t are written. 0 otherwise;
// the outputs then keep the last segment tried.
int FindPathSegmentAtPoint(const CBezierNodeArray& nodes, int closed, const CFPoint& point,
                           CFPoint* segmentPoints, int& segment, float& t);
// Control points of every segment: 3n + 1 points when closed, 3n - 2 when
// open, none for no nodes.
std::vector<CFPoint> BuildControlPolygon(const CBezierNodeArray& nodes, int closed);
