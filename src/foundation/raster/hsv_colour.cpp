/*
 * Converts packed colours to hue, saturation and value and back, and maps them to and from
 * positions in a two-dimensional field and along a bar. FieldColourAt and FieldPlace undo each
 * other up to rounding, as do BarColourAt and BarPlace, so an axis changed in one must change in
 * its partner too. The functions share no state: the mode passed to each decides which component
 * goes where.
 */
#include "foundation/raster/hsv_colour.h"

#include "foundation/raster/colour.h"

#include <cmath>

namespace {

constexpr float kByteToChannel = 1.0f / 255.0f;

int RoundToPixel(float v) {
    return int(std::lround(v));
}

} // namespace

CHsvColour RgbToHsvColour(uint32_t rgb) {
    CHsvColour hsv;
    RgbToHsv(float(ArgbRed(rgb)) * kByteToChannel, float(ArgbGreen(rgb)) * kByteToChannel,
             float(ArgbBlue(rgb)) * kByteToChannel, hsv.hue, hsv.saturation, hsv.value);
    return hsv;
}

uint32_t HsvToRgbColour(const CHsvColour& hsv) {
    // HsvToRgb writes nothing for a hue past 360; a hue off the circle by
    // float error or from a careless caller is brought back onto it.
    float hue = hsv.hue;
    // The negated test lets NaN in as well, which then becomes 0. Finite hues lose whole turns:
    // 370 gives 10, and -30 gives 330 because floor yields -1.
    if (!(hue >= 0.0f && hue <= 360.0f))
        hue = std::isfinite(hue) ? hue - 360.0f * std::floor(hue / 360.0f) : 0.0f;
    float r = 0.0f, g = 0.0f, b = 0.0f;
    HsvToRgb(hue, hsv.saturation, hsv.value, r, g, b);
    return MakeArgb(0, ChannelToByte(r), ChannelToByte(g), ChannelToByte(b));
}

uint8_t ChannelToByte(float channel) {
    // Negated so that NaN gives 0 too and never reaches the cast below.
    if (!(channel > 0.0f))
        return 0;
    if (channel >= 1.0f)
        return 255;
    return uint8_t(channel * 255.0f + 0.5f);
}

float FixedComponent(ColourFieldMode mode, const CHsvColour& hsv) {
    switch (mode) {
    case ColourFieldMode::HueSaturation:
        return hsv.value;
    case ColourFieldMode::SaturationValue:
        return hsv.hue;
    case ColourFieldMode::HueValue:
        return hsv.saturation;
    }
    return hsv.value;
}

CHsvColour FieldColourAt(ColourFieldMode mode, float fixed, float fx, float fy) {
    switch (mode) {
    case ColourFieldMode::HueSaturation:
        return {360.0f * fx, 1.0f - fy, fixed};
    case ColourFieldMode::SaturationValue:
        return {fixed, fx, 1.0f - fy};
    case ColourFieldMode::HueValue:
        return {360.0f * fx, fixed, 1.0f - fy};
    }
    // A value outside the enumerators is laid out as HueSaturation, the same fallback
    // FixedComponent takes.
    return {360.0f * fx, 1.0f - fy, fixed};
}

void FieldPlace(ColourFieldMode mode, const CHsvColour& hsv, int width, int height, int& x,
                int& y) {
    // Hue 360 lands on width itself, one past the last column; the other coordinates likewise
    // reach width or height inclusive.
    const float hueX = float(width) * hsv.hue / 360.0f;
    switch (mode) {
    case ColourFieldMode::HueSaturation:
        x = RoundToPixel(hueX);
        y = RoundToPixel(float(height) * (1.0f - hsv.saturation));
        return;
    case ColourFieldMode::SaturationValue:
        x = RoundToPixel(float(width) * hsv.saturation);
        y = RoundToPixel(float(height) * (1.0f - hsv.value));
        return;
    case ColourFieldMode::HueValue:
        x = RoundToPixel(hueX);
        y = RoundToPixel(float(height) * (1.0f - hsv.value));
        return;
    }
}

CHsvColour BarColourAt(ColourFieldMode mode, const CHsvColour& fixed, float t) {
    CHsvColour hsv = fixed;
    switch (mode) {
    case ColourFieldMode::HueSaturation:
        hsv.value = 1.0f - t;
        break;
    case ColourFieldMode::SaturationValue:
        hsv.hue = 360.0f * (1.0f - t);
        break;
    case ColourFieldMode::HueValue:
        hsv.saturation = 1.0f - t;
        break;
    }
    return hsv;
}

int BarPlace(ColourFieldMode mode, const CHsvColour& hsv, int length) {
    switch (mode) {
    case ColourFieldMode::HueSaturation:
        return RoundToPixel(float(length) * (1.0f - hsv.value));
    case ColourFieldMode::SaturationValue:
        // Rounds before subtracting, so halves go towards the top: length 101 and hue 180 give 101
        // - 51 = 50, where rounding 50.5 directly would give 51.
        return length - RoundToPixel(float(length) * hsv.hue / 360.0f);
    case ColourFieldMode::HueValue:
        return RoundToPixel(float(length) * (1.0f - hsv.saturation));
    }
    return 0;
}
