// The recursive Gaussian against the plain convolution, its edges, its
// alpha handling and its argument checks.
#include "effect_pass.h"
#include "imagefx/recursive_gaussian_blur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// A smooth opaque picture: slow waves in every channel.
CTestPicture WavePicture(int width, int height) {
    CTestPicture picture = FilledPicture(width, height, 0);
    // The waves stay between 0.5 and 254.5, so the conversion needs no clamp. Red changes only
    // along x, green only along y and blue along both, so an error on one axis shows in its own
    // channel.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.At(x, y) = MakeArgb(255, uint32_t(127.5 + 127 * std::sin(x * 0.21)),
                                        uint32_t(127.5 + 127 * std::cos(y * 0.17)),
                                        uint32_t(127.5 + 127 * std::sin((x + y) * 0.13)));
    return picture;
}

int MaxChannelDifference(uint32_t a, uint32_t b) {
    int most = 0;
    // The shifts 0 to 24 cover all four channels, alpha included. The bytes become int before the
    // subtraction, so 10 - 20 is -10 and does not wrap.
    for (int c = 0; c < 32; c += 8)
        most = std::max(most, std::abs(int(a >> c & 0xFF) - int(b >> c & 0xFF)));
    return most;
}

CTestPicture Blur(const CTestPicture& in, double radius, int horizontal = 1, int vertical = 1) {
    // The copy is blurred in place. When the blur refuses its arguments the copy stays equal to
    // the input, which the test of refused radii relies on.
    CTestPicture out = in;
    GaussianBlurImage(out.pixels.data(), in.size.cx, in.size.cy,
                      CGaussianBlurParams{radius, horizontal, vertical});
    return out;
}

TEST(RecursiveGaussianBlur, SigmaFallsTo1Over255AtTheRadiusPlusOne) {
    // Solving exp(-s x s / (2 x sigma x sigma)) = 1 / 255 for sigma gives s / sqrt(2 ln 255). With
    // s = 2 that is 2 / 3.329 = 0.600769.
    EXPECT_NEAR(GaussianSigmaForRadius(1.0), 0.600769, 1e-5);
    for (double r : {1.0, 4.0, 30.0}) {
        const double s = r + 1, sigma = GaussianSigmaForRadius(r);
        EXPECT_NEAR(std::exp(-s * s / (2 * sigma * sigma)), 1.0 / 255.0, 1e-12);
    }
}

TEST(RecursiveGaussianBlur, CoefficientsSumToAUnitGain) {
    for (double sigma : {0.6, 2.0, 10.0, 40.0}) {
        const CGaussianCoefficients c = ComputeGaussianCoefficients(sigma);
        double np = 0, nm = 0, d = 0;
        for (int i = 0; i < 5; ++i) {
            np += c.np[i];
            nm += c.nm[i];
            d += c.dp[i];
        }
        // For a constant input the forward and backward passes settle at levels proportional to
        // the sums of np and nm over the shared denominator. The 1 in it stands for the output
        // sample itself, which dp does not count. A gain other than 1 would brighten or darken
        // flat areas.
        EXPECT_NEAR((np + nm) / (1 + d), 1.0, 2e-3) << sigma;
    }
}

// Deriche's filter approximates the Gaussian; against the sampled kernel
// of the same sigma, on a smooth picture, no channel lies more than 2 away
// (measured: 1 at these radii).
TEST(RecursiveGaussianBlur, AgreesWithThePlainConvolutionWithinTwoLevels) {
    const CTestPicture in = WavePicture(61, 47);
    // Radius 40 is close to the size of the picture, so there the treatment of the borders affects
    // the whole result.
    for (double radius : {2.0, 5.0, 12.0, 40.0}) {
        const CTestPicture fast = Blur(in, radius);
        CTestPicture reference = in;
        ConvolveGaussianReference(in.pixels.data(), reference.pixels.data(), 61, 47,
                                  GaussianSigmaForRadius(radius));
        int worst = 0;
        for (size_t i = 0; i < in.pixels.size(); ++i)
            worst = std::max(worst, MaxChannelDifference(fast.pixels[i], reference.pixels[i]));
        EXPECT_LE(worst, 2) << "radius " << radius;
    }
}

