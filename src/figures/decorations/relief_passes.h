// The inner steps of the relief that relief.cpp and relief_math.cpp share:
// the shading of one point written out so that it inlines into the pixel
// loops, and the chamfer scan over rows.
#pragma once

#include "figures/decorations/relief.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace relief_detail {

inline uint8_t ClampChannel(float v) {
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : uint8_t(v);
}

// The body of ShadePixel.
inline uint32_t Shade(uint32_t colour, const float specular[3], float exponent,
                      const CVector3& position, const CVector3& normal, const CShadeLight* lights,
                      int count, const CVector3& eye) {
    CVector3 view = position - eye;
    view.Normalize();
    float diffuse[3] = {0, 0, 0};
    float highlight[3] = {0, 0, 0};
    for (int i = 0; i < count; ++i) {
        const CShadeLight& light = lights[i];
        CVector3 toLight = light.position - position;
        toLight.Normalize();
        const float d = Vector3Dot(normal, toLight);
        CVector3 half = toLight - view;
        half.Normalize();
        const CVector3 reflected = normal * (2.0f * Vector3Dot(normal, half)) - half;
        const float k = Vector3Dot(normal, reflected);
        const float intensity[3] = {light.red, light.green, light.blue};
        if (d > 0.0f) {
            for (int c = 0; c < 3; ++c)
                diffuse[c] += intensity[c] * d;
        }
        if (k > 0.0f) {
            const float power = std::pow(k, exponent);
            for (int c = 0; c < 3; ++c)
                highlight[c] += power * specular[c] * intensity[c];
        }
    }
    const float channels[3] = {float((colour >> 16) & 0xFF), float((colour >> 8) & 0xFF),
                               float(colour & 0xFF)};
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c)
        out = (out << 8) | ClampChannel(highlight[c] + channels[c] * diffuse[c]);
    return out;
}

// ApplyReliefProfile for a profile known where it is compiled.
template <int profile> inline float Profile(float x) {
    if constexpr (profile == 1) {
        const float u = 1.0f - x;
        return std::sqrt(std::max(0.0f, 1.0f - u * u));
    } else if constexpr (profile == 2) {
        return 1.0f - std::sqrt(std::max(0.0f, 1.0f - x * x));
    } else if constexpr (profile == 3) {
        // Smoothstep(0, 1, x), step for step.
        if (x < 0.0f)
            return 0.0f;
        if (x >= 1.0f)
            return 1.0f;
        const float s = (x - 0.0f) / (1.0f - 0.0f);
        return s * s * (3.0f - 2.0f * s);
    } else {
        return x;
    }
}

// ChamferDistance's two passes in row order: the first pass takes the rows
// from the bottom (upward) or from the top, each from the left; the second
// the rows the other way, each from the right. The neighbourhood is the
// same turned by a quarter, so a column pass is this pass on the
// transposed field.
float ChamferRows(float* field, int width, int height, bool upward);
// apply(out[x * height + y], in[y * width + x]) for every (x, y) of the
// width x height source: out is the transpose. In tiles, so that both
// sides stay in the cache.
template <class In, class Apply>
void Transposed(const In* in, float* out, int width, int height, const Apply& apply) {
    constexpr int kTile = 16;
    for (int y0 = 0; y0 < height; y0 += kTile) {
        const int y1 = std::min(height, y0 + kTile);
        for (int x0 = 0; x0 < width; x0 += kTile) {
            const int x1 = std::min(width, x0 + kTile);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    apply(out[size_t(x) * size_t(height) + size_t(y)],
                          in[size_t(y) * size_t(width) + size_t(x)]);
        }
    }
}

// BoxBlur3x3 of the rows y0 .. y1 - 1 of source into target (a field of
// the same size), whose outer ring takes the source's values: rows of a
// band can be blurred apart from the others.
void BoxBlurRows(const float* source, float* target, int width, int height, int y0, int y1);
// One inner row of that blur from the rows around it; its end values stay.
void BoxBlurRow(const float* above, const float* current, const float* below, float* row, size_t w);
// The heights MaskToHeights gives the 256 byte values.
void HeightTable(int divisor, float table[256]);

} // namespace relief_detail
