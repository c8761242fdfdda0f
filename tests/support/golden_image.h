// Stored pictures that a rendering must match: tests/<folder>/golden/<name>.png.
// On failure, or when the stored picture is missing, the actual picture and
// the stored one are written as <name>.actual.png and <name>.expected.png
// to the test's temporary folder and the message says where.
// QUORVANE_UPDATE_GOLDEN=1 writes the stored pictures anew instead.
#pragma once

#include "foundation/raster/argb_image.h"

#include <gtest/gtest.h>

#include <string>

struct CGoldenTolerance {
    // How far a channel (alpha included) may lie from the stored one.
    int channel = 0;
    // 1: a pixel matches when each channel lies within the range of the
    // other picture's 3 x 3 neighbourhood around it (widened by channel),
    // either way round, so that an edge landing one rounding step away in
    // another build does not count. 0: the pixel itself.
    int neighbourhood = 0;
    // The share of pixels that may still differ.
    double differingShare = 0.0;
};

::testing::AssertionResult MatchesGoldenIn(const std::string& goldenFolder, const std::string& name,
                                           const CArgbImage& image,
                                           const CGoldenTolerance& tolerance);

// The golden folder of the test executable's own source folder.
#ifdef QUORVANE_TEST_SOURCE_DIR
inline ::testing::AssertionResult MatchesGolden(const std::string& name, const CArgbImage& image,
                                                const CGoldenTolerance& tolerance) {
    return MatchesGoldenIn(QUORVANE_TEST_SOURCE_DIR "/golden", name, image, tolerance);
}
#endif
