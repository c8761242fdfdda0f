// Runs an image effect's pass as the figure does (Prepare, then Process
// into a fresh buffer) and checks that the pass wrote every output pixel.
#pragma once

#include "effects/core/image_effect.h"
#include "foundation/raster/argb_image.h"
#include "foundation/raster/colour.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// A picture of packed pixels and its size.
struct CTestPicture {
    CPixelSize size{0, 0};
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(size.cx) + size_t(x)]; }
    uint32_t& At(int x, int y) { return pixels[size_t(y) * size_t(size.cx) + size_t(x)]; }
};

CTestPicture FilledPicture(int width, int height, uint32_t colour);
// A small picture with something of everything: colour gradients, a hard
// edge, a half-transparent stripe and a fully transparent border, and
// seeded noise in one corner.
CTestPicture MixedPicture(int width, int height);
CArgbImage ToImage(const CTestPicture& picture);

// The pass, run twice into buffers prefilled differently: the outputs must
// agree (else some pixel was left unwritten) and the result is returned.
CTestPicture RunEffectPass(CImageEffect& effect, const CTestPicture& source);
