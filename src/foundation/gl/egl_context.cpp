// The off-screen context: EGL on Mesa's surfaceless platform. No display,
// no window system: the frames go into a pbuffer, whose default framebuffer
// has the GL_BACK buffer the drawing and read-back code expects.
#include "foundation/gl/gl_context.h"
#include "foundation/io/report.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// These texts head the reports of EGL failures although they name WGL calls; the EGL call and its
// error code go into the detail text.
const char* const kNoFormatText = "ChoosePixelFormat failed";
const char* const kNoSurfaceText = "SelectPixelFormat failed";
const char* const kNoContextText = "wglCreateContext failed";
const char* const kDeleteText = "wglDeleteContext failed";

// Surfaces grow in steps, so that a run of slightly growing frames does not
// make a new pbuffer for each.
constexpr int kGrowStep = 64;

// Has to run right after the failing call: eglGetError returns the state of the latest EGL call on
// this thread and resets it, so another EGL call in between would lose the cause.
std::string EglErrorText(const char* call) {
    // Indexed by code minus EGL_SUCCESS, so the names must stay in numeric order without gaps:
    // 0x300D is entry 13, EGL_BAD_SURFACE. Codes outside the range are shown as hex alone.
    static const char* const kNames[] = {
        "EGL_SUCCESS",       "EGL_NOT_INITIALIZED",     "EGL_BAD_ACCESS",
        "EGL_BAD_ALLOC",     "EGL_BAD_ATTRIBUTE",       "EGL_BAD_CONFIG",
        "EGL_BAD_CONTEXT",   "EGL_BAD_CURRENT_SURFACE", "EGL_BAD_DISPLAY",
        "EGL_BAD_MATCH",     "EGL_BAD_NATIVE_PIXMAP",   "EGL_BAD_NATIVE_WINDOW",
        "EGL_BAD_PARAMETER", "EGL_BAD_SURFACE",         "EGL_CONTEXT_LOST"};
    const EGLint code = eglGetError();
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04X", unsigned(code));
    std::string text = std::string(call) + " failed: " + hex;
    if (code >= EGL_SUCCESS && code <= EGL_CONTEXT_LOST)
        text += std::string(" ") + kNames[code - EGL_SUCCESS];
    return text;
}

// Matches whole names in the space-separated list. A plain strstr would also accept a longer name
// that merely starts with the wanted one, so both neighbours are checked and the search goes on
// after a partial hit. A null list, which EGL returns when it has no client extensions, holds
// nothing.
bool HasExtension(const char* list, const char* name) {
    if (!list)
        return false;
    const size_t length = std::strlen(name);
    for (const char* p = std::strstr(list, name); p; p = std::strstr(p + 1, name))
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0'))
            return true;
    return false;
}

// Holds either a display with its chosen config or the reason there is none; display tells which.
struct CEglDisplay {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLint maxWidth = 0;
    EGLint maxHeight = 0;
    // When display is EGL_NO_DISPLAY: the message text and what failed.
    const char* failureText = nullptr;
    std::string failureDetail;
};

// Every early return leaves d.display at EGL_NO_DISPLAY, because the local display is copied into
// d only once a config is found. Callers can therefore test that one field.
CEglDisplay OpenDisplay() {
    CEglDisplay d;
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(clientExtensions, "EGL_EXT_platform_base") ||
        !HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        d.failureText = kNoFormatText;
        d.failureDetail = "EGL offers no surfaceless platform (EGL_MESA_platform_surfaceless)";
        return d;
    }
    // An extension function, so its address is asked for at run time rather than linked.
    const auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = getPlatformDisplay ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA,
                                                                 EGL_DEFAULT_DISPLAY, nullptr)
                                            : EGL_NO_DISPLAY;
    if (display == EGL_NO_DISPLAY) {
        d.failureText = kNoFormatText;
        d.failureDetail = EglErrorText("eglGetPlatformDisplayEXT");
        return d;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        d.failureText = kNoFormatText;
        d.failureDetail = EglErrorText("eglInitialize");
        return d;
    }
    // 32-bit colour with alpha, no depth, stencil or multisampling.
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_ALPHA_SIZE,
                                 8,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1) {
        d.failureText = kNoFormatText;
        d.failureDetail = count < 1 ? std::string("eglChooseConfig found no 32-bit pbuffer "
                                                  "configuration for desktop OpenGL")
                                    : EglErrorText("eglChooseConfig");
        return d;
    }
    // The display stays initialised until the process ends: eglTerminate at
    // exit leaves Mesa's driver threads with freed state.
    d.display = display;
    d.config = config;
    eglGetConfigAttrib(display, config, EGL_MAX_PBUFFER_WIDTH, &d.maxWidth);
    eglGetConfigAttrib(display, config, EGL_MAX_PBUFFER_HEIGHT, &d.maxHeight);
    // A limit that was not reported would otherwise stay 0 and break the clamp in Create, which
    // needs an upper bound of at least 1.
    if (d.maxWidth < 1)
        d.maxWidth = 4096;
    if (d.maxHeight < 1)
        d.maxHeight = 4096;
    return d;
}

