/*
 * Checks the id that heads a key's record and blends colours channel by channel, with TruncToByte
 * bringing each blended channel back to a byte.
 */
#include "effects/core/effect_key_fields.h"

#include "foundation/raster/colour.h"

#include <string>

void ReadKeyId(CArchive& ar, int32_t expected) {
    int32_t id = expected;
    ar >> id;
    if (id != expected)
        ar.Fail("effect key: id " + std::to_string(id) + ", expected " + std::to_string(expected));
}

uint32_t TruncToByte(float v) {
    // The negated test also catches NaN, and both limits precede the cast, which is undefined for
    // values out of range.
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return uint32_t(v);
}

namespace key_fields {

uint32_t BlendColourBytes(uint32_t keep, uint32_t a, uint32_t b, float t) {
    const auto blend = [t](uint32_t x, uint32_t y) {
        return TruncToByte(Weighted(float(x), float(y), t));
    };
    return MakeArgb(ArgbAlpha(keep), blend(ArgbRed(a), ArgbRed(b)),
                    blend(ArgbGreen(a), ArgbGreen(b)), blend(ArgbBlue(a), ArgbBlue(b)));
}

} // namespace key_fields
