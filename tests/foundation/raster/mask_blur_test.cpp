// The mask blur against a slow model of the same arithmetic: a scatter of
// every nonzero byte through the kernel into whole-picture integer buffers.
// The fast blur must give the same bytes for every size and radius.
#include "foundation/io/work_pool.h"
#include "foundation/raster/byte_mask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

void ModelConvolve(uint8_t* bytes, int width, int height, const int* weights, int length) {
    if (2 * width < length)
        length = width / 2;
    if (length <= 0)
        return;
    const int last = length - 1;
    const size_t n = size_t(width) * size_t(height);
    std::vector<int32_t> h(n, 0), v(n, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int b = bytes[size_t(y) * width + x];
            if (!b)
                continue;
            int32_t* out = h.data() + size_t(y) * width;
            for (int k = 1; k <= std::min(x, last); ++k)
                out[x - k] += b * weights[k];
            for (int l = 0; l < std::min(last, width - x); ++l)
                out[x + l] += b * weights[l];
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int32_t value = h[size_t(y) * width + x];
            if (!value)
                continue;
            for (int k = 1; k <= std::min(y, last); ++k)
                v[size_t(y - k) * width + x] += value * weights[k];
            for (int l = 0; l < std::min(last, height - y); ++l)
                v[size_t(y + l) * width + x] += value * weights[l];
        }
    }
    for (size_t i = 0; i < n; ++i)
        bytes[i] = v[i] >= 0xff0001 ? 255 : uint8_t(v[i] >> 16);
}

void ModelBlur(std::vector<uint8_t>& bytes, int width, int height, int radius) {
    if (width <= 0 || height <= 0)
        return;
    uint64_t before = 0, after = 0;
    for (uint8_t b : bytes)
        before += b;
    int weights[33];
    const int length = BuildGaussianKernel(weights, std::clamp(radius, 0, 32));
    ModelConvolve(bytes.data(), width, height, weights, length);
    for (uint8_t b : bytes)
        after += b;
    for (uint8_t& b : bytes) {
        if (after != 0)
            b = uint8_t(std::min<double>(255.0, std::trunc(double(before) / double(after) * b)));
    }
}

enum class EFill { Noise, Sparse, Block, Full, Ramp, Stripes };

std::vector<uint8_t> MakeMask(int width, int height, EFill fill, unsigned seed) {
    std::vector<uint8_t> bytes(size_t(width) * size_t(height), 0);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t& b = bytes[size_t(y) * width + x];
            switch (fill) {
            case EFill::Noise:
                b = uint8_t(random() & 0xFF);
                break;
            case EFill::Sparse:
                b = (random() % 23 == 0) ? uint8_t(random() & 0xFF) : 0;
                break;
            case EFill::Block:
                b = (x >= width / 4 && x < 3 * width / 4 + 1 && y >= height / 3 &&
                     y < 2 * height / 3 + 1)
                        ? 255
                        : 0;
                break;
            case EFill::Full:
                b = 255;
                break;
            case EFill::Ramp:
                b = uint8_t((x * 7 + y * 13) & 0xFF);
                break;
            case EFill::Stripes:
                // Bands of noise between empty bands wider than the kernels.
                b = (y / 50) % 2 == 0 ? uint8_t(random() & 0xFF) : 0;
                break;
            }
        }
    }
    return bytes;
}

// Lifts the limit to the base instructions when a test ends, however it
// ends: an assertion that stops a test early must not leave the limit on
// for the tests after it.
struct CLiftInstructionLimit {
    ~CLiftInstructionLimit() { LimitMaskBlurToBaseInstructions(false); }
};

// Lifts the limit to 256-bit vectors when a test ends, however it ends.
struct CLift256BitLimit {
    ~CLift256BitLimit() { LimitMaskBlurTo256BitVectors(false); }
};

// Puts the worker limit back when a test ends, however it ends.
struct CRestoreWorkerLimit {
    ~CRestoreWorkerLimit() { SetWorkerLimit(limit); }
    int limit = WorkerLimit();
};

struct CBlurCase {
    int width;
    int height;
    EFill fill;
};

// Every radius on every mask, with the wider instructions and without,
// against the model; seed(mask, radius) picks each mask's noise.
template <size_t N, size_t R, class Seed>
void ExpectBlurMatchesTheModel(const CBlurCase (&cases)[N], const int (&radii)[R],
                               const Seed& seed) {
    for (bool baseOnly : {false, true}) {
        LimitMaskBlurToBaseInstructions(baseOnly);
        for (const CBlurCase& c : cases) {
            for (int radius : radii) {
                std::vector<uint8_t> expected =
                    MakeMask(c.width, c.height, c.fill, seed(c, radius));
                std::vector<uint8_t> actual = expected;
                ModelBlur(expected, c.width, c.height, radius);
                GaussianBlurMask(actual.data(), CByteSize{c.width, c.height}, radius);
                ASSERT_EQ(actual, expected) << c.width << "x" << c.height << " fill " << int(c.fill)
                                            << " radius " << radius << " base only " << baseOnly;
            }
        }
    }
}

