// Emboss: the blend, the relief over the base colour, the kept relief;
// Light: the band's profile and where it lands.
#include "effect_pass.h"
#include "figures/decorations/decoration_compose.h"
#include "imagefx/emboss_effect.h"
#include "imagefx/light_effect.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Left half black, right half white, opaque except a transparent column.
CTestPicture EdgePicture() {
    CTestPicture in = FilledPicture(24, 16, 0xFF000000);
    for (int y = 0; y < 16; ++y) {
        for (int x = 12; x < 24; ++x)
            in.At(x, y) = 0xFFFFFFFF;
        // Column 20 stays white under zero alpha, well inside the white half, so transparency
        // varies without adding a second edge in colour.
        in.At(20, y) = 0x00FFFFFF;
    }
    return in;
}

// The ends of the blend pin it down: 0 must return the source exactly, and 100 must return the
// relief's colour channels under the source's own alpha. The relief's alpha never reaches the
// output.
TEST(EmbossEffect, DegreeBlendsFromTheSourceToTheRelief) {
    const CTestPicture in = MixedPicture(24, 16);
    CEmbossEffect emboss;
    emboss.Key().value = 0;
    EXPECT_EQ(RunEffectPass(emboss, in).pixels, in.pixels);
    emboss.Key().value = 100;
    const CTestPicture full = RunEffectPass(emboss, in);
    for (size_t i = 0; i < in.pixels.size(); ++i)
        EXPECT_EQ(full.pixels[i], (in.pixels[i] & 0xFF000000) | (emboss.Embossed()[i] & 0xFFFFFF));
}

// Recomputes the relief independently from the shading map and compares it pixel by pixel. Prepare
// alone is enough here, because Embossed() is read without running Process.
TEST(EmbossEffect, ReliefLightsAndDarkensTheBaseColourByTheShading) {
    const CTestPicture in = EdgePicture();
    CEmbossEffect emboss;
    // The half-transparent base shows that its alpha passes into the relief unchanged. Equal base
    // channels and unequal light channels make the light's share in each channel visible.
    emboss.baseColour = 0x80606060;
    emboss.relief.colour = 0xFFFF8000;
    emboss.Prepare(in.pixels.data(), in.size, 0);
    // The shading of the grey picture by the part, lit by the formula:
    // above 127 the light's channel x 4 (o - 127) / 3 / 256 is added, below
    // taken away.
    std::vector<uint8_t> grey(in.pixels.size());
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = uint8_t(ArgbRed(in.pixels[i])); // red = green = blue
    // A copy of the effect's own settings, so the map below is made with the same depth, blur and
    // angle that Prepare used.
    CConcaveConvexPart part = emboss.relief;
    const auto shade = MakeConcaveConvexMap(part, nullptr, grey.data(), 24, 16);
    ASSERT_TRUE(shade);
    int lit = 0, dark = 0;
    for (size_t i = 0; i < grey.size(); ++i) {
        const int o = shade[i];
        const uint32_t got = emboss.Embossed()[i];
        EXPECT_EQ(ArgbAlpha(got), 0x80u);
        // Both 127 and 255 must leave the base colour untouched. 255 has to be caught here, since
        // the formula below would otherwise treat it as the strongest light.
        if (o == 127 || o == 255) {
            EXPECT_EQ(got, 0x80606060u) << i;
            continue;
        }
        // For o = 187, v = 4 * 60 / 3 = 80: red gains 255 * 80 >> 8 = 79 and becomes 175, green
        // gains 40 and becomes 136. For o = 67 the same amounts are taken away, giving 17 and 56.
        // The light has no blue, so blue stays 0x60.
        const int v = o > 127 ? 4 * (o - 127) / 3 : 4 * (127 - o) / 3;
        const int red =
            o > 127 ? std::min(255, 0x60 + (255 * v >> 8)) : std::max(0, 0x60 - (255 * v >> 8));
        const int green =
            o > 127 ? std::min(255, 0x60 + (128 * v >> 8)) : std::max(0, 0x60 - (128 * v >> 8));
        EXPECT_EQ(got, MakeArgb(0x80, uint32_t(red), uint32_t(green), 0x60)) << i << " o " << o;
        (o > 127 ? lit : dark)++;
    }
    // Without these two checks a map that is neutral throughout would pass, with the formula never
    // tried.
    EXPECT_GT(lit, 0);
    EXPECT_GT(dark, 0);
}

