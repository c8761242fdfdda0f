// Bicubic Bezier patch grids for the warp meshes of the form effects: a
// control grid (columns x rows CFPoint, row-major) holds a patch between
// every three rows and columns, patch (i, j) on rows 3i..3i + 3 and columns
// 3j..3j + 3. A mesh subdivides the patches by halving them, carrying at
// each corner the second differences that give an edge's midpoint without
// its inner control points.
//
// The second difference of a cubic P0..P3 is 3 (P0 - 2 P1 + P2) at its start
// and 3 (P1 - 2 P2 + P3) at its end; its midpoint is (P0 + P3) / 2 minus an
// eighth of their sum, and halving the curve quarters them.
#pragma once

#include "foundation/geometry/geometry.h"

#include <vector>

// Split tolerances of the warp meshes. The triangle warp mesh subdivides at
// the split tolerance, the second warp mesh at the second one; the minimum
// is kept for the renderer. A frame carries the set of its project's
// quality; these defaults serve a project whose quality names none.
struct CMeshTolerances {
    float split = 2.0f;
    float split2 = 0.3f;
    float minimum = 0.0002f;
};

// The warp-mesh tolerances of a project quality (0 draft, 1 normal, 2 best);
// any other quality gets the defaults. Frames and group pictures both take
// theirs from here.
CMeshTolerances MeshTolerancesForQuality(int quality);

struct CPatchNode {
    CFPoint position;
    CFPoint d2u;  // second difference along the row direction
    CFPoint d2v;  // second difference along the column direction
    CFPoint d2uv; // second difference along the column direction of the d2u values
};

// (nv + 1) rows of (nu + 1) nodes for nu x nv patches; node (i, j) sits on
// control point (3i, 3j).
using CPatchNodeRow = std::vector<CPatchNode>;
using CPatchNodeGrid = std::vector<CPatchNodeRow>;

// Corners 0 to 3 at nodes (i, j), (i, j + 1), (i + 1, j), (i + 1, j + 1);
// every difference is that of this patch's own edge curves.
struct CBicubicPatch {
    CPatchNode corners[4];
};

// The second differences of the cubic p0..p3 at its start and at its end.
void CubicStartSecondDiff(const CFPoint& p0, const CFPoint& p1, const CFPoint& p2,
                          const CFPoint& p3, CFPoint& out);
void CubicEndSecondDiff(const CFPoint& p0, const CFPoint& p1, const CFPoint& p2, const CFPoint& p3,
                        CFPoint& out);

// Sizes nodes to the grid's node grid and fills positions and differences.
// A node keeps the differences of the curves leaving it towards the higher
// index; the last node column (d2u) and the last node row (d2v, d2uv) keep
// those of the curves arriving there. d2v needs a patch row, d2u and d2uv a
// patch row and a patch column: a grid too small for them leaves them zero.
// A grid without points gives no nodes.
void FillPatchNodeDerivatives(CPatchNodeGrid& nodes, const CFPoint* grid, int columns, int rows);

// The record of patch (i, j) from its own sixteen control points. Patches
// copied from a node grid take their far corners' differences from the
// neighbouring patches, which is right only where the grid is twice
// continuously differentiable across the join. False, with out untouched,
// for a patch the grid does not hold.
bool GetGridPatch(const CFPoint* grid, int columns, int rows, int i, int j, CBicubicPatch& out);

// Halves the curve from a to b with end second differences dStart and dEnd:
// a1 = a, m1 = m2 = the midpoint, b2 = b, and the halves' differences.
void SplitCubicDifferences(const CFPoint& a, const CFPoint& b, const CFPoint& dStart,
                           const CFPoint& dEnd, CFPoint& a1, CFPoint& m1, CFPoint& m2, CFPoint& b2,
                           CFPoint& d1Start, CFPoint& d1End, CFPoint& d2Start, CFPoint& d2End);
// Top half into first, bottom half into second.
void SplitPatchV(const CBicubicPatch& patch, CBicubicPatch& first, CBicubicPatch& second);
// Left half into first, right half into second.
void SplitPatchU(const CBicubicPatch& patch, CBicubicPatch& first, CBicubicPatch& second);

// 0 when the patch is flat enough at tolerance, 1 when it should be halved
// with SplitPatchU, 2 with SplitPatchV. The edges are judged by eight times
// their midpoint deviation, the middle by the deviation itself. Tolerances
// below a small floor (zero, negative, NaN) count as that floor, and a patch
// with a non-finite value is never split, so a mesh that splits until this
// says 0 always stops.
int PatchSplitTest(const CBicubicPatch& patch, float tolerance);

// Raises a Bezier curve of degree 1 (two points) or 2 (three points) by one
// degree; any other degree writes nothing.
void ElevateCurveDegree(const CFPoint* in, CFPoint* out, int degree);
// Raises an (n + 1) x (n + 1) control grid of degree n = 1 or 2 to an
// (n + 2) x (n + 2) one, rows first, then the result's columns; any other
// degree writes nothing.
void ElevateGridDegree(const CFPoint* in, CFPoint* out, int degree);

// Into and out of the unit square of rect. A rectangle of zero width
// (height) sends x (y) to 0 on the way in.
void MapPointsToUnitRect(CFPoint* points, int count, const RECT& rect);
void MapPointsFromUnitRect(CFPoint* points, int count, const RECT& rect);
