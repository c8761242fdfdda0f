/*
 * Resizes pictures by laying a smooth cubic through each line of byte samples and reading it at
 * evenly spread positions. Both entry points lead to one separable routine that turns rows into a
 * temporary byte plane and then columns of that plane into the result, the two passes differing
 * only in their strides. For each line, a tridiagonal system yields the slopes at the knots, and
 * slopes and samples together give the polynomial of each piece. No state outlives a call.
 */
#include "foundation/raster/spline_resize.h"

#include <cstddef>
#include <vector>

namespace {

// Positions i x (old - 1) / (new - 1) of the new samples on the old grid.
std::vector<float> SamplePositions(int oldSize, int newSize) {
    std::vector<float> positions(size_t(newSize), 0.0f);
    // A single sample stays at position 0, and newSize - 1 is never 0 in the division below.
    if (newSize < 2)
        return positions;
    // The outer samples aim at the outer knots: 5 old and 3 new values give step 2 and positions
    // 0, 2, 4. One old value gives step 0.
    const float step = float(oldSize - 1) / float(newSize - 1);
    for (int i = 0; i < newSize; ++i)
        positions[size_t(i)] = float(i) * step;
    return positions;
}

uint8_t ClampToByte(float v) {
    // NaN fails both tests and ends as 0.
    if (!(v > 0.0f))
        return 0;
    // Tested before the cast, because converting a float beyond the byte range is undefined.
    if (v >= 255.0f)
        return 255;
    return uint8_t(v);
}

// Resamples count lines of oldSize values, each lineStep apart with values
// valueStep apart, into lines of newSize values laid out likewise.
void ResampleLines(const uint8_t* source, uint8_t* destination, int count, int oldSize, int newSize,
                   size_t sourceLineStep, size_t sourceValueStep, size_t destinationLineStep,
                   size_t destinationValueStep) {
    std::vector<float> knots(static_cast<size_t>(oldSize)), values(static_cast<size_t>(oldSize)),
        out(static_cast<size_t>(newSize));
    for (int i = 0; i < oldSize; ++i)
        knots[size_t(i)] = float(i);
    // Positions depend on the two sizes alone, so one list serves all lines.
    const std::vector<float> positions = SamplePositions(oldSize, newSize);
    for (int line = 0; line < count; ++line) {
        const uint8_t* in = source + size_t(line) * sourceLineStep;
        for (int i = 0; i < oldSize; ++i)
            values[size_t(i)] = float(in[size_t(i) * sourceValueStep]);
        SplineInterpolate(knots.data(), values.data(), oldSize, positions.data(), out.data(),
                          newSize);
        uint8_t* o = destination + size_t(line) * destinationLineStep;
        for (int i = 0; i < newSize; ++i)
            o[size_t(i) * destinationValueStep] = ClampToByte(out[size_t(i)]);
    }
}

// One channel whose values lie channelStep bytes apart in both blocks.
void ResizeInterleaved(const uint8_t* source, uint8_t* destination, int sourceWidth,
                       int sourceHeight, int destinationWidth, int destinationHeight,
                       size_t channelStep) {
    // Sizes have to be positive before they are cast to size_t, where a negative one would become
    // a huge count.
    if (!source || !destination || sourceWidth <= 0 || sourceHeight <= 0 || destinationWidth <= 0 ||
        destinationHeight <= 0)
        return;
    // Rows first into destinationWidth x sourceHeight bytes.
    std::vector<uint8_t> rows(size_t(destinationWidth) * size_t(sourceHeight));
    ResampleLines(source, rows.data(), sourceHeight, sourceWidth, destinationWidth,
                  size_t(sourceWidth) * channelStep, channelStep, size_t(destinationWidth), 1);
    // Columns are the lines now: in the temporary plane they start 1 byte apart and their values
    // lie a row of destinationWidth bytes apart. Overshoot of the row pass was already clamped and
    // truncated to bytes, so it does not reach this pass.
    ResampleLines(rows.data(), destination, destinationWidth, sourceHeight, destinationHeight, 1,
                  size_t(destinationWidth), channelStep, size_t(destinationWidth) * channelStep);
}

} // namespace

void SolveTridiagonal(const float* sub, const float* diagonal, const float* super, float* rhs,
                      int n) {
    if (n <= 0)
        return;
    // Elimination changes the diagonal, so it works on a copy and the caller's three bands stay
    // intact.
    std::vector<float> d(diagonal, diagonal + n);
    // Each row loses the multiple of the row above that cancels its sub entry; no pivot in d may
    // become 0.
    for (int i = 1; i < n; ++i) {
        const float m = sub[i] / d[size_t(i - 1)];
        d[size_t(i)] -= m * super[i - 1];
        rhs[i] -= m * rhs[i - 1];
    }
    rhs[n - 1] /= d[size_t(n - 1)];
    // Runs upwards because row i needs the finished unknown i + 1.
    for (int i = n - 2; i >= 0; --i)
        rhs[i] = (rhs[i] - super[i] * rhs[i + 1]) / d[size_t(i)];
}