TEST(EmbossEffect, AFlatPictureIsBaseColourAwayFromTheBorders) {
    const CTestPicture in = FilledPicture(20, 20, 0xFF4080C0);
    CEmbossEffect emboss;
    emboss.Prepare(in.pixels.data(), in.size, 0);
    // Pixels 6 to 13 both ways leave a margin of six on each side, so shading that starts at the
    // picture's borders does not enter the comparison. The expected grey is the default base
    // colour.
    for (int y = 6; y < 14; ++y)
        for (int x = 6; x < 14; ++x)
            EXPECT_EQ(emboss.Embossed()[size_t(y) * 20 + size_t(x)], 0xFF808080u);
}

TEST(EmbossEffect, HeightZeroOrExtremeSettingsFromAFileGiveDefinedPixels) {
    const CTestPicture in = EdgePicture();
    CEmbossEffect emboss;
    emboss.Key().value = 100;
    // With no depth there is no relief, so a full blend gives the default base grey under the
    // source's alpha, even across the hard edge.
    emboss.relief.depth = 0;
    const CTestPicture flat = RunEffectPass(emboss, in);
    for (size_t i = 0; i < in.pixels.size(); ++i)
        EXPECT_EQ(flat.pixels[i], (in.pixels[i] & 0xFF000000) | 0x808080) << i;
    // No particular picture is expected from these depths. The check is the one inside
    // RunEffectPass: both runs must write all pixels and agree.
    for (int32_t depth : {std::numeric_limits<int32_t>::max(), -1000000, 1}) {
        emboss.relief.depth = depth;
        emboss.relief.blur = std::numeric_limits<int32_t>::max();
        RunEffectPass(emboss, in);
    }
    // The key goes far past the 0 to 100 range while depth stays 1 and blur stays at its maximum
    // from the loop.
    emboss.Key().value = 1e9f;
    RunEffectPass(emboss, in);
}

// RunEffectPass prepares the effect twice, so a count that rises by one per change also shows that
// the second Prepare reused the relief. The steps build on each other: each expected count
// includes the builds before it.
TEST(EmbossEffect, KeepsItsReliefWhileNothingChanged) {
    CTestPicture in = EdgePicture();
    CEmbossEffect emboss;
    RunEffectPass(emboss, in);
    EXPECT_EQ(emboss.BuildCount(), 1);
    // The degree is applied when the relief is blended with the source, so changing it must not
    // cause a rebuild.
    emboss.Key().value = 60; // the blend only
    RunEffectPass(emboss, in);
    EXPECT_EQ(emboss.BuildCount(), 1);
    // One changed pixel in a picture of the same size must be noticed, so the reuse has to depend
    // on the pixels and not just on the dimensions.
    in.At(3, 3) = 0xFF808080;
    RunEffectPass(emboss, in);
    EXPECT_EQ(emboss.BuildCount(), 2) << "another picture";
    emboss.relief.angle = 90;
    RunEffectPass(emboss, in);
    EXPECT_EQ(emboss.BuildCount(), 3) << "another light direction";
    emboss.baseColour = 0xFF000000;
    RunEffectPass(emboss, in);
    EXPECT_EQ(emboss.BuildCount(), 4) << "another base colour";
    RunEffectPass(emboss, FilledPicture(5, 3, 0xFF000000));
    EXPECT_EQ(emboss.BuildCount(), 5) << "another size";
}

