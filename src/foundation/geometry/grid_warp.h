// The path warp: bends points laid out in a rectangle along a chain of cubic
// Bezier segments (x along the arc length, y across the path). Text laid
// along a curve warps its glyph outlines through it.
#pragma once

#include "foundation/geometry/quad_warp.h"

#include <vector>

class CGridWarp : public CQuadWarp {
public:
    // Takes over the tables. lengths: segmentCount + 1 cumulative lengths at
    // the segment joins, the first 0; path: 3 x segmentCount + 1 control
    // points. Tables shorter than segmentCount asks for lower the count to
    // what they hold.
    void SetPath(int segmentCount, std::vector<float> lengths, std::vector<CFPoint> path,
                 const CFRect& band);
    // The image of point on the path; with no path set, point itself.
    CFPoint& Map(CFPoint& out, const CFPoint& point) const override;

    int segmentCount = 0;
    std::vector<float> lengths;
    std::vector<CFPoint> path;
    CFRect band{};
};
