// Float to int32 conversions of coordinates that stay defined for any
// input: values beyond the int32 range saturate and NaN gives 0, where a
// plain cast would be undefined behaviour.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace coord_detail {

inline int32_t SaturateInt32(int64_t v) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    return int32_t(v < lo ? lo : (v > hi ? hi : v));
}

// Truncation toward zero.
inline int32_t TruncToInt32(float v) {
    if (std::isnan(v))
        return 0;
    // 2^31 is exact in float; anything at or beyond it saturates.
    if (v >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

// Rounding to nearest, halves away from zero.
inline int32_t RoundToInt32(float v) {
    if (std::isnan(v))
        return 0;
    return TruncToInt32(std::round(v));
}

} // namespace coord_detail
