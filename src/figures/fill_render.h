// Turning fill styles, paths and shapes into pixels: gradient blocks, the
// feathered mask of a path, and a shape's outline painted with a brush.
// CGLRenderer::RenderFill and CGLRenderer::RenderBrushOutline, declared with
// the renderer, are defined beside these.
#pragma once

#include "argb_image.h"
#include "byte_mask.h"
#include "geometry.h"

#include <cstdint>
#include <memory>

class CBezierPath;
class CFillStyle;
class CGradientFill;
class CPaintBrush;
class CShape;

// CGLRenderer::RenderFill on the current renderer, without spline scaling
// or masks; false when there is no renderer.
bool RenderFillToImage(const CFillStyle& fill, CArgbImage& image);

// The gradient over width x height pixels, rows from the top, or null when
// the size is empty or too large to allocate. Outline-following kinds (3 to
// 6) follow the edges of the block.
std::unique_ptr<uint32_t[]> RenderGradientFill(int width, int height,
                                               const CGradientFill& gradient);

// The path as one closed outline, rasterised, blurred by a box of the
// radius on each side, and cut to clipRect (the mask's origin is the
// rect's top-left). Null for a path without nodes.
std::unique_ptr<CByteMask> CreatePathMask(const CBezierPath& path, const RECT& clipRect,
                                          int radius);

// Paints every contour of the shape with the brush into target, moved by
// offset: a whole number of evenly spaced dabs per contour (a contour
// shorter than half the brush spacing gets none). mode 1 only recolours
// pixels the target already covers.
void StrokeShapeWithBrush(const CShape& shape, CPaintBrush& brush, CArgbImage& target, int mode,
                          const CFPoint& offset);
