/*
 * Builds the mesh by recursion over the control grid. Build makes four corner vertices and one
 * cell around the whole grid, then SubdivideRange either keeps a piece as a cell, passes a curved
 * 4 x 4 piece to SubdividePatch, or halves it and recurses into both halves. Pieces refer to their
 * sides by index into the shared m_edges, so neighbours see each other's splits. Triangles come
 * last, once m_cells is complete. Straightness results travel from a piece to its halves to save
 * measuring.
 */
#include "foundation/mesh/warp_mesh2.h"

#include <algorithm>
#include <cmath>

namespace {

// The smallest tolerance the straightness test takes: a zero or negative
// one would call every row with rounding noise curved.
constexpr float kMinRangeTolerance = 0.0001f;

// A NaN has to be stopped here: it fails the distance comparison in LineDeviation, so its line
// would pass as straight.
bool AllFinite(const std::vector<CFPoint>& points) {
    return std::all_of(points.begin(), points.end(),
                       [](const CFPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

// The largest distance of points first + 1 ... of a line of count points
// (at stride) from its chord, at least tolerance. A line whose ends meet (a
// closed row) is measured against the chord to its middle point instead.
template <class TAt> float LineDeviation(int count, TAt at, float tolerance) {
    const int last = count - 1;
    CFPoint a = at(0), b = at(last);
    int from = 1, to = last - 1;
    // With coinciding ends the chord has no usable direction. For 5 points the chord then runs
    // from point 0 to point 2, and the loop goes on to point 4 instead of stopping at 3.
    if (std::fabs(b.x - a.x) < 0.0001f && std::fabs(b.y - a.y) < 0.0001f) {
        b = at(last / 2);
        to = last;
    }
    const CFPoint d = b - a;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Starting from the tolerance makes a straight line return exactly the tolerance, which the
    // strict comparison in LineCurved reads as not curved.
    float largest = tolerance;
    for (int i = from; i <= to; ++i) {
        const CFPoint v = at(i) - a;
        // The cross product over the chord length is the distance to the chord's infinite line. A
        // chord of length zero, when the middle point also equals the first, falls back to the
        // distance from that point.
        const float distance = length > 0 ? std::fabs(v.x * d.y - v.y * d.x) / length
                                          : std::sqrt(v.x * v.x + v.y * v.y);
        if (distance > largest)
            largest = distance;
    }
    return largest;
}

template <class TAt> bool LineCurved(WarpRangeLine& line, int count, TAt at, float tolerance) {
    if (line.bound != -1.0f && line.bound <= tolerance)
        return false;
    if (line.value == -1.0f) {
        line.value = LineDeviation(count, at, tolerance);
        line.bound = line.value;
    }
    return line.value > tolerance;
}

// The new points of a split of one line P0 ... Pn at a: L, J and R.
void SplitPoints(const CFPoint& before, const CFPoint& at, const CFPoint& after, CFPoint& l,
                 CFPoint& j, CFPoint& r) {
    // On one axis, the points 0, 3, 6 give L = 2, R = 4 and J = 3. J is the midpoint of L and R,
    // so the two halves meet there with a common tangent.
    l = (before + at * 2.0f) / 3.0f;
    r = (at * 2.0f + after) / 3.0f;
    j = (l + r) * 0.5f;
}

// Leaves the cell and the line values to the caller. The half points into its own vector, so a
// plain copy of it would still read the source's storage, and ownPoints must not be resized
// afterwards.
void StartHalf(const WarpGridRange& range, WarpGridRange& half, int intervalsU, int intervalsV) {
    half.intervalsU = intervalsU;
    half.intervalsV = intervalsV;
    half.ownPoints.assign(size_t(intervalsU + 1) * size_t(intervalsV + 1), CFPoint(0, 0));
    half.points = half.ownPoints.data();
    half.splitAcrossU = !range.splitAcrossU;
    half.uFirst = range.uFirst;
    half.uLast = range.uLast;
    half.vFirst = range.vFirst;
    half.vLast = range.vLast;
}

} // namespace

int CWarpMesh2::Build() {
    Reset();
    if (columns < 4 || rows < 4 || columns > kMaxAxisPoints || rows > kMaxAxisPoints ||
        points.size() != size_t(columns) * size_t(rows) || !AllFinite(points))
        return 1;
    // The root cell's sides: top, bottom, left, right, between the corners
    // 0 (top left), 1 (top right), 2 (bottom left) and 3 (bottom right).
    AddEdge(0, 1);
    AddEdge(2, 3);
    AddEdge(0, 2);
    AddEdge(1, 3);
    WarpGridRange root;
    // The order here is top, left, bottom, right, while the edges were added as top, bottom, left,
    // right; hence 0, 2, 1, 3.
    root.cell = WarpCell{0, 2, 1, 3};
    root.intervalsU = columns - 1;
    root.intervalsV = rows - 1;
    root.points = points.data();
    root.splitAcrossU = true;
    root.rowValues.assign(size_t(rows), WarpRangeLine{});
    root.columnValues.assign(size_t(columns), WarpRangeLine{});
    root.uFirst = uFirst;
    root.uLast = uLast;
    root.vFirst = vFirst;
    root.vLast = vLast;
    // These calls must keep the corner order, because the edges above already name the vertices as
    // 0 to 3.
    NewVertex(root.At(0, 0), CFPoint(uFirst, vFirst));
    NewVertex(root.At(columns - 1, 0), CFPoint(uLast, vFirst));
    NewVertex(root.At(0, rows - 1), CFPoint(uFirst, vLast));
    NewVertex(root.At(columns - 1, rows - 1), CFPoint(uLast, vLast));
    SubdivideRange(root);
    // Waits for the whole recursion, since splitting a later piece can still divide an edge of a
    // cell collected earlier.
    TriangulateCells();
    StoreParts();
    return 1;
}

// Ends because both halves of a split have fewer intervals than the piece, yet at least 3: 4
// intervals give 3 and 3, 7 give 4 and 5.
void CWarpMesh2::SubdivideRange(WarpGridRange& range) {
    // Past the vertex budget the pieces still to be cut are taken as flat.
    if (!IsRangeCurved(range, rangeTolerance) || !HasRoomToSplit()) {
        m_cells.push_back(range.cell);
        return;
    }
    if (range.intervalsU == 3 && range.intervalsV == 3) {
        WarpPatch patch;
        RangeToPatch(range, patch);
        SubdividePatch(patch, 0);
        return;
    }
    // A direction down to 3 intervals cannot be halved again, so the alternation set by StartHalf
    // is overruled.
    if (range.intervalsU == 3)
        range.splitAcrossU = false;
    else if (range.intervalsV == 3)
        range.splitAcrossU = true;
    if (range.splitAcrossU)
        SplitRangeAcrossU(range);
    else
        SplitRangeAcrossV(range);
}

bool CWarpMesh2::IsRangeCurved(WarpGridRange& range, float tolerance) {
    // Written as a negation so that a NaN tolerance is replaced too.
    if (!(tolerance >= kMinRangeTolerance))
        tolerance = kMinRangeTolerance;
    const int nu = range.intervalsU, nv = range.intervalsV;
    // Stops at the first curved line; the lines after it stay unmeasured and pass on only the
    // bound they already had.
    for (int j = 0; j <= nv; ++j) {
        if (LineCurved(
                range.rowValues[size_t(j)], nu + 1, [&](int i) { return range.At(i, j); },
                tolerance))
            return true;
    }
    for (int i = 0; i <= nu; ++i) {
        if (LineCurved(
                range.columnValues[size_t(i)], nv + 1, [&](int j) { return range.At(i, j); },
                tolerance))
            return true;
    }
    return false;
}

bool CWarpMesh2::SplitRangePointsAcrossU(const WarpGridRange& range, WarpGridRange& first,
                                         WarpGridRange& second) {
    const int n = range.intervalsU, m = range.intervalsV;
    if (n < 4)
        return false;
    // For n = 7, a is 5: the first half gets P0 P1 P2 L J, the second J R P4 P5 P6 P7. P3 is the
    // one point that is replaced.
    const int a = (n + 4) / 2;
    StartHalf(range, first, a - 1, m);
    StartHalf(range, second, n - a + 3, m);
    const size_t firstWidth = size_t(a), secondWidth = size_t(n - a + 4);
    for (int j = 0; j <= m; ++j) {
        CFPoint* left = first.ownPoints.data() + size_t(j) * firstWidth;
        CFPoint* right = second.ownPoints.data() + size_t(j) * secondWidth;
        for (int i = 0; i <= a - 3; ++i)
            left[i] = range.At(i, j);
        CFPoint l, mid, r;
        SplitPoints(range.At(a - 3, j), range.At(a - 2, j), range.At(a - 1, j), l, mid, r);
        left[a - 2] = l;
        left[a - 1] = mid;
        right[0] = mid;
        right[1] = r;
        for (int i = a - 1; i <= n; ++i)
            right[i - a + 3] = range.At(i, j);
    }
    // A line of n intervals holds n - 2 cubic spans, and the cut falls after a - 3 of them. For n
    // = 7 that is 2 of 5, so a range of 0 to 1 splits at 0.4.
    const float c = float(a - 3) / float(n - 2);
    const float split = (1 - c) * range.uFirst + c * range.uLast;
    first.uLast = split;
    second.uFirst = split;
    // Each row is cut in two, so its measured value no longer applies and only the bound is handed
    // down.
    for (WarpGridRange* half : {&first, &second}) {
        half->rowValues.assign(size_t(m + 1), WarpRangeLine{});
        for (int j = 0; j <= m; ++j)
            half->rowValues[size_t(j)].bound = range.rowValues[size_t(j)].bound;
    }
    // Columns survive whole and keep their values, except the new ones: L and J at the end of the
    // first half, J and R at the start of the second. For n = 7 the old columns 0 to 2 and 4 to 7
    // carry over.
    first.columnValues.assign(size_t(a), WarpRangeLine{});
    std::copy_n(range.columnValues.begin(), a - 2, first.columnValues.begin());
    second.columnValues.assign(size_t(n - a + 4), WarpRangeLine{});
    std::copy(range.columnValues.begin() + (a - 1), range.columnValues.end(),
              second.columnValues.begin() + 2);
    return true;
}

// The same cut with the roles exchanged: columns are cut and inherit bounds, rows survive with
// their values. For m = 6, b is 5, both halves have 5 rows, and the cut lies at 2 of 4 spans.
bool CWarpMesh2::SplitRangePointsAcrossV(const WarpGridRange& range, WarpGridRange& first,
                                         WarpGridRange& second) {
    const int n = range.intervalsU, m = range.intervalsV;
    if (m < 4)
        return false;
    const int b = (m + 4) / 2;
    StartHalf(range, first, n, b - 1);
    StartHalf(range, second, n, m - b + 3);
    const size_t width = size_t(n + 1);
    const auto upper = [&](int i, int j) -> CFPoint& {
        return first.ownPoints[size_t(j) * width + size_t(i)];
    };
    const auto lower = [&](int i, int j) -> CFPoint& {
        return second.ownPoints[size_t(j) * width + size_t(i)];
    };
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= b - 3; ++j)
            upper(i, j) = range.At(i, j);
        CFPoint l, mid, r;
        SplitPoints(range.At(i, b - 3), range.At(i, b - 2), range.At(i, b - 1), l, mid, r);
        upper(i, b - 2) = l;
        upper(i, b - 1) = mid;
        lower(i, 0) = mid;
        lower(i, 1) = r;
        for (int j = b - 1; j <= m; ++j)
            lower(i, j - b + 3) = range.At(i, j);
    }
    const float c = float(b - 3) / float(m - 2);
    const float split = (1 - c) * range.vFirst + c * range.vLast;
    first.vLast = split;
    second.vFirst = split;
    for (WarpGridRange* half : {&first, &second}) {
        half->columnValues.assign(size_t(n + 1), WarpRangeLine{});
        for (int i = 0; i <= n; ++i)
            half->columnValues[size_t(i)].bound = range.columnValues[size_t(i)].bound;
    }
    first.rowValues.assign(size_t(b), WarpRangeLine{});
    std::copy_n(range.rowValues.begin(), b - 2, first.rowValues.begin());
    second.rowValues.assign(size_t(m - b + 4), WarpRangeLine{});
    std::copy(range.rowValues.begin() + (b - 1), range.rowValues.end(),
              second.rowValues.begin() + 2);
    return true;
}

void CWarpMesh2::SplitRangeAcrossU(WarpGridRange& range) {
    WarpGridRange first, second;
    if (!SplitRangePointsAcrossU(range, first, second)) {
        // SubdivideRange chooses this direction only with at least 4 intervals, so its own calls
        // do not end here.
        m_cells.push_back(range.cell);
        return;
    }
    const int32_t top = range.cell.top, bottom = range.cell.bottom;
    const float u = first.uLast;
    // The points must be split first: the new vertices take their positions from the J column, the
    // last one of the first half.
    const int32_t topMiddle =
        SplitEdgeAt(top, first.At(first.intervalsU, 0), CFPoint(u, range.vFirst));
    const int32_t bottomMiddle =
        SplitEdgeAt(bottom, first.At(first.intervalsU, first.intervalsV), CFPoint(u, range.vLast));
    // This edge is the right side of one half and the left side of the other. Both hold the same J
    // points, so a first split across v reaches the same position from either side.
    const int32_t middle = AddEdge(topMiddle, bottomMiddle);
    first.cell = WarpCell{m_edges[size_t(top)].firstHalf, range.cell.left,
                          m_edges[size_t(bottom)].firstHalf, middle};
    second.cell = WarpCell{m_edges[size_t(top)].secondHalf, middle,
                           m_edges[size_t(bottom)].secondHalf, range.cell.right};
    SubdivideRange(first);
    SubdivideRange(second);
}

void CWarpMesh2::SplitRangeAcrossV(WarpGridRange& range) {
    WarpGridRange first, second;
    if (!SplitRangePointsAcrossV(range, first, second)) {
        m_cells.push_back(range.cell);
        return;
    }
    const int32_t left = range.cell.left, right = range.cell.right;
    const float v = first.vLast;
    // Here the J row, the last row of the first half, supplies the vertices, and the new edge
    // becomes the first half's bottom and the second half's top.
    const int32_t leftMiddle =
        SplitEdgeAt(left, first.At(0, first.intervalsV), CFPoint(range.uFirst, v));
    const int32_t rightMiddle =
        SplitEdgeAt(right, first.At(first.intervalsU, first.intervalsV), CFPoint(range.uLast, v));
    const int32_t middle = AddEdge(leftMiddle, rightMiddle);
    first.cell = WarpCell{range.cell.top, m_edges[size_t(left)].firstHalf, middle,
                          m_edges[size_t(right)].firstHalf};
    second.cell = WarpCell{middle, m_edges[size_t(left)].secondHalf, range.cell.bottom,
                           m_edges[size_t(right)].secondHalf};
    SubdivideRange(first);
    SubdivideRange(second);
}

// Fits only a piece of 3 by 3 intervals, as the grid size is passed as a fixed 4 by 4;
// SubdivideRange checks this before calling.
void CWarpMesh2::RangeToPatch(const WarpGridRange& range, WarpPatch& patch) {
    patch.cell = range.cell;
    GetGridPatch(range.points, 4, 4, 0, 0, patch.data);
}