TEST(RecursiveGaussianBlur, AOneColourPictureStaysAndItsBordersDoNotDarken) {
    // With radius 6 even the centre of the small pictures draws on what lies beyond the border. If
    // that counted as black, the colour would darken by far more than 2 levels.
    const CPixelSize sizes[] = {{1, 1}, {1, 7}, {7, 1}, {3, 3}, {11, 13}, {64, 5}};
    for (const CPixelSize size : sizes) {
        // The last colour has alpha 0x80, so its channels also go through the weighting by alpha
        // and back.
        for (uint32_t colour : {0xFF3070B0u, 0xFFFFFFFFu, 0x80FF4000u}) {
            const CTestPicture in = FilledPicture(size.cx, size.cy, colour);
            const CTestPicture out = Blur(in, 6.0);
            for (size_t i = 0; i < in.pixels.size(); ++i)
                ASSERT_LE(MaxChannelDifference(out.pixels[i], colour), 2)
                    << size.cx << "x" << size.cy << std::hex << " " << colour << " got "
                    << out.pixels[i];
        }
    }
}

TEST(RecursiveGaussianBlur, TransparentNeighboursTakeTheColourWithoutADarkFringe) {
    // An opaque orange square in a transparent black surround.
    CTestPicture in = FilledPicture(40, 40, 0x00000000);
    for (int y = 12; y < 28; ++y)
        for (int x = 12; x < 28; ++x)
            in.At(x, y) = 0xFFFF8020;
    const CTestPicture out = Blur(in, 5.0);
    // Premultiplied bytes keep about alpha levels of a channel, so the
    // faint rim holds its colour only roughly; nowhere does it turn dark.
    int fringe = 0;
    for (uint32_t p : out.pixels) {
        const uint32_t a = ArgbAlpha(p);
        // With so few alpha levels the colour can hardly be recovered: at alpha 8 one
        // premultiplied level is worth about 32 levels of the channel.
        if (a < 8)
            continue;
        ++fringe;
        EXPECT_GE(ArgbRed(p), 230u) << std::hex << p;
        // One premultiplied level is worth about 255 / alpha: 4 at alpha 64, but 32 at alpha 8,
        // hence the wider limit below 64.
        const int tolerance = a >= 64 ? 8 : 40;
        EXPECT_NEAR(int(ArgbGreen(p)), 0x80, tolerance) << std::hex << p;
        EXPECT_NEAR(int(ArgbBlue(p)), 0x20, tolerance) << std::hex << p;
    }
    EXPECT_GT(fringe, 16 * 16) << "the square spread";
    // Two pixels left of the square, so its alpha can only come from the blur and must lie
    // strictly between clear and opaque.
    EXPECT_GT(ArgbAlpha(out.At(10, 20)), 0u);
    EXPECT_LT(ArgbAlpha(out.At(10, 20)), 255u);
}

TEST(RecursiveGaussianBlur, EachFlagBlursItsOwnAxisOnly) {
    // Rows that change only from row to row, with a step half way down: a
    // horizontal blur keeps them, a vertical one softens the step.
    CTestPicture rows = FilledPicture(30, 20, 0);
    // Red runs 0 to 9 in the upper half and 230 down to 221 in the lower, so the step between rows
    // 9 and 10 is 221 levels.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            rows.At(x, y) = MakeArgb(255, y < 10 ? uint32_t(y) : uint32_t(240 - y), 0, 0);
    const CTestPicture horizontal = Blur(rows, 4.0, 1, 0);
    for (size_t i = 0; i < rows.pixels.size(); ++i)
        ASSERT_LE(MaxChannelDifference(horizontal.pixels[i], rows.pixels[i]), 1) << i;
    const CTestPicture vertical = Blur(rows, 4.0, 0, 1);
    // Rows 10 and 9 lie on either side of the step; both must move, the lower one down and the
    // upper one up.
    EXPECT_GT(MaxChannelDifference(vertical.At(5, 10), rows.At(5, 10)), 50);
    EXPECT_GT(MaxChannelDifference(vertical.At(5, 9), rows.At(5, 9)), 50);
}

TEST(RecursiveGaussianBlur, RefusesMissingArgumentsAndRadiiBelowOne) {
    const CTestPicture in = WavePicture(8, 6);
    // 0.99 lies just under the limit; the refused picture comes back byte for byte.
    for (double radius : {0.0, 0.99, -3.0})
        EXPECT_EQ(Blur(in, radius).pixels, in.pixels) << radius;
    EXPECT_EQ(Blur(in, 5.0, 0, 0).pixels, in.pixels);
    EXPECT_NE(Blur(in, 1.0).pixels, in.pixels) << "radius 1 blurs";

    CTestPicture out = in;
    // Width, height, pixels per row and the pixels. The descriptor's pointer is not const, so the
    // source needs the cast.
    CBlurImageDesc source{8, 6, 8, const_cast<uint32_t*>(in.pixels.data())};
    CBlurImageDesc destination{8, 6, 8, out.pixels.data()};
    const CGaussianBlurParams params{3.0, 1, 1};
    EXPECT_EQ(RecursiveGaussianBlur(nullptr, &destination, &params), 0);
    EXPECT_EQ(RecursiveGaussianBlur(&source, nullptr, &params), 0);
    EXPECT_EQ(RecursiveGaussianBlur(&source, &destination, nullptr), 0);
    // One column narrower than the source: the two sizes must match.
    CBlurImageDesc smaller{7, 6, 8, out.pixels.data()};
    EXPECT_EQ(RecursiveGaussianBlur(&source, &smaller, &params), 0);
    // Checked after all four refused calls, so none of them may have written a part of the result.
    EXPECT_EQ(out.pixels, in.pixels);
    EXPECT_EQ(RecursiveGaussianBlur(&source, &destination, &params), 1);
    EXPECT_EQ(out.pixels, Blur(in, 3.0).pixels) << "into another block as in place";
}

