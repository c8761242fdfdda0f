// Word and row copies shared by the pixel code.
#pragma once

#include "foundation/geometry/geometry.h"

#include <cstddef>
#include <cstdint>

// Writes value count times; returns the value.
uint32_t FillDwords(uint32_t* buffer, uint32_t value, size_t count);
// Copies count words; the blocks may overlap.
void CopyDwords(uint32_t* destination, const uint32_t* source, size_t count);

// Copies rect's area of a top-down block sourceWidth pixels wide into a
// packed destination, top row first (or bottom row first, for bottom-up
// device-independent bitmaps).
void CopyPixelRect(uint32_t* destination, const RECT& rect, const uint32_t* source,
                   int sourceWidth);
void CopyPixelRectFlipped(uint32_t* destination, const RECT& rect, const uint32_t* source,
                          int sourceWidth);
// Turns a packed block of rows upside down in place.
void FlipRowsInPlace(uint32_t* pixels, int width, int height);
// rect's rows as B, G, R bytes, alpha dropped, rows packed.
void PixelsToRgb24(uint8_t* destination, const RECT& rect, const uint32_t* source, int sourceWidth);
