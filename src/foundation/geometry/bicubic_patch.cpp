#include "foundation/geometry/bicubic_patch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Each halving quarters the differences it measures, so any positive floor
// bounds the depth of a subdivision: from 1e6 units down to this takes
// about 17 halvings per direction.
constexpr float kSmallestSplitTolerance = 0.0002f;

float LargestComponent(const CFPoint& p) {
    return std::max(std::fabs(p.x), std::fabs(p.y));
}

bool IsFinite(const CFPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Midpoint of the cubic from a to b with end second differences dStart and dEnd.
CFPoint DifferenceMidpoint(const CFPoint& a, const CFPoint& b, const CFPoint& dStart,
                           const CFPoint& dEnd) {
    return (a + b) * 0.5f - (dStart + dEnd) * 0.125f;
}

const CFPoint& At(const CFPoint* grid, int columns, int row, int column) {
    return grid[size_t(row) * size_t(columns) + size_t(column)];
}

// The four points of a row (along u) or column (along v) of the grid.
void RowCurve(const CFPoint* grid, int columns, int row, int column, CFPoint* out) {
    for (int k = 0; k < 4; ++k)
        out[k] = At(grid, columns, row, column + k);
}

void ColumnCurve(const CFPoint* grid, int columns, int row, int column, CFPoint* out) {
    for (int k = 0; k < 4; ++k)
        out[k] = At(grid, columns, row + k, column);
}

void StartDiff(const CFPoint* p, CFPoint& out) {
    CubicStartSecondDiff(p[0], p[1], p[2], p[3], out);
}

void EndDiff(const CFPoint* p, CFPoint& out) {
    CubicEndSecondDiff(p[0], p[1], p[2], p[3], out);
}

// Halves the edge from corner a to corner b of a patch, along u (top and
// bottom edges) or along v (left and right edges). The difference along the
// edge halves with the positions; the one across it and d2uv are a cubic of
// their own along the edge and halve alike.
void SplitEdge(const CPatchNode& a, const CPatchNode& b, bool alongU, CPatchNode& a1,
               CPatchNode& m1, CPatchNode& m2, CPatchNode& b2) {
    CFPoint CPatchNode::*along = alongU ? &CPatchNode::d2u : &CPatchNode::d2v;
    CFPoint CPatchNode::*across = alongU ? &CPatchNode::d2v : &CPatchNode::d2u;
    SplitCubicDifferences(a.position, b.position, a.*along, b.*along, a1.position, m1.position,
                          m2.position, b2.position, a1.*along, m1.*along, m2.*along, b2.*along);
    SplitCubicDifferences(a.*across, b.*across, a.d2uv, b.d2uv, a1.*across, m1.*across, m2.*across,
                          b2.*across, a1.d2uv, m1.d2uv, m2.d2uv, b2.d2uv);
}

} // namespace

void CubicStartSecondDiff(const CFPoint& p0, const CFPoint& p1, const CFPoint& p2,
                          const CFPoint& /*p3*/, CFPoint& out) {
    out = (p0 - p1 * 2.0f + p2) * 3.0f;
}

void CubicEndSecondDiff(const CFPoint& /*p0*/, const CFPoint& p1, const CFPoint& p2,
                        const CFPoint& p3, CFPoint& out) {
    out = (p1 - p2 * 2.0f + p3) * 3.0f;
}

