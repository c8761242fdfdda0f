// The grid-range warp mesh: the triangulated warp mesh of a dense control
// grid. Rather than turning the whole grid into Bezier patches first, it
// starts from one cell over the whole grid and halves the grid itself,
// reading every row and column as a uniform cubic B-spline polygon whose
// ends were converted to Bezier form. A piece whose rows and columns are
// all straight becomes one cell however many points it spans; a piece of
// 4 x 4 points left curved is handed to the patch subdivision of CWarpMesh.
// Free form draws its fine grids through it.
#pragma once

#include "foundation/mesh/warp_mesh.h"

#include <cstdint>
#include <vector>

// The straightness of one row or column of a piece: the largest distance of
// its points from its chord (at least the tolerance) once measured, and the
// bound a half inherits from its parent; both -1 while unknown.
struct WarpRangeLine {
    float bound = -1.0f;
    float value = -1.0f;
};

// One piece of the grid during the build.
struct WarpGridRange {
    WarpCell cell;
    int32_t intervalsU = 0; // points per row minus 1
    int32_t intervalsV = 0; // rows minus 1
    // (intervalsU + 1) x (intervalsV + 1) points row by row: the grid's own
    // for the root piece, ownPoints for the halves.
    const CFPoint* points = nullptr;
    std::vector<CFPoint> ownPoints;
    // The next split runs across u (true) or across v.
    bool splitAcrossU = true;
    std::vector<WarpRangeLine> rowValues;
    std::vector<WarpRangeLine> columnValues;
    float uFirst = 0, uLast = 1, vFirst = 0, vLast = 1;

    const CFPoint& At(int column, int row) const {
        return points[size_t(row) * size_t(intervalsU + 1) + size_t(column)];
    }
};

class CWarpMesh2 : public CWarpMesh {
public:
    // The tolerance of the straightness test of rows and columns, in canvas
    // units (the frame's second split tolerance); patches handed on use the
    // split tolerance of CWarpMesh.
    void SetRangeTolerance(float tolerance) { rangeTolerance = tolerance; }
    float GetRangeTolerance() const { return rangeTolerance; }

    // Vertices and triangles from the grid; 1, also for a grid below 4 x 4
    // points or with a non-finite point (an empty mesh).
    int Build() override;

    void SubdivideRange(WarpGridRange& range);
    void SplitRangeAcrossU(WarpGridRange& range);
    void SplitRangeAcrossV(WarpGridRange& range);
    // True when some row or column is not straight within tolerance;
    // measures what it has to and keeps the values in the piece.
    static bool IsRangeCurved(WarpGridRange& range, float tolerance);
    // The points, texture ranges and line values of the two halves; the
    // edges are left to the caller. Pieces of fewer than 4 intervals across
    // the split give false and leave the halves untouched.
    static bool SplitRangePointsAcrossU(const WarpGridRange& range, WarpGridRange& first,
                                        WarpGridRange& second);
    static bool SplitRangePointsAcrossV(const WarpGridRange& range, WarpGridRange& first,
                                        WarpGridRange& second);
    // A piece of 4 x 4 points as a Bezier patch over the piece's cell.
    static void RangeToPatch(const WarpGridRange& range, WarpPatch& patch);

private:
    float rangeTolerance = 0.3f;
};
