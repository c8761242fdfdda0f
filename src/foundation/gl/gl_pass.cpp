/*
 * Both constructors end in Begin, which notes the selected slot before switching, so the
 * destructor can return to it.
 */
#include "foundation/gl/gl_pass.h"

#include "foundation/gl/frame_request.h"

CGLPassScope::CGLPassScope(int width, int height) : m_renderer(GetGLRenderer()) {
    Begin(width, height);
}

CGLPassScope::CGLPassScope(CGLRenderer& renderer, int width, int height) : m_renderer(&renderer) {
    Begin(width, height);
}

void CGLPassScope::Begin(int width, int height) {
    if (!m_renderer)
        return;
    m_previous = m_renderer->GetCurrentContext();
    m_renderer->SelectContext(GLContextSlot::Offscreen);
    // The off-screen slot may fall back to the canvas context, so readiness is judged by what is
    // current.
    const CGLContext* context = CGLContext::GetCurrent();
    m_ready = context && context->IsCreated();
    if (m_ready)
        m_renderer->SetupFrame(CFrameRequest::Output(width, height));
}

CGLPassScope::~CGLPassScope() {
    // Needed even when the pass was not ready, since Begin had already switched slots.
    if (m_renderer)
        m_renderer->SelectContext(m_previous);
}