void FillPatchNodeDerivatives(CPatchNodeGrid& nodes, const CFPoint* grid, int columns, int rows) {
    nodes.clear();
    if (grid == nullptr || columns < 1 || rows < 1)
        return;
    const int nu = (columns - 1) / 3, nv = (rows - 1) / 3;
    const CFPoint zero(0, 0);
    nodes.assign(size_t(nv) + 1, CPatchNodeRow(size_t(nu) + 1, CPatchNode{zero, zero, zero, zero}));
    for (int i = 0; i <= nv; ++i) {
        for (int j = 0; j <= nu; ++j)
            nodes[size_t(i)][size_t(j)].position = At(grid, columns, 3 * i, 3 * j);
    }

    CFPoint curve[4];
    for (int i = 0; i < nv; ++i) {
        for (int j = 0; j <= nu; ++j) {
            ColumnCurve(grid, columns, 3 * i, 3 * j, curve);
            StartDiff(curve, nodes[size_t(i)][size_t(j)].d2v);
            if (i == nv - 1)
                EndDiff(curve, nodes[size_t(i) + 1][size_t(j)].d2v);
        }
    }
    if (nu == 0 || nv == 0)
        return;

    // T(r, j): the row difference of every control row r, not only the node
    // rows, so that its change down a column gives d2uv.
    std::vector<CFPoint> t(size_t(3 * nv + 1) * size_t(nu + 1), zero);
    auto T = [&](int r, int j) -> CFPoint& { return t[size_t(r) * size_t(nu + 1) + size_t(j)]; };
    for (int r = 0; r <= 3 * nv; ++r) {
        for (int j = 0; j < nu; ++j) {
            RowCurve(grid, columns, r, 3 * j, curve);
            StartDiff(curve, T(r, j));
            if (j == nu - 1)
                EndDiff(curve, T(r, j + 1));
        }
    }
    for (int i = 0; i < nv; ++i) {
        for (int j = 0; j <= nu; ++j) {
            const CFPoint tCurve[4] = {T(3 * i, j), T(3 * i + 1, j), T(3 * i + 2, j),
                                       T(3 * i + 3, j)};
            CPatchNode& node = nodes[size_t(i)][size_t(j)];
            node.d2u = tCurve[0];
            StartDiff(tCurve, node.d2uv);
            if (i == nv - 1) {
                CPatchNode& below = nodes[size_t(i) + 1][size_t(j)];
                below.d2u = tCurve[3];
                EndDiff(tCurve, below.d2uv);
            }
        }
    }
}

bool GetGridPatch(const CFPoint* grid, int columns, int rows, int i, int j, CBicubicPatch& out) {
    if (grid == nullptr || columns < 4 || rows < 4)
        return false;
    if (i < 0 || j < 0 || i >= (rows - 1) / 3 || j >= (columns - 1) / 3)
        return false;
    const int r0 = 3 * i, c0 = 3 * j;
    // Row differences at the patch's left (start) and right (end) on each of
    // its four rows; their change down the patch gives d2uv.
    CFPoint left[4], right[4], curve[4];
    for (int k = 0; k < 4; ++k) {
        RowCurve(grid, columns, r0 + k, c0, curve);
        StartDiff(curve, left[k]);
        EndDiff(curve, right[k]);
    }
    for (int corner = 0; corner < 4; ++corner) {
        const bool bottom = corner >= 2, rightSide = (corner & 1) != 0;
        CPatchNode& node = out.corners[corner];
        node.position = At(grid, columns, r0 + (bottom ? 3 : 0), c0 + (rightSide ? 3 : 0));
        const CFPoint* rowDiffs = rightSide ? right : left;
        node.d2u = rowDiffs[bottom ? 3 : 0];
        ColumnCurve(grid, columns, r0, c0 + (rightSide ? 3 : 0), curve);
        if (bottom) {
            EndDiff(curve, node.d2v);
            EndDiff(rowDiffs, node.d2uv);
        } else {
            StartDiff(curve, node.d2v);
            StartDiff(rowDiffs, node.d2uv);
        }
    }
    return true;
}

void SplitCubicDifferences(const CFPoint& a, const CFPoint& b, const CFPoint& dStart,
                           const CFPoint& dEnd, CFPoint& a1, CFPoint& m1, CFPoint& m2, CFPoint& b2,
                           CFPoint& d1Start, CFPoint& d1End, CFPoint& d2Start, CFPoint& d2End) {
    // Copies first: the outputs may alias the inputs.
    const CFPoint start = a, end = b, ds = dStart, de = dEnd;
    const CFPoint mid = DifferenceMidpoint(start, end, ds, de);
    a1 = start;
    m1 = mid;
    m2 = mid;
    b2 = end;
    d1Start = ds * 0.25f;
    d1End = (ds + de) * 0.125f;
    d2Start = d1End;
    d2End = de * 0.25f;
}

void SplitPatchV(const CBicubicPatch& patch, CBicubicPatch& first, CBicubicPatch& second) {
    const CBicubicPatch in = patch;
    for (int side = 0; side < 2; ++side) {
        SplitEdge(in.corners[side], in.corners[side + 2], false, first.corners[side],
                  first.corners[side + 2], second.corners[side], second.corners[side + 2]);
    }
}

void SplitPatchU(const CBicubicPatch& patch, CBicubicPatch& first, CBicubicPatch& second) {
    const CBicubicPatch in = patch;
    for (int edge = 0; edge < 4; edge += 2) {
        SplitEdge(in.corners[edge], in.corners[edge + 1], true, first.corners[edge],
                  first.corners[edge + 1], second.corners[edge], second.corners[edge + 1]);
    }
}