// Alpha is 0 because profile entries hold just the light to add, without an alpha of their own.
uint32_t Grey(uint32_t level) {
    return MakeArgb(0, level, level, level);
}

TEST(LightEffect, ProfilePeaksInTheMiddleOfEachStripe) {
    CLightEffect light;
    light.Key().colour = 0xFFF0F0F0;
    const std::vector<uint32_t> one = light.BuildProfile();
    // The size is the default Width, one entry per line of the band.
    ASSERT_EQ(one.size(), 120u);
    // An even stripe: the middle pair full, the ends dark, symmetric.
    EXPECT_EQ(one[60], Grey(240));
    EXPECT_EQ(one[59], Grey(240));
    EXPECT_EQ(one[0], Grey(0));
    EXPECT_EQ(one[119], Grey(0));
    // Walks outward from the middle pair 59 and 60: entry 60 + i must mirror entry 59 - i, and the
    // brightness may stay level or fall but never rise.
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(one[size_t(60 + i)], one[size_t(59 - i)]);
        if (i > 0) {
            EXPECT_LE(one[size_t(60 + i)] & 0xFF, one[size_t(59 + i)] & 0xFF);
        }
    }

    // Three stripes share the 120 entries, 40 each, so the peaks are at 20, 60 and 100 and the
    // dark starts at 0, 40 and 80.
    light.frequency = 3;
    const std::vector<uint32_t> three = light.BuildProfile();
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(three[size_t(40 * s + 20)], Grey(240)) << s;
        EXPECT_EQ(three[size_t(40 * s)], Grey(0)) << s;
    }

    // An odd stripe of 5: values 0, 1, 2 of n = 3 about the middle.
    light.frequency = 1;
    light.Key().width = 5;
    const std::vector<uint32_t> five = light.BuildProfile();
    EXPECT_EQ(five[2], Grey(240));
    EXPECT_EQ(five[1], five[3]);
    EXPECT_EQ(five[0], Grey(0));
    EXPECT_EQ(five[4], Grey(0));
}

TEST(LightEffect, ShortStripesAndBadSettingsAddNoLight) {
    struct CCase {
        float width;
        int32_t frequency;
        float focus;
    };
    // Width 2 with one stripe and Width 120 with 60 stripes both leave two entries a stripe, which
    // is too short to light. With 500 stripes the integer share is 0.
    const CCase cases[] = {{2, 1, 10},
                           {120, 60, 10},
                           {120, 500, 10},
                           {120, 0, 10},
                           {120, -3, 10},
                           {-5, 1, 10},
                           {std::numeric_limits<float>::quiet_NaN(), 1, 10}};
    for (const CCase& c : cases) {
        CLightEffect light;
        light.Key().width = c.width;
        light.frequency = c.frequency;
        light.Key().focus = c.focus;
        const std::vector<uint32_t> profile = light.BuildProfile();
        // all_of is true for an empty range, so a profile without entries counts as dark. The
        // cases that expect light therefore also need a profile that is not empty.
        const bool dark = std::all_of(profile.begin(), profile.end(),
                                      [](uint32_t p) { return (p & 0xFFFFFF) == 0; });
        // A Frequency below 1 counts as 1: the whole width is one stripe.
        if (c.frequency < 1)
            EXPECT_FALSE(dark) << c.width << " " << c.frequency;
        else
            EXPECT_TRUE(dark) << c.width << " " << c.frequency;
    }
    CLightEffect light;
    light.Key().focus = 0;
    EXPECT_EQ(light.BuildProfile()[60], Grey(240)) << "a Focus of 0 counts as the smallest";
}

