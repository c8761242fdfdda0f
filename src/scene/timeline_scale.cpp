/*
 * Converts between frames and pixels in 64-bit whole numbers, and places the ruler's ticks and
 * marker by the same margin and scale.
 */
#include "scene/timeline_scale.h"

#include "foundation/geometry/int_conversions.h"

#include <algorithm>

int32_t FrameToX(int32_t frame, int32_t scale) {
    const int64_t s = std::max(scale, kTimeScaleMin);
    return SaturateInt32((int64_t(frame) * 160 / s) / 8 + kTimelineMargin);
}

// Truncation can lose a frame on the way back: at scale 32, frame 10 maps to x 46, and x 46 gives
// 6 x 256 / 160 = 9.
int32_t XToFrame(int32_t x, int32_t scale) {
    return SaturateInt32((int64_t(x) - kTimelineMargin) * scale * 8 / 160);
}

int32_t ClampTimeScale(int32_t scale) {
    return std::clamp(scale, kTimeScaleMin, kTimeScaleMax);
}

std::vector<CRulerTick> RulerMajorTicks(int32_t scroll, int32_t scale, int32_t right) {
    std::vector<CRulerTick> ticks;
    const int64_t framesPerTick = int64_t(8) * ClampTimeScale(scale);
    // At scroll 0, k starts at -1, which puts a tick at x -120 with a negative frame.
    for (int64_t k = scroll / kRulerMajorStep - 1;; ++k) {
        const int64_t x = kTimelineMargin + kRulerMajorStep * k - int64_t(scroll);
        if (x > right)
            break;
        ticks.push_back({int32_t(x), SaturateInt32(framesPerTick * k)});
    }
    return ticks;
}

RECT RulerMarkerRect(int32_t markerX, int32_t scroll, int32_t top) {
    const int32_t m = markerX - scroll;
    return RECT{m - 8, top, m + 8, top + 8};
}