void SplineDerivatives(const float* x, const float* y, float* s, int n) {
    if (n <= 0)
        return;
    if (n == 1) {
        s[0] = 0.0f;
        return;
    }
    std::vector<float> h(static_cast<size_t>(n - 1)), delta(static_cast<size_t>(n - 1));
    for (int i = 0; i < n - 1; ++i) {
        h[size_t(i)] = x[i + 1] - x[i];
        // Neighbouring knots must differ, since their distance is the divisor.
        delta[size_t(i)] = (y[i + 1] - y[i]) / h[size_t(i)];
    }
    if (n == 2) {
        s[0] = s[1] = delta[0];
        return;
    }
    if (n == 3) {
        // The parabola through three points: its slope at each knot.
        const float h0 = h[0], h1 = h[1], d0 = delta[0], d1 = delta[1];
        // c is the parabola's leading coefficient: knots 0, 1, 2 with values 0, 1, 4 give c = 1
        // and slopes 0, 2, 4. The general system below cannot serve three knots, as its rows would
        // be linearly dependent.
        const float c = (d1 - d0) / (h0 + h1);
        s[0] = d0 - c * h0;
        s[1] = d0 + c * h0;
        s[2] = d1 + c * h1;
        return;
    }
    std::vector<float> sub(size_t(n), 0.0f), diagonal(static_cast<size_t>(n)),
        super(size_t(n), 0.0f);
    const float h0 = h[0], h1 = h[1];
    // The first two pieces are one cubic, with no jump of the third derivative at the second knot.
    // Multiplied by h0 + h1 to avoid a division; unit spacing gives 2 s[0] + 4 s[1] = 5 delta[0] +
    // delta[1].
    diagonal[0] = h1 * (h0 + h1);
    super[0] = (h0 + h1) * (h0 + h1);
    s[0] = delta[0] * h1 * (2.0f * h1 + 3.0f * h0) + h0 * h0 * delta[1];
    for (int i = 1; i < n - 1; ++i) {
        // Equal second derivatives on both sides of knot i; with unit spacing s[i - 1] + 4 s[i] +
        // s[i + 1] = 3 (delta[i - 1] + delta[i]).
        sub[size_t(i)] = h[size_t(i)];
        diagonal[size_t(i)] = 2.0f * (h[size_t(i - 1)] + h[size_t(i)]);
        super[size_t(i)] = h[size_t(i - 1)];
        s[i] = 3.0f * (delta[size_t(i - 1)] * h[size_t(i)] + h[size_t(i - 1)] * delta[size_t(i)]);
    }
    // The first row mirrored, built from the last two pieces.
    const float last = h[size_t(n - 2)], before = h[size_t(n - 3)];
    sub[size_t(n - 1)] = (before + last) * (before + last);
    diagonal[size_t(n - 1)] = before * (before + last);
    s[n - 1] = before * (2.0f * before + 3.0f * last) * delta[size_t(n - 2)] +
               last * last * delta[size_t(n - 3)];
    // Up to here s holds the right-hand side; the solver turns it into the slopes in place.
    SolveTridiagonal(sub.data(), diagonal.data(), super.data(), s, n);
}

void SplineInterpolate(const float* x, const float* y, int n, const float* q, float* out, int m) {
    if (m <= 0)
        return;
    if (n <= 0) {
        for (int j = 0; j < m; ++j)
            out[j] = 0.0f;
        return;
    }
    if (n == 1) {
        for (int j = 0; j < m; ++j)
            out[j] = y[0];
        return;
    }
    std::vector<float> s(static_cast<size_t>(n));
    SplineDerivatives(x, y, s.data(), n);
    int a = 0;
    float d = 0, f = 0;
    bool found = false;
    for (int j = 0; j < m; ++j) {
        // The piece and its coefficients carry over from query to query until one reaches the
        // right knot. The search only moves forward, so a descending query would be evaluated on
        // too late a piece.
        if (!found || q[j] >= x[a + 1]) {
            while (a < n - 2 && q[j] >= x[a + 1])
                ++a;
            const float l = 1.0f / (x[a + 1] - x[a]);
            const float o = l * (y[a + 1] - y[a]);
            // Coefficients of y[a] + s[a] t + f t^2 + d t^3, with o the chord's slope. A unit
            // piece rising by 1 with slopes 0 and 2 gives d = 0 and f = 1, which is t^2.
            d = l * l * (s[size_t(a)] + s[size_t(a + 1)] - 2.0f * o);
            f = l * (3.0f * o - 2.0f * s[size_t(a)] - s[size_t(a + 1)]);
            found = true;
        }
        // Beyond the last knot the search stays on the last piece; the knot
        // itself gets its exact value, which the cubic only reaches within
        // rounding (and truncation would then lose a unit).
        if (q[j] == x[a + 1]) {
            out[j] = y[a + 1];
            continue;
        }
        const float t = q[j] - x[a];
        out[j] = ((d * t + f) * t + s[size_t(a)]) * t + y[a];
    }
}

void ResizeChannelSpline(const uint8_t* source, uint8_t* destination, int sourceWidth,
                         int sourceHeight, int destinationWidth, int destinationHeight) {
    ResizeInterleaved(source, destination, sourceWidth, sourceHeight, destinationWidth,
                      destinationHeight, 1);
}

void ResizeImageSpline(const uint32_t* source, uint32_t* destination, int sourceWidth,
                       int sourceHeight, int destinationWidth, int destinationHeight) {
    const auto* in = reinterpret_cast<const uint8_t*>(source);
    auto* out = reinterpret_cast<uint8_t*>(destination);
    // Null is passed on as null, because an added channel offset would hide it from the check in
    // ResizeInterleaved.
    for (size_t channel = 0; channel < 4; ++channel)
        ResizeInterleaved(in ? in + channel : nullptr, out ? out + channel : nullptr, sourceWidth,
                          sourceHeight, destinationWidth, destinationHeight, 4);
}
