// "Metal": brushed metal. Every row gets random grain and a sheen that
// peaks in the middle column, then a horizontal box blur that wraps around
// the row.
//
// The grain comes from a generator seeded the same way at every Apply, so
// the same fill shows the same grain in every frame (no flicker).
#pragma once

#include "imagefx/texture_base.h"

class CMetalTexture : public CTextureFields<CMetalTexture> {
public:
    static constexpr const char* kName = "Metal";

    float radius = 10;
    float amount = 18;
    float shine = 10;

    static constexpr float CMetalTexture::*kFields[] = {
        &CMetalTexture::radius, &CMetalTexture::amount, &CMetalTexture::shine};

protected:
    void ApplyLaidOut(CArgbImage& image, const CTextureLayout& layout) const override;
};
