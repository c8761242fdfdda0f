/*
 * Clamps a path warp's segment count to what its tables hold, then maps points along that path.
 */
#include "foundation/geometry/grid_warp.h"

#include "foundation/geometry/bezier_chain.h"

#include <algorithm>

void CGridWarp::SetPath(int count, std::vector<float> newLengths, std::vector<CFPoint> newPath,
                        const CFRect& newBand) {
    lengths = std::move(newLengths);
    path = std::move(newPath);
    band = newBand;
    const int byLengths = lengths.empty() ? 0 : int(lengths.size()) - 1;
    const int byPoints = path.empty() ? 0 : (int(path.size()) - 1) / 3;
    // The shorter table decides: 4 lengths and 9 points give min(3, 2) = 2 segments. A negative
    // count gives 0.
    segmentCount = std::max(0, std::min({count, byLengths, byPoints}));
}

CFPoint& CGridWarp::Map(CFPoint& out, const CFPoint& point) const {
    MapPointToPath(out, path.data(), segmentCount, lengths.data(), point, band);
    return out;
}