// The first call opens the display and all contexts share it. A failure is kept as well: later
// calls return the same reason without trying again.
const CEglDisplay& GetEglDisplay() {
    static const CEglDisplay display = OpenDisplay();
    return display;
}

// Pairs one GL context with one pbuffer. A change of size replaces only the pbuffer, so textures
// and other state held by the context live on.
class CEglContext final : public CGLContext {
public:
    // Called here because OnDelete no longer reaches this class once the base destructor runs.
    ~CEglContext() override { Delete(); }

    bool Create(int width, int height);
    void ReserveFrame(int width, int height) override;
    void FitFrame(int width, int height) override;
    POINT GetSurfaceSize() const override { return POINT{m_width, m_height}; }

protected:
    bool OnIsCreated() const override { return m_context != EGL_NO_CONTEXT; }
    bool OnMakeCurrent() override;
    void OnDoneCurrent() override;
    void OnDelete() override;

private:
    EGLSurface MakeSurface(int width, int height);
    // Gives the surface newWidth x newHeight pixels, within what OpenGL can
    // draw into; width x height is the frame asked for, named when it is cut.
    void Resize(int width, int height, int newWidth, int newHeight);

    EGLContext m_context = EGL_NO_CONTEXT;
    EGLSurface m_surface = EGL_NO_SURFACE;
    // Size of the present surface, which may be larger than the frame drawn into it.
    int m_width = 0;
    int m_height = 0;
    // The largest surface: 0 until the context was current.
    int m_maxViewportWidth = 0;
    int m_maxViewportHeight = 0;
    // Limits the warning about cut frames to one per context, however many frames are too large.
    bool m_reportedCut = false;
};

// Reports a failure itself and returns EGL_NO_SURFACE. The members stay untouched, so the caller
// owns the new surface and decides when to swap it in.
EGLSurface CEglContext::MakeSurface(int width, int height) {
    const CEglDisplay& d = GetEglDisplay();
    const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(d.display, d.config, attributes);
    if (surface == EGL_NO_SURFACE)
        ReportMessage(kNoSurfaceText, ReportKind::Error,
                      EglErrorText("eglCreatePbufferSurface") + " for " + std::to_string(width) +
                          " x " + std::to_string(height) + " pixels");
    return surface;
}

