// Boolean operations on the float polygons of Painter selection areas.
//
// Each wrapper replaces the polygons of the list with the result. When the
// polygons cannot be combined (a coordinate that is not finite or too large,
// or the boolean kit failing) the list is left exactly as it was and the
// result is false: a selection is never lost.
#pragma once

#include "foundation/geometry/clip_polygon.h"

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
