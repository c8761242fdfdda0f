// Premultiplied colour: what the frame's textures hold and its blend works
// on. Filtering and blending straight colour darkens every partly covered
// pixel a second time (a texel between a coloured one and a transparent
// black one keeps half its colour, then the blend takes half of that); with
// the colour carried multiplied by the alpha, both are exact.
#pragma once

#include <cstddef>
#include <cstdint>

// 0xAARRGGBB straight -> premultiplied: each channel c x a / 255, rounded.
uint32_t PremultiplyArgb(uint32_t argb);
// Premultiplied -> straight: each channel c x 255 / a, rounded and at most
// 255; alpha 0 gives 0 and alpha 255 leaves the colour as it is.
uint32_t UnpremultiplyArgb(uint32_t argb);

// The same over count pixels; in and out may be the same block.
void PremultiplyPixels(const uint32_t* in, uint32_t* out, size_t count);
void UnpremultiplyPixels(const uint32_t* in, uint32_t* out, size_t count);
// Straight pixels as they show over opaque black, in place: the colour
// weighted by the alpha (as PremultiplyArgb), the alpha 255. What a picture
// without alpha holds of a frame that has some.
void FlattenOverBlack(uint32_t* pixels, size_t count);
