#include "foundation/gl/gl_renderer.h"

#include "foundation/gl/frame_request.h"
#include "foundation/gl/gl_overlay.h"
#include "foundation/raster/argb_image.h"
#include "foundation/raster/colour.h"
#include "foundation/raster/pixel_rows.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>

namespace {

// 1 / 255: byte colours to OpenGL's 0..1.
constexpr float kByteToUnit = 0.003921569f;
// Grey of the canvas around the frame: 168 / 255.
constexpr float kCanvasGrey = 0.65882355f;
// Grey of the even checkerboard cells: 212 / 255.
constexpr float kCheckerGrey = 0.83137256f;
// The off-screen context starts small and grows with the frames it gets.
constexpr int kOffscreenStartSize = 64;

CGLRenderer* g_renderer = nullptr;
int g_maxTextureSize = 1024;

void SetClearColour(uint32_t argb) {
    glClearColor(float(ArgbRed(argb)) * kByteToUnit, float(ArgbGreen(argb)) * kByteToUnit,
                 float(ArgbBlue(argb)) * kByteToUnit, float(ArgbAlpha(argb)) * kByteToUnit);
}

// Reads the target's size from (0, 0) in the given byte order. The target is
// cleared first, so that what glReadPixels does not reach (everything,
// without a context) is transparent black rather than whatever its memory
// held.
// Rows y .. y + rows - 1 of the current read buffer, counted from its
// bottom, into out (width x rows words, bottom row first); pixels beyond the
// surface come back 0.
bool ReadPixelRows(int y, int width, int rows, GLenum format, uint32_t* out) {
    std::fill(out, out + size_t(width) * size_t(rows), 0u);
    if (!CGLContext::GetCurrent())
        return false;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, y, width, rows, format, GL_UNSIGNED_BYTE, out);
    return true;
}

bool ReadPixelsInto(CArgbImage& target, GLenum format) {
    return ReadPixelRows(0, target.Width(), target.Height(), format, target.Pixels());
}

// GL_MESA_pack_invert: glReadPixels hands the rows over top row first. It
// turns over the part the surface holds, so it serves only reads the
// surface covers. The extension is looked up once per context, whose id no
// other context ever has.
bool CanReadTurnedOver(int width, int height) {
    thread_local uint64_t checked = 0;
    thread_local bool has = false;
    const CGLContext* context = CGLContext::GetCurrent();
    if (!context)
        return false;
    const POINT surface = context->GetSurfaceSize();
    if (surface.x < width || surface.y < height)
        return false;
    if (context->GetId() != checked) {
        const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        has = extensions && std::strstr(extensions, "GL_MESA_pack_invert") != nullptr;
        checked = context->GetId();
    }
    return has;
}

} // namespace

CGLRenderer::CGLRenderer() = default;

CGLRenderer::~CGLRenderer() {
    Release();
    // A renderer destroyed while still current would leave a dangling global.
    if (g_renderer == this)
        g_renderer = nullptr;
}

int CGLRenderer::Create(std::unique_ptr<CGLContext> canvasContext, int clientWidth,
                        int clientHeight, uint32_t backgroundColor) {
    Release();
    // The off-screen context is made when output first asks for it: with the
    // setting off, output draws on the canvas context and a second context
    // would only cost the driver's set-up of it.
    m_sceneContext = canvasContext ? std::move(canvasContext)
                                   : CreateOffscreenGLContext(clientWidth, clientHeight);
    const int current = m_sceneContext->MakeCurrent();
    m_currentContext = GLContextSlot::Canvas;
    if (current) {
        GLint size = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        if (size > 0)
            g_maxTextureSize = size;
        m_sceneContext->SelectBackBuffer();
    }
    SetClearColour(backgroundColor);
    glClearDepth(1.0);
    glDisable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_LIGHTING);
    glEnable(GL_DITHER);
    CFrameRequest canvas;
    canvas.mode = FrameMode::Canvas;
    canvas.width = clientWidth;
    canvas.height = clientHeight;
    canvas.background = backgroundColor;
    SetupFrame(canvas);
    return current;
}

CGLContext* CGLRenderer::GetContext(GLContextSlot slot) const {
    return slot == GLContextSlot::Canvas ? m_sceneContext.get() : m_offscreenContext.get();
}

void CGLRenderer::SelectContext(GLContextSlot slot) {
    if (slot == m_currentContext)
        return;
    CGLContext* target = m_sceneContext.get();
    if (slot == GLContextSlot::Offscreen) {
        const bool independent = m_settings && m_settings->UseIndependentRenderDevice();
        // An off-screen context that could not be made leaves the drawing on
        // the canvas context rather than on none.
        if (independent && !m_offscreenContext)
            m_offscreenContext = CreateOffscreenGLContext(kOffscreenStartSize, kOffscreenStartSize);
        if (independent && m_offscreenContext && m_offscreenContext->IsCreated())
            target = m_offscreenContext.get();
    }
    if (target)
        target->MakeCurrent();
    m_currentContext = slot;
}

