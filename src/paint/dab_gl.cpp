// Turned and squashed dabs drawn once through the off-screen OpenGL context:
// the unturned dab as a texture on the brush quad, read back into the dab.
#include "foundation/geometry/transform.h"
#include "foundation/gl/gl_context.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/gl/gl_texture.h"
#include "foundation/gl/render_flags.h"
#include "paint/brush_dab_p.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

namespace {

// Draws the quad, moved so its bounds start at (0, 0), with the picture's
// texture coordinates; the top corners take the picture's top row, so the
// y-down frame shows the picture upright.
void DrawQuad(const CDabQuad& quad, const RECT& bounds, const CGLTexture& texture) {
    CFPoint u, v;
    texture.GetTexCoordRange(u, v);
    const CFPoint coords[4] = {CFPoint(u.x, v.x), CFPoint(u.y, v.x), CFPoint(u.y, v.y),
                               CFPoint(u.x, v.y)};
    const int order[6] = {0, 1, 2, 2, 3, 0};
    glBegin(GL_TRIANGLES);
    for (int i : order) {
        glTexCoord2f(coords[i].x, coords[i].y);
        glVertex2f(quad.corners[i].x - float(bounds.left), quad.corners[i].y - float(bounds.top));
    }
    glEnd();
}

// The frame's w x h pixels, bottom row first as OpenGL gives them, copied
// top row first into dab. BGRA is read directly; a driver that refuses it
// is asked for RGBA and the bytes are swapped.
void ReadFrameInto(CArgbImage& dab, int w, int h) {
    std::vector<uint32_t> rows(size_t(w) * size_t(h));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Errors left by earlier calls must not count against the read (a few
    // at most are queued).
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    if (glGetError() != GL_NO_ERROR) {
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        for (uint32_t& p : rows)
            p = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    }
    for (int y = 0; y < h; ++y)
        std::copy_n(rows.data() + size_t(h - 1 - y) * size_t(w), w, dab.Row(y));
}

} // namespace

bool RenderTurnedDabGL(const CDabQuad& quad, const CArgbImage& texture, CArgbImage& dab) {
    CGLRenderer* renderer = GetGLRenderer();
    if (!renderer || !texture.HasPixels())
        return false;
    const int previous = renderer->GetCurrentContext();
    // Context 1 is the off-screen context, or the canvas context when the
    // system does not keep a separate render device.
    renderer->SelectContext(1);
    CGLContext* context = CGLContext::GetCurrent();
    bool drawn = false;
    if (context && context->IsCreated()) {
        CViewTransform& view = GetViewTransform();
        const float outputScale = view.GetScale();
        view.SetScale(1.0f);
        {
            // Released at the end of the block, while its context is current.
            CGLTexture glTexture;
            glTexture.SetMipmaps(1);
            if (glTexture.SetImage(texture.Pixels(), 0, 0, texture.Width(), texture.Height(), 1)) {
                const RECT r = quad.Bounds();
                const int w = r.right - r.left, h = r.bottom - r.top;
                renderer->SetupFrame(w, h, -1, -1, 0);
                glPushAttrib(GL_ALL_ATTRIB_BITS);
                glDisable(GL_DEPTH_TEST);
                glDisable(GL_LIGHTING);
                glEnable(GL_BLEND);
                glBlendFunc(GL_ONE, GL_ZERO);
                glClearColor(0, 0, 0, 0);
                glClear(GL_COLOR_BUFFER_BIT);
                glEnable(GL_TEXTURE_2D);
                glBindTexture(GL_TEXTURE_2D, GLuint(glTexture.GetTextureName()));
                glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glColor4ub(255, 255, 255, 255);
                DrawQuad(quad, r, glTexture);
                glFinish();
                dab.Allocate(r);
                ReadFrameInto(dab, w, h);
                glPopAttrib();
                drawn = true;
            }
        }
        view.SetScale(outputScale);
    }
    renderer->SelectContext(previous);
    SetRenderClearFlag(1);
    return drawn;
}
