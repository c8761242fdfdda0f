// The pixel routines that merge a decoration's layer into a figure's running
// result picture, and the material and mask textures of a decoration list.
//
// Layer, layer mask H, shading map and result cover one rectangle and share
// one pixel index. Each routine scales the layer pixel's alpha by H and
// places it under the result pixel, so the first decoration of a list ends
// on top; pixels where H is 0 change neither the layer nor the result.
#pragma once

#include "foundation/raster/argb_image.h"
#include "foundation/raster/byte_mask.h"

#include <cstdint>
#include <memory>

class CConcaveConvexPart;
class CLightPart;
class COutlineRaster;
class CSegmentGrid;

// The shading map of a concave-convex part over width x height pixels: the
// source (blurred by the part's blur) sampled half the part's depth before
// and after each pixel along its direction. 255 means no shading, 127 flat.
// Mode 0 gives signed slopes around 127, any other mode their size. Null
// when the part's kind or depth is 0. mask may be null (all 255).
std::unique_ptr<uint8_t[]> MakeConcaveConvexMap(const CConcaveConvexPart& part, const uint8_t* mask,
                                                const uint8_t* source, int width, int height);
// Mode 0: map values above 127 lighten the layer by the colour, below 127
// darken it, up to two thirds of the colour.
void ComposeConcaveConvexShade(CArgbImage& layer, const CByteMask& mask, const uint8_t* map,
                               uint32_t colour, CArgbImage& result);
// Other modes: the colour times the map value is added to the layer.
void ComposeConcaveConvexBright(CArgbImage& layer, const CByteMask& mask, const uint8_t* map,
                                uint32_t colour, CArgbImage& result);
// The layer through the mask under the result.
void ComposeLayerUnder(const CByteMask& mask, CArgbImage& layer, CArgbImage& result);
// A quarter-round bevel of the part's depth along the outline, lit by the
// part's light: every covered pixel is shaded by its distance and direction
// to the nearest outline segment that the grid lists for it. The raster is
// the one CShape::BuildSegmentGrid left, in the grid's pixel space.
void ComposeLitBevel(const CLightPart& part, const COutlineRaster& raster, const CSegmentGrid& grid,
                     const CByteMask& mask, CArgbImage& layer, CArgbImage& result);
// Lightens (texture bytes above 128) and darkens (below) the colours; the
// texture is stretched over the image, its first row on the image's last.
// Returns 1.
int ApplyMaterial(CArgbImage& image, const CByteMask& texture);
// Multiplies the alpha by the texture, stretched the same way. Returns 1.
int ApplyMaskImage(CArgbImage& picture, const CByteMask& texture);
