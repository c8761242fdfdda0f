#include "foundation/gl/premultiplied.h"

namespace {

// x / 255 rounded, for x up to 255 x 255: the shift pair divides exactly.
inline uint32_t DivideBy255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

} // namespace

uint32_t PremultiplyArgb(uint32_t argb) {
    const uint32_t a = argb >> 24;
    if (a == 255)
        return argb;
    if (a == 0)
        return 0;
    uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8)
        out |= DivideBy255(((argb >> shift) & 0xFF) * a) << shift;
    return out;
}

uint32_t UnpremultiplyArgb(uint32_t argb) {
    const uint32_t a = argb >> 24;
    if (a == 255)
        return argb;
    if (a == 0)
        return 0;
    uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        // Colour above the alpha (an additive pass) stops at 255.
        const uint32_t c = (((argb >> shift) & 0xFF) * 255 + a / 2) / a;
        out |= (c > 255 ? 255 : c) << shift;
    }
    return out;
}

void PremultiplyPixels(const uint32_t* in, uint32_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i)
        out[i] = PremultiplyArgb(in[i]);
}

void UnpremultiplyPixels(const uint32_t* in, uint32_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i)
        out[i] = UnpremultiplyArgb(in[i]);
}
