// What a texture holds, read back from the GL context current now.
#pragma once

#include "foundation/gl/gl_texture.h"

#include <GL/gl.h>

#include <cstdint>
#include <vector>

// The texture's level 0 as BGRA words, row by row at the texture's size.
inline std::vector<uint32_t> TextureTexels(const CGLTexture& texture) {
    glBindTexture(GL_TEXTURE_2D, GLuint(texture.GetTextureName()));
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<uint32_t> texels(size_t(width) * size_t(height));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}
