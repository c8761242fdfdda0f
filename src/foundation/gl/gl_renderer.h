// The program's OpenGL renderer: a context on the canvas and one off screen,
// the frame set-up every drawing starts with, context switching and the
// read-back of finished frames.
//
// Frame coordinates after SetupFrame: one unit per frame unit (canvas units
// for output, window pixels on the canvas), y down, (0, 0) at the top left
// of the frame.
//
// Headless use (tests, exporters without a window): a renderer created
// without a canvas context makes an off-screen one in its place, so a
// current context of a given size is
//
//     CGLRenderer renderer;
//     if (!renderer.Create(nullptr, 640, 480, 0))
//         return; // reported through ReportMessage; nothing will draw
//     renderer.SetupFrame(CFrameRequest::Output(640, 480)); // transparent black
//     ... draw (glEnable(GL_BLEND) etc.) ...
//     CArgbImage frame(RECT{0, 0, 640, 480});
//     ReadFramePixels(frame);
//
// The off-screen surfaces grow to the frames SetupFrame is asked for, so any
// frame size works without a display. The frame renderer (scene) owns the
// program's renderer and installs it with SetGLRenderer for the passes that
// draw outside its frames.
#pragma once

#include "foundation/geometry/geometry.h"
#include "foundation/gl/gl_camera.h"
#include "foundation/gl/gl_context.h"

#include <cstdint>
#include <memory>

class CArgbImage;
class CByteMask;
class CMaskPassBuffers;
struct CFrameRequest;

// Where a cast shadow's object lies inside the rect given for it, for a mask
// rasterised at another scale than the canvas: the object's canvas-size
// rectangle at scale mask pixels per canvas unit, in the mask's pixels
// (fractional), laid down in as many cells as on the canvas. The rect's own
// margins are whole pixels at every scale, so it would lie down otherwise.
struct CShadowGround {
    CFRect rect;
    float scale = 1.0f;
};

struct CMaskPassBuffersDeleter {
    void operator()(CMaskPassBuffers* buffers) const;
};

// The two system settings the renderer reads; the scene manager, which owns
// the settings block, implements them.
class IGLRendererSettings {
public:
    virtual ~IGLRendererSettings() = default;
    // "Create Independent Render Device": the off-screen slot is its own
    // context rather than the canvas context.
    virtual bool UseIndependentRenderDevice() const = 0;
    // "display grid  pattern on the canvas ": the checkerboard drawn over
    // the page's colour on the canvas.
    virtual bool ShowCanvasGrid() const = 0;
};

class CGLRenderer {
public:
    CGLRenderer();
    ~CGLRenderer();
    CGLRenderer(const CGLRenderer&) = delete;
    CGLRenderer& operator=(const CGLRenderer&) = delete;

    // Binds the renderer to the canvas: makes the off-screen context, takes
    // over the canvas context (null makes an off-screen one of the client
    // size instead, for headless use), makes the canvas context current,
    // reads the largest texture size, sets the starting state and sets up a
    // clientWidth x clientHeight canvas frame with the background colour. A
    // context that cannot be made is reported and creation goes on; returns
    // 1 when the canvas context is current.
    int Create(std::unique_ptr<CGLContext> canvasContext, int clientWidth, int clientHeight,
               uint32_t backgroundColor);

    void SetGridCellSize(int pixels) { m_gridCellSize = pixels; }
    // Not owned; null reads both settings as off.
    void SetSettings(const IGLRendererSettings* settings) { m_settings = settings; }

    // Prepares the frame of the request in the current context: its camera,
    // the orthographic projection over its units (left selected), the
    // viewport and, when the request clears, the clearing: an output frame
    // to its background, a canvas frame to the grey canvas with the page
    // filled with the background and, when the settings ask, the grid
    // drawn over it.
    void SetupFrame(const CFrameRequest& request);
    // The camera of the frame set up last.
    const CGLCamera& GetCamera() const { return m_camera; }

    // Makes the slot's context current when it is not the slot selected
    // already; callers save GetCurrentContext() and select it again when
    // done.
    void SelectContext(GLContextSlot slot);
    GLContextSlot GetCurrentContext() const { return m_currentContext; }
    // The context of the slot, or null.
    CGLContext* GetContext(GLContextSlot slot) const;

    // --- Mask passes, drawn in the off-screen context and read back ---
    // The destination (given the source's size) becomes the union of
    // trunc(2 distance) copies of the source spread evenly from offset 0 to
    // (trunc(distance cos angle), trunc(distance sin angle)), angle in
    // radians, y down. Below two copies the mask is placed once, unmoved;
    // a distance below 0.5 leaves the destination all 0.
    void SmearMask(const CByteMask& source, CByteMask& destination, float distance, float angle);
    // The same smear always drawn through OpenGL and read back.
    void DrawSmearMask(const CByteMask& source, CByteMask& destination, float distance,
                       float angle);
    // The destination (given the source's size) becomes the part of the
    // source inside objectRect laid down onto the rect's bottom edge as a
    // cast shadow: direction.x throws it sideways, direction.y sets how far
    // it reaches (0 would put the light level with the top: the reach is
    // capped, see CastShadowLift), direction.z lifts or drops it. With a
    // ground, its rectangle is what is laid down (see CShadowGround).
    void ProjectShadowMask(const CByteMask& source, CByteMask& destination, const RECT& objectRect,
                           const CVector3& direction, const CShadowGround* ground = nullptr);

