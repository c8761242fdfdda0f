// The textures built on gradient noise: "Marble", "Stone" and "Wood". Each
// adds an offset computed from the pixel's column and row, turned by
// Direction, to the red, green and blue bytes.
//
// A zero Scale or Stretch would divide the coordinates by zero: the texture
// then has no extent and leaves the picture as it is.
#pragma once

#include "imagefx/gradient_noise.h"
#include "imagefx/texture_base.h"

class CMarbleTexture : public CTextureFields<CMarbleTexture> {
public:
    static constexpr const char* kName = "Marble";

    float scale = 32;
    float stretch = 10;
    float direction = 0; // degrees
    float turbulence = 10;
    float turbulenceFactor = 8;

    static constexpr float CMarbleTexture::*kFields[] = {
        &CMarbleTexture::scale, &CMarbleTexture::stretch, &CMarbleTexture::direction,
        &CMarbleTexture::turbulence, &CMarbleTexture::turbulenceFactor};

    // sin(pi (3 D Z + Y)) + 51 sin(40 Z), Z = D T(X, Y, 0.1 Turbulence), D the
    // factor in percent; X = u / S, Y = v / (0.1 Stretch S), S = 0.2 Scale.
    float Offset(const CNoiseTables& tables, float u, float v) const;

protected:
    void ApplyLaidOut(CArgbImage& image, const CTextureLayout& layout) const override;
};

class CStoneTexture : public CTextureFields<CStoneTexture> {
public:
    static constexpr const char* kName = "Stone";

    float scale = 32;
    float stretch = 10;
    float direction = 0; // degrees
    float turbulence = 10;
    float bias = 50;
    float gain = 50;
    float amount = 80;

    static constexpr float CStoneTexture::*kFields[] = {
        &CStoneTexture::scale,      &CStoneTexture::stretch, &CStoneTexture::direction,
        &CStoneTexture::turbulence, &CStoneTexture::bias,    &CStoneTexture::gain,
        &CStoneTexture::amount};

    // Amount bias(gain(0.5 n + 0.5, Gain %), Bias %), n one signed octave of
    // N when 0.1 Turbulence is exactly 1, else T with that limit.
    float Offset(const CNoiseTables& tables, float u, float v) const;

protected:
    void ApplyLaidOut(CArgbImage& image, const CTextureLayout& layout) const override;
};

class CWoodTexture : public CTextureFields<CWoodTexture> {
public:
    static constexpr const char* kName = "Wood";

    float scale = 17;
    float stretch = 55;
    float direction = 90; // degrees
    float rings = 48;
    float turbulence = 60;
    float fibres = 8;
    float gain = 14;
    float strength = 50;

    // Gain is stored before Fibres.
    static constexpr float CWoodTexture::*kFields[] = {
        &CWoodTexture::scale,  &CWoodTexture::stretch,    &CWoodTexture::direction,
        &CWoodTexture::rings,  &CWoodTexture::turbulence, &CWoodTexture::gain,
        &CWoodTexture::fibres, &CWoodTexture::strength};

    // Rings from the fractional part of a noise-bent ramp, sharpened by
    // Gain, plus fine fibres along the grain.
    float Offset(const CNoiseTables& tables, float u, float v) const;

protected:
    void ApplyLaidOut(CArgbImage& image, const CTextureLayout& layout) const override;
};
