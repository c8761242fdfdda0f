// Frames rendered without a window, for the command-line renderer and for
// output made without a display: an off-screen OpenGL renderer of its own
// and the read-back of a finished frame into a picture.
#pragma once

#include "gl_renderer.h"

class CArgbImage;

// Reads the current context's frame of target's size from the back buffer
// into target as top-down 0xAARRGGBB rows (OpenGL gives the bottom row
// first). Returns false, with target transparent black, when no context is
// current.
bool ReadFrameBack(CArgbImage& target);

class CHeadlessRenderer {
public:
    CHeadlessRenderer() = default;
    CHeadlessRenderer(const CHeadlessRenderer&) = delete;
    CHeadlessRenderer& operator=(const CHeadlessRenderer&) = delete;

    // Makes the off-screen renderer, sized for width x height frames, and
    // makes it the current one. False when no OpenGL context can be had
    // (the failure has been reported).
    bool Create(int width, int height);

    // Renders the frame into target, whose rectangle gives the pixel size.
    // Figures are not drawn yet, so every frame comes out empty:
    // transparent black.
    bool RenderFrame(int frame, CArgbImage& target);

private:
    CGLRenderer m_renderer;
    bool m_created = false;
};
