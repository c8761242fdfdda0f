#include "foundation/raster/colour.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint32_t kGuard = 0xDEADBEEF;

// n entries written into a guarded buffer; the guards must stay.
std::vector<uint32_t> Ramp(uint32_t first, uint32_t last, int n) {
    std::vector<uint32_t> buffer(size_t(n) + 2, kGuard);
    FillColorRamp(buffer.data() + 1, first, last, n);
    EXPECT_EQ(buffer.front(), kGuard);
    EXPECT_EQ(buffer.back(), kGuard);
    return std::vector<uint32_t>(buffer.begin() + 1, buffer.end() - 1);
}

TEST(FillColorRamp, ChannelsRoundTowardTheFirstColour) {
    // Alpha falls 255 -> 0 and blue rises 0 -> 3 over five entries; red and
    // green stay; each channel on its own.
    const std::vector<uint32_t> ramp = Ramp(0xFF102000, 0x00102003, 5);
    const std::vector<uint32_t> expected = {0xFF102000, 0xC0102000, 0x80102001, 0x40102002,
                                            0x00102003};
    EXPECT_EQ(ramp, expected);
}

TEST(FillColorRamp, ShortRuns) {
    EXPECT_TRUE(Ramp(0xFF000000, 0x00FFFFFF, 0).empty());
    // One entry: the channel means rounded down, not either colour.
    EXPECT_EQ(Ramp(0x00FF0000, 0xFF00FF01, 1), std::vector<uint32_t>{0x7F7F7F00});
    EXPECT_EQ(Ramp(0x11223344, 0x55667788, 2), (std::vector<uint32_t>{0x11223344, 0x55667788}));
    // A negative count writes nothing.
    std::vector<uint32_t> guard(1, kGuard);
    FillColorRamp(guard.data(), 0, 0xFFFFFFFF, -3);
    EXPECT_EQ(guard[0], kGuard);
}

TEST(FillColorRamp, LongRunStaysBetweenItsEnds) {
    const std::vector<uint32_t> ramp = Ramp(0xFFFF0000, 0xFF0000FF, 1000);
    for (size_t k = 1; k < ramp.size(); ++k) {
        EXPECT_LE(ArgbRed(ramp[k]), ArgbRed(ramp[k - 1]));
        EXPECT_GE(ArgbBlue(ramp[k]), ArgbBlue(ramp[k - 1]));
        EXPECT_EQ(ArgbAlpha(ramp[k]), 0xFFu);
    }
    EXPECT_EQ(ramp.back(), 0xFF0000FFu);
}

} // namespace
