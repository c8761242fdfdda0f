// Blurs of plain byte maps that the decoration layers use on their masks.
#pragma once

#include "foundation/raster/byte_mask.h"

#include <cstdint>

// Every byte off the outer border becomes the mean (truncated) of its 3 x 3
// neighbourhood as it was before the pass.
void SmoothBytes3x3(uint8_t* bytes, CByteSize size);
