// Gradients written out as their stops, for tests that need a few; every
// other field keeps CGradientFill's default.
#pragma once

#include "foundation/fill/fill_style.h"

#include <cstdint>
#include <initializer_list>

struct CStopSpec {
    float position;
    uint32_t colour;
};

inline CGradientFill GradientOf(std::initializer_list<CStopSpec> stops) {
    CGradientFill gradient;
    gradient.stopCount = uint16_t(stops.size());
    size_t i = 0;
    for (const CStopSpec& stop : stops) {
        gradient.positions[i] = stop.position;
        gradient.colours[i] = stop.colour;
        ++i;
    }
    return gradient;
}
