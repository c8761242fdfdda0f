/*
 * Sets up and clears the OpenGL state around sprite drawing.
 */
#include "effects/special/particle_view.h"

#include "foundation/geometry/transform.h"

#include <GL/gl.h>

void LoadParticleViewMatrix(const CViewTransform& view) {
    const float zoom = view.GetZoom();
    const CFPoint pan = view.GetPanOffset();
    const CFPoint centre = view.GetZoomCenter();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(pan.x, pan.y, 0);
    // OpenGL applies the last call first, so this shift corrects the zoomed point: centre 100 at
    // zoom 2 goes to 200, then back to 100. The centre stays put before panning.
    glTranslatef(centre.x * (1 - zoom), centre.y * (1 - zoom), 0);
    glScalef(zoom, zoom, 1);
}

void BindSpriteTexture(unsigned name) {
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void FinishSpriteDrawing() {
    glLoadIdentity();
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, 0);
}
