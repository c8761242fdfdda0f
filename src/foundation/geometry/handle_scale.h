// The size of the canvas's editing handles. Handle sizes are written in
// pixels of a screen with a device pixel ratio of 1; the canvas sets the
// ratio of its screen before it paints and before it passes clicks on, so
// that handles look and reach as far on a high-density screen as on a plain
// one. The scale is 1 until set, so code without a window is unaffected.
#pragma once

// Non-finite values and values below 1 are taken as 1.
void SetHandleScale(double scale);
double GetHandleScale();

// A handle size in device pixels: pixels times the scale, rounded to the
// nearest whole pixel, and pixels itself at scale 1.
int ScaledHandleSize(int pixels);
float ScaledHandleSize(float pixels);