    // glFinish, then shows the current context's back buffer.
    void SwapBuffers();
    // Makes no context current and deletes both.
    void Release();

private:
    CMaskPassBuffers& MaskPassBuffers();

    std::unique_ptr<CGLContext> m_sceneContext;
    std::unique_ptr<CGLContext> m_offscreenContext;
    GLContextSlot m_currentContext = GLContextSlot::Canvas;
    CGLCamera m_camera;
    int m_gridCellSize = 10;
    const IGLRendererSettings* m_settings = nullptr;
    // The mask passes' buffers, kept from one pass to the next
    // (gl_mask_passes.cpp).
    std::unique_ptr<CMaskPassBuffers, CMaskPassBuffersDeleter> m_maskPassBuffers;
};

// How far towards the light a point heightAbove pixels over the ground line
// of an objectHeight-pixel object is thrown by a cast shadow whose direction
// has y = directionY: heightAbove / (objectHeight (directionY + 1)), the
// shadow's stretch being 1 / (1 - lift). A point level with the light or
// above it would be thrown without end, so the lift stops at 0.99 (a
// shadow at most 100 times the object's height); an object of no height
// gives 0.
float CastShadowLift(float heightAbove, float objectHeight, float directionY);

// The smear's bytes as the drawn pass gives them, made on the CPU, where
// the pass's copies are whole-pixel shifts of a nearest-sampled mask (a side
// of 512 pixels or more, no copy near half way between pixels). False, the
// destination untouched, where the drawing has to decide.
bool SmearMaskByShifts(const CByteMask& source, CByteMask& destination, float distance,
                       float angle);

// The mask passes on the program's renderer; without one the destination
// is cleared.
void SmearMask(const CByteMask& source, CByteMask& destination, float distance, float angle);
void ProjectShadowMask(const CByteMask& source, CByteMask& destination, const RECT& objectRect,
                       const CVector3& direction, const CShadowGround* ground = nullptr);

// The fixed-function state the textures and form effects of a frame are
// drawn with. The frame holds premultiplied colour: figure textures are
// premultiplied (CGLTexture::SetPremultiplied), modulated by OpacityColour
// and blended with GL_ONE, GL_ONE_MINUS_SRC_ALPHA, which is the exact over
// operator for colour and alpha alike (an opaque frame stays opaque).
// Textures are clamped at their edges and GL_TEXTURE_2D is on. Every form
// effect draws its mesh in it and leaves it as it found it; the frame
// renderer sets it once per frame before the form-effect pass and
// RestoreStraightBlend after it.
void ApplyDrawState();
// Blending of straight colour (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), what
// the overlays drawn over a finished frame expect.
void RestoreStraightBlend();
// The colour a figure's premultiplied texture is modulated by to draw it at
// alpha (0..255, clamped): every channel alpha.
uint32_t OpacityColour(int alpha);

// The program's renderer, for the work that draws outside any frame: the
// mask passes and brush dabs of pictures (CGLPassScope) and the textures
// that must be deleted in the context that made them. The frame renderer
// sets it when it makes its renderer and clears it when it goes; nothing
// else installs one but tests. Read only in this folder.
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

// The frame read-back: the image's width x height from (0, 0) of the current
// read buffer into its pixels as top-down 0xAARRGGBB rows (the frame's own
// colour: premultiplied after the frame renderer's drawing; see
// UnpremultiplyPixels), read straight
// into them (the driver turns the rows over where it can, else they are
// swapped in place). Pixels beyond the surface come back 0. False (pixels
// cleared) when no context is current. Errors the read leaves are cleared,
// so that later GL code does not take them for its own.
bool ReadFramePixels(CArgbImage& image);
// Rows top .. top + count - 1 of a width x height frame, as ReadFramePixels
// reads it whole, into out (width x count words, top row first): a frame
// too large to hold twice is read back a band of rows at a time.
bool ReadFrameRows(int width, int height, int top, int count, uint32_t* out);
// Reads the image's width x height from (0, 0) of the current read buffer as
// R, G, B, A bytes into its pixels, bottom row first; pixels beyond the
// surface come back 0. Returns 0 (pixels cleared) when no context is
// current.
int ReadGLBackBuffer(CArgbImage& image);
// Reads as B, G, R, A and divides the colour by the alpha the image already
// holds (from a ReadGLBackBuffer of a pass blended with premultiplied
// colour): each channel read x 255 / alpha, at most 255; alpha 0 gives 0.
int ReadGLBackBufferUnpremultiplied(CArgbImage& image);
