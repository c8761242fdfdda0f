// The integer line walk the brush tool steps along: every pixel from the
// start up to, but not including, the end, in the order and with the
// choices of the classic digital differential analyser (ties step the minor
// axis late: a pixel moves sideways only when the error is strictly positive).
#pragma once

#include "foundation/geometry/geometry.h"

#include <vector>

void WalkLinePixels(POINT from, POINT to, std::vector<POINT>& out);
