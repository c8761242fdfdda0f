// Animations and movies the import and movie-source tests read: GIFs made
// with giflib's own writer (frames at offsets, transparent indices, every
// disposal method) and FLIC files made by our writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CTestGifFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int disposal = 0;     // 0 to 3, giflib's DISPOSE_ codes
    int transparent = -1; // the transparent index, or -1
    int delay = 10;       // hundredths of a second
    std::vector<uint8_t> indices;
};

// A GIF89a of the screen size and the palette (0xRRGGBB, 2 to 256 colours,
// a power of two) holding the frames in order.
std::vector<uint8_t> MakeTestGif(int width, int height, const std::vector<uint32_t>& palette,
                                 const std::vector<CTestGifFrame>& frames);

// A frame filled with one index, or with index (x + 2y) mod colours.
CTestGifFrame SolidFrame(int left, int top, int width, int height, uint8_t index);
CTestGifFrame PatternFrame(int left, int top, int width, int height, int colours);

// A 32-bit FLIC (our variant) of count frames, frame f pixel i of the
// colour FlicTestPixel(f, i).
bool WriteTestFlic(const std::string& path, int width, int height, int count);
uint32_t FlicTestPixel(int frame, size_t pixel);
