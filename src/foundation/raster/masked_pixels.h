// Pixel blocks and coverage masks worked together: the copies, blends,
// erasures and layer composites of a Painter's selected pixels, and the
// resampling that carries a mask or a block into a turned or scaled space.
//
// Unless a function says otherwise, the image's rectangle and the mask's
// origin are in one coordinate space, and only their overlap is touched.
#pragma once

#include "foundation/geometry/matrix.h"

#include <cstdint>
#include <memory>

class CArgbImage;
class CByteMask;

// A new image over rect with the image's pixels where they overlap and
// transparent black elsewhere; null when the rectangle is empty or cannot be
// allocated.
std::unique_ptr<CArgbImage> CopyImageRect(const RECT& rect, const CArgbImage& image);
// Where the mask is m > 0 over the source: target = LerpColor(target,
// source, m / 255).
void BlendThroughMask(CArgbImage& target, const CArgbImage& source, const CByteMask& mask);
// Where the mask is m: the pixel's alpha becomes alpha x (255 - m) / 255
// (m = 255 clears the pixel to 0, m = 0 leaves it).
void EraseUnderMask(CArgbImage& image, const CByteMask& mask);
// A new image over the overlap of image and mask: the pixel with its alpha
// times m / 255, or 0 where m is 0. Null when they do not overlap.
std::unique_ptr<CArgbImage> ExtractMaskedPixels(const CArgbImage& image, const CByteMask& mask);
// The source's bytes copied into the target where they overlap.
void CopyMaskOverlap(CByteMask& target, const CByteMask& source);

// A floating layer's pixel over its backdrop: the layer's alpha times the
// layer-mask byte / 255 (rounded, so a full byte over a full alpha is
// opaque) as the coverage, then source over.
uint32_t CompositeLayerPixel(uint32_t layer, uint8_t maskByte, uint32_t backdrop);

// Fills target (its own rectangle and origin) with the mask's coverage,
// linearly filtered: each target pixel's centre is taken through
// targetToMask into the mask's space. What falls outside the mask is 0.
void ResampleMask(const CByteMask& mask, const CMatrix3& targetToMask, CByteMask& target);
// Fills target with the image, linearly filtered through targetToImage, on
// premultiplied colours: transparent pixels lend no colour to their
// neighbours' edges. What falls outside the image is transparent.
void ResampleArgbPremultiplied(const CArgbImage& image, const CMatrix3& targetToImage,
                               CArgbImage& target);
