/*
 * Softens byte maps in place. The box blur runs one line routine over the rows and then over the
 * columns of that result, while the 3 x 3 smoothing works from one full copy. Both read copied
 * bytes, because the output overwrites the input.
 */
#include "byte_map_blur.h"

#include <algorithm>
#include <vector>

namespace {

// One line of count bytes, step apart, replaced by its running window sums.
void BoxBlurLine(uint8_t* line, int count, size_t step, int radius, std::vector<uint8_t>& copy) {
    copy.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        copy[size_t(i)] = line[size_t(i) * step];
    const int divisor = 2 * radius;
    // The window of x is [x - radius, x + radius): add what enters on the
    // right, drop what leaves on the left.
    int sum = 0;
    for (int i = 0; i < std::min(radius, count); ++i)
        sum += copy[size_t(i)];
    for (int x = 0; x < count; ++x) {
        line[size_t(x) * step] = uint8_t(sum / divisor);
        const int enter = x + radius, leave = x - radius;
        if (enter < count)
            sum += copy[size_t(enter)];
        if (leave >= 0)
            sum -= copy[size_t(leave)];
    }
}

} // namespace

void BoxBlurBytesInPlace(uint8_t* bytes, CByteSize size, int rx, int ry) {
    const int width = size.width, height = size.height;
    if (!bytes || width <= 0 || height <= 0)
        return;
    std::vector<uint8_t> copy;
    if (rx > 0) {
        for (int y = 0; y < height; ++y)
            BoxBlurLine(bytes + size_t(y) * size_t(width), width, 1, rx, copy);
    }
    if (ry > 0) {
        for (int x = 0; x < width; ++x)
            BoxBlurLine(bytes + x, height, size_t(width), ry, copy);
    }
}

void SmoothBytes3x3(uint8_t* bytes, CByteSize size) {
    const int width = size.width, height = size.height;
    if (!bytes || width < 3 || height < 3)
        return;
    const std::vector<uint8_t> copy(bytes, bytes + size_t(width) * size_t(height));
    for (int y = 1; y < height - 1; ++y) {
        for (int x = 1; x < width - 1; ++x) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                const uint8_t* row = copy.data() + size_t(y + dy) * size_t(width) + size_t(x);
                sum += row[-1] + row[0] + row[1];
            }
            // Nine bytes sum to at most 2295, so the mean fits a byte; a lone 90 among zeros gives
            // 10.
            bytes[size_t(y) * size_t(width) + size_t(x)] = uint8_t(sum / 9);
        }
    }
}
