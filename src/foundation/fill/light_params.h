// The light of the lit surfaces (relief, lit bevel, page curl, water): a
// direction, a colour and an on switch, with the per-pixel shading of the
// lit bevel.
#pragma once

#include "foundation/geometry/geometry.h"

#include <cstdint>

class CArchive;

// Document version from which a light stores its extra value.
constexpr uint16_t kLightExtraValueSince = 56;

class CLightParams {
public:
    // The relief's on switch (0 turns the light off); the shading never
    // reads it. Written always, read from document version 56 on.
    int32_t extraValue = 0;
    int32_t type = 2; // kind of light; no rule of the shading reads it
    CVector3 direction{0.0f, 0.0f, 1.0f};
    float red = 0.75f; // 0..1
    float green = 0.75f;
    float blue = 0.75f;

    // int32 type; direction x, y, z (float32); float32 red, green, blue;
    // int32 extra value (32 bytes).
    void Serialize(CArchive& ar);
};

// The colour of one pixel of a lit surface seen from an eye at z = -1000:
// diffuse N.L times the pixel's colour plus a specular highlight of power 15
// scaled by 80, each channel clamped to 0..255. The pixel's alpha is kept.
uint32_t ShadeLitPixel(const CVector3& point, const CVector3& normal, const CLightParams& light,
                       uint32_t pixel);
