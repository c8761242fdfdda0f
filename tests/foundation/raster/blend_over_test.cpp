#include "foundation/raster/blend_over.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

struct BlendCase {
    uint32_t source;
    uint32_t destination;
    uint32_t expected;
};

class BlendPixelOverTest : public ::testing::TestWithParam<BlendCase> {};

TEST_P(BlendPixelOverTest, MatchesWorkedValues) {
    const BlendCase& c = GetParam();
    EXPECT_EQ(BlendPixelOver(c.source, c.destination), c.expected)
        << std::hex << c.source << " over " << c.destination;
}

INSTANTIATE_TEST_SUITE_P(Cases, BlendPixelOverTest,
                         ::testing::Values(
                             // A clear source leaves the destination, even a half-clear one.
                             BlendCase{0x00FFFFFF, 0x80112233, 0x80112233},
                             // An opaque source, or a clear destination, takes the source whole.
                             BlendCase{0xFF445566, 0x80112233, 0xFF445566},
                             BlendCase{0x10445566, 0x00112233, 0x10445566},
                             // Two half-covered pixels: alpha 255 - (127 x 127 >> 8) = 192, colour
                             // weight 128 x 256 / 192 = 170, red 255 x 170 >> 8 = 169.
                             BlendCase{0x80FF0000, 0x80000000, 0xC0A90000},
                             // Opaque destination: weights by the source alpha alone.
                             BlendCase{0x80FFFFFF, 0xFF000000, 0xFF7F7F7F},
                             // A falling channel floors: 255 + (-255 x 128 >> 8) = 127.
                             BlendCase{0x80000000, 0xFFFFFFFF, 0xFF7F7F7F},
                             BlendCase{0x01FFFFFF, 0xFF204060, 0xFF204060}));

// The formula written out with true division.
uint32_t ReferenceOver(uint32_t source, uint32_t destination) {
    const int as = int(source >> 24), ad = int(destination >> 24);
    if (as == 0)
        return destination;
    if (as == 255 || ad == 0)
        return source;
    const int ao = 255 - (((255 - ad) * (255 - as)) >> 8);
    const int k = ad == 255 ? as : (as * 256) / ao;
    uint32_t out = uint32_t(ad == 255 ? 255 : ao) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((destination >> shift) & 0xFF), s = int((source >> shift) & 0xFF);
        out |= uint32_t(d + (((s - d) * k) >> 8)) << shift;
    }
    return out;
}

// Every source alpha x destination alpha x (source, destination) channel
// pair: 2^32 cases. The channels blend independently with one weight per
// alpha pair, so each call carries three different channel pairs.
// Unoptimised (sanitizer) builds take every alpha pair with every 61st
// channel pair, which still meets each channel value many times.
TEST(BlendPixelOver, AgreesWithTrueDivisionEverywhere) {
    constexpr uint32_t kChannelPairs = 65536;
#ifdef __OPTIMIZE__
    constexpr uint32_t kStride = 3;
#else
    constexpr uint32_t kStride = 3 * 61;
#endif
    std::atomic<uint32_t> nextSourceAlpha{0};
    std::atomic<uint64_t> mismatches{0};
    std::atomic<uint32_t> firstSource{0}, firstDestination{0};
    auto work = [&] {
        for (uint32_t as = nextSourceAlpha++; as < 256; as = nextSourceAlpha++) {
            for (uint32_t ad = 0; ad < 256; ++ad) {
                for (uint32_t pair = 0; pair < kChannelPairs; pair += kStride) {
                    uint32_t s = as << 24, d = ad << 24;
                    for (uint32_t c = 0; c < 3; ++c) {
                        const uint32_t p = (pair + c) % kChannelPairs, shift = 16 - 8 * c;
                        s |= (p >> 8) << shift;
                        d |= (p & 0xFF) << shift;
                    }
                    if (BlendPixelOver(s, d) != ReferenceOver(s, d) && mismatches++ == 0) {
                        firstSource = s;
                        firstDestination = d;
                    }
                }
            }
        }
    };
    std::vector<std::thread> threads(std::max(1u, std::thread::hardware_concurrency()));
    for (std::thread& t : threads)
        t = std::thread(work);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(mismatches.load(), 0u) << "first: source " << std::hex << firstSource.load()
                                     << " over destination " << firstDestination.load();
}

} // namespace
