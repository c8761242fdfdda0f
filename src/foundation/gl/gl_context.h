// An OpenGL rendering context together with the surface it draws on.
//
// Two kinds exist. The canvas context belongs to the window layer: a subclass
// there wraps its QOpenGLWidget (OnMakeCurrent calls the widget's
// makeCurrent, OnDoneCurrent its doneCurrent, SelectBackBuffer does nothing
// because the widget binds its own framebuffer) and hands it to
// CGLRenderer::Create, so the model never links Qt. The off-screen context is
// made here by CreateOffscreenGLContext: EGL on Mesa's surfaceless platform,
// desktop OpenGL in the compatibility profile, drawing into a pbuffer that
// needs no display and grows with the frames asked of it.
//
// Most code never touches a context directly: the renderer (gl_renderer.h)
// owns both and switches between them. A bare current context of a given
// size, for a test or a tool without a renderer:
//
//     std::unique_ptr<CGLContext> context = CreateOffscreenGLContext(640, 480);
//     if (!context->MakeCurrent())
//         return; // the failure has been reported through ReportMessage
//     ... draw, then glReadPixels(0, 0, 640, 480, ...) ...
//
// Contexts are used on one thread at a time; each thread has its own current
// context.
#pragma once

#include "foundation/geometry/geometry.h"

#include <cstdint>
#include <memory>

// The renderer's two contexts. Offscreen is its own context only while the
// system asks for an independent render device; otherwise it draws on the
// canvas context too.
enum class GLContextSlot { Canvas = 0, Offscreen = 1 };

class CGLContext {
public:
    CGLContext();
    // Subclasses call Delete() in their own destructor: the platform part is
    // gone by the time this one runs.
    virtual ~CGLContext();
    CGLContext(const CGLContext&) = delete;
    CGLContext& operator=(const CGLContext&) = delete;

    bool IsCreated() const { return OnIsCreated(); }

    // Makes the context current on the calling thread (releasing the one
    // that was current there) and sets the default drawing state: polygon
    // mode GL_FILL for GL_FRONT, smooth shading, lighting off,
    // GL_POLYGON_SMOOTH_HINT GL_NICEST. Returns 0, silently, when the context
    // cannot be made current.
    int MakeCurrent();
    // Makes no context current on this thread when this one is current.
    void DoneCurrent();
    // Deletes the rendering context and its surface; the object stays, empty.
    void Delete();

    // Points drawing and reading at the surface's back buffer.
    virtual void SelectBackBuffer();
    // Shows the back buffer; nothing for surfaces nobody sees.
    virtual void SwapBuffers() {}
    // Makes sure the surface holds a frame of width x height pixels at its
    // lower-left corner (where the viewports and read-backs put frames).
    // Only off-screen surfaces grow; a window's surface is its size. The
    // context must be current. Growing loses what the surface held.
    virtual void ReserveFrame(int width, int height);
    // As ReserveFrame, and makes an off-screen surface exactly height pixels
    // tall. Drawing is turned over about the surface's height, so an edge
    // that falls between two pixel rows rounds one way or the other with
    // that height: an output frame drawn on a surface of its own height has
    // the same pixels whatever the surface held before.
    virtual void FitFrame(int width, int height) { ReserveFrame(width, height); }
    // The surface's size in pixels when the context knows it, else (0, 0).
    virtual POINT GetSurfaceSize() const { return POINT{0, 0}; }

    // Tells this context apart from every other one the process had or will
    // have, including this object after a Delete: a texture keeps the id of
    // the context it was made in and deletes its name only there.
    uint64_t GetId() const { return m_id; }

    // The context made current last on this thread through MakeCurrent, or
    // null.
    static CGLContext* GetCurrent();

protected:
    virtual bool OnIsCreated() const = 0;
    virtual bool OnMakeCurrent() = 0;
    virtual void OnDoneCurrent() = 0;
    virtual void OnDelete() = 0;

private:
    uint64_t m_id;
};

// A new off-screen context whose surface holds at least width x height
// pixels (sides below 1 count as 1). When EGL, the surfaceless platform or
// the context cannot be had, the failure is reported ("ChoosePixelFormat
// failed", "SelectPixelFormat failed" or "wglCreateContext failed", with the
// EGL call and error as the detail) and the context comes back not created:
// MakeCurrent then answers 0 and nothing draws.
std::unique_ptr<CGLContext> CreateOffscreenGLContext(int width, int height);
