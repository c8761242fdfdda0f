// Blurs of plain byte maps that the decoration layers use on their masks.
#pragma once

#include "byte_mask.h"

#include <cstdint>

// Separable box blur in place: every row becomes the sum over the window
// [x - rx, x + rx) cut to the row, divided by 2 rx (the divisor stays at the
// ends, so the borders fade), then every column the same with ry. A
// half-width of 0 leaves that direction alone.
void BoxBlurBytesInPlace(uint8_t* bytes, CByteSize size, int rx, int ry);
// Every byte off the outer border becomes the mean (truncated) of its 3 x 3
// neighbourhood as it was before the pass.
void SmoothBytes3x3(uint8_t* bytes, CByteSize size);
