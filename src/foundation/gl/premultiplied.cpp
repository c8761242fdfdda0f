#include "foundation/gl/premultiplied.h"

namespace {

// x / 255 rounded, for x up to 255 x 255: the shift pair divides exactly.
inline uint32_t DivideBy255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Each colour channel through channel(c, a); alpha 255 keeps the colour and
// alpha 0 gives 0, both ways.
template <class Channel> uint32_t MapColourChannels(uint32_t argb, Channel channel) {
    const uint32_t a = argb >> 24;
    if (a == 255)
        return argb;
    if (a == 0)
        return 0;
    uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8)
        out |= channel((argb >> shift) & 0xFF, a) << shift;
    return out;
}

} // namespace

uint32_t PremultiplyArgb(uint32_t argb) {
    return MapColourChannels(argb, [](uint32_t c, uint32_t a) { return DivideBy255(c * a); });
}

uint32_t UnpremultiplyArgb(uint32_t argb) {
    return MapColourChannels(argb, [](uint32_t c, uint32_t a) {
        // Colour above the alpha (an additive pass) stops at 255.
        const uint32_t straight = (c * 255 + a / 2) / a;
        return straight > 255 ? 255 : straight;
    });
}

void PremultiplyPixels(const uint32_t* in, uint32_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i)
        out[i] = PremultiplyArgb(in[i]);
}

void FlattenOverBlack(uint32_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i)
        pixels[i] = PremultiplyArgb(pixels[i]) | 0xFF000000u;
}

void UnpremultiplyPixels(const uint32_t* in, uint32_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i)
        out[i] = UnpremultiplyArgb(in[i]);
}