// Every kernel on every mask, with the wider instructions and without,
// against the model.
void ExpectConvolveMatchesTheModel(const std::vector<std::vector<int>>& kernels,
                                   const std::vector<CBlurCase>& masks, unsigned seed) {
    const CLiftInstructionLimit lift;
    for (const std::vector<int>& weights : kernels) {
        for (const CBlurCase& c : masks) {
            const std::vector<uint8_t> source = MakeMask(c.width, c.height, c.fill, seed);
            std::vector<uint8_t> expected = source;
            const int length = int(weights.size());
            ModelConvolve(expected.data(), c.width, c.height, weights.data(), length);
            for (bool baseOnly : {false, true}) {
                LimitMaskBlurToBaseInstructions(baseOnly);
                std::vector<uint8_t> actual = source;
                ConvolveSeparable(actual.data(), CByteSize{c.width, c.height}, weights.data(),
                                  length);
                ASSERT_EQ(actual, expected)
                    << c.width << "x" << c.height << " fill " << int(c.fill) << ", kernel of "
                    << length << " from " << weights[0] << ", base only " << baseOnly;
            }
        }
    }
}

TEST(MaskBlur, MatchesTheScatterModelForEverySizeAndRadius) {
    const CLiftInstructionLimit lift;
    const CBlurCase cases[] = {
        {1, 1, EFill::Full},     {1, 9, EFill::Noise},    {9, 1, EFill::Noise},
        {2, 2, EFill::Noise},    {3, 40, EFill::Ramp},    {5, 5, EFill::Block},
        {40, 3, EFill::Noise},   {17, 23, EFill::Sparse}, {31, 64, EFill::Block},
        {70, 33, EFill::Noise},  {67, 67, EFill::Full},   {64, 48, EFill::Ramp},
        {101, 13, EFill::Block}, {90, 75, EFill::Sparse},
    };
    const int radii[] = {-3, 0, 1, 2, 3, 5, 8, 11, 17, 31, 32, 33, 50, 1000};
    ExpectBlurMatchesTheModel(cases, radii, [](const CBlurCase& c, int radius) {
        return unsigned(c.width * 131 + radius);
    });
}

TEST(MaskBlur, RepeatedCallsOnOneThreadGiveTheSameBytes) {
    // The scratch kept between calls must not carry one call's values into
    // the next, whatever the order of sizes.
    const CBlurCase order[] = {
        {120, 90, EFill::Noise}, {7, 5, EFill::Block}, {120, 90, EFill::Sparse},
        {33, 200, EFill::Ramp},  {7, 5, EFill::Block},
    };
    for (const CBlurCase& c : order) {
        for (int radius : {2, 32}) {
            std::vector<uint8_t> expected = MakeMask(c.width, c.height, c.fill, 7);
            std::vector<uint8_t> actual = expected;
            ModelBlur(expected, c.width, c.height, radius);
            GaussianBlurMask(actual.data(), CByteSize{c.width, c.height}, radius);
            ASSERT_EQ(actual, expected) << c.width << "x" << c.height << " radius " << radius;
        }
    }
}

TEST(MaskBlur, ConvolveMatchesTheModelForHeavyWeights) {
    // Weights beyond the Gaussian kernels' range take the wide path.
    const int weights[] = {1000, 400, 150, 40, 5};
    std::vector<uint8_t> expected = MakeMask(37, 29, EFill::Noise, 3);
    std::vector<uint8_t> actual = expected;
    ModelConvolve(expected.data(), 37, 29, weights, 5);
    ConvolveSeparable(actual.data(), CByteSize{37, 29}, weights, 5);
    EXPECT_EQ(actual, expected);
}

TEST(MaskBlur, ConvolveMatchesTheModelAtTheNarrowKernelsLimits) {
    // Kernels whose taps total 257 keep the 16-bit sums at their largest on
    // full masks. Long runs of one weight, and weights that fall and rise
    // again, take the sums from the row and the value before; the empty
    // bands of the stripes break those chains, and the large masks cut
    // them into bands of rows.
    const std::vector<std::vector<int>> kernels = {
        {62, 50, 30, 17, 1},
        {21, 8, 8, 8, 8, 8, 8, 8, 8, 8, 5, 5, 5, 5, 5, 5, 5, 5, 5, 2},
        {3, 40, 40, 40, 40, 40, 0, 0, 7},
    };
    ExpectConvolveMatchesTheModel(kernels,
                                  {{37, 29, EFill::Full},
                                   {37, 29, EFill::Noise},
                                   {130, 300, EFill::Stripes},
                                   {1100, 480, EFill::Stripes},
                                   {15, 200, EFill::Ramp}},
                                  5);
}

