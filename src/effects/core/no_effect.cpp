#include "effects/core/no_effect.h"

#include "effects/core/effect_registry.h"

#include <GL/gl.h>

std::unique_ptr<CFormMesh> CNoFormEffect::CreateRenderer() {
    return CreateQuadMesh();
}

namespace {

bool LinearFiltering(int renderFlags) {
    return (renderFlags & 4) != 0;
}

} // namespace

void CNoFormEffect::DrawMesh(uint32_t colour) {
    BindTexture();
    const GLint filter = LinearFiltering(renderFlags) ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    if (mesh)
        mesh->Render(colour);
}

int64_t CNoFormEffect::ListContent(uint32_t colour) const {
    // The texture is bound inside the list: a new picture under a new name
    // compiles it again even where the owner has not marked the effect.
    return int64_t(colour) | int64_t(LinearFiltering(renderFlags)) << 32 |
           int64_t(texture & 0x3fffffffu) << 33;
}

int CNoImageEffect::Prepare(const uint32_t* pixels, CPixelSize size, int flag) {
    (void)pixels;
    (void)size;
    (void)flag;
    return 1;
}

void CNoImageEffect::Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                             CPixelSize destinationSize) {
    (void)source;
    (void)sourceSize;
    (void)destination;
    (void)destinationSize;
}

void RegisterNoEffectPlaceholders() {
    RegisterFormEffect<CNoFormEffect, CNoEffectParam>();
    RegisterImageEffect<CNoImageEffect, CNoEffectParam>();
}
