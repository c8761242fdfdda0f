/*
 * Keeps one process-wide scale and applies it to handle sizes given as int or float.
 */
#include "foundation/geometry/handle_scale.h"

#include <cmath>

namespace {

double g_handleScale = 1.0;

} // namespace

void SetHandleScale(double scale) {
    g_handleScale = std::isfinite(scale) && scale > 1.0 ? scale : 1.0;
}

double GetHandleScale() {
    return g_handleScale;
}

int ScaledHandleSize(int pixels) {
    if (g_handleScale == 1.0)
        return pixels;
    // At scale 1.5, 5 pixels become 7.5, which rounds to 8.
    return int(std::lround(double(pixels) * g_handleScale));
}

float ScaledHandleSize(float pixels) {
    if (g_handleScale == 1.0)
        return pixels;
    return float(std::round(double(pixels) * g_handleScale));
}
