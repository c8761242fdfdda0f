/*
 * Smooths a byte map in place with a 3 by 3 box average. The outermost rows and columns keep their
 * values, and a null or smaller map is left alone.
 */
#include "figures/decorations/byte_map_blur.h"

#include <vector>

void SmoothBytes3x3(uint8_t* bytes, CByteSize size) {
    const int width = size.width, height = size.height;
    if (!bytes || width < 3 || height < 3)
        return;
    // Sums read this copy, so pixels already smoothed do not feed into their neighbours.
    const std::vector<uint8_t> copy(bytes, bytes + size_t(width) * size_t(height));
    for (int y = 1; y < height - 1; ++y) {
        for (int x = 1; x < width - 1; ++x) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                const uint8_t* row = copy.data() + size_t(y + dy) * size_t(width) + size_t(x);
                sum += row[-1] + row[0] + row[1];
            }
            bytes[size_t(y) * size_t(width) + size_t(x)] = uint8_t(sum / 9);
        }
    }
}
