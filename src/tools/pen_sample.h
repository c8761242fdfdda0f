// One reading of a pen on a tablet, as the canvas hands it to the paint
// tools: where it is, how hard it presses, how it is tilted and turned, which
// end touches and which buttons are held. The window layer fills it from its
// tablet event; the model reads it without knowing where it came from.
#pragma once

#include "tools/canvas_input.h"

#include <cstdint>

// The cursor index of the pen's eraser end.
constexpr int32_t kPenEraserCursor = 2;
// The buttons value of the pen's barrel button held alone.
constexpr int32_t kPenBarrelButtons = 2;

struct CPenSample {
    float x = 0; // canvas-window pixels
    float y = 0;
    float z = 0; // height over the tablet, where the device reports it
    // The pen's turn: degrees about the axis, a unit vector from the tip
    // along the pen (0, 0, 1 when it stands upright).
    float rotationAngle = 0;
    float rotationAxis[3] = {0, 0, 1};
    float pressure = 0;        // 0..1
    float tangentPressure = 0; // -1..1, an airbrush wheel
    int32_t physicalCursorId = 0;
    int32_t buttons = 0;
    int32_t cursorIndex = 0; // 2: the eraser end
};

// Builds the pen's axis from its tilt (degrees toward +x and +y, each
// -60..60) and its barrel rotation (degrees).
void SetPenOrientation(CPenSample& sample, float xTiltDegrees, float yTiltDegrees,
                       float rotationDegrees);

// Where a press of the pen goes: the eraser end to the eraser tool, the
// barrel button to the pan tool, the tip to the current tool.
PenButton PenButtonOf(const CPenSample& sample);
