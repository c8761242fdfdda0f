// The program's one source-over blend of straight-alpha 0xAARRGGBB pixels,
// inline so that the pixel loops of the raster and the brush engine stay
// free of calls.
#pragma once

#include <array>
#include <cstdint>

namespace blend_over_detail {

// ceil(2^24 / d): (n x table[d]) >> 24 equals n / d exactly for every
// n < 2^16 and d in 1..255, because n x d < 2^24 keeps the rounding error of
// the reciprocal below one unit of the quotient.
struct CReciprocals {
    std::array<uint32_t, 256> value{};
    constexpr CReciprocals() {
        for (uint32_t d = 1; d < 256; ++d)
            value[d] = ((1u << 24) + d - 1) / d;
    }
};
inline constexpr CReciprocals kReciprocals{};

} // namespace blend_over_detail

// Source over destination in the program's 8-bit integer arithmetic: the
// output alpha is 255 - ((255 - ad)(255 - as) >> 8), the colour weight
// k = as x 256 / alpha, and each channel d + ((s - d) k >> 8) with a floor
// shift. k stays below 256, so every channel stays between d and s.
inline uint32_t BlendPixelOver(uint32_t source, uint32_t destination) {
    const uint32_t as = source >> 24;
    if (as == 0)
        return destination;
    const uint32_t ad = destination >> 24;
    if (as == 255 || ad == 0)
        return source;
    int k = int(as);
    uint32_t outAlpha = 255;
    if (ad != 255) {
        outAlpha = 255 - (((255 - ad) * (255 - as)) >> 8);
        // as x 256 < 2^16: the reciprocal gives the exact quotient.
        k = int((as * 256u * blend_over_detail::kReciprocals.value[outAlpha]) >> 24);
    }
    uint32_t out = outAlpha << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((destination >> shift) & 0xFF), s = int((source >> shift) & 0xFF);
        out |= uint32_t(d + (((s - d) * k) >> 8)) << shift;
    }
    return out;
}
