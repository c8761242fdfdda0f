// The colour controls' colour model: exact round trips, the worked values
// of the field and the bar, and bytes from channels.
#include "foundation/raster/hsv_colour.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr ColourFieldMode kModes[] = {ColourFieldMode::HueSaturation,
                                      ColourFieldMode::SaturationValue, ColourFieldMode::HueValue};

TEST(HsvColour, EveryColourComesBackAsItWent) {
    // A page that shows a colour and is closed untouched writes back what
    // it was given: every 24-bit colour survives HSV and back.
    int wrong = 0;
    uint32_t first = 0;
    for (uint32_t rgb = 0; rgb < (1u << 24); ++rgb) {
        if (HsvToRgbColour(RgbToHsvColour(rgb)) != rgb && wrong++ == 0)
            first = rgb;
    }
    EXPECT_EQ(wrong, 0) << "first: 0x" << std::hex << first;
}

TEST(HsvColour, AlphaPlaysNoPart) {
    EXPECT_EQ(HsvToRgbColour(RgbToHsvColour(0x80FF4000)), 0x00FF4000u);
}

TEST(HsvColour, WorkedValues) {
    struct Case {
        uint32_t rgb;
        float hue, saturation, value;
    };
    const Case cases[] = {
        {0x00FF0000, 0, 1, 1},   {0x0000FFFF, 180, 1, 1},          {0x0000FF00, 120, 1, 1},
        {0x000000FF, 240, 1, 1}, {0x00FF00FF, 300, 1, 1},          {0x00808080, 0, 0, 128.0f / 255},
        {0x00000000, 0, 0, 0},   {0x00FF8080, 0, 127.0f / 255, 1}, {0x00400000, 0, 1, 64.0f / 255}};
    for (const Case& c : cases) {
        const CHsvColour hsv = RgbToHsvColour(c.rgb);
        EXPECT_NEAR(hsv.hue, c.hue, 1e-3) << std::hex << c.rgb;
        EXPECT_NEAR(hsv.saturation, c.saturation, 1e-6) << std::hex << c.rgb;
        EXPECT_NEAR(hsv.value, c.value, 1e-6) << std::hex << c.rgb;
    }
    // Hue 360 is red again; a hue off the circle is brought back onto it.
    EXPECT_EQ(HsvToRgbColour({360, 1, 1}), 0x00FF0000u);
    EXPECT_EQ(HsvToRgbColour({540, 1, 1}), 0x0000FFFFu);
    EXPECT_EQ(HsvToRgbColour({-60, 1, 1}), 0x00FF00FFu);
}

TEST(HsvColour, ChannelsRoundToTheNearestByte) {
    struct Case {
        float channel;
        int byte;
    };
    const Case cases[] = {
        {0.0f, 0},           {1.0f, 255},      {0.5f, 128}, {0.4990f, 127}, {254.4f / 255, 254},
        {254.6f / 255, 255}, {0.999999f, 255}, {-0.2f, 0},  {1.5f, 255},    {std::nanf(""), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ChannelToByte(c.channel), c.byte) << c.channel;
}

TEST(HsvColour, FixedComponentOfEachMode) {
    const CHsvColour hsv{200, 0.25f, 0.75f};
    EXPECT_EQ(FixedComponent(ColourFieldMode::HueSaturation, hsv), 0.75f);
    EXPECT_EQ(FixedComponent(ColourFieldMode::SaturationValue, hsv), 200.0f);
    EXPECT_EQ(FixedComponent(ColourFieldMode::HueValue, hsv), 0.25f);
}

TEST(HsvColour, FieldPlacesAColourWhereItWasPicked) {
    // Pure red in the hue-saturation field stands at the left (hue 0) and
    // the top (saturation 1).
    int x = -1, y = -1;
    FieldPlace(ColourFieldMode::HueSaturation, RgbToHsvColour(0x00FF0000), 160, 120, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // Every pixel of a field picked and placed again lands on itself, in
    // every mode: a colour relayed back by the page keeps its indicator.
    constexpr int kWidth = 173, kHeight = 97;
    for (const ColourFieldMode mode : kModes) {
        int moved = 0;
        for (int py = 0; py <= kHeight; ++py) {
            for (int px = 0; px <= kWidth; ++px) {
                const float fixed = mode == ColourFieldMode::SaturationValue ? 200.0f : 0.6f;
                const CHsvColour hsv =
                    FieldColourAt(mode, fixed, float(px) / kWidth, float(py) / kHeight);
                FieldPlace(mode, hsv, kWidth, kHeight, x, y);
                moved += x != px || y != py;
            }
        }
        EXPECT_EQ(moved, 0) << "mode " << int(mode);
    }
}

TEST(HsvColour, BarRunsTheFixedComponentFromTopToBottom) {
    const CHsvColour red = RgbToHsvColour(0x00FF0000);
    struct Case {
        ColourFieldMode mode;
        float t;
        float hue, saturation, value;
    };
    const Case cases[] = {
        {ColourFieldMode::SaturationValue, 0.0f, 360, 1, 1},
        {ColourFieldMode::SaturationValue, 0.5f, 180, 1, 1},
        {ColourFieldMode::SaturationValue, 1.0f, 0, 1, 1},
        {ColourFieldMode::HueSaturation, 0.25f, 0, 1, 0.75f},
        {ColourFieldMode::HueValue, 0.25f, 0, 0.75f, 1},
    };
    for (const Case& c : cases) {
        const CHsvColour hsv = BarColourAt(c.mode, red, c.t);
        EXPECT_FLOAT_EQ(hsv.hue, c.hue) << int(c.mode) << " at " << c.t;
        EXPECT_FLOAT_EQ(hsv.saturation, c.saturation) << int(c.mode) << " at " << c.t;
        EXPECT_FLOAT_EQ(hsv.value, c.value) << int(c.mode) << " at " << c.t;
    }
    // Each row of a bar picked and placed again lands on itself.
    constexpr int kLength = 131;
    for (const ColourFieldMode mode : kModes) {
        for (int row = 0; row <= kLength; ++row) {
            const CHsvColour hsv = BarColourAt(mode, red, float(row) / kLength);
            EXPECT_EQ(BarPlace(mode, hsv, kLength), row) << int(mode);
        }
    }
}

} // namespace
