// Private helpers of the dab engine.
#pragma once

#include "foundation/fill/fill_style.h"
#include "foundation/geometry/matrix.h"
#include "foundation/raster/argb_image.h"
#include "foundation/raster/byte_mask.h"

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
// square) drawn onto the quad into dab, whose rect becomes the quad's
// bounds: through the renderer's off-screen context when a renderer is
// installed, else in software. Both sample the texture bilinearly at each
// pixel centre, texels beyond the edge counting as transparent, and keep the
// picture upright; pixels off the quad are 0.
void RenderTurnedDab(const CDabQuad& quad, const CArgbImage& texture, CArgbImage& dab);
// The two ways; the OpenGL one answers false, leaving dab alone, when there
// is no renderer or its off-screen context cannot be made current.
bool RenderTurnedDabGL(const CDabQuad& quad, const CArgbImage& texture, CArgbImage& dab);
void RenderTurnedDabSoftware(const CDabQuad& quad, const CArgbImage& texture, CArgbImage& dab);

// The brush paint rendered into the whole image (solid colour when no fill
// renderer is installed).
void RenderBrushFill(const CFillStyle& fill, CArgbImage& image);

// Bilinear resampling of a whole mask onto the target's size.
void ResampleMask(const CByteMask& source, CByteMask& target);
