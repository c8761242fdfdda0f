/*
 * Checks that handle sizes grow with one shared scale and that unusable scales count as 1. The
 * scale outlives a test, so each test holds a guard whose destructor resets it, even after an
 * early return.
 */
#include "foundation/geometry/handle_scale.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Puts the scale back to 1 whatever the test did.
struct ScaleGuard {
    ~ScaleGuard() { SetHandleScale(1); }
};

TEST(HandleScale, SizesFollowTheScaleRounded) {
    ScaleGuard guard;
    struct Case {
        double scale;
        int pixels, scaled;
        float pixelsF, scaledF;
    };
    // Halves round up for int and float sizes alike: 1.5 x 3 = 4.5 gives 5 and 1.5 x 15 = 22.5
    // gives 23.
    const Case cases[] = {
        {1, 3, 3, 15, 15},   {2, 3, 6, 15, 30},   {2, 0, 0, 0.5f, 1},
        {1.5, 3, 5, 15, 23}, {1.25, 2, 3, 8, 10}, {3, -2, -6, 4, 12},
    };
    for (const Case& c : cases) {
        SetHandleScale(c.scale);
        EXPECT_EQ(GetHandleScale(), c.scale);
        EXPECT_EQ(ScaledHandleSize(c.pixels), c.scaled) << c.scale << " x " << c.pixels;
        EXPECT_EQ(ScaledHandleSize(c.pixelsF), c.scaledF) << c.scale << " x " << c.pixelsF;
    }
}

TEST(HandleScale, ScalesBelowOneOrNotFiniteCountAsOne) {
    ScaleGuard guard;
    EXPECT_EQ(GetHandleScale(), 1.0);
    for (double scale : {0.0, 0.5, -2.0, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity()}) {
        // Starting from 2 shows that a bad scale resets to 1 instead of keeping the previous
        // value.
        SetHandleScale(2);
        SetHandleScale(scale);
        EXPECT_EQ(GetHandleScale(), 1.0) << scale;
        EXPECT_EQ(ScaledHandleSize(7), 7) << scale;
        // At scale 1 a fractional size passes through unrounded.
        EXPECT_EQ(ScaledHandleSize(0.3f), 0.3f) << scale;
    }
}

} // namespace