// Makes the surface first and the context second; if the context fails the surface is destroyed
// again, so the object ends up with both or neither.
bool CEglContext::Create(int width, int height) {
    const CEglDisplay& d = GetEglDisplay();
    if (d.display == EGL_NO_DISPLAY) {
        ReportMessage(d.failureText, ReportKind::Error, d.failureDetail);
        return false;
    }
    // Sizes below 1 become 1, and larger ones are held to the advertised limit; Resize can go
    // beyond it later, once OpenGL can be asked for its own.
    m_width = std::clamp(width, 1, int(d.maxWidth));
    m_height = std::clamp(height, 1, int(d.maxHeight));
    m_surface = MakeSurface(m_width, m_height);
    if (m_surface == EGL_NO_SURFACE)
        return false;
    // eglCreateContext makes a context for the API bound to the thread, and the default is OpenGL
    // ES.
    eglBindAPI(EGL_OPENGL_API);
    // The drawing code is OpenGL 1.1 fixed function: compatibility profile.
    const EGLint compatibility[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                    EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    m_context = eglCreateContext(d.display, d.config, EGL_NO_CONTEXT, compatibility);
    if (m_context == EGL_NO_CONTEXT) {
        // Taken before eglDestroySurface, which would replace the error code.
        const std::string detail = EglErrorText("eglCreateContext");
        eglDestroySurface(d.display, m_surface);
        m_surface = EGL_NO_SURFACE;
        ReportMessage(kNoContextText, ReportKind::Error, detail);
        return false;
    }
    return true;
}

bool CEglContext::OnMakeCurrent() {
    // The bound API belongs to the thread, and this one need not be the thread that ran Create.
    eglBindAPI(EGL_OPENGL_API);
    return eglMakeCurrent(GetEglDisplay().display, m_surface, m_surface, m_context) == EGL_TRUE;
}

void CEglContext::OnDoneCurrent() {
    eglMakeCurrent(GetEglDisplay().display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void CEglContext::OnDelete() {
    const EGLDisplay display = GetEglDisplay().display;
    // EGL puts off destroying a context while it is current, so it is released first.
    if (eglGetCurrentContext() == m_context)
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (!eglDestroyContext(display, m_context))
        ReportMessage(kDeleteText, ReportKind::Error, EglErrorText("eglDestroyContext"));
    // From here OnIsCreated answers false.
    m_context = EGL_NO_CONTEXT;
    if (m_surface != EGL_NO_SURFACE)
        eglDestroySurface(display, m_surface);
    m_surface = EGL_NO_SURFACE;
    m_width = m_height = 0;
}

// Grows the surface to hold the frame and never shrinks it. Each side is handled alone: a 1000 x
// 500 frame on an 800 x 600 surface asks for 1024 x 600, the width rounded up to a multiple of 64
// and the height kept.
void CEglContext::ReserveFrame(int width, int height) {
    if (!IsCreated() || (width <= m_width && height <= m_height))
        return;
    const auto grown = [](int have, int want) {
        if (want <= have)
            return have;
        return std::max((want + kGrowStep - 1) / kGrowStep * kGrowStep, want);
    };
    Resize(width, height, grown(m_width, width), grown(m_height, height));
}

// Unlike ReserveFrame this makes the height match exactly, up or down, while the width still only
// grows: a 900 x 480 frame on a 1024 x 600 surface leads to 1024 x 480.
void CEglContext::FitFrame(int width, int height) {
    if (!IsCreated() || height < 1 || (width <= m_width && height == m_height))
        return;
    Resize(width, height, std::max(m_width, width), height);
}

// Swaps in a pbuffer of the new size; pixels already drawn are not carried over. The first call
// needs this context current, since glGetIntegerv asks the current one and the limits are then
// kept.
void CEglContext::Resize(int width, int height, int newWidth, int newHeight) {
    const CEglDisplay& d = GetEglDisplay();
    if (m_maxViewportWidth == 0) {
        // Mesa's pbuffers are not bound by the size its configurations
        // advertise; what OpenGL can draw into is.
        GLint dims[2] = {0, 0};
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
        m_maxViewportWidth = std::max(int(dims[0]), int(d.maxWidth));
        m_maxViewportHeight = std::max(int(dims[1]), int(d.maxHeight));
    }
    newWidth = std::min(newWidth, m_maxViewportWidth);
    newHeight = std::min(newHeight, m_maxViewportHeight);
    if ((newWidth < width || newHeight < height) && !m_reportedCut) {
        m_reportedCut = true;
        ReportMessage("The frame of " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels is larger than the largest off-screen surface (" +
                          std::to_string(m_maxViewportWidth) + " x " +
                          std::to_string(m_maxViewportHeight) + " pixels); the rest is cut off.",
                      ReportKind::Warning);
    }
    // Reached when the limit cuts a request back to the present size; without it an oversized
    // frame would make a new pbuffer each time.
    if (newWidth == m_width && newHeight == m_height)
        return;
    // The old surface is kept until the new one is in use, so a failure leaves the context drawing
    // at its former size.
    EGLSurface surface = MakeSurface(newWidth, newHeight);
    if (surface == EGL_NO_SURFACE)
        return;
    // A current context must move to the new surface before the old one goes. One that is not
    // current picks up m_surface at its next OnMakeCurrent.
    if (GetCurrent() == this && !eglMakeCurrent(d.display, surface, surface, m_context)) {
        ReportMessage(kNoSurfaceText, ReportKind::Error, EglErrorText("eglMakeCurrent"));
        eglDestroySurface(d.display, surface);
        return;
    }
    eglDestroySurface(d.display, m_surface);
    m_surface = surface;
    m_width = newWidth;
    m_height = newHeight;
}

} // namespace

// The pointer returned is never null. When Create fails it has already reported why, and the
// object simply holds no EGL context.
std::unique_ptr<CGLContext> CreateOffscreenGLContext(int width, int height) {
    auto context = std::make_unique<CEglContext>();
    context->Create(width, height);
    return context;
}