TEST(RecursiveGaussianBlur, HonoursTheRowStride) {
    const CTestPicture in = WavePicture(10, 7);
    // The same picture inside rows of 13 pixels, with a marker in the gaps.
    std::vector<uint32_t> wide(13 * 7, 0xDEADBEEF);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 10; ++x)
            wide[size_t(y) * 13 + size_t(x)] = in.At(x, y);
    // A copy taken with the markers in place, so source and destination are separate blocks with
    // the same layout.
    const std::vector<uint32_t> source = wide;
    CBlurImageDesc from{10, 7, 13, const_cast<uint32_t*>(source.data())};
    CBlurImageDesc to{10, 7, 13, wide.data()};
    const CGaussianBlurParams params{2.5, 1, 1};
    ASSERT_EQ(RecursiveGaussianBlur(&from, &to, &params), 1);
    const CTestPicture packed = Blur(in, 2.5);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 13; ++x) {
            const uint32_t got = wide[size_t(y) * 13 + size_t(x)];
            // The first ten pixels of a row must equal the blur of the packed picture, and the
            // three after them must still hold the marker. This catches both a write into the gap
            // and a gap read as picture.
            EXPECT_EQ(got, x < 10 ? packed.At(x, y) : 0xDEADBEEF) << x << "," << y;
        }
    }
}

// The vector path this processor runs against the plain path: the same
// bytes, whatever the count of lines left over for the last group of four,
// the radius, the axes and the alpha.
TEST(RecursiveGaussianBlur, TheVectorPathGivesThePlainPathsBytes) {
    // The sides leave remainders of 1, 2 and 3 after division by four, such as 33, 130 and 67, and
    // some are shorter than one group.
    const CPixelSize sizes[] = {{1, 1}, {2, 9}, {5, 3}, {7, 7}, {33, 18}, {130, 67}};
    const int32_t flags[][2] = {{1, 1}, {1, 0}, {0, 1}};
    // A fixed start makes the pixels the same on every run, so a failing case can be repeated.
    uint32_t state = 12345;
    for (const CPixelSize size : sizes) {
        CTestPicture in = FilledPicture(size.cx, size.cy, 0);
        for (uint32_t& p : in.pixels) {
            state = state * 1664525u + 1013904223u;
            // Clear, opaque and part-covered pixels alike.
            const uint32_t a = (state >> 30) == 0 ? 0u : (state >> 30) == 1 ? 255u : state >> 24;
            // The top two bits choose the alpha: 00 gives 0, 01 gives 255, and otherwise the top
            // byte is used, which is then 128 to 255. Clear pixels keep random colour bits, so
            // both paths must treat hidden colour alike.
            p = a << 24 | (state >> 4 & 0xFFFFFF);
        }
        for (double radius : {1.0, 3.5, 12.0, 40.0}) {
            for (const auto& f : flags) {
                const CGaussianBlurParams params{radius, f[0], f[1]};
                CTestPicture best = in, plain = in;
                const CBlurImageDesc from{size.cx, size.cy, size.cx,
                                          const_cast<uint32_t*>(in.pixels.data())};
                const CBlurImageDesc toBest{size.cx, size.cy, size.cx, best.pixels.data()};
                const CBlurImageDesc toPlain{size.cx, size.cy, size.cx, plain.pixels.data()};
                ASSERT_EQ(RecursiveGaussianBlurWith(&from, &toBest, &params, EGaussianKernel::Best),
                          1);
                ASSERT_EQ(
                    RecursiveGaussianBlurWith(&from, &toPlain, &params, EGaussianKernel::Portable),
                    1);
                // Compared for equality without a tolerance, so both paths must round in the same
                // way.
                EXPECT_EQ(best.pixels, plain.pixels) << size.cx << "x" << size.cy << " radius "
                                                     << radius << " flags " << f[0] << f[1];
            }
        }
    }
}

} // namespace
