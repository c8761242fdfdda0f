#include "headless_renderer.h"

#include "argb_image.h"
#include "render_flags.h"

#include <GL/gl.h>

#include <algorithm>

bool ReadFrameBack(CArgbImage& target) {
    const int width = target.Width(), height = target.Height();
    CArgbImage read(RECT{0, 0, width, height});
    glFinish();
    if (!ReadGLBackBuffer(read)) {
        target.Fill(0);
        return false;
    }
    // A read outside the surface sets an error that later GL code must not
    // take for its own.
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
    // R, G, B, A bytes are 0xAABBGGRR words.
    read.SwapRedBlue();
    for (int y = 0; y < height; ++y)
        std::copy(read.Row(height - 1 - y), read.Row(height - 1 - y) + width, target.Row(y));
    return true;
}

bool CHeadlessRenderer::Create(int width, int height) {
    m_created = m_renderer.Create(nullptr, width, height, 0) == 1;
    if (m_created)
        SetGLRenderer(&m_renderer);
    return m_created;
}

bool CHeadlessRenderer::RenderFrame(int frame, CArgbImage& target) {
    (void)frame;
    if (!m_created)
        return false;
    const CRenderForOutputScope output;
    m_renderer.SetupFrame(target.Width(), target.Height(), -1, -1, 0);
    return ReadFrameBack(target);
}
