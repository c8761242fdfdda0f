// The program's OpenGL renderer: a context on the canvas and one off screen,
// the frame set-up every drawing starts with, context switching and the
// read-back of finished frames.
//
// Everything that draws goes through the current renderer (GetGLRenderer)
// and the context it has made current. Frame coordinates after SetupFrame:
// one unit per pixel, y down, (0, 0) at the top left of the frame. Read-backs
// come bottom row first (OpenGL's order) as R, G, B, A bytes.
//
// Headless use (tests, the command-line renderer, exporters without a
// window): a renderer created without a canvas context makes its own
// off-screen one as context 0, so a current context of a given size is
//
//     CGLRenderer renderer;
//     if (!renderer.Create(nullptr, 640, 480, 0))
//         return; // reported through ReportMessage; nothing will draw
//     SetGLRenderer(&renderer);
//     SetRenderForOutput(1);                // or hold a CRenderForOutputScope
//     renderer.SetupFrame(640, 480, -1, -1, 0); // cleared to transparent black
//     ... draw (glEnable(GL_BLEND) etc.) ...
//     CArgbImage frame(RECT{0, 0, 640, 480});
//     ReadGLBackBuffer(frame);
//     SetGLRenderer(nullptr);               // before the renderer goes away
//
// The off-screen surfaces grow to the frames SetupFrame is asked for, so any
// frame size works without a display.
#pragma once

#include "foundation/geometry/geometry.h"
#include "foundation/gl/gl_context.h"

#include <cstdint>
#include <memory>

class CArgbImage;
class CByteMask;

// The two system settings the renderer reads; the scene manager, which owns
// the settings block, implements them.
class IGLRendererSettings {
public:
    virtual ~IGLRendererSettings() = default;
    // "Create Independent Render Device": context 1 is its own off-screen
    // context rather than the canvas context.
    virtual bool UseIndependentRenderDevice() const = 0;
    // "display grid  pattern on the canvas ": the checkerboard under the frame.
    virtual bool ShowCanvasGrid() const = 0;
};

class CGLRenderer {
public:
    CGLRenderer();
    ~CGLRenderer();
    CGLRenderer(const CGLRenderer&) = delete;
    CGLRenderer& operator=(const CGLRenderer&) = delete;

    // Binds the renderer to the canvas: makes the off-screen context (1),
    // takes over the canvas context (0; null makes an off-screen one of the
    // client size instead, for headless use), makes context 0 current, reads
    // the largest texture size, sets the starting state and sets up a
    // clientWidth x clientHeight frame. A context that cannot be made is
    // reported and creation goes on; returns 1 when context 0 is current.
    int Create(std::unique_ptr<CGLContext> canvasContext, int clientWidth, int clientHeight,
               uint32_t backgroundColor);

    void SetPageRect(const RECT& rect) { m_pageRect = rect; }
    const RECT& GetPageRect() const { return m_pageRect; }
    void SetBackgroundColor(uint32_t argb) { m_backgroundColor = argb; }
    uint32_t GetBackgroundColor() const { return m_backgroundColor; }
    void SetGridCellSize(int pixels) { m_gridCellSize = pixels; }
    // Not owned; null reads both settings as off.
    void SetSettings(const IGLRendererSettings* settings) { m_settings = settings; }

    // Prepares a width x height frame: camera, projection (left selected),
    // viewport and, while the clear flag is set, clearing; x and y below 1
    // mean no offset. useBackground: an output frame is cleared to the
    // background colour rather than to transparent black.
    void SetupFrame(int width, int height, int x, int y, int useBackground);

    // 0 the canvas context, 1 the off-screen one (the canvas context unless
    // the independent render device is on); other indexes switch nothing.
    // The index is recorded either way; callers save GetCurrentContext() and
    // select it again when done.
    void SelectContext(int index);
    int GetCurrentContext() const { return m_currentContext; }
    // The context an index stands for, or null.
    CGLContext* GetContext(int index) const;

    // --- Mask passes, drawn in the off-screen context and read back ---
    // The destination (given the source's size) becomes the union of
    // trunc(2 distance) copies of the source spread evenly from offset 0 to
    // (trunc(distance cos angle), trunc(distance sin angle)), angle in
    // radians, y down. Below two copies the mask is placed once, unmoved;
    // a distance below 0.5 leaves the destination all 0.
    void SmearMask(const CByteMask& source, CByteMask& destination, float distance, float angle);
    // The destination (given the source's size) becomes the part of the
    // source inside objectRect laid down onto the rect's bottom edge as a
    // cast shadow: direction.x throws it sideways, direction.y sets how far
    // it reaches (0 would put the light level with the top: the reach is
    // capped, see CastShadowLift), direction.z lifts or drops it.
    void ProjectShadowMask(const CByteMask& source, CByteMask& destination, const RECT& objectRect,
                           const CVector3& direction);

    // glFinish, then shows the current context's back buffer.
    void SwapBuffers();
    // Makes no context current and deletes both.
    void Release();

private:
    RECT m_pageRect{0, 0, 0, 0};
    std::unique_ptr<CGLContext> m_sceneContext;
    std::unique_ptr<CGLContext> m_offscreenContext;
    int m_currentContext = 0;
    uint32_t m_backgroundColor = 0;
    int m_gridCellSize = 10;
    const IGLRendererSettings* m_settings = nullptr;
};

// How far towards the light a point heightAbove pixels over the ground line
// of an objectHeight-pixel object is thrown by a cast shadow whose direction
// has y = directionY: heightAbove / (objectHeight (directionY + 1)), the
// shadow's stretch being 1 / (1 - lift). A point level with the light or
// above it would be thrown without end, so the lift stops at 0.99 (a
// shadow at most 100 times the object's height); an object of no height
// gives 0.
float CastShadowLift(float heightAbove, float objectHeight, float directionY);

// SmearMask on the current renderer; without one the destination is
// cleared.
void SmearMask(const CByteMask& source, CByteMask& destination, float distance, float angle);

// The current renderer: set when the canvas is bound, none at shutdown.
void SetGLRenderer(CGLRenderer* renderer);
CGLRenderer* GetGLRenderer();

// The driver's largest texture side: 1024 until a renderer has read
// GL_MAX_TEXTURE_SIZE.
int GetMaxTextureSize();

// glViewport after making sure the current context's surface holds the
// viewport.
void SetGLViewport(int x, int y, int width, int height);

// Opaque checkerboard over rect: width / cellSize columns and height /
// cellSize rows (integer division, at least 1), edges splitting the rect
// evenly; cells with an even row + column are grey 212/255, odd ones white.
void DrawCheckerboard(const RECT& rect, int cellSize);

// Reads the image's width x height from (0, 0) of the current read buffer as
// R, G, B, A bytes into its pixels, bottom row first; pixels beyond the
// surface come back 0. Returns 0 (pixels cleared) when no context is
// current.
int ReadGLBackBuffer(CArgbImage& image);
// Reads as B, G, R, A and divides the colour by the alpha the image already
// holds (from a ReadGLBackBuffer of a pass blended with premultiplied
// colour): each channel read x 255 / alpha, at most 255; alpha 0 gives 0.
int ReadGLBackBufferUnpremultiplied(CArgbImage& image);
