// Saturating conversions to int: values beyond the range saturate and NaN
// gives 0, where a plain cast would be undefined behaviour, so no outside
// number (a coordinate, a time, a glyph metric) can make a conversion
// undefined. Three ranges: the whole int32 range for coordinates and times,
// the float-exact part of it for shape contours, and +-2^30 for the
// rasteriser and text layout, where the sum of two converted values must
// still fit an int.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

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

// The same from double into +-2147483520 (2^31 - 128, the largest float
// below 2^31). Shape contours saturate there, and their bounds keep that
// limit; TruncToInt32 saturates at the int32 limits.
constexpr double kFloatInt32Limit = 2147483520.0;

inline int32_t TruncToFloatInt32(double v) {
    if (!(v == v))
        return 0;
    return int32_t(v < -kFloatInt32Limit ? -kFloatInt32Limit
                                         : (v > kFloatInt32Limit ? kFloatInt32Limit : v));
}

inline int32_t RoundToFloatInt32(double v) {
    return TruncToFloatInt32(v > 0 ? v + 0.5 : v - 0.5);
}

// The +-2^30 range.
constexpr int kSaturateLimit = 1073741824;

// Truncation toward zero into +-2^30. Every int64 converts exactly or lies
// beyond the limit, so SaturateInt(double(n)) clamps an int64 n exactly.
inline int SaturateInt(double v) {
    if (!(v == v))
        return 0;
    if (v > double(kSaturateLimit))
        return kSaturateLimit;
    if (v < -double(kSaturateLimit))
        return -kSaturateLimit;
    return int(v);
}

// Rounding to nearest into +-2^30, halves away from zero.
inline int RoundHalfAway(double v) {
    return SaturateInt(v > 0 ? v + 0.5 : v - 0.5);
}