void CGLRenderer::SetupFrame(const CFrameRequest& request) {
    m_camera = CameraForFrame(request);
    const POINT units = request.Units();
    const int width = units.x, height = units.y;
    const int x = request.origin.x, y = request.origin.y;

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (x < 1) {
        const CFPoint extent = request.Extent();
        glOrtho(0, extent.x, extent.y, 0, -10, 10000);
        const POINT viewport = request.Viewport();
        SetGLViewport(0, 0, viewport.x, viewport.y);
    } else {
        glOrtho(x, x + width, y + height, y, -10, 10000);
        SetGLViewport(x, y, width, height);
    }

    if (!request.clear)
        return;
    if (request.IsOutput()) {
        SetClearColour(request.background);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    glClearColor(kCanvasGrey, kCanvasGrey, kCanvasGrey, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const RECT& p = request.page;
    // The grid and the page are drawn in a known state, whatever the last
    // frame's overlays left behind (an inverting outline's blending would
    // otherwise zero the page's alpha); the state comes back as it was.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // The canvas keeps its alpha opaque: the window shows its colours as
    // drawn, not mixed with what lies behind the window.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    // GLFillRect grows its rect by one pixel at the top and the right.
    GLFillRect(RECT{p.left, p.top + 1, p.right - 1, p.bottom}, request.background, 0);
    // The grid is the page while it is switched on: figures of any colour,
    // the page's own included, stand out against it. Exported frames keep
    // the page's colour.
    if (m_settings && m_settings->ShowCanvasGrid()) {
        glDisable(GL_BLEND);
        DrawCheckerboard(p, m_gridCellSize);
    }
    glPopAttrib();
}

void CGLRenderer::SwapBuffers() {
    glFinish();
    if (CGLContext* context = CGLContext::GetCurrent())
        context->SwapBuffers();
}

void CGLRenderer::Release() {
    if (CGLContext* current = CGLContext::GetCurrent();
        current && (current == m_sceneContext.get() || current == m_offscreenContext.get()))
        current->DoneCurrent();
    m_maskPassBuffers.reset();
    m_sceneContext.reset();
    m_offscreenContext.reset();
}

void ApplyDrawState() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glEnable(GL_TEXTURE_2D);
}

void RestoreStraightBlend() {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

uint32_t OpacityColour(int alpha) {
    const uint32_t a = uint32_t(std::clamp(alpha, 0, 255));
    return MakeArgb(a, a, a, a);
}

void SetGLRenderer(CGLRenderer* renderer) {
    g_renderer = renderer;
}
CGLRenderer* GetGLRenderer() {
    return g_renderer;
}

int GetMaxTextureSize() {
    return g_maxTextureSize;
}

void SetGLViewport(int x, int y, int width, int height) {
    if (CGLContext* context = CGLContext::GetCurrent())
        context->ReserveFrame(std::max(0, x) + width, std::max(0, y) + height);
    glViewport(x, y, width, height);
}

void DrawCheckerboard(const RECT& rect, int cellSize) {
    const int width = RectWidth(rect), height = RectHeight(rect);
    // A cell size below 1 (a damaged setting) draws one cell.
    const int columns = cellSize < 1 ? 1 : std::max(1, width / cellSize);
    const int rows = cellSize < 1 ? 1 : std::max(1, height / cellSize);
    const auto edge = [](int start, int length, int i, int count) {
        return float(start) + float(length) * float(i) / float(count);
    };
    glBegin(GL_QUADS);
    for (int row = 0; row < rows; ++row) {
        const float top = edge(rect.top, height, row, rows);
        const float bottom = edge(rect.top, height, row + 1, rows);
        for (int column = 0; column < columns; ++column) {
            const float left = edge(rect.left, width, column, columns);
            const float right = edge(rect.left, width, column + 1, columns);
            const float grey = (row + column) % 2 == 0 ? kCheckerGrey : 1.0f;
            glColor4f(grey, grey, grey, 1.0f);
            glVertex2f(left, top);
            glVertex2f(right, top);
            glVertex2f(right, bottom);
            glVertex2f(left, bottom);
        }
    }
    glEnd();
}

bool ReadFramePixels(CArgbImage& image) {
    if (!image.HasPixels())
        return false;
    return ReadFrameRows(image.Width(), image.Height(), 0, image.Height(), image.Pixels());
}

bool ReadFrameRows(int width, int height, int top, int count, uint32_t* out) {
    if (!out || width < 1 || top < 0 || count < 1 || top + count > height)
        return false;
    const bool invert = CanReadTurnedOver(width, height);
    if (invert)
        glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
    // B, G, R, A bytes are the 0xAARRGGBB words of a little-endian machine.
    // The frame's top row is the surface's row height - 1 from the bottom.
    const bool read = ReadPixelRows(height - top - count, width, count, GL_BGRA, out);
    if (invert)
        glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
    else if (read)
        FlipRowsInPlace(out, width, count);
    // A read outside the surface sets an error that later GL code must not
    // take for its own.
    for (int i = 0; i < 8 && read && glGetError() != GL_NO_ERROR; ++i) {
    }
    return read;
}

int ReadGLBackBuffer(CArgbImage& image) {
    if (!image.HasPixels())
        return 0;
    return ReadPixelsInto(image, GL_RGBA) ? 1 : 0;
}

int ReadGLBackBufferUnpremultiplied(CArgbImage& image) {
    if (!image.HasPixels())
        return 0;
    CArgbImage read(image.rect);
    if (!ReadPixelsInto(read, GL_BGRA)) {
        image.Fill(0);
        return 0;
    }
    uint32_t* out = image.Pixels();
    const uint32_t* in = read.Pixels();
    const size_t count = image.PixelCount();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t a = ArgbAlpha(out[i]);
        if (a == 0) {
            out[i] = 0;
            continue;
        }
        // Colour that additive passes pushed above the alpha would carry
        // into the next byte: it stops at 255.
        const auto channel = [a](uint32_t c) { return std::min<uint32_t>(c * 255 / a, 255); };
        out[i] = MakeArgb(a, channel(ArgbRed(in[i])), channel(ArgbGreen(in[i])),
                          channel(ArgbBlue(in[i])));
    }
    return 1;
}
