/*
 * Fills the shared texture registry with the six built-in textures, pairing each name with the
 * function that makes one.
 */
#include "imagefx/texture_base.h"

#include "imagefx/cellular_texture.h"
#include "imagefx/metal_texture.h"
#include "imagefx/noise_textures.h"
#include "imagefx/scaratch_texture.h"

void RegisterBuiltinTextures() {
    // The initialiser of a function-local static runs once, on the first call, and concurrent
    // callers wait until it is done.
    static const bool registered = [] {
        CTextureRegistry& registry = GetTextureRegistry();
        registry.Register(CCellularTexture::kName, &CCellularTexture::Make);
        registry.Register(CMarbleTexture::kName, &CMarbleTexture::Make);
        registry.Register(CMetalTexture::kName, &CMetalTexture::Make);
        registry.Register(CScaratchTexture::kName, &CScaratchTexture::Make);
        registry.Register(CStoneTexture::kName, &CStoneTexture::Make);
        registry.Register(CWoodTexture::kName, &CWoodTexture::Make);
        return true;
    }();
    (void)registered;
}
