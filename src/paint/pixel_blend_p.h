// The blending kernel shared by the exported pixel functions and the dab
// stamping loops, inline so the loops stay free of calls.
#pragma once

#include <array>
#include <cstdint>

namespace pixel_blend {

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

inline uint32_t Over(uint32_t a, uint32_t b) {
    const int ab = int(b >> 24);
    if (ab == 0)
        return a;
    const int aa = int(a >> 24);
    if (ab == 255 || aa == 0)
        return b;
    int k = ab;
    uint32_t outAlpha = 255;
    if (aa != 255) {
        outAlpha = uint32_t(255 - (((255 - aa) * (255 - ab)) >> 8));
        k = int((uint32_t(ab) * 256u * kReciprocals.value[outAlpha]) >> 24);
    }
    uint32_t out = outAlpha << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        out |= uint32_t(ca + (((cb - ca) * k) >> 8)) << shift;
    }
    return out;
}

} // namespace pixel_blend
