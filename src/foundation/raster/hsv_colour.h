// The colour model of the colour controls: 0x00RRGGBB colours as hue,
// saturation and value, and the three ways the colour field lays two of the
// components across its area while the colour bar runs the third.
//
// Channels go to floats as byte / 255 and come back rounded to the nearest
// byte, so a colour taken apart and put together again is the colour it was:
// a page that shows a colour and is closed untouched writes back the bytes it
// was given (truncating would lose a step on most colours every time).
#pragma once

#include <cstdint>

struct CHsvColour {
    float hue = 0.0f;        // degrees, 0..360 (360 is red again)
    float saturation = 0.0f; // 0..1
    float value = 0.0f;      // 0..1
};

// The alpha byte is ignored.
CHsvColour RgbToHsvColour(uint32_t rgb);
// 0x00RRGGBB, each channel rounded to the nearest byte.
uint32_t HsvToRgbColour(const CHsvColour& hsv);

// A channel of 0..1 as a byte: rounded, and clamped so that float error
// beyond the ends cannot wrap.
uint8_t ChannelToByte(float channel);

// Which two components the field lays out (horizontal, vertical) and so
// which one it holds fixed and the bar runs. The numbers are the ones the
// field's mode menu and the colour page exchange.
enum class ColourFieldMode : int32_t {
    HueSaturation = 0,   // value fixed
    SaturationValue = 1, // hue fixed
    HueValue = 2,        // saturation fixed
};

// The component the mode holds fixed in the field (and runs along the bar).
float FixedComponent(ColourFieldMode mode, const CHsvColour& hsv);

// The field's colour at fractions fx (0 left .. 1 right) and fy (0 top ..
// 1 bottom) of its area, with the fixed component.
CHsvColour FieldColourAt(ColourFieldMode mode, float fixed, float fx, float fy);
// The pixel of a width x height field where the colour stands. Rounded to
// the nearest pixel, so that a colour picked at a pixel and handed back by
// the page puts the indicator on that same pixel.
void FieldPlace(ColourFieldMode mode, const CHsvColour& hsv, int width, int height, int& x, int& y);

// The bar's colour at fraction t of its length from the top: the two other
// components come from fixed, the mode's component runs from its top (value
// 1, hue 360, saturation 1) down to 0 at the bottom.
CHsvColour BarColourAt(ColourFieldMode mode, const CHsvColour& fixed, float t);
// The row of a bar of that length where the colour stands, rounded as
// FieldPlace is.
int BarPlace(ColourFieldMode mode, const CHsvColour& hsv, int length);
