/*
 * Binds sprite textures with linear filtering, and after the sprites resets the current matrix,
 * the blend and the binding.
 */
#include "effects/sfx/particle_view.h"

#include <GL/gl.h>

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