TEST(LightEffect, BandCoversTheLinesThePositionGives) {
    const CTestPicture in = FilledPicture(300, 2, 0xFF000000);
    CLightEffect light;
    light.style = kLightLeftToRight;
    const std::vector<uint32_t> profile = light.BuildProfile();
    struct CCase {
        float position;
        int first, last, profileStart;
    };
    // The band starts at 300 * position / 100 - 60. Position 0 gives -60, so just the second half
    // of the profile shows, from entry 60; position 50 gives 90 to 209; position 100 starts at 240
    // and is cut off at 299.
    for (const CCase c : {CCase{0, 0, 59, 60}, CCase{100, 240, 299, 0}, CCase{50, 90, 209, 0}}) {
        light.Key().position = c.position;
        const CTestPicture out = RunEffectPass(light, in);
        for (int x = 0; x < 300; ++x) {
            const bool inside = x >= c.first && x <= c.last;
            const uint32_t expected =
                inside ? 0xFF000000 | profile[size_t(x - c.first + c.profileStart)] : 0xFF000000;
            ASSERT_EQ(out.At(x, 1), expected) << "Position " << c.position << " x " << x;
        }
    }
}

TEST(LightEffect, EachStyleLaysItsLinesItsOwnWay) {
    // A 1-pixel band (Width 3, the middle value full) at line 2.
    const CTestPicture in = FilledPicture(4, 3, 0x80102030);
    struct CCase {
        int32_t style;
        // How many lines the style has on a 4 by 3 picture: columns, rows, or 4 + 3 - 1 = 6
        // diagonals.
        int lines;
        bool (*onLine)(int x, int y);
    };
    const CCase cases[] = {
        {kLightLeftToRight, 4, [](int x, int) { return x == 2; }},
        {kLightTopToBottom, 3, [](int, int y) { return y == 2; }},
        {kLightLeftTopToRightBottom, 6, [](int x, int y) { return x + y == 2; }},
        {kLightLeftBottomToRightTop, 6, [](int x, int y) { return x == y; }},
    };
    for (const CCase& c : cases) {
        CLightEffect light;
        light.style = c.style;
        light.Key().width = 3;
        // Added to 0x102030 this gives 0x1A2B3C with no channel overflowing, and the source alpha
        // 0x80 is kept.
        light.Key().colour = 0xFF0A0B0C;
        // The band starts at trunc(N Position / 100) - 1 = line 1 and lays
        // its middle value on line 2.
        light.Key().position = 250.0f / float(c.lines);
        const CTestPicture out = RunEffectPass(light, in);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(out.At(x, y), c.onLine(x, y) ? 0x801A2B3Cu : 0x80102030u)
                    << "style " << c.style << " at " << x << "," << y;
    }
}

TEST(LightEffect, SaturatesAndStaysInsideForAnyPositionOrStyle) {
    CLightEffect light;
    light.Key().colour = 0xFFFFFFFF;
    light.Key().position = 50;
    // The source channels are already 0xF0, so white light would carry past 255 and has to stop
    // there instead of wrapping.
    const CTestPicture white = RunEffectPass(light, FilledPicture(40, 30, 0x7FF0F0F0));
    EXPECT_EQ(white.At(20, 15) & 0xFFFFFF, 0xFFFFFFu);
    const CTestPicture in = MixedPicture(40, 30);
    for (float position :
         {-1e9f, 1e9f, 1e30f, -250.0f, 250.0f, std::numeric_limits<float>::quiet_NaN()}) {
        for (int32_t style : {0, 1, 2, 3}) {
            light.style = style;
            light.Key().position = position;
            const CTestPicture out = RunEffectPass(light, in);
            // At these distances the band lies wholly outside the picture. A comparison with NaN
            // is false, so NaN and the positions at 250 and -250 are checked just for complete,
            // repeatable output.
            if (std::abs(position) >= 1e9f) {
                EXPECT_EQ(out.pixels, in.pixels) << position << " style " << style;
            }
        }
    }
    light.style = 7;
    light.Key().position = 50;
    EXPECT_EQ(RunEffectPass(light, in).pixels, in.pixels) << "an unknown Style adds nothing";
    light.style = 0;
    light.Key().colour = 0xFF000000;
    EXPECT_EQ(RunEffectPass(light, in).pixels, in.pixels) << "black light adds nothing";
}

} // namespace
