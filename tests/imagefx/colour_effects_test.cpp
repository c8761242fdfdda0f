// Gray, Bright Contrast, Color Change, Noise and Flare on hand-worked
// pixels.
#include "effect_pass.h"
#include "imagefx/colour_effects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace {

// One pixel in, one pixel out.
struct CPixelCase {
    float degree;
    uint32_t in;
    uint32_t out;
};

uint32_t ProcessOne(CImageEffect& effect, uint32_t pixel) {
    return RunEffectPass(effect, FilledPicture(1, 1, pixel)).pixels[0];
}

TEST(GrayEffect, FadesTowardTheMeanAndHoldsTheChannelsToAByte) {
    const CPixelCase cases[] = {
        {0, 0x80C86400, 0x80C86400},   // Degree 0 copies
        {100, 0xFFC86400, 0xFF646464}, // (200 + 100 + 0) / 3
        {100, 0x01FFFFFF, 0x01FFFFFF}, // 765 x 0.33333334 stays 255
        {50, 0xFFC86400, 0xFF966432},  // grey 50, half of each channel
        {4, 0x00102030, 0x00101F2F},   // grey 1; 0.96 x 16 + 1, ...
        // Degrees from a stored project beyond 0..100: the grey and the
        // channels are held to a byte.
        {-100, 0xFFC86400, 0xFFFFC800},
        {300, 0xFFC86400, 0xFF0037FF},
    };
    for (const CPixelCase& c : cases) {
        CGrayEffect gray;
        gray.Key().value = c.degree;
        EXPECT_EQ(ProcessOne(gray, c.in), c.out)
            << "Degree " << c.degree << std::hex << " " << c.in;
    }
}

TEST(BrightContrastEffect, MovesEveryChannelAboutMidGrey) {
    struct CCase {
        float light, contrast;
        uint32_t in, out;
    };
    const CCase cases[] = {
        {0, 0, 0x7F00FF80, 0x7F00FF80},     // the source
        {50, -100, 0xFF00FF80, 0xFFC0C0C0}, // flat grey at 128 + 64
        {-100, -100, 0xFF00FF80, 0xFF000000},
        {100, -100, 0xFF00FF80, 0xFFFFFFFF}, // 256 held to 255
        {0, 100, 0xFF64C880, 0xFF48FF80},    // doubled about 128: 72, 272 -> 255, 128
        {10, 50, 0x2000FF80, 0x2000FF8C},    // e 140.8, f 1.5: -51.2, 331.3, 140.8
    };
    for (const CCase& c : cases) {
        CBrightContrastEffect effect;
        effect.Key().light = c.light;
        effect.Key().contrast = c.contrast;
        EXPECT_EQ(ProcessOne(effect, c.in), c.out) << std::hex << c.in;
    }
}

TEST(ColorChangeEffect, TurnsTheHueAndWrapsSaturationAndValue) {
    struct CCase {
        float hue, saturation, value;
        uint32_t in, out;
    };
    const CCase cases[] = {
        {120, 0, 0, 0xFFFF0000, 0xFF00FF00}, // red to green
        {240, 0, 0, 0x40FF0000, 0x400000FF}, // red to blue, alpha kept
        {0, 0, -100, 0xFFFF0000, 0xFF000000},
        // v 0.8 + 0.5 passes 1 and comes back as 0.3: trunc(76.5).
        {0, 0, 50, 0xFFCCCCCC, 0xFF4C4C4C},
        // s 1 - 1 = 0: no colour left.
        {0, -100, 0, 0xFFFF0000, 0xFFFFFFFF},
    };
    for (const CCase& c : cases) {
        CColorChangeEffect effect;
        effect.Key().hue = c.hue;
        effect.Key().saturation = c.saturation;
        effect.Key().value = c.value;
        EXPECT_EQ(ProcessOne(effect, c.in), c.out) << std::hex << c.in << " hue " << c.hue;
    }
}

TEST(ColorChangeEffect, AFullTurnGivesTheColoursBackUpToTruncation) {
    CColorChangeEffect effect;
    effect.Key().hue = 360;
    const CTestPicture in = MixedPicture(24, 16);
    const CTestPicture out = RunEffectPass(effect, in);
    for (size_t i = 0; i < in.pixels.size(); ++i) {
        const uint32_t a = in.pixels[i], b = out.pixels[i];
        EXPECT_EQ(ArgbAlpha(a), ArgbAlpha(b));
        EXPECT_LE(std::abs(int(ArgbRed(a)) - int(ArgbRed(b))), 1) << i;
        EXPECT_LE(std::abs(int(ArgbGreen(a)) - int(ArgbGreen(b))), 1) << i;
        EXPECT_LE(std::abs(int(ArgbBlue(a)) - int(ArgbBlue(b))), 1) << i;
    }
}

