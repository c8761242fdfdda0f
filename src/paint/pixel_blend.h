// The raster core of painting: compositing straight-alpha ARGB pixels and
// stamping dabs into a pixel block through its selection mask.
#pragma once

#include "foundation/geometry/geometry.h"
#include "paint/paint_brush.h"

#include <cstdint>

// Per channel p + ((q - p) x weight >> 7), weight 0..128.
void BlendPixelsMmx(uint32_t p, uint32_t q, uint32_t& out, int weight);
// Per channel average, rounded up.
void AverageArgb(uint32_t a, uint32_t b, uint32_t& out);

struct CPixelBlock {
    uint32_t* pixels;
    const uint8_t* selection; // one byte per pixel, same index; null: all selected
    int width;
    int height;
};

// A whole image as a block without a selection (strokes along figure outlines).
inline CPixelBlock BlockOf(CArgbImage& image) {
    return CPixelBlock{image.Pixels(), nullptr, image.Width(), image.Height()};
}

// Composites one dab (dabRect.width x height pixels, rows top first) into the
// block at dabRect, clipped. keepAlpha: only colours change, and only where
// the block already has alpha; the selection then only gates pixels.
void StampColorDab(const uint32_t* dab, const CPixelBlock& block, const RECT& dabRect,
                   bool keepAlpha);
// The same with paint pick-up into the wet buffer (one cell per dab pixel).
// The first dab of a stroke only loads the buffer.
void StampWetColorDab(const uint32_t* dab, const CPixelBlock& block, const RECT& dabRect,
                      bool keepAlpha, bool first, COilCell* wet);
