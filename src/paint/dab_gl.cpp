// Turned and squashed dabs drawn once through the off-screen OpenGL context:
// the unturned dab as a texture on the brush quad, read back into the dab.
#include "foundation/gl/gl_pass.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/gl/gl_texture.h"
#include "paint/brush_dab_p.h"

#include <GL/gl.h>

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

} // namespace

bool RenderTurnedDabGL(const CDabQuad& quad, const CArgbImage& texture, CArgbImage& dab) {
    if (!texture.HasPixels())
        return false;
    const RECT r = quad.Bounds();
    const int w = r.right - r.left, h = r.bottom - r.top;
    const CGLPassScope pass(w, h);
    if (!pass.IsReady())
        return false;
    // Released at the end of the block, while its context is current.
    CGLTexture glTexture;
    glTexture.SetMipmaps(1);
    if (!glTexture.SetImage(texture.Pixels(), 0, 0, texture.Width(), texture.Height(), 1))
        return false;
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
    dab.Allocate(r);
    ReadFramePixels(dab);
    glPopAttrib();
    return true;
}
