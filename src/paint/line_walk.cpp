/*
 * Lists the pixels of a line by stepping one pixel along the longer axis each time and letting an
 * integer error term decide when the shorter axis moves too.
 */
#include "paint/line_walk.h"

#include <cstdlib>

void WalkLinePixels(POINT from, POINT to, std::vector<POINT>& out) {
    // 64-bit error terms: canvas coordinates may be far apart after a zoom.
    int64_t dx = int64_t(to.x) - from.x, dy = int64_t(to.y) - from.y;
    const int stepX = dx < 0 ? -1 : 1, stepY = dy < 0 ? -1 : 1;
    dx = std::llabs(dx);
    dy = std::llabs(dy);
    POINT p = from;
    const bool horizontal = dx > dy;
    const int64_t major = horizontal ? dx : dy, minor = horizontal ? dy : dx;
    // From (0, 0) to (4, 2) the error starts at 0 and the pixels are (0,0), (1,0), (2,1), (3,1).
    int64_t error = 2 * minor - major;
    out.reserve(out.size() + size_t(major));
    for (int64_t i = 0; i < major; ++i) {
        out.push_back(p);
        if (error > 0) {
            (horizontal ? p.y : p.x) += horizontal ? stepY : stepX;
            error += 2 * minor - 2 * major;
        } else {
            error += 2 * minor;
        }
        (horizontal ? p.x : p.y) += horizontal ? stepX : stepY;
    }
}
