// Boolean operations on the float polygons of Painter selection areas.
//
// Each wrapper replaces the polygons of the list with the result. When the
// polygons cannot be combined (a coordinate that is not finite or too large,
// or the boolean kit failing) the list is left exactly as it was and the
// result is false: a selection is never lost.
#pragma once

#include "foundation/geometry/clip_polygon.h"

#include <cstdint>

// The outlines of the area the polygons cover together, outer outlines and
// holes as polygons of their own, for drawing a selection's merged outline.
bool UnionPolygonList(CFloatPolygonList& list);

// The parts of polygon outside every polygon of the list, each hole joined
// to its outer outline by a bridge so that every part is one outline. The
// polygon itself is not changed.
bool SubtractPolygonList(CFloatPolygonList& list, const CFloatPolygon& polygon);

// The union of the first (size - k) polygons with the last k ones, holes
// joined to their outer outlines. Polygons of two points or fewer are
// dropped.
bool UnitePolygonGroups(CFloatPolygonList& list, int k);

// What a union of the polygons costs the boolean kit, counted before it
// runs. The kit sweeps the plane in bands between the heights of the
// polygons' points: each edge is carried through every band it passes, and a
// horizontal edge through the edges around it (spans); every two edges that
// cross within a band cost an exchange of their places, more when many cross
// in one band (crossings). A comb of 20,000 points and no crossing (10^8
// spans) takes the kit 18 s; a star of 2,000 points whose edges all cross
// each other (2 x 10^6 crossings) 37 s.
struct CPolygonUnionWork {
    int64_t points = 0;
    int64_t spans = 0;
    int64_t crossings = 0;
};

// Counts in O(spans x log spans). Counting stops once spans pass maxSpans
// (crossings are then not counted) or crossings pass maxCrossings: a count
// above its bound is only known to be above it.
CPolygonUnionWork MeasureUnionWork(const CFloatPolygonList& list, int64_t maxSpans,
                                   int64_t maxCrossings);
