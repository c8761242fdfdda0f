// Colour helpers shared by fills, gradients, brushes and the colour controls.
#pragma once

#include <cstdint>

// Per-channel a + trunc(t (b - a)) of two 0xAARRGGBB colours; out is left
// unchanged unless 0 <= t <= 1.
void LerpColor(uint32_t a, uint32_t b, uint32_t& out, float t);

// Writes n colours running from first (entry 0) to last (entry n - 1), every
// channel first + (last - first) k / (n - 1) with the division truncated
// toward zero; n = 1 writes the channel means rounded down, n <= 0 nothing.
void FillColorRamp(uint32_t* destination, uint32_t first, uint32_t last, int n);

// Hue in degrees (0..360), saturation 0..1; r, g, b on the scale of v.
void HsvToRgb(float h, float s, float v, float& r, float& g, float& b);
void RgbToHsv(float r, float g, float b, float& h, float& s, float& v);

inline uint32_t MakeArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}
inline uint32_t ArgbAlpha(uint32_t c) {
    return c >> 24;
}
inline uint32_t ArgbRed(uint32_t c) {
    return (c >> 16) & 0xFF;
}
inline uint32_t ArgbGreen(uint32_t c) {
    return (c >> 8) & 0xFF;
}
inline uint32_t ArgbBlue(uint32_t c) {
    return c & 0xFF;
}
// The grey level of a colour as the imaging kit weighs it:
// (30 R + 59 G + 11 B) / 100, the division truncated; alpha is ignored.
inline uint32_t GreyLevel(uint32_t c) {
    return (ArgbRed(c) * 30 + ArgbGreen(c) * 59 + ArgbBlue(c) * 11) / 100;
}
