/*
 * Computes the marble, stone and wood offsets from noise sampled at rotated pixel coordinates.
 * ApplyLaidOut rejects a zero Scale or Stretch, then ApplyRotated prepares the rotation and the
 * shared noise tables once and hands the texture's Offset to the pixel walk. Offset divides
 * without checking, so call it only behind that guard.
 */
#include "imagefx/noise_textures.h"

namespace {

// The circle constant as these textures write it.
constexpr float kPi = 3.1415925f;

template <class Texture>
void ApplyRotated(const Texture& texture, CArgbImage& image, const CTextureLayout& layout) {
    const CTextureRotation turn(texture.direction);
    const CNoiseTables& tables = GetNoiseTables();
    ApplyTextureOffsets(image, layout, [&](float x, float y) {
        return texture.Offset(tables, turn.U(x, y), turn.V(x, y));
    });
}

} // namespace

float CMarbleTexture::Offset(const CNoiseTables& tables, float u, float v) const {
    const float s = 0.2f * scale;
    const float x = u / s, y = v / (0.1f * stretch * s);
    const float t = FractalNoise(tables, x, y, 0.1f * turbulence);
    const float d = 0.01f * turbulenceFactor;
    const float z = d * t;
    // The factor counts twice in the first sine, as d * d * t, but once in the second. The result
    // stays within -52..52.
    return std::sin(kPi * (3.0f * d * z + y)) + 51.0f * std::sin(40.0f * z);
}

void CMarbleTexture::ApplyLaidOut(CArgbImage& image, const CTextureLayout& layout) const {
    if (scale == 0.0f || stretch == 0.0f)
        return;
    ApplyRotated(*this, image, layout);
}

float CStoneTexture::Offset(const CNoiseTables& tables, float u, float v) const {
    const float m = 0.1f * scale;
    const float x = u / m, y = v / (m * 0.1f * stretch);
    const float limit = 0.1f * turbulence;
    // The default Turbulence of 10 gives exactly 1 here and takes the single octave.
    const float n = limit == 1.0f ? GradientNoise(tables, x, y) : FractalNoise(tables, x, y, limit);
    return amount * Bias(Gain(0.5f * n + 0.5f, 0.01f * gain), 0.01f * bias);
}

void CStoneTexture::ApplyLaidOut(CArgbImage& image, const CTextureLayout& layout) const {
    if (scale == 0.0f || stretch == 0.0f)
        return;
    ApplyRotated(*this, image, layout);
}

float CWoodTexture::Offset(const CNoiseTables& tables, float u, float v) const {
    const float d = 10.0f * scale;
    const float x = u / d, y = v / (d * stretch);
    const float a0 = GradientNoise(tables, x, y);
    const float b0 = GradientNoise(tables, 0.05f * x, 20.0f * y);
    const float a =
        50.0f * (0.1f * rings) * ((a0 + 0.1f * (0.01f * turbulence) * b0) * 0.5f + 0.5f);
    // With Gain 14 the ring value follows f up to 0.28, then fades to 0 as f nears 1, which hides
    // the jump where f restarts.
    const float f = a - std::trunc(a);
    const float k = SmoothStep(0.02f * gain, 1.0f, f);
    // Fibres take u unscaled, so they vary quickly across u and, at the defaults, slowly along v
    // (50 * y = v / 187).
    return 1.28f * strength *
           (0.01f * fibres * GradientNoise(tables, u, 50.0f * y) + (1.0f - k) * f);
}

void CWoodTexture::ApplyLaidOut(CArgbImage& image, const CTextureLayout& layout) const {
    if (scale == 0.0f || stretch == 0.0f)
        return;
    ApplyRotated(*this, image, layout);
}