TEST(MaskBlur, RescalesLikeTheTableForLossesSmallAndLarge) {
    const CLiftInstructionLimit lift;
    // One dot loses little of its total in the middle of a mask and most of
    // it in a corner of a small one: the factors that put the total back
    // range from near 1 to far beyond what a byte's multiply holds.
    struct CDot {
        int width;
        int height;
        int x;
        int y;
    };
    const CDot dots[] = {{64, 40, 32, 20}, {64, 40, 0, 0}, {64, 40, 63, 17}, {9, 9, 8, 8},
                         {5, 5, 2, 2},     {4, 6, 0, 0},   {7, 4, 6, 3}};
    for (bool baseOnly : {false, true}) {
        LimitMaskBlurToBaseInstructions(baseOnly);
        for (const CDot& dot : dots) {
            for (int value : {1, 77, 128, 255}) {
                for (int radius : {1, 3, 12, 32}) {
                    std::vector<uint8_t> expected(size_t(dot.width) * size_t(dot.height), 0);
                    expected[size_t(dot.y) * size_t(dot.width) + size_t(dot.x)] = uint8_t(value);
                    // A second, fainter dot spreads the blurred bytes over
                    // more of the table.
                    expected[size_t(dot.height / 2) * size_t(dot.width) + 1] = 40;
                    std::vector<uint8_t> actual = expected;
                    ModelBlur(expected, dot.width, dot.height, radius);
                    GaussianBlurMask(actual.data(), CByteSize{dot.width, dot.height}, radius);
                    ASSERT_EQ(actual, expected)
                        << "dot at " << dot.x << "," << dot.y << " of " << dot.width << "x"
                        << dot.height << ", value " << value << ", radius " << radius
                        << ", base only " << baseOnly;
                }
            }
        }
    }
}

TEST(MaskBlur, LargeMasksGiveTheModelsBytesWithAnyNumberOfWorkers) {
    // Masks this large are blurred in bands of rows over the workers; the
    // bands' edges must not show, and two blurs at once must not mix.
    struct CLargeCase {
        CBlurCase mask;
        int radius;
    };
    const CLargeCase cases[] = {{{1040, 512, EFill::Block}, 2}, {{515, 1031, EFill::Sparse}, 9}};
    const CRestoreWorkerLimit restore;
    for (const CLargeCase& large : cases) {
        const CBlurCase& c = large.mask;
        const std::vector<uint8_t> source = MakeMask(c.width, c.height, c.fill, 11);
        std::vector<uint8_t> expected = source;
        ModelBlur(expected, c.width, c.height, large.radius);
        for (const int workers : {0, 2, 7}) {
            SetWorkerLimit(workers);
            std::vector<uint8_t> actual = source, beside = source;
            std::thread other([&] {
                GaussianBlurMask(beside.data(), CByteSize{c.width, c.height}, large.radius);
            });
            GaussianBlurMask(actual.data(), CByteSize{c.width, c.height}, large.radius);
            other.join();
            const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) +
                                     " radius " + std::to_string(large.radius) + ", " +
                                     std::to_string(workers) + " workers";
            ASSERT_EQ(actual, expected) << name;
            ASSERT_EQ(beside, expected) << name << ", second caller";
        }
    }
}

TEST(MaskBlur, ShortKernelsMatchTheModelAroundTheVectorWidths) {
    const CLiftInstructionLimit lift;
    // The short kernels work 32 pixels at a time with the wider instructions
    // and finish a row one pixel at a time: widths on both sides of one and
    // two blocks, rows of one pixel, and noise and full rows that reach the
    // edges of the padded row.
    const CBlurCase cases[] = {
        {1, 1, EFill::Noise},   {1, 37, EFill::Noise},  {37, 1, EFill::Full},
        {31, 9, EFill::Noise},  {32, 9, EFill::Full},   {33, 9, EFill::Noise},
        {63, 12, EFill::Ramp},  {64, 12, EFill::Noise}, {65, 12, EFill::Full},
        {95, 20, EFill::Noise}, {97, 7, EFill::Sparse}, {130, 40, EFill::Block},
    };
    const int radii[] = {0, 1, 2, 3, 4, 6};
    ExpectBlurMatchesTheModel(cases, radii, [](const CBlurCase& c, int radius) {
        return unsigned(c.width * 7 + c.height + radius);
    });
}

