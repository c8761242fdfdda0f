// The timeline's time axis: one integer time scale, the number of frames
// that 20 pixels stand for, maps frames to content x (before horizontal
// scrolling) and back. The first 40 pixels are a margin: frame 0 lies at
// x 40. The ruler under the tracks draws a labelled major tick every 160
// pixels (8 x scale frames) and four minor ticks between them.
#pragma once

#include "foundation/geometry/geometry.h"

#include <cstdint>
#include <vector>

constexpr int32_t kTimelineMargin = 40;
constexpr int32_t kTimeScaleMin = 1;
constexpr int32_t kTimeScaleMax = 256;
constexpr int32_t kTimeScaleDefault = 32;
// Pixels between major ruler ticks and between minor ones.
constexpr int32_t kRulerMajorStep = 160;
constexpr int32_t kRulerMinorStep = 40;

// ((frame x 160) / scale) / 8 + 40, each division truncating toward zero.
// A scale below 1 is taken as 1; results beyond int32 saturate.
int32_t FrameToX(int32_t frame, int32_t scale);
// ((x - 40) x scale x 8) / 160, truncating toward zero: x left of the
// margin gives a negative frame, which callers clamp.
int32_t XToFrame(int32_t x, int32_t scale);
// Into [1, 256].
int32_t ClampTimeScale(int32_t scale);

struct CRulerTick {
    int32_t x;     // window x (content x - scroll)
    int32_t frame; // the frame the tick stands for, 8 x scale x k
};

// The major ticks a ruler right pixels wide shows at a horizontal scroll:
// from the tick just left of the visible area (k = scroll / 160 - 1) on
// while x is not beyond right.
std::vector<CRulerTick> RulerMajorTicks(int32_t scroll, int32_t scale, int32_t right);

// Where a press grabs the current-time marker: 16 x 8 pixels centred on
// the marker's window x at the ruler's top.
RECT RulerMarkerRect(int32_t markerX, int32_t scroll, int32_t top);
