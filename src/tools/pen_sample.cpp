/*
 * Turns a pen's tilt angles into a unit axis and decides which button a press counts as.
 */
#include "tools/pen_sample.h"

#include <cmath>

void SetPenOrientation(CPenSample& sample, float xTiltDegrees, float yTiltDegrees,
                       float rotationDegrees) {
    constexpr float kRadians = 0.017453292f;
    const float tx = std::tan(xTiltDegrees * kRadians), ty = std::tan(yTiltDegrees * kRadians);
    // The 1 is the z part: tilts of 45 and 0 degrees give (1, 0, 1) over 1.414, about (0.707, 0,
    // 0.707).
    const float length = std::sqrt(tx * tx + ty * ty + 1.0f);
    sample.rotationAxis[0] = tx / length;
    sample.rotationAxis[1] = ty / length;
    sample.rotationAxis[2] = 1.0f / length;
    sample.rotationAngle = rotationDegrees;
}

PenButton PenButtonOf(const CPenSample& sample) {
    if (sample.cursorIndex == kPenEraserCursor)
        return PenButton::Eraser;
    if (sample.buttons == kPenBarrelButtons)
        return PenButton::Barrel;
    return PenButton::Tip;
}
