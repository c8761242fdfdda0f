/*
 * Fills and moves 32-bit pixels row by row, cutting rectangles out of wider pictures, turning rows
 * upside down or reducing them to 24 bits. No function here allocates or checks the destination's
 * size, so the caller provides the room.
 */
#include "foundation/raster/pixel_rows.h"

#include <algorithm>
#include <cstring>

uint32_t FillDwords(uint32_t* buffer, uint32_t value, size_t count) {
    std::fill_n(buffer, count, value);
    return value;
}

// A zero count returns before memmove, which may not be given null pointers even for no bytes.
void CopyDwords(uint32_t* destination, const uint32_t* source, size_t count) {
    if (count)
        std::memmove(destination, source, count * sizeof(uint32_t));
}

// A rect at left 2, top 1 in a source 10 wide starts at word 12 and continues at word 22.
void CopyPixelRect(uint32_t* destination, const RECT& rect, const uint32_t* source,
                   int sourceWidth) {
    const int w = RectWidth(rect), h = RectHeight(rect);
    if (w <= 0 || h <= 0)
        return;
    for (int y = 0; y < h; ++y)
        std::memcpy(destination + size_t(y) * w,
                    source + size_t(rect.top + y) * sourceWidth + rect.left, size_t(w) * 4);
}

void CopyPixelRectFlipped(uint32_t* destination, const RECT& rect, const uint32_t* source,
                          int sourceWidth) {
    const int w = RectWidth(rect), h = RectHeight(rect);
    if (w <= 0 || h <= 0)
        return;
    for (int y = 0; y < h; ++y)
        std::memcpy(destination + size_t(h - 1 - y) * w,
                    source + size_t(rect.top + y) * sourceWidth + rect.left, size_t(w) * 4);
}

void FlipRowsInPlace(uint32_t* pixels, int width, int height) {
    // With no rows, the unsigned height - 1 below would wrap round; of five rows, the third stays
    // put.
    if (width <= 0 || height <= 1)
        return;
    const size_t w = size_t(width);
    for (size_t top = 0, bottom = size_t(height) - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(pixels + top * w, pixels + (top + 1) * w, pixels + bottom * w);
}

void PixelsToRgb24(uint8_t* destination, const RECT& rect, const uint32_t* source,
                   int sourceWidth) {
    const int w = RectWidth(rect), h = RectHeight(rect);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = source + size_t(rect.top + y) * sourceWidth + rect.left;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            *destination++ = uint8_t(p);
            *destination++ = uint8_t(p >> 8);
            *destination++ = uint8_t(p >> 16);
        }
    }
}
