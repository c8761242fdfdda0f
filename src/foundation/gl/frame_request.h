// One frame as whoever renders it asks for it: which frame of the project,
// how big the target is, how canvas units map to its pixels, whether it is
// the canvas window or a picture for output, what it is cleared to and how
// finely meshes are cut. The frame renderer builds one per frame and hands it
// down to the figures' passes, the effects' drawing and the renderer's frame
// set-up; nothing on the way reads process-wide state instead, and rendering
// never moves the scene's current frame.
#pragma once

#include "foundation/geometry/bicubic_patch.h"
#include "foundation/geometry/geometry.h"
#include "foundation/geometry/transform.h"

#include <cstdint>

enum class FrameMode {
    // The canvas window: the view's zoom and pan apply, the page sits on the
    // grey canvas with its fill (and the grid when the settings ask).
    Canvas,
    // A picture of the project (export, printing, the headless renderer, the
    // off-screen passes): no zoom or pan, the frame is cleared to the
    // background colour, the viewport follows the scale.
    Output,
};

struct CFrameRequest {
    // The project frame whose tracks the figures show.
    int frame = 0;
    // The target in pixels: the picture for output, the window's client
    // area on the canvas.
    int width = 0;
    int height = 0;
    // Output: target pixels per canvas unit. The canvas shows its zoom
    // through the view instead.
    float scale = 1.0f;
    FrameMode mode = FrameMode::Output;
    // 0xAARRGGBB: what an output frame is cleared to (0 for transparent
    // black), the page's fill on the canvas.
    uint32_t background = 0;
    // Frame set-up clears the frame; a tracker drawing onto the frame shown
    // turns it off.
    bool clear = true;
    // A frame drawn into part of the surface starts here (values below 1:
    // at the corner).
    POINT origin{0, 0};
    // The page (the project's frame area) in frame units: the canvas draws
    // its fill there, and the perspective of the 3-D effects is centred on
    // it (an empty page takes its aspect from the frame).
    RECT page{0, 0, 0, 0};
    // The canvas view; output frames keep the identity view.
    CViewTransform view;
    CMeshTolerances tolerances;
    // The project's output page in canvas units (its output size): a
    // figure's picture may hold so many pages of pixels at the scale it is
    // rasterised at.
    POINT outputPage{0, 0};
    // The project's smoothing: figure textures sampled linearly where their
    // mipmaps allow.
    bool smoothing = false;

    bool IsOutput() const { return mode == FrameMode::Output; }
    // The frame's extent in the units its figures are laid out in: canvas
    // units for output (the target's size over the scale, truncated), window
    // pixels on the canvas.
    POINT Units() const;
    // The frame's extent in those units, not truncated: the target's size
    // over the scale for output. The projection spans it exactly, so that
    // canvas units map onto target pixels by the scale and nothing else.
    CFPoint Extent() const;
    // The viewport, in pixels: the target's own size.
    POINT Viewport() const { return POINT{width, height}; }
    // Picture pixels per canvas unit at which the frame's pictures are
    // rasterised: 1 on the canvas; for output the scale, up to
    // kMaxPictureScale. An output of another size than the canvas
    // rasterises its figures at its own size, sharp rather than magnified,
    // and with their full area rather than shrunk by the texture filter,
    // which samples only the texels nearest each pixel and so drops or
    // doubles thin parts. Past kMaxPictureScale a picture's memory grows
    // faster than what a frame can show of it.
    float PictureScale() const;
    static constexpr float kMaxPictureScale = 8.0f;

    // A w x h output frame at scale 1, cleared to background, on a page of
    // its own size.
    static CFrameRequest Output(int width, int height, uint32_t background = 0);
};
