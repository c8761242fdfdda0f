// Turning fill styles, paths and shapes into pixels: fills, gradient blocks,
// the feathered mask of a path, and a shape's outline painted with a brush.
#pragma once

#include "foundation/fill/texture_ref.h"
#include "foundation/geometry/geometry.h"
#include "foundation/raster/argb_image.h"
#include "foundation/raster/byte_mask.h"

#include <cstdint>
#include <memory>
#include <string>

class CBezierPath;
class CFillStyle;
class CGradientFill;
class CPaintBrush;
class CShape;

// The image becomes the fill: a colour, a gradient (one following the
// outline of mask, lit by light when given) or a picture file, then the
// fill's procedural texture. spline: scale pictures by splines.
// layout: how the image lies over the canvas-size picture; a tiled
// picture's tiles and the texture's grain keep their size on the canvas.
void RenderFill(const CFillStyle& fill, CArgbImage& image, bool spline, const CByteMask* mask,
                const CByteMask* light, const CTextureLayout& layout = {});
// RenderFill for a figure's picture, which the outline rasteriser samples
// at pixel centres (CPictureRaster::AtScale): a radial gradient is centred
// where the picture's outline bounds are, to the fraction of a pixel.
void RenderPictureFill(const CFillStyle& fill, CArgbImage& image, const CByteMask* mask,
                       const CByteMask* light, const CTextureLayout& layout);
// RenderFill without spline scaling or masks (the brush services' fill); true.
bool RenderFillToImage(const CFillStyle& fill, CArgbImage& image);
// The picture file at path, whole, or false (after the program's message
// when report is set). A decoded picture up to 2^22 pixels stays in the
// image cache, so a figure drawn again does not read its file again while
// it is unchanged; a larger one is read again rather than held twice.
bool ReadPictureFile(const std::string& path, CArgbImage& picture, bool report);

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

// Strokes the shape's contours (image pixel coordinates) with the brush
// over transparent black; the fill takes the colour the stroke sets.
void RenderBrushOutline(CShape& shape, CPaintBrush& brush, CFillStyle& fill, CArgbImage& image);
