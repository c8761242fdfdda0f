/*
 * Checks a cubic spline from its linear solver up to whole-image resizing. The solver and slope
 * tests compare against hand-made systems and polynomials, whose answers are known exactly. The
 * interpolation tests then evaluate curves between and beyond the knots. The resize tests work on
 * bytes: one channel as a row, a column or a block, then packed 32-bit pixels compared with four
 * separate channel resizes. Float results get tolerances, while most byte results must match
 * exactly.
 */
#include "foundation/raster/spline_resize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

TEST(SolveTridiagonal, SolvesAKnownSystem) {
    // Rows: [4 1 . .], [1 4 1 .], [. 2 5 1], [. . 1 3] times x = (1, 2, 3, 4).
    const float sub[] = {0, 1, 2, 1};
    const float diagonal[] = {4, 4, 5, 3};
    // The bands are indexed by row, so sub[0] and super[3] lie outside the matrix and are zero
    // here.
    const float super[] = {1, 1, 1, 0};
    float rhs[] = {4 * 1 + 1 * 2, 1 * 1 + 4 * 2 + 1 * 3, 2 * 2 + 5 * 3 + 1 * 4, 1 * 3 + 3 * 4};
    // The solution replaces the right-hand side in place: {6, 12, 23, 15} becomes {1, 2, 3, 4}.
    SolveTridiagonal(sub, diagonal, super, rhs, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(rhs[i], float(i + 1), 1e-5) << i;
    // The diagonal is an input only.
    EXPECT_EQ(diagonal[1], 4.0f);
}

// A not-a-knot spline reproduces any cubic: its slopes are the cubic's.
TEST(SplineDerivatives, ReproduceACubic) {
    const auto f = [](float x) { return 0.5f * x * x * x - 2 * x * x + x + 3; };
    const auto df = [](float x) { return 1.5f * x * x - 4 * x + 1; };
    // Four knots are the fewest that fix a cubic; with fewer, the curve drops in degree, as the
    // next test shows.
    for (int n : {4, 5, 9}) {
        const size_t count = static_cast<size_t>(n);
        std::vector<float> x(count), y(count), s(count);
        for (int i = 0; i < n; ++i) {
            // The knots run 0, 1.5, 3.25, 4.75 and so on: only the second gap is 1.75, so code
            // that assumed equal spacing would fail.
            x[size_t(i)] = float(i) * 1.5f + (i > 1 ? 0.25f : 0.0f); // uneven steps
            y[size_t(i)] = f(x[size_t(i)]);
        }
        SplineDerivatives(x.data(), y.data(), s.data(), n);
        // The tolerance grows with the slope, since float error does too: at knot 8, x is 12.25
        // and the slope about 177, which allows about 0.36.
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(s[size_t(i)], df(x[size_t(i)]), 2e-3f * (1 + std::abs(df(x[size_t(i)]))))
                << "n " << n << " knot " << i;
    }
}

TEST(SplineDerivatives, FewKnotsGiveLowerDegreeCurves) {
    // Three knots: the parabola y = x^2 through 0, 1, 2.
    const float x3[] = {0, 1, 2}, y3[] = {0, 1, 4};
    float s3[3];
    SplineDerivatives(x3, y3, s3, 3);
    EXPECT_NEAR(s3[0], 0, 1e-6);
    EXPECT_NEAR(s3[1], 2, 1e-6);
    EXPECT_NEAR(s3[2], 4, 1e-6);
    const float x2[] = {1, 3}, y2[] = {10, 20};
    float s2[2];
    // Two knots give a straight line, so both slopes are (20 - 10) / (3 - 1) = 5.
    SplineDerivatives(x2, y2, s2, 2);
    EXPECT_EQ(s2[0], 5.0f);
    EXPECT_EQ(s2[1], 5.0f);
}

TEST(SplineInterpolate, HitsCubicValuesBetweenAndBeyondKnots) {
    const auto f = [](float x) { return x * x * x - 3 * x + 1; };
    std::vector<float> x, y;
    for (int i = 0; i < 7; ++i) {
        x.push_back(float(i));
        y.push_back(f(float(i)));
    }
    // The ascending queries cover both sides outside the knots 0 to 6, exact hits on knots, and a
    // repeated position.
    const std::vector<float> q = {-0.5f, 0, 0.3f, 1, 2.5f, 2.5f, 4.75f, 6, 6.5f};
    std::vector<float> out(q.size());
    SplineInterpolate(x.data(), y.data(), int(x.size()), q.data(), out.data(), int(q.size()));
    for (size_t j = 0; j < q.size(); ++j)
        EXPECT_NEAR(out[j], f(q[j]), 2e-3f * (1 + std::abs(f(q[j])))) << q[j];
}

TEST(SplineInterpolate, ThreeTwoAndOneKnots) {
    const float x3[] = {0, 1, 2}, y3[] = {0, 1, 4}, q[] = {0.5f, 1.5f, 3};
    float out[3];
    // The query at 3 lies past the last knot, where the parabola must carry on to 9 rather than
    // stop at 4.
    SplineInterpolate(x3, y3, 3, q, out, 3);
    EXPECT_NEAR(out[0], 0.25f, 1e-5);
    EXPECT_NEAR(out[1], 2.25f, 1e-5);
    EXPECT_NEAR(out[2], 9.0f, 1e-4);
    const float x2[] = {0, 2}, y2[] = {0, 8};
    // The line has slope 4 and also continues past its end: 0.5 gives 2 and 3 gives 12.
    SplineInterpolate(x2, y2, 2, q, out, 3);
    EXPECT_NEAR(out[0], 2, 1e-6);
    EXPECT_NEAR(out[2], 12, 1e-5);
    const float y1[] = {7};
    // A single knot gives a constant, whatever the query.
    SplineInterpolate(x2, y1, 1, q, out, 3);
    EXPECT_EQ(out[1], 7.0f);
}

TEST(ResizeChannelSpline, LinearRampStaysLinear) {
    std::vector<uint8_t> ramp(26);
    for (int i = 0; i < 26; ++i)
        ramp[size_t(i)] = uint8_t(i * 10);
    std::vector<uint8_t> out(51);
    // End samples map to end samples, so the step is 25 / 50 = 0.5 and output i should be near 5 *
    // i. The tolerance of 1 leaves room for conversion to bytes.
    ResizeChannelSpline(ramp.data(), out.data(), 26, 1, 51, 1);
    for (int i = 0; i < 51; ++i)
        EXPECT_NEAR(int(out[size_t(i)]), i * 5, 1) << i;
    // The same ramp as a column.
    std::vector<uint8_t> column(51);
    // Swapping width and height sends the same data down the vertical direction, which must give
    // identical bytes.
    ResizeChannelSpline(ramp.data(), column.data(), 1, 26, 1, 51);
    EXPECT_EQ(column, out);
}

TEST(ResizeChannelSpline, StepEdgeOvershootIsClamped) {
    const std::vector<uint8_t> step = {0, 0, 0, 0, 255, 255, 255, 255};
    // The spline itself leaves 0..255 on both sides of the edge.
    std::vector<float> x(8), y(8), q(29), raw(29);
    for (int i = 0; i < 8; ++i) {
        x[size_t(i)] = float(i);
        y[size_t(i)] = float(step[size_t(i)]);
    }
    // These are the positions the resize should sample, i / 4 from 0 to 7; the byte comparison
    // below depends on both using the same mapping.
    for (int i = 0; i < 29; ++i)
        q[size_t(i)] = float(i) * 7.0f / 28.0f;
    SplineInterpolate(x.data(), y.data(), 8, q.data(), raw.data(), 29);
    // Without overshoot on both sides the clamping branches below would never be tested, so the
    // test stops here if there is none.
    ASSERT_LT(*std::min_element(raw.begin(), raw.end()), 0.0f);
    ASSERT_GT(*std::max_element(raw.begin(), raw.end()), 255.0f);

    std::vector<uint8_t> out(29);
    ResizeChannelSpline(step.data(), out.data(), 8, 1, 29, 1);
    // Values inside the range are truncated, not rounded: 0.9 would become 0.
    for (size_t i = 0; i < out.size(); ++i) {
        if (raw[i] <= 0)
            EXPECT_EQ(out[i], 0) << i;
        else if (raw[i] >= 255)
            EXPECT_EQ(out[i], 255) << i;
        else
            EXPECT_EQ(out[i], uint8_t(raw[i])) << i;
    }
}

TEST(ResizeChannelSpline, SameSizeKeepsTheBytes) {
    std::mt19937 random(17);
    // Sides of 1 and 3 also reach the constant and parabola cases, in one or both directions.
    for (const auto& [w, h] : {std::pair{1, 1}, {1, 7}, {7, 1}, {3, 3}, {11, 13}}) {
        std::vector<uint8_t> bytes(size_t(w * h)), out(size_t(w * h));
        for (uint8_t& b : bytes)
            b = uint8_t(random());
        ResizeChannelSpline(bytes.data(), out.data(), w, h, w, h);
        EXPECT_EQ(out, bytes) << w << " x " << h;
    }
}

TEST(ResizeChannelSpline, OneSampleTargetsAndTinySources) {
    const std::vector<uint8_t> two = {40, 80};
    std::vector<uint8_t> out(5);
    // The source step is 1 / 4, so each output adds 10 to the 40 before it.
    ResizeChannelSpline(two.data(), out.data(), 2, 1, 5, 1);
    EXPECT_EQ(out, (std::vector<uint8_t>{40, 50, 60, 70, 80}));
    uint8_t single = 0;
    const std::vector<uint8_t> row = {9, 100, 200};
    // A target of one sample takes the first source sample, not an average or the middle one.
    ResizeChannelSpline(row.data(), &single, 3, 1, 1, 1);
    EXPECT_EQ(single, 9);
    const uint8_t one = 77;
    ResizeChannelSpline(&one, out.data(), 1, 1, 5, 1);
    EXPECT_EQ(out, std::vector<uint8_t>(5, 77));
}

// Each byte of a pixel is resampled as a channel of its own.
TEST(ResizeImageSpline, MatchesFourChannelResizes) {
    std::mt19937 random(5);
    // The width grows while the height shrinks, so one call covers both, and unequal sides expose
    // swapped dimensions.
    const int w = 9, h = 6, nw = 14, nh = 4;
    std::vector<uint32_t> pixels(size_t(w * h));
    for (uint32_t& p : pixels)
        p = uint32_t(random());
    std::vector<uint32_t> out(size_t(nw * nh));
    ResizeImageSpline(pixels.data(), out.data(), w, h, nw, nh);
    for (int channel = 0; channel < 4; ++channel) {
        std::vector<uint8_t> bytes(size_t(w * h)), expected(size_t(nw * nh));
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(pixels[i] >> (8 * channel));
        ResizeChannelSpline(bytes.data(), expected.data(), w, h, nw, nh);
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(uint8_t(out[i] >> (8 * channel)), expected[i]) << channel << " " << i;
    }
}

} // namespace