TEST(ColorChangeEffect, ValuesFarOutOfRangeStillGiveColours) {
    CColorChangeEffect effect;
    effect.Key().hue = 1e30f;
    effect.Key().saturation = -7e20f;
    effect.Key().value = std::numeric_limits<float>::quiet_NaN();
    const CTestPicture out = RunEffectPass(effect, MixedPicture(8, 8));
    EXPECT_EQ(out.pixels.size(), 64u);
}

TEST(NoiseEffect, OffsetsStayWithinHalfTheDegreeAndRepeatForTheSamePicture) {
    const CTestPicture in = FilledPicture(32, 16, 0x80808080);
    CNoiseEffect noise;
    noise.Key().value = 40; // d = 102: offsets within -51..51
    const CTestPicture first = RunEffectPass(noise, in);
    int changed = 0;
    for (size_t i = 0; i < in.pixels.size(); ++i) {
        const uint32_t p = first.pixels[i];
        EXPECT_EQ(ArgbAlpha(p), 0x80u);
        for (uint32_t c : {ArgbRed(p), ArgbGreen(p), ArgbBlue(p)}) {
            EXPECT_LE(std::abs(int(c) - 128), 51);
            changed += c != 128;
        }
    }
    EXPECT_GT(changed, int(in.pixels.size())) << "most channels move";

    // Another picture in between, or another instance: the same noise.
    RunEffectPass(noise, MixedPicture(9, 9));
    EXPECT_EQ(RunEffectPass(noise, in).pixels, first.pixels);
    CNoiseEffect other;
    other.Key().value = 40;
    EXPECT_EQ(RunEffectPass(other, in).pixels, first.pixels);
    // Another Degree draws another noise.
    other.Key().value = 41;
    EXPECT_NE(RunEffectPass(other, in).pixels, first.pixels);
    // Degree 0 copies.
    other.Key().value = 0;
    EXPECT_EQ(RunEffectPass(other, in).pixels, in.pixels);
}

TEST(NoiseEffect, ChannelsAreHeldToAByte) {
    CNoiseEffect noise;
    noise.Key().value = 1e9f;
    const CTestPicture out = RunEffectPass(noise, FilledPicture(16, 4, 0xFF00FF00));
    for (uint32_t p : out.pixels)
        for (uint32_t c : {ArgbRed(p), ArgbGreen(p), ArgbBlue(p)})
            EXPECT_TRUE(c == 0 || c == 255) << std::hex << p;
}

// A Degree that is not a number (a damaged project) draws offsets that are
// not numbers either: they add nothing, rather than turning the picture
// black.
TEST(NoiseEffect, ADegreeThatIsNotANumberLeavesThePicture) {
    const CTestPicture in = MixedPicture(12, 10);
    CNoiseEffect noise;
    noise.Key().value = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(RunEffectPass(noise, in).pixels, in.pixels);
}

TEST(FlareEffect, GlowsFromTheCentreAndLeavesTransparentAndFarPixels) {
    CTestPicture in = FilledPicture(4, 4, 0xFF000000);
    in.At(1, 2) = 0x00000000;
    CFlareEffect flare;
    flare.colour = 0xFFFFFF40;
    const CTestPicture out = RunEffectPass(flare, in);
    // The centre (2, 2): t = 0, the whole colour.
    EXPECT_EQ(out.At(2, 2), 0xFFFFFF40u);
    // A corner at Degree 100: t = 0.5, w = (1 - sin 45) 1.5 = 0.43934.
    EXPECT_EQ(out.At(0, 0), 0xFF70701Cu);
    EXPECT_EQ(out.At(1, 2), 0x00000000u) << "transparent pixels stay";

    // Degree 50: the glow reaches the corner's distance only; that corner
    // and anything farther is unchanged.
    flare.Key().value = 50;
    const CTestPicture half = RunEffectPass(flare, in);
    EXPECT_EQ(half.At(0, 0), 0xFF000000u);
    EXPECT_NE(half.At(2, 2), 0xFF000000u);

    for (float degree : {0.0f, -20.0f}) {
        flare.Key().value = degree;
        EXPECT_EQ(RunEffectPass(flare, in).pixels, in.pixels) << degree;
    }
}

} // namespace
