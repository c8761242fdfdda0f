// Cubic-spline resampling of 8-bit channels and 32-bit pictures: a
// not-a-knot spline through each row, then through each column.
#pragma once

#include <cstdint>

// Solves the n x n tridiagonal system whose row i reads
// sub[i] x[i - 1] + diagonal[i] x[i] + super[i] x[i + 1] = rhs[i]
// (sub[0] and super[n - 1] are not read) by a forward sweep and back
// substitution without pivoting; the solution replaces rhs.
void SolveTridiagonal(const float* sub, const float* diagonal, const float* super, float* rhs,
                      int n);

// Slopes at the n knots (x ascending) of the not-a-knot cubic spline
// through (x, y). Three knots give the parabola through them (the two end
// conditions coincide there), two the straight line, one a flat line.
void SplineDerivatives(const float* x, const float* y, float* slopes, int n);

// The spline through the n knots at m ascending query points; queries
// outside the knots extend the first or last piece. No knots give zeros.
void SplineInterpolate(const float* x, const float* y, int n, const float* queries, float* out,
                       int m);

// Rescales one channel of sourceWidth x sourceHeight bytes: every row to the
// new width, then every column to the new height, sampling at
// i x (old - 1) / (new - 1); results clamp to 0..255 and truncate. A new side
// of 1 samples position 0.
void ResizeChannelSpline(const uint8_t* source, uint8_t* destination, int sourceWidth,
                         int sourceHeight, int destinationWidth, int destinationHeight);

// The same for 32-bit pixels, each of the four bytes a channel of its own.
void ResizeImageSpline(const uint32_t* source, uint32_t* destination, int sourceWidth,
                       int sourceHeight, int destinationWidth, int destinationHeight);
