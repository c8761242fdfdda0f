// Relief: a flat 8-bit mask turned into a lit surface. Heights come from the
// distance to the mask's edge (or from a height mask), are shaped by a
// profile curve, turned into normals and lit by up to three lights; the lit
// colours go under a picture. The same heights without lighting pick
// colours from a gradient, so that a gradient follows an outline. Also the
// HSV adjustment of a picture region and the small curves shared with the
// image effects.
#pragma once

#include "foundation/geometry/geometry.h"
#include "foundation/raster/argb_image.h"
#include "foundation/raster/byte_mask.h"

#include <cstdint>

class CGradientPart;
class CReliefPart;

// Chamfer step costs: orthogonal, diagonal (41 sqrt 2) and knight move
// (41 sqrt 5). 41 makes the three ratios close to whole numbers.
constexpr float kChamferOrthogonal = 41.0f;
constexpr float kChamferDiagonal = 57.982756f;
constexpr float kChamferKnight = 91.678787f;

// Source under destination: a transparent destination shows the source, an
// opaque one hides it, otherwise the destination goes over the source and
// the alpha is the union of both.
uint32_t PlacePixelUnder(uint32_t source, uint32_t destination);
// The alpha of a pixel times a mask byte: the byte itself for an opaque
// pixel, else (alpha x m) >> 8.
inline uint32_t ScaleAlphaByMask(uint32_t pixel, uint32_t m) {
    const uint32_t alpha = pixel >> 24;
    return (pixel & 0x00FFFFFFu) | ((alpha == 255 ? m : (alpha * m) >> 8) << 24);
}

// One light of the relief: a position, w 1; intensities 0..1 per channel.
struct CShadeLight {
    CVector3 position;
    float red;
    float green;
    float blue;
    float extra = 1.0f;
};

// Lit relief of the mask's shape, coloured by colours and placed under
// picture; all three of the mask's size. "3D Style" (kind 2) shows only
// inside the mask, "Drill" (3) is a dip, "Emboss" (4) lights the whole
// rectangle. A mask without any set pixel has no heights and draws nothing.
// pixelScale: pixels of the mask per canvas unit (a picture rasterised for
// a larger output); the slopes keep their canvas width and light.
void RenderBevelFromMask(const CReliefPart& part, CArgbImage& colours, const CByteMask& mask,
                         CArgbImage& picture, float pixelScale = 1.0f);
// The same with the heights read from a height mask of the mask's size.
void RenderBevelFromHeights(const CReliefPart& part, CArgbImage& colours, const CByteMask& mask,
                            const CByteMask& heights, CArgbImage& picture, float pixelScale = 1.0f);
// The emboss effect's relief: every inner pixel of output gets the lit
// colour of the source with the source's alpha, the outer two rings copy
// the source. The part's kind does not invert the heights here.
void RenderBevelImage(const CReliefPart& settings, const CArgbImage& source, const CByteMask& mask,
                      CArgbImage& output);

// Gradient colours by the distance from the mask's edge, written into
// target where the mask is set (alpha: the target's times the mask).
void RenderContourGradient(const CGradientPart& part, CArgbImage& target, const CByteMask& mask);
// The same gradient written into colours and laid over picture.
void ComposeContourGradient(const CGradientPart& part, CArgbImage& colours, const CByteMask& mask,
                            CArgbImage& picture);
// Gradient colours looked up by the bytes of a height mask.
void RenderHeightGradient(const CGradientPart& part, CArgbImage& target, const CByteMask& mask,
                          const CByteMask& heights);

// The lit colour of one surface point: diffuse and specular terms of every
// light, seen from the eye. The result's alpha byte is 0.
uint32_t ShadePixel(uint32_t colour, const float specular[3], float exponent,
                    const CVector3& position, const CVector3& normal, const CShadeLight* lights,
                    int count, const CVector3& eye);

// One forward and one backward chamfer pass over the positive values of
// the field (zero and negative values are background); returns the largest
// new value, interior values (off the two outer rings) taken whole.
// rowWise: rows from the top then from the bottom; otherwise columns from
// the right then from the left.
float ChamferDistance(float* field, int width, int height, bool rowWise);
// field = 41 x byte / divisor.
void MaskToHeights(const uint8_t* bytes, float* field, int width, int height, int divisor);
// Every inner value becomes the mean of its 3 x 3 neighbourhood; the outer
// ring keeps its values.
void BoxBlur3x3(float* field, int width, int height);
// Zero-fills the padded map and copies the mask's rows into it at (x, y).
void PadMask(const uint8_t* bytes, uint8_t* padded, int x, int y, CByteSize size,
             CByteSize paddedSize);

float Smoothstep(float a, float b, float x);
float ConvexCircleProfile(float x);
float ConcaveCircleProfile(float x);
// 1 convex, 2 concave quarter circle, 3 smoothstep, anything else x itself.
float ApplyReliefProfile(int profile, float x);

// h in degrees (-1 without a hue), s and v in 0..1.
void ColorToHsv(uint32_t colour, double& h, double& s, double& v);

// A run of pixel rows: stride pixels from one row to the next.
struct CPixelArea {
    uint32_t* pixels;
    int width;
    int height;
    int stride;
};
// Copies the source's region (columns region.left .. right - 1, rows top ..
// bottom - 1, in both areas) into the target, then adjusts the copy by
// brightness, hue, saturation and contrast (params 0..3, fractions: 1.0 is
// the full turn of hue by 180 degrees). Returns 1 when something was
// adjusted, 0 when all four are 0.
int AdjustImageHsv(const CPixelArea& source, CPixelArea& target, const RECT& region,
                   const float params[4]);
