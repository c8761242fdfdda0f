// Grey levels of pictures and the bar heights of their histogram.
#include "foundation/raster/argb_image.h"
#include "foundation/raster/colour.h"
#include "foundation/raster/grey_histogram.h"

#include <gtest/gtest.h>

namespace {

CArgbImage Picture(int width, int height, uint32_t colour) {
    CArgbImage picture(RECT{0, 0, width, height});
    picture.Fill(colour);
    return picture;
}

TEST(GreyHistogram, GreyLevelsWeighTheChannels) {
    struct Case {
        uint32_t colour;
        uint32_t grey;
    };
    // Equal channels must give back their own value, as 0x64 gives 100. The pure channels give 76,
    // 150 and 28, which add up to 254 while white is 255, so the fraction may only be dropped
    // after summing. The top byte is ignored, as the last row shows.
    const Case cases[] = {{0xFFFFFFFF, 255}, {0xFF000000, 0},   {0xFFFF0000, 76},
                          {0xFF00FF00, 150}, {0xFF0000FF, 28},  {0x00808080, 128},
                          {0xFF010101, 1},   {0xFF646464, 100}, {0x12FE0203, 77}};
    for (const Case& c : cases)
        EXPECT_EQ(GreyLevel(c.colour), c.grey) << std::hex << c.colour;
}

TEST(GreyHistogram, FlatPictureFillsOneLevel) {
    // Alpha plays no part: a transparent picture counts as its colour.
    for (const uint32_t colour : {0xFF0000FFu, 0x00FFFFFFu, 0x80000000u}) {
        const CGreyHistogram histogram = ComputeGreyHistogram(Picture(7, 3, colour));
        // The expected level comes from GreyLevel itself, which ties the histogram to the same
        // weighting.
        const int level = int(GreyLevel(colour));
        EXPECT_EQ(histogram.counts[size_t(level)], 21u);
        EXPECT_EQ(histogram.largest, 21u);
        // Walks all 256 levels, so a pixel counted in a wrong place would show as a second bar.
        for (int i = 0; i < 256; ++i)
            EXPECT_EQ(histogram.BarHeight(i, 90), i == level ? 90 : 0) << i;
    }
}

TEST(GreyHistogram, BarsAreScaledToTheLargestCount) {
    // 1 black, 3 mid grey and 6 white pixels: heights h x count / 6,
    // truncated.
    CArgbImage picture(RECT{0, 0, 10, 1});
    const uint32_t row[10] = {0xFF000000, 0xFF646464, 0xFF646464, 0xFF646464, 0xFFFFFFFF,
                              0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    std::copy(std::begin(row), std::end(row), picture.Pixels());
    const CGreyHistogram histogram = ComputeGreyHistogram(picture);
    EXPECT_EQ(histogram.largest, 6u);
    struct Case {
        int level, height, bar;
    };
    // Level 0 at height 100 gives 100 x 1 / 6 = 16, and level 100 at height 5 gives 5 x 3 / 6 = 2.
    // An unused level, a zero height and levels outside 0 to 255 all give 0.
    const Case cases[] = {{0, 100, 16}, {100, 100, 50}, {255, 100, 100}, {0, 5, 0},
                          {100, 5, 2},  {255, 5, 5},    {50, 100, 0},    {100, 0, 0},
                          {-1, 100, 0}, {256, 100, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(histogram.BarHeight(c.level, c.height), c.bar) << c.level << " " << c.height;
}

TEST(GreyHistogram, EmptyPictureCountsNothing) {
    const CGreyHistogram histogram = ComputeGreyHistogram(CArgbImage());
    EXPECT_EQ(histogram.largest, 0u);
    // The largest count is 0 here, so the height must come out as 0 without dividing by it.
    EXPECT_EQ(histogram.BarHeight(0, 100), 0);
}

} // namespace
