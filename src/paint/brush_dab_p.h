// Private helpers of the dab engine.
#pragma once

#include "argb_image.h"
#include "byte_mask.h"
#include "fill_style.h"
#include "matrix.h"

// The quad one dab is drawn on: a square of half-side size/2 + 3 scaled by
// (1, aspect), then turned by the angle (degrees), centred on the origin.
struct CDabQuad {
    CFPoint corners[4];
    float half = 0;
    CMatrix3 matrix;

    // Integer bounds of the corners (floor of the minimum, ceiling of the maximum).
    RECT Bounds() const;
};

CDabQuad MakeDabQuad(float size, float aspect, float angle);

// The unturned dab texture (the paint with the tip's opacity, size + 6
// square) drawn onto the quad into dab, whose rect is the quad's bounds:
// each pixel centre is mapped back into the texture and sampled bilinearly,
// texels beyond the edge counting as transparent. Pixels off the quad are 0.
void RenderTurnedDab(const CDabQuad& quad, const CArgbImage& texture, CArgbImage& dab);

// The brush paint rendered into the whole image (solid colour when no fill
// renderer is installed).
void RenderBrushFill(const CFillStyle& fill, CArgbImage& image);

// Bilinear resampling of a whole mask onto the target's size.
void ResampleMask(const CByteMask& source, CByteMask& target);
