// The control grids the warp mesh tests build their meshes from.
#pragma once

#include "foundation/geometry/geometry.h"

#include <vector>

// columns x rows points evenly spread over w x h from the origin, each
// moved by bend(column, row).
template <class TBend>
std::vector<CFPoint> Grid(int columns, int rows, float w, float h, TBend bend) {
    std::vector<CFPoint> p;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            p.push_back(CFPoint(w * float(c) / float(columns - 1), h * float(r) / float(rows - 1)) +
                        bend(c, r));
    return p;
}
