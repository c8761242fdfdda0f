// Whole-pixel raster work on 8-bit masks: the hard even-odd fill of
// selection polygons, integer polygons to spans, and the contour tracer that
// turns the set areas of a mask into polygons along pixel edges (the magic
// wand's selection, the flame emitters' outlines).
//
// Integer polygons use pixel-corner coordinates: the corner (x, y) is the
// top-left corner of pixel (x, y).
#pragma once

#include "foundation/geometry/geometry.h"

#include <cstdint>
#include <vector>

class CByteMask;

// A run of pixels of one row: columns first .. first + length - 1.
struct CMaskSpan {
    int32_t first;
    int32_t row;
    int32_t length;
};

using CIntPolygon = std::vector<POINT>;
using CIntPolygonList = std::vector<CIntPolygon>;

// Fills the target with the even-odd coverage of the polygons (canvas
// coordinates, each point truncated toward zero to whole pixels): 255
// inside, 0 outside. Rows and columns outside the target are clipped. A row
// whose two crossings fall inside one pixel fills the pixel after the first
// crossing, so that thin slivers do not vanish.
// Points that are not finite leave their polygon out.
void FillRegionsHard(const std::vector<std::vector<CFPoint>>& regions, CByteMask& target);

// Appends the spans the polygon covers under the even-odd rule (spans of no
// pixels are left out).
void PolygonToSpans(const CIntPolygon& polygon, std::vector<CMaskSpan>& spans);

// Appends one polygon per boundary of the set (non-zero) areas of the w x h
// bytes: outer boundaries and the boundaries of their holes, each a closed
// run of corners where the outline turns (no corner in the middle of a
// straight edge). Areas are 8-connected: pixels touching at a corner belong
// together. The first polygon of the list is the outer boundary of the
// topmost area, in the opposite turning sense to the others. The traced
// areas are consumed: the bytes end up cleared. Returns 1.
int TraceMaskContours(uint8_t* bytes, int width, int height, CIntPolygonList& polygons);
// The same on a mask's bytes; the polygons are in the mask's own pixels
// (its origin is not added).
int TraceByteMaskContours(CByteMask& mask, CIntPolygonList& polygons);