int PatchSplitTest(const CBicubicPatch& patch, float tolerance) {
    const CPatchNode* c = patch.corners;
    for (int k = 0; k < 4; ++k) {
        if (!IsFinite(c[k].position) || !IsFinite(c[k].d2u) || !IsFinite(c[k].d2v) ||
            !IsFinite(c[k].d2uv))
            return 0;
    }
    const float tol = tolerance >= kSmallestSplitTolerance ? tolerance : kSmallestSplitTolerance;

    const float mu = std::max(
        {LargestComponent(c[0].d2u + c[1].d2u), LargestComponent(c[2].d2u + c[3].d2u), tol});
    const float mv = std::max(
        {LargestComponent(c[0].d2v + c[2].d2v), LargestComponent(c[1].d2v + c[3].d2v), tol});
    if (mu > tol || mv > tol)
        return mu > mv ? 1 : 2;

    const CFPoint middleU = (DifferenceMidpoint(c[0].d2u, c[2].d2u, c[0].d2uv, c[2].d2uv) +
                             DifferenceMidpoint(c[1].d2u, c[3].d2u, c[1].d2uv, c[3].d2uv)) *
                            0.125f;
    const CFPoint middleV = (DifferenceMidpoint(c[0].d2v, c[1].d2v, c[0].d2uv, c[1].d2uv) +
                             DifferenceMidpoint(c[2].d2v, c[3].d2v, c[2].d2uv, c[3].d2uv)) *
                            0.125f;
    const float tu = LargestComponent(middleU), tv = LargestComponent(middleV);
    // A middle bent equally both ways is still bent: halve it along u.
    if (tu > tol && tu >= tv)
        return 1;
    if (tv > tol)
        return 2;
    return 0;
}

void ElevateCurveDegree(const CFPoint* in, CFPoint* out, int degree) {
    if (degree == 1) {
        const CFPoint p0 = in[0], p1 = in[1];
        out[0] = p0;
        out[1] = (p0 + p1) * 0.5f;
        out[2] = p1;
        return;
    }
    if (degree == 2) {
        const CFPoint p0 = in[0], p1 = in[1], p2 = in[2];
        const CFPoint third0(p0.x / 3.0f, p0.y / 3.0f), third2(p2.x / 3.0f, p2.y / 3.0f);
        out[0] = p0;
        out[1] = third0 + p1 * 0.6666667f;
        out[2] = p1 * 0.6666667f + third2;
        out[3] = p2;
    }
}

void ElevateGridDegree(const CFPoint* in, CFPoint* out, int degree) {
    if (degree != 1 && degree != 2)
        return;
    const int n = degree + 1, m = degree + 2;
    // Rows of the input become the first n rows of out, m points each.
    std::vector<CFPoint> rowsDone(size_t(n) * size_t(m));
    for (int r = 0; r < n; ++r)
        ElevateCurveDegree(in + r * n, rowsDone.data() + r * m, degree);
    CFPoint column[4], elevated[4];
    for (int c = 0; c < m; ++c) {
        for (int r = 0; r < n; ++r)
            column[r] = rowsDone[size_t(r * m + c)];
        ElevateCurveDegree(column, elevated, degree);
        for (int r = 0; r < m; ++r)
            out[r * m + c] = elevated[r];
    }
}

void MapPointsToUnitRect(CFPoint* points, int count, const RECT& rect) {
    // In 64 bits: the edges may lie anywhere in int32.
    const int64_t width = int64_t(rect.right) - rect.left;
    const int64_t height = int64_t(rect.bottom) - rect.top;
    const float sx = width != 0 ? 1.0f / float(width) : 0.0f;
    const float sy = height != 0 ? 1.0f / float(height) : 0.0f;
    for (int i = 0; i < count; ++i) {
        points[i].x = (points[i].x - float(rect.left)) * sx;
        points[i].y = (points[i].y - float(rect.top)) * sy;
    }
}

void MapPointsFromUnitRect(CFPoint* points, int count, const RECT& rect) {
    const float width = float(int64_t(rect.right) - rect.left);
    const float height = float(int64_t(rect.bottom) - rect.top);
    for (int i = 0; i < count; ++i) {
        points[i].x = points[i].x * width + float(rect.left);
        points[i].y = points[i].y * height + float(rect.top);
    }
}

CMeshTolerances MeshTolerancesForQuality(int quality) {
    static constexpr CMeshTolerances kByQuality[] = {
        {3.0f, 0.6f, 0.01f}, {1.5f, 0.3f, 0.005f}, {0.75f, 0.15f, 0.0001f}};
    if (quality < 0 || quality > 2)
        return CMeshTolerances{};
    return kByQuality[quality];
}
