/*
 * Checks three groups of float-to-integer conversions that differ in where they clamp: at the
 * int32 limits, at the largest float below 2^31, and at 2^30 either side of zero. Both truncation
 * and rounding with halves away from zero are covered, and NaN gives 0 in each group.
 */
#include "foundation/geometry/int_conversions.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(IntConversions, Int32RangeTruncatesRoundsAndSaturates) {
    // 0.49999997f is the float just below one half. Adding 0.5f to it in float arithmetic gives
    // 1.0, so rounding by that sum would return 1 instead of 0.
    const struct {
        float v;
        int32_t trunc, round;
    } cases[] = {
        {2.5f, 2, 3},
        {-2.5f, -2, -3},
        {0.49999997f, 0, 0},
        {-0.5f, 0, -1},
        {2147483520.0f, 2147483520, 2147483520},
        {2147483648.0f, kMax, kMax},
        {-2147483648.0f, kMin, kMin},
        {kInf, kMax, kMax},
        {-kInf, kMin, kMin},
        {kNaN, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TruncToInt32(c.v), c.trunc) << c.v;
        EXPECT_EQ(RoundToInt32(c.v), c.round) << c.v;
    }
    // Widening to int64 before the step past the limit avoids signed overflow in the test itself.
    EXPECT_EQ(SaturateInt32(int64_t(kMax) + 1), kMax);
    EXPECT_EQ(SaturateInt32(int64_t(kMin) - 1), kMin);
    EXPECT_EQ(SaturateInt32(-7), -7);
}

TEST(IntConversions, FloatExactRangeStopsAtTheLargestFloatBelowTwoToThe31) {
    // 2147483600 fits in int32 but is no float value, so it drops to 2147483520. The lower limit
    // mirrors the upper one and does not reach -2^31.
    const struct {
        double v;
        int32_t trunc, round;
    } cases[] = {
        {2.5, 2, 3},
        {-2.5, -2, -3},
        {2147483600.0, 2147483520, 2147483520},
        {1e300, 2147483520, 2147483520},
        {-1e300, -2147483520, -2147483520},
        {double(kNaN), 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TruncToFloatInt32(c.v), c.trunc) << c.v;
        EXPECT_EQ(RoundToFloatInt32(c.v), c.round) << c.v;
    }
}

TEST(IntConversions, ThirtyBitRangeLeavesRoomForASum) {
    const struct {
        double v;
        int saturated, rounded;
    } cases[] = {
        {1.5, 1, 2},
        {-1.5, -1, -2},
        {1073741824.0, 1073741824, 1073741824},
        {1073741825.0, 1073741824, 1073741824},
        {-5e9, -1073741824, -1073741824},
        {double(kInf), 1073741824, 1073741824},
        {double(kNaN), 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaturateInt(c.v), c.saturated) << c.v;
        EXPECT_EQ(RoundHalfAway(c.v), c.rounded) << c.v;
    }
    // An int64 sum clamps exactly through double.
    EXPECT_EQ(SaturateInt(double(int64_t(1) << 62)), 1073741824);
    // Doubles hold integers up to 2^53 exactly, so a value within the limits passes unchanged.
    EXPECT_EQ(SaturateInt(double(int64_t(-123456789))), -123456789);
}

} // namespace