TEST(MaskBlur, ConvolveMatchesTheModelWhereTapPairsNearTheirLimit) {
    // Neighbouring taps are multiplied in pairs when each pair totals at
    // most 128 and no tap passes 127; kernels just inside and just outside
    // those limits must all give the model's bytes on full and noisy rows.
    const std::vector<std::vector<int>> kernels = {
        {64, 64, 20, 3}, // taps 20 64 64 64 20 3: a pair of 128, at the limit
        {61, 68, 2, 1},  // taps 2 68 61 68 2 1: a pair of 129, beyond it
        {127, 1},        // one pair, 127 and 1
        {128, 0, 1},     // taps 0 128 0 1: a tap of 128, beyond a signed byte
        {60, 64, 2, 1},  // well inside the limits
    };
    ExpectConvolveMatchesTheModel(
        kernels, {{70, 20, EFill::Full}, {70, 20, EFill::Noise}, {33, 50, EFill::Ramp}}, 9);
}

TEST(MaskBlur, LargeMasksWithEmptyBandsGiveTheModelsBytesWithFewWorkers) {
    // With fewer workers than bands each task takes several bands, the ones
    // of empty rows among them, and the last band's task rescales what the
    // others have not; a mask left whole by the rescale takes the same way.
    struct CLargeCase {
        CBlurCase mask;
        int radius;
    };
    const CLargeCase cases[] = {{{900, 1200, EFill::Stripes}, 3},
                                {{1500, 400, EFill::Full}, 1},
                                {{700, 800, EFill::Sparse}, 32}};
    const CRestoreWorkerLimit restore;
    for (const CLargeCase& large : cases) {
        const CBlurCase& c = large.mask;
        const std::vector<uint8_t> source = MakeMask(c.width, c.height, c.fill, 13);
        std::vector<uint8_t> expected = source;
        ModelBlur(expected, c.width, c.height, large.radius);
        for (const int workers : {1, 3, 5}) {
            SetWorkerLimit(workers);
            std::vector<uint8_t> actual = source;
            GaussianBlurMask(actual.data(), CByteSize{c.width, c.height}, large.radius);
            ASSERT_EQ(actual, expected) << c.width << "x" << c.height << " radius " << large.radius
                                        << ", " << workers << " workers";
        }
    }
}

TEST(MaskBlur, MatchesTheModelWithEveryVectorWidth) {
    // Processors with 512-bit vectors work the short kernels 64 pixels at a
    // time in the first pass and 32 in the second, and finish a row with
    // masked stores, and the longer kernels 32 pixels at a time; held to
    // 256-bit vectors they take the loops half as wide. Widths on both
    // sides of one to three wide blocks, with either limit, and kernels
    // summed whole, in tap pairs and from the row before.
    const CLiftInstructionLimit lift;
    const CLift256BitLimit lift256;
    const CBlurCase cases[] = {
        {63, 9, EFill::Full},    {64, 9, EFill::Noise},    {65, 9, EFill::Full},
        {96, 14, EFill::Noise},  {127, 11, EFill::Noise},  {128, 11, EFill::Full},
        {129, 11, EFill::Ramp},  {161, 17, EFill::Sparse}, {191, 6, EFill::Noise},
        {200, 40, EFill::Block},
    };
    const int radii[] = {1, 2, 3, 4, 6, 11, 32};
    const std::vector<std::vector<int>> kernels = {
        {64, 64, 20, 3},
        {61, 68, 2, 1},
        {127, 1},
        {21, 8, 8, 8, 8, 8, 8, 8, 8, 8, 5, 5, 5, 5, 5, 5, 5, 5, 5, 2},
    };
    for (bool limit256 : {false, true}) {
        LimitMaskBlurTo256BitVectors(limit256);
        ExpectBlurMatchesTheModel(cases, radii, [&](const CBlurCase& c, int radius) {
            return unsigned(c.width * 5 + c.height + radius + (limit256 ? 1 : 0));
        });
        ExpectConvolveMatchesTheModel(
            kernels, {{129, 20, EFill::Full}, {191, 20, EFill::Noise}, {64, 30, EFill::Ramp}},
            limit256 ? 3 : 4);
    }
}

TEST(MaskBlur, LargeMasksGiveTheModelsBytesHeldTo256BitVectors) {
    // The bands of a large mask, the rescale of its bytes and the table it
    // uses, with vectors of at most 256 bits and with the widest.
    const CLiftInstructionLimit lift;
    const CLift256BitLimit lift256;
    const CBlurCase cases[] = {{1100, 500, EFill::Stripes}, {1030, 520, EFill::Block}};
    const int radii[] = {3, 12, 32};
    for (bool limit256 : {false, true}) {
        SCOPED_TRACE(limit256 ? "held to 256-bit vectors" : "widest vectors");
        LimitMaskBlurTo256BitVectors(limit256);
        ExpectBlurMatchesTheModel(cases, radii, [](const CBlurCase&, int) { return 17u; });
    }
}

} // namespace
