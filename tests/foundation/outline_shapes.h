// Outlines the rasteriser tests draw: polygons, stars and circles made of
// quadratic pieces, in outline units.
#pragma once

#include "foundation/raster/byte_mask.h"
#include "foundation/raster/outline_raster.h"

#include <cstdint>
#include <vector>

// A closed polyline through the points (the first is the start).
OutlinePolygon PolygonOf(const std::vector<CFPoint>& points);
// An axis-aligned rectangle, clockwise on screen (left edge runs upward)
// when clockwise is true.
OutlinePolygon RectanglePolygon(float left, float top, float right, float bottom,
                                bool clockwise = true);
// A star of `points` tips between the two radii.
OutlinePolygon StarPolygon(float cx, float cy, float outer, float inner, int points);
// A circle of n quadratic pieces whose on-curve points lie on the circle.
OutlinePolygon CirclePolygon(float cx, float cy, float radius, int pieces, bool clockwise = true);

// Area of a simple polygon (shoelace), absolute.
double PolygonArea(const std::vector<CFPoint>& points);

// A raster holding the polygons, bounds recomputed.
void FillRaster(COutlineRaster& raster, const std::vector<OutlinePolygon>& polygons);

// A fresh raster of the polygons rendered by the box filter into a cleared
// size x size mask.
CByteMask RenderShapes(const std::vector<OutlinePolygon>& polygons, int size, int mode = 1,
                       float offset = 0, float depth = 0, float angle = 0);

// A mask of the size, every byte `fill`.
CByteMask MakeMask(int width, int height, uint8_t fill = 0);
std::vector<uint8_t> MaskBytes(const CByteMask& mask);
int64_t MaskSum(const CByteMask& mask);
