// Shared pieces of the figure rendering tests: a headless OpenGL renderer
// for each test and pixel probes.
#pragma once

#include "foundation/fill/fill_style.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/raster/argb_image.h"
#include "foundation/raster/byte_mask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

// The canvas context is an off-screen EGL context, current; the renderer is
// the program's, for the passes pictures draw through.
class FigureGL : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(renderer.Create(nullptr, 64, 64, 0), 1);
        SetGLRenderer(&renderer);
    }
    void TearDown() override { SetGLRenderer(nullptr); }

    CGLRenderer renderer;
};

// The pixel at (x, y) of the image's own coordinates (its rect); outside
// the picture nothing is drawn: transparent black.
inline uint32_t PixelAt(const CArgbImage& image, int x, int y) {
    if (x < image.rect.left || x >= image.rect.right || y < image.rect.top ||
        y >= image.rect.bottom)
        return 0;
    return image.Row(y - image.rect.top)[x - image.rect.left];
}
inline uint32_t Alpha(uint32_t pixel) {
    return pixel >> 24;
}

// A gradient of two stops at 0 and 1 with the mid-point halfway.
inline CGradientFill TwoStopGradient(uint32_t first, uint32_t last, int shapeKind,
                                     float angle = 0.0f) {
    CGradientFill g;
    g.stopCount = 2;
    g.colours[0] = first;
    g.colours[1] = last;
    g.positions[0] = 0.0f;
    g.positions[1] = 1.0f;
    g.midPoints[0] = 0.5f;
    g.shapeKind = shapeKind;
    g.angle = angle;
    return g;
}
