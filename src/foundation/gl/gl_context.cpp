#include "foundation/gl/gl_context.h"

#include <GL/gl.h>

#include <atomic>

namespace {

thread_local CGLContext* t_current = nullptr;

uint64_t NextContextId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

} // namespace

CGLContext::CGLContext() : m_id(NextContextId()) {}

CGLContext::~CGLContext() {
    if (t_current == this)
        t_current = nullptr;
}

CGLContext* CGLContext::GetCurrent() {
    return t_current;
}

int CGLContext::MakeCurrent() {
    if (!IsCreated())
        return 0;
    // A Qt canvas context and an EGL one must not be current together on the
    // same thread: the one in place is released first.
    if (t_current && t_current != this)
        t_current->DoneCurrent();
    if (!OnMakeCurrent()) {
        t_current = nullptr;
        return 0;
    }
    t_current = this;
    glPolygonMode(GL_FRONT, GL_FILL);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_LIGHTING);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    return 1;
}

void CGLContext::DoneCurrent() {
    if (t_current != this)
        return;
    OnDoneCurrent();
    t_current = nullptr;
}

void CGLContext::Delete() {
    if (!IsCreated())
        return;
    OnDelete();
    if (t_current == this)
        t_current = nullptr;
    // Names made in the old context mean nothing in a new one.
    m_id = NextContextId();
}

void CGLContext::SelectBackBuffer() {
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
}

void CGLContext::ReserveFrame(int, int) {}
