// Pictures prepared for the window layer to show: the model makes the
// pixels, the window layer wraps them (a QImage of Format_ARGB32 over the
// same words when the rows run top-down) and draws them with QPainter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CArgbImage;

struct CDeviceBitmap {
    int width = 0;
    int height = 0;
    // Row order of pixels: the top row first, or the bottom row first.
    bool topDown = true;
    // 0xAARRGGBB words, width x height, rows packed.
    std::vector<uint32_t> pixels;

    bool IsNull() const { return pixels.empty(); }
};

// The image's pixels in the given row order. With premultiply each colour
// becomes channel x alpha >> 8 and alpha 255: the picture as shown over
// black.
CDeviceBitmap CreateBitmapFromImage(const CArgbImage& image, int topDown, int premultiply);

// Reads a picture file (found through ResolveImagePath) as a picture for a
// button or tool: transparent pixels become the background colour, others
// are composited over it, and a margin > 0 adds that many transparent
// black pixels on every side. An empty path, or a file that cannot be read
// (after the reader's message), gives a null bitmap.
CDeviceBitmap LoadImageFileAsBitmap(const std::string& path, uint32_t background, int topDown,
                                    int margin);
