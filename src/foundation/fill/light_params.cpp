/*
 * Reads and writes a light's fields and shades single pixels with it. ShadeLitPixel sums a diffuse
 * and a specular term per channel, and ClampChannel brings each sum back to a byte.
 */
#include "foundation/fill/light_params.h"

#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"

#include <cmath>

void CLightParams::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << type << direction << red << green << blue << extraValue;
        return;
    }
    ar >> type >> direction >> red >> green >> blue;
    // Older records end at blue, so reading more would eat into the data after them; extraValue
    // then keeps the value it had.
    if (GetDocumentVersion() >= kLightExtraValueSince)
        ar >> extraValue;
}

namespace {

// 0 when not above 0, 255 when not below 255, else truncated; a NaN from a
// degenerate normal counts as 0.
uint32_t ClampChannel(float v) {
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return uint32_t(v);
}

} // namespace

uint32_t ShadeLitPixel(const CVector3& point, const CVector3& normal, const CLightParams& light,
                       uint32_t pixel) {
    CVector3 view = point - CVector3(0.0f, 0.0f, -1000.0f);
    view.Normalize();
    const float diffuse = Vector3Dot(normal, light.direction);
    const float b = Vector3Dot(normal, view);
    const CVector3 reflected = normal * (2.0f * b) - view;
    const float c = Vector3Dot(normal, reflected);

    float dr = 0.0f, dg = 0.0f, db = 0.0f;
    // A surface facing away gets no diffuse part instead of a negative one. With diffuse 1 and red
    // 0.75, a red channel of 200 contributes 150.
    if (diffuse > 0.0f) {
        dr = diffuse * light.red;
        dg = diffuse * light.green;
        db = diffuse * light.blue;
    }
    float sr = 0.0f, sg = 0.0f, sb = 0.0f;
    if (c > 0.0f) {
        // The power narrows the highlight: c = 0.9 gives about 0.21, c = 0.5 almost nothing.
        const float s = std::pow(c, 15.0f);
        sr = s * light.red * 80.0f;
        sg = s * light.green * 80.0f;
        sb = s * light.blue * 80.0f;
    }
    const float pr = float((pixel >> 16) & 0xFF);
    const float pg = float((pixel >> 8) & 0xFF);
    const float pb = float(pixel & 0xFF);
    return (pixel & 0xFF000000u) | ClampChannel(sr + dr * pr) << 16 |
           ClampChannel(sg + dg * pg) << 8 | ClampChannel(sb + db * pb);
}
