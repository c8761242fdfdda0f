// The Gaussian blur of 32-bit ARGB pixels by Deriche's fourth-order
// recursive filter: a causal and an anti-causal pass along every column,
// then along every row, on premultiplied alpha. The work per pixel is the
// same whatever the radius.
#pragma once

#include <cstdint>

struct CGaussianBlurParams {
    double radius = 0.0;
    int32_t horizontal = 1;
    int32_t vertical = 1;
};

// A block of pixels: rows of width pixels, stride pixels apart, top first.
struct CBlurImageDesc {
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    uint32_t* pixels = nullptr;
};

// The filter's coefficients for one sigma: the causal (p) and anti-causal
// (m) numerators and denominators, and the boundary terms that make a line
// continue its edge pixel for ever.
struct CGaussianCoefficients {
    double np[5], nm[5], dp[5], dm[5], bdp[5], bdm[5];
};

// The sigma of a pass with radius r >= 1: with s = |r| + 1, the Gaussian
// that falls to 1/255 at s.
double GaussianSigmaForRadius(double radius);
CGaussianCoefficients ComputeGaussianCoefficients(double sigma);

// Blurs source into destination (the same size; the same block, or blocks
// that do not overlap): columns first, then rows, each pass when its flag is set and the
// radius is at least 1. Returns 0 and changes nothing when an argument is
// missing, the sizes differ or the radius is below 1; else 1.
int RecursiveGaussianBlur(const CBlurImageDesc* source, const CBlurImageDesc* destination,
                          const CGaussianBlurParams* params);
// The arithmetic paths: the widest vector unit of this processor, or the
// plain one every processor has. They give the same bytes.
enum class EGaussianKernel { Best, Portable };
int RecursiveGaussianBlurWith(const CBlurImageDesc* source, const CBlurImageDesc* destination,
                              const CGaussianBlurParams* params, EGaussianKernel kernel);
// The picture blurred in place.
void GaussianBlurImage(uint32_t* pixels, int32_t width, int32_t height,
                       const CGaussianBlurParams& params);

// The plain separable convolution with the sampled Gaussian of the same
// sigma (taps to 3 sigma, edges repeated), on premultiplied alpha with the
// same rounding: the straightforward reference the recursive filter is
// checked and timed against. Width x height packed pixels.
void ConvolveGaussianReference(const uint32_t* source, uint32_t* destination, int32_t width,
                               int32_t height, double sigma);
