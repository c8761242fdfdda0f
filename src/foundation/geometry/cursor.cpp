#include "foundation/geometry/cursor.h"

#include <cmath>

CursorShape GetSizeCursorForAngle(float degrees) {
    // fmod instead of stepping by 360, so a huge angle costs nothing; NaN
    // falls through every range to the last cursor.
    float a = std::fmod(degrees, 360.0f);
    if (a < 0)
        a += 360.0f;
    a += 22.5f;
    if (a > 360.0f)
        a -= 360.0f;
    if ((a >= 0 && a < 45) || (a >= 180 && a < 225))
        return CursorShape::SizeWestEast;
    if ((a >= 45 && a < 90) || (a >= 225 && a < 270))
        return CursorShape::SizeNorthEastSouthWest;
    if ((a >= 90 && a < 135) || (a >= 270 && a < 315))
        return CursorShape::SizeNorthSouth;
    return CursorShape::SizeNorthWestSouthEast;
}
