#include "scene/frame_renderer.h"

#include "foundation/geometry/transform.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/raster/pixel_rows.h"
#include "scene/scene_manager.h"

#include <GL/gl.h>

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
    CopyPixelRectFlipped(target.Pixels(), read.rect, read.Pixels(), width);
    return true;
}

CFrameRenderer::CFrameRenderer(CSceneManager& scene) : m_scene(scene) {
    const CSystemSettings& system = scene.GetSystemSettings();
    params.defaultFrames = system[SystemWord::DefaultFrames];
    params.paletteColors = system[SystemWord::PaletteColors];
}

CArgbImage* CFrameRenderer::RenderCurrentFrame(int frame) {
    const POINT size = m_scene.GetOutputSize();
    const RECT rect{0, 0, size.x, size.y};
    if (!m_picture || m_picture->rect != rect)
        m_picture = std::make_unique<CArgbImage>(rect);
    if (!RenderFrame(frame, *m_picture))
        return nullptr;
    return m_picture.get();
}

bool CFrameRenderer::RenderFrame(int frame, CArgbImage& target) {
    const POINT canvas = m_scene.GetCanvasSize();
    const float scale = canvas.x > 0 ? float(target.Width()) / float(canvas.x) : 1.0f;
    GetViewTransform().SetScale(scale);
    const bool ok = m_scene.RenderScene(&target, frame);
    GetViewTransform().SetScale(1.0f);
    return ok;
}

void CFrameRenderer::SetCurrentFrame(int frame) {
    m_scene.SetCurrentFrame(frame, true);
}

int CFrameRenderer::GetCurrentFrame() const {
    return m_scene.GetCurrentFrame();
}

int CFrameRenderer::GetFrameCount() const {
    return m_scene.GetFrameCount();
}

void CFrameRenderer::EnsureFrameCount(int n) {
    m_scene.EnsureFrameCount(n, 0, 0);
}
