// The lattice gradient noise under the Marble, Stone, Wood and Cellular
// textures (256-entry permutation, unit gradients, s-curve interpolation,
// scaled by 1.5), its fractal sum, and the bias, gain and smooth-step shapes.
//
// The tables are built once, on first use and safely from any thread, from a
// fixed seed: every run and every thread sees the same noise.
#pragma once

#include <cmath>
#include <cstdint>

struct CNoiseTables {
    // Entries 256 .. 513 repeat 0 .. 257, so no index needs wrapping.
    int32_t p[514];
    float gx[514], gy[514];
};

const CNoiseTables& GetNoiseTables();

// N(x, y). Points too far out for a fractional part (|x + 4096| >= 2^24, or
// not finite) lie on the lattice and give 0, as lattice points do.
inline float GradientNoise(const CNoiseTables& t, float x, float y) {
    const float tx = x + 4096.0f, ty = y + 4096.0f;
    constexpr float kLimit = 16777216.0f;
    if (!(std::fabs(tx) < kLimit && std::fabs(ty) < kLimit))
        return 0.0f;
    const int ix = int(tx), iy = int(ty);
    const int bx0 = ix & 255, bx1 = (bx0 + 1) & 255;
    const int by0 = iy & 255, by1 = (by0 + 1) & 255;
    const float rx0 = tx - float(ix), rx1 = rx0 - 1.0f;
    const float ry0 = ty - float(iy), ry1 = ry0 - 1.0f;
    const int i = t.p[bx0], j = t.p[bx1];
    const int b00 = t.p[i + by0], b10 = t.p[j + by0];
    const int b01 = t.p[i + by1], b11 = t.p[j + by1];
    const float sx = rx0 * rx0 * (3.0f - 2.0f * rx0);
    const float sy = ry0 * ry0 * (3.0f - 2.0f * ry0);
    float u = rx0 * t.gx[b00] + ry0 * t.gy[b00];
    float v = rx1 * t.gx[b10] + ry0 * t.gy[b10];
    const float a = u + sx * (v - u);
    u = rx0 * t.gx[b01] + ry1 * t.gy[b01];
    v = rx1 * t.gx[b11] + ry1 * t.gy[b11];
    const float b = u + sx * (v - u);
    return 1.5f * (a + sy * (b - a));
}

inline float GradientNoise(float x, float y) {
    return GradientNoise(GetNoiseTables(), x, y);
}

// The octaves f = 1, 2, 4 ... while f <= limit (f = 1 always), at most 24 of
// them, each adding visit(f x, f y) / f; 0 for limit < 1.
template <class Visit> float OctaveSum(float x, float y, float limit, Visit visit) {
    if (!(limit >= 1.0f))
        return 0.0f;
    float sum = 0.0f, f = 1.0f;
    for (int octave = 0; octave < 24 && f <= limit; ++octave, f += f)
        sum += visit(f * x, f * y) / f;
    return sum;
}

// T(x, y, limit): the octave sum of |N|.
inline float FractalNoise(const CNoiseTables& t, float x, float y, float limit) {
    return OctaveSum(x, y, limit,
                     [&t](float fx, float fy) { return std::fabs(GradientNoise(t, fx, fy)); });
}

// a / ((1 / b - 2) (1 - a) + 1). b <= 0 gives the limit for b -> 0: 0, or 1
// at a = 1.
float Bias(float a, float b);
// c = (1 - 2 a) (1 / g - 2); a / (c + 1) below a = 0.5, else (c - a) / (c - 1).
// g <= 0 gives the limit for g -> 0: 0 below 0.5, 0.5 at 0.5, 1 above.
float Gain(float a, float g);
// 0 below e0, 1 from e1 on, the s-curve between.
float SmoothStep(float e0, float e1, float x);
