// Feature lines: the point lines a Morpher or Feature Form effect draws on
// its source and destination pictures. The triangulator reads a line's
// closed flag and points; the effects own and edit the lines.
#pragma once

#include "foundation/geometry/geometry.h"

#include <cstdint>
#include <vector>

struct CFeatureLine {
    int32_t closed = 0; // non-zero: the last point joins the first
    std::vector<CFPoint> points;
};

class CFeatureLines {
public:
    std::vector<CFeatureLine> lines;
};
