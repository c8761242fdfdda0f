#include "foundation/gl/gl_renderer.h"

#include "foundation/geometry/transform.h"
#include "foundation/gl/gl_camera.h"
#include "foundation/gl/gl_overlay.h"
#include "foundation/gl/render_flags.h"
#include "foundation/raster/argb_image.h"
#include "foundation/raster/colour.h"

#include <GL/gl.h>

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
bool ReadPixelsInto(CArgbImage& target, GLenum format) {
    target.Fill(0);
    if (!CGLContext::GetCurrent())
        return false;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, target.Width(), target.Height(), format, GL_UNSIGNED_BYTE, target.Pixels());
    return true;
}

} // namespace

CGLRenderer::CGLRenderer() = default;

CGLRenderer::~CGLRenderer() {
    Release();
    ReleaseGLCamera();
    // A renderer destroyed while still current would leave a dangling global.
    if (g_renderer == this)
        g_renderer = nullptr;
}

int CGLRenderer::Create(std::unique_ptr<CGLContext> canvasContext, int clientWidth,
                        int clientHeight, uint32_t backgroundColor) {
    Release();
    m_offscreenContext = CreateOffscreenGLContext(kOffscreenStartSize, kOffscreenStartSize);
    m_sceneContext = canvasContext ? std::move(canvasContext)
                                   : CreateOffscreenGLContext(clientWidth, clientHeight);
    const int current = m_sceneContext->MakeCurrent();
    m_currentContext = 0;
    if (current) {
        GLint size = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        if (size > 0)
            g_maxTextureSize = size;
        m_sceneContext->SelectBackBuffer();
    }
    m_backgroundColor = backgroundColor;
    SetClearColour(backgroundColor);
    glClearDepth(1.0);
    glDisable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_LIGHTING);
    glEnable(GL_DITHER);
    SetupFrame(clientWidth, clientHeight, -1, -1, 0);
    return current;
}

CGLContext* CGLRenderer::GetContext(int index) const {
    if (index == 0)
        return m_sceneContext.get();
    if (index == 1)
        return m_offscreenContext.get();
    return nullptr;
}

void CGLRenderer::SelectContext(int index) {
    if (index == m_currentContext)
        return;
    CGLContext* target = nullptr;
    if (index == 0)
        target = m_sceneContext.get();
    if (index == 1) {
        const bool independent = m_settings && m_settings->UseIndependentRenderDevice();
        // An off-screen context that could not be made leaves the drawing on
        // the canvas context rather than on none.
        target = independent && m_offscreenContext && m_offscreenContext->IsCreated()
                     ? m_offscreenContext.get()
                     : m_sceneContext.get();
    }
    if (target)
        target->MakeCurrent();
    m_currentContext = index;
}

void CGLRenderer::SetupFrame(int width, int height, int x, int y, int useBackground) {
    const CRenderFlags& flags = GetRenderFlags();
    CGLCamera& camera = GetGLCamera();
    camera.SetWindowSize(CFPoint(float(width), float(height)));
    // A page rect not yet set has no shape: the frame's own gives the aspect.
    float aspect = 1.0f;
    if (RectHeight(m_pageRect) != 0)
        aspect = float(RectWidth(m_pageRect)) / float(RectHeight(m_pageRect));
    else if (height != 0)
        aspect = float(width) / float(height);
    camera.SetPerspectiveParams(45.0f, 1.0f, 10000.0f, aspect);
    camera.SetViewport(m_pageRect, height);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (x < 1) {
        glOrtho(0, width, height, 0, -10, 10000);
        int viewWidth = width, viewHeight = height;
        if (flags.renderForOutput) {
            const float s = GetViewTransform().GetScale();
            if (s < 1.0f) {
                viewWidth = int(float(width) * s + 1.0f);
                viewHeight = int(float(height) * s + 1.0f);
            }
            if (s > 1.0f) {
                viewWidth = int(float(width) * s + 2.0f);
                viewHeight = int(float(height) * s + 2.0f);
            }
        }
        SetGLViewport(0, 0, viewWidth, viewHeight);
    } else {
        glOrtho(x, x + width, y + height, y, -10, 10000);
        SetGLViewport(x, y, width, height);
    }

    if (!flags.clearOnSetup)
        return;
    if (flags.renderForOutput) {
        SetClearColour(useBackground ? m_backgroundColor : 0);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    glClearColor(kCanvasGrey, kCanvasGrey, kCanvasGrey, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // GLFillRect grows its rect by one pixel at the top and the right.
    const RECT page{m_pageRect.left, m_pageRect.top + 1, m_pageRect.right - 1, m_pageRect.bottom};
    GLFillRect(page, m_backgroundColor, 0);
    if (m_settings && m_settings->ShowCanvasGrid())
        DrawCheckerboard(m_pageRect, m_gridCellSize);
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
    m_sceneContext.reset();
    m_offscreenContext.reset();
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
