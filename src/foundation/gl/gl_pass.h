// Drawing a small picture off screen outside any frame: the mask passes of
// figure pictures and turned brush dabs. The pass draws in the renderer's
// off-screen slot on a w x h output frame cleared to transparent black, and
// gives the slot that was selected back when it ends. Passes do not nest
// inside a frame's drawing: the frame renderer runs them before it sets up
// its frame.
#pragma once

#include "foundation/gl/gl_renderer.h"

class CGLPassScope {
public:
    // On the program's renderer (GetGLRenderer); without one the pass is not
    // ready and nothing happens.
    CGLPassScope(int width, int height);
    CGLPassScope(CGLRenderer& renderer, int width, int height);
    ~CGLPassScope();
    CGLPassScope(const CGLPassScope&) = delete;
    CGLPassScope& operator=(const CGLPassScope&) = delete;

    // A renderer whose off-screen slot has a context to draw in.
    bool IsReady() const { return m_ready; }

private:
    void Begin(int width, int height);

    CGLRenderer* m_renderer;
    GLContextSlot m_previous = GLContextSlot::Canvas;
    bool m_ready = false;
};
