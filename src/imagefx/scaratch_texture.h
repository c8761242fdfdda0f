// "Scaratch": random anti-aliased scratch lines, half of them along
// Direction and half across it, drawn with OpenGL in an off-screen pass and
// added to the red and blue bytes (green and alpha stay, so scratches tint
// toward magenta).
//
// The pass clears to black, restores the GL state, context and frame of the
// caller, and draws the lines from a generator seeded the same way at every
// Apply, so the scratches stay put from frame to frame. Without an off-screen
// context the picture stays as it is.
#pragma once

#include "imagefx/texture_base.h"

class CByteMask;

class CScaratchTexture : public CTextureFields<CScaratchTexture> {
public:
    static constexpr const char* kName = "Scaratch";

    float density = 15;
    float strength = 15;
    float direction = 0; // degrees
    float angleVariation = 10;
    float length = 25;
    float penWidth = 5;

    static constexpr float CScaratchTexture::*kFields[] = {
        &CScaratchTexture::density,   &CScaratchTexture::strength,
        &CScaratchTexture::direction, &CScaratchTexture::angleVariation,
        &CScaratchTexture::length,    &CScaratchTexture::penWidth};

    // trunc(0.001 Density w h), held to at most 16 lines per pixel.
    int LineCount(int width, int height) const;

protected:
    void ApplyLaidOut(CArgbImage& image, const CTextureLayout& layout) const override;
};

// Adds each mask value to the red and blue bytes, clamped at 255.
void AddScratchMask(CArgbImage& image, const CByteMask& mask);
