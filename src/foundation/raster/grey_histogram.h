// How many pixels of a picture fall on each of the 256 grey levels, counted
// once when the picture is handed over, so that drawing the histogram does
// not walk the pixels again.
#pragma once

#include <array>
#include <cstdint>

class CArgbImage;

struct CGreyHistogram {
    std::array<uint64_t, 256> counts{};
    uint64_t largest = 0; // the largest count; 0 for a picture without pixels

    // The height of level's bar in a histogram height pixels tall, scaled
    // so that the largest count fills it: height x count / largest, the
    // division truncated; 0 when nothing was counted.
    int BarHeight(int level, int height) const;
};

// Levels by GreyLevel (foundation/raster/colour.h); alpha plays no part.
CGreyHistogram ComputeGreyHistogram(const CArgbImage& picture);
