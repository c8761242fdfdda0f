/*
 * Checks that CWaveParams streams its four floats in a fixed order and blends each of them
 * linearly.
 */
#include "effects/core/wave_params.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(WaveParams, StreamHoldsTheFourFloats) {
    CWaveParams wave;
    wave.constant = 9;
    wave.strength = 40;
    wave.frequency = 0.5f;
    wave.velocity = -2;
    wave.progress = 800;
    CMemFile file;
    CArchive out(&file, CArchive::store);
    wave.Serialize(out);
    // Serialize() sets constant to 3 and keeps it out of the stream: 9 before storing and 7 before
    // loading both end as 3.
    EXPECT_EQ(wave.constant, 3);
    const float expected[] = {40, 0.5f, -2, 800};
    ASSERT_EQ(file.Bytes().size(), sizeof expected);
    EXPECT_EQ(std::memcmp(file.Bytes().data(), expected, sizeof expected), 0);

    CWaveParams back;
    back.constant = 7;
    CMemFile in(file.Bytes().data(), file.Bytes().size());
    CArchive ar(&in, CArchive::load);
    back.Serialize(ar);
    EXPECT_TRUE(ar.IsOk());
    EXPECT_TRUE(back == wave);
    EXPECT_EQ(back.constant, 3);
}

TEST(WaveParams, InterpolatesEveryFloat) {
    CWaveParams a, b, c;
    a.strength = 0;
    a.frequency = 10;
    a.velocity = 1;
    a.progress = 0;
    b.strength = 100;
    b.frequency = 20;
    b.velocity = 3;
    b.progress = 8;
    // A quarter of the way, so frequency is 10 + (20 - 10) * 0.25 = 12.5.
    c.Interpolate(a, b, 0.25f);
    EXPECT_FLOAT_EQ(c.strength, 25);
    EXPECT_FLOAT_EQ(c.frequency, 12.5f);
    EXPECT_FLOAT_EQ(c.velocity, 1.5f);
    EXPECT_FLOAT_EQ(c.progress, 2);
    c.Interpolate(a, b, 0);
    EXPECT_TRUE(c == a);
    c.Interpolate(a, b, 1);
    EXPECT_TRUE(c == b);
    // One differing float, 8.5 against 8, must be enough to break equality.
    c.progress = 8.5f;
    EXPECT_FALSE(c == b);
}

} // namespace
