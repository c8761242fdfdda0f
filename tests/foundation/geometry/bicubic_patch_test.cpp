/*
 * Checks the functions that turn grids of Bezier control points into patch records, halve those
 * records, decide when to stop halving, raise curve and surface degree, and map points to and from
 * a unit square. A patch record holds four corners, each with a position and second differences,
 * in place of the 16 control points. The expected values come from a separate route: Surface
 * evaluates the control points with Bernstein weights in double precision. Test grids come from
 * MakeGrid with an offset function that bends them in a known way. Piece carries a patch together
 * with its parameter box, so that split results can be compared with the right place on the source
 * surface.
 */
#include "foundation/geometry/bezier_curve.h"
#include "foundation/geometry/bicubic_patch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Points are stored row by row. At takes the row first, although the column count comes first in
// the struct, and it does not check the range.
struct Grid {
    int columns;
    int rows;
    std::vector<CFPoint> points;
    const CFPoint& At(int r, int c) const { return points[size_t(r * columns + c)]; }
};

// Binomial coefficient times t^i (1 - t)^(n - i), in double.
double BernsteinWeight(int n, int i, double t) {
    // After step k the product is a whole binomial coefficient, so the division leaves no
    // remainder: for n = 3 and i = 2 it goes 1, 2, 3.
    double binomial = 1;
    for (int k = 1; k <= i; ++k)
        binomial = binomial * (n - i + k) / k;
    // pow(0, 0) gives 1, so at t = 0 and t = 1 the weight of the matching end point is exactly 1
    // and the others are 0.
    return binomial * std::pow(t, i) * std::pow(1 - t, n - i);
}

// The tensor-product Bezier surface of an (n + 1) x (n + 1) grid at (u, v):
// u runs along the rows (columns index), v down the columns.
CFPoint Surface(const CFPoint* grid, int degree, double u, double v) {
    // Sums are kept in double and rounded to float once at the end, which keeps the reference more
    // exact than the float results it is compared with.
    double x = 0, y = 0;
    for (int r = 0; r <= degree; ++r) {
        for (int c = 0; c <= degree; ++c) {
            // The row index goes with v and the column index with u; swapping them would transpose
            // the surface.
            const double w = BernsteinWeight(degree, r, v) * BernsteinWeight(degree, c, u);
            x += w * grid[r * (degree + 1) + c].x;
            y += w * grid[r * (degree + 1) + c].y;
        }
    }
    return CFPoint(float(x), float(y));
}

// The 16 control points of patch (i, j).
std::vector<CFPoint> PatchControls(const Grid& g, int i, int j) {
    // Neighbouring patches share a line of points, hence the step of 3 and not 4: patch (0, 1)
    // covers columns 3 to 6.
    std::vector<CFPoint> out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            out.push_back(g.At(3 * i + r, 3 * j + c));
    }
    return out;
}

Grid MakeGrid(int columns, int rows, float spacing, CFPoint (*offset)(int r, int c)) {
    Grid g{columns, rows, {}};
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            g.points.push_back(CFPoint(c * spacing, r * spacing) + offset(r, c));
    }
    return g;
}

CFPoint NoOffset(int, int) {
    return CFPoint(0, 0);
}
// Rows bow downward, columns stay straight and evenly spaced.
CFPoint RowBend(int, int c) {
    // The two inner points of a row together weigh 3/4 at its middle, so moving them by 12 bows
    // the row by 9. The second differences in y are 3 (0 - 24 + 12) = -36 at both ends.
    return CFPoint(0, (c == 1 || c == 2) ? 12.0f : 0.0f);
}
CFPoint ColumnBend(int r, int) {
    return CFPoint((r == 1 || r == 2) ? 12.0f : 0.0f, 0);
}
// Straight, evenly spaced edges around a middle pushed down.
CFPoint MiddleBulge(int r, int c) {
    // Only the four inner points move, so the twelve on the border still form straight edges.
    return CFPoint(0, (r == 1 || r == 2) && (c == 1 || c == 2) ? 6.0f : 0.0f);
}
CFPoint Jitter(int r, int c) {
    // The generator is seeded from the position alone, so a given row and column get the same
    // offset in every grid of a run. The sequence a distribution yields may differ between
    // standard libraries, so tests should not expect particular values.
    std::mt19937 rng(uint32_t(r * 131 + c * 7 + 1));
    std::uniform_real_distribution<float> d(-9, 9);
    // Drawn into a variable first because the order in which arguments are evaluated is not fixed,
    // and x and y could otherwise trade places.
    const float dx = d(rng);
    return CFPoint(dx, d(rng));
}

struct NamedGrid {
    const char* name;
    Grid grid;
};

// The jitter grid is spaced by 25 because offsets reach 9 either way; neighbours then stay at
// least 7 apart and the grid does not fold over.
std::vector<NamedGrid> SinglePatches() {
    return {
        {"flat", MakeGrid(4, 4, 10, NoOffset)},
        {"row bend", MakeGrid(4, 4, 10, RowBend)},
        {"column bend", MakeGrid(4, 4, 10, ColumnBend)},
        {"middle bulge", MakeGrid(4, 4, 10, MiddleBulge)},
        {"jitter", MakeGrid(4, 4, 25, Jitter)},
    };
}

void ExpectNear(const CFPoint& actual, const CFPoint& expected, float tolerance,
                const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

// Compares floats exactly, so it suits two routes that must give identical values, not merely
// close ones.
void ExpectNodeEq(const CPatchNode& a, const CPatchNode& b, const std::string& what) {
    EXPECT_EQ(a.position, b.position) << what;
    EXPECT_EQ(a.d2u, b.d2u) << what;
    EXPECT_EQ(a.d2v, b.d2v) << what;
    EXPECT_EQ(a.d2uv, b.d2uv) << what;
}

CBicubicPatch PatchOf(const Grid& g, int i, int j) {
    CBicubicPatch patch{};
    // A non-fatal check, because the fatal ASSERT forms return without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(GetGridPatch(g.points.data(), g.columns, g.rows, i, j, patch));
    return patch;
}

// A second difference here is half the curve's second derivative at that end. Together with the
// two end points, these values fix the cubic completely, which is why a record can do without the
// inner control points.
TEST(BicubicPatch, SecondDifferencesOfCubic) {
    const CFPoint p[4] = {{0, 0}, {1, 2}, {3, 3}, {6, 1}};
    CFPoint start, end;
    CubicStartSecondDiff(p[0], p[1], p[2], p[3], start);
    CubicEndSecondDiff(p[0], p[1], p[2], p[3], end);
    // 3 (P0 - 2 P1 + P2) and 3 (P1 - 2 P2 + P3) by hand.
    EXPECT_EQ(start, CFPoint(3, -3));
    EXPECT_EQ(end, CFPoint(3, -9));
}

TEST(BicubicPatch, HalvingByDifferencesMatchesDeCasteljau) {
    const CFPoint cubics[][4] = {
        {{0, 0}, {1, 2}, {3, 3}, {6, 1}},
        {{10, 10}, {10, 10}, {50, 10}, {50, 10}},
        {{-20, 5}, {40, -30}, {-10, 60}, {30, 0}},
        {{0, 0}, {10, 10}, {20, 20}, {30, 30}},
    };
    for (const auto& p : cubics) {
        CFPoint ds, de;
        CubicStartSecondDiff(p[0], p[1], p[2], p[3], ds);
        CubicEndSecondDiff(p[0], p[1], p[2], p[3], de);
        CFPoint a1, m1, m2, b2, d1s, d1e, d2s, d2e;
        // The middle of a cubic is the mean of its ends minus an eighth of the summed differences.
        // For the first curve the mean is (3, 0.5) and the sum is (6, -12), giving (2.25, 2), the
        // same point that de Casteljau's construction reaches.
        SplitCubicDifferences(p[0], p[3], ds, de, a1, m1, m2, b2, d1s, d1e, d2s, d2e);

        CFPoint first[4], second[4];
        SplitCubicBezier(p, first, second, 0.5f);
        const std::string what = std::to_string(p[1].x) + "," + std::to_string(p[2].y);
        EXPECT_EQ(a1, p[0]) << what;
        EXPECT_EQ(b2, p[3]) << what;
        ExpectNear(m1, first[3], 1e-4f, what);
        // Compared exactly, since the halves must meet in one point; the slightest difference
        // would open a gap between them.
        EXPECT_EQ(m1, m2) << what;
        CFPoint expected;
        CubicStartSecondDiff(first[0], first[1], first[2], first[3], expected);
        ExpectNear(d1s, expected, 1e-4f, what);
        CubicEndSecondDiff(first[0], first[1], first[2], first[3], expected);
        ExpectNear(d1e, expected, 1e-4f, what);
        CubicStartSecondDiff(second[0], second[1], second[2], second[3], expected);
        ExpectNear(d2s, expected, 1e-4f, what);
        CubicEndSecondDiff(second[0], second[1], second[2], second[3], expected);
        ExpectNear(d2e, expected, 1e-4f, what);
    }
}

TEST(BicubicPatch, NodeGridSizeFollowsPatchCount) {
    // The inputs name columns first but the expected sizes name rows first, so {10, 7, 3, 4} means
    // 4 nodes across and 3 down.
    struct Case {
        int columns, rows;
        size_t nodeRows, nodeColumns;
    };
    // The size is (n - 1) / 3 + 1 in each direction: 7 points give 3 nodes, and 5 points give 2
    // with the leftover point unused. A count of zero or less in either direction empties the
    // whole grid.
    const Case cases[] = {
        {4, 4, 2, 2}, {7, 4, 2, 3}, {5, 6, 2, 2}, {10, 7, 3, 4}, {3, 3, 1, 1},
        {1, 1, 1, 1}, {4, 1, 1, 2}, {0, 4, 0, 0}, {4, 0, 0, 0},  {-3, 4, 0, 0},
    };
    for (const Case& c : cases) {
        // The grid has at least one point even where the call below is told zero or a negative
        // count, so the pointer is never null in this loop and the count alone decides.
        const Grid g = MakeGrid(std::max(c.columns, 1), std::max(c.rows, 1), 10, Jitter);
        // Starts with a size that matches none of the cases, to show that FillPatchNodeDerivatives
        // resizes whatever it is given.
        CPatchNodeGrid nodes(5, CPatchNodeRow(2));
        FillPatchNodeDerivatives(nodes, g.points.data(), c.columns, c.rows);
        const std::string what = std::to_string(c.columns) + "x" + std::to_string(c.rows);
        ASSERT_EQ(nodes.size(), c.nodeRows) << what;
        for (size_t i = 0; i < nodes.size(); ++i) {
            ASSERT_EQ(nodes[i].size(), c.nodeColumns) << what;
            for (size_t j = 0; j < nodes[i].size(); ++j)
                EXPECT_EQ(nodes[i][j].position, g.At(int(i) * 3, int(j) * 3)) << what;
        }
    }
    CPatchNodeGrid nodes(2, CPatchNodeRow(2));
    // Good counts with a null pointer empty the grid too, and do not leave old nodes behind.
    FillPatchNodeDerivatives(nodes, nullptr, 4, 4);
    EXPECT_TRUE(nodes.empty());
}

TEST(BicubicPatch, GridTooSmallForCurvesLeavesDifferencesZero) {
    // One row of four points: curves along u exist but no patch row does.
    const Grid g = MakeGrid(4, 1, 10, Jitter);
    CPatchNodeGrid nodes;
    FillPatchNodeDerivatives(nodes, g.points.data(), 4, 1);
    ASSERT_EQ(nodes.size(), 1u);
    for (const CPatchNode& n : nodes[0]) {
        EXPECT_EQ(n.d2u, CFPoint(0, 0));
        EXPECT_EQ(n.d2v, CFPoint(0, 0));
        EXPECT_EQ(n.d2uv, CFPoint(0, 0));
    }
}

// Each node holds the values of the patch it starts, and the last node row
// and column those of the patch that ends there: the node grid must agree
// with the patches built from their own control points.
TEST(BicubicPatch, NodeGridAgreesWithPatchRecords) {
    const Grid grids[] = {MakeGrid(4, 4, 25, Jitter), MakeGrid(10, 7, 25, Jitter),
                          MakeGrid(7, 13, 20, Jitter)};
    for (const Grid& g : grids) {
        CPatchNodeGrid nodes;
        FillPatchNodeDerivatives(nodes, g.points.data(), g.columns, g.rows);
        const int nu = (g.columns - 1) / 3, nv = (g.rows - 1) / 3;
        ASSERT_EQ(nodes.size(), size_t(nv + 1));
        for (int i = 0; i <= nv; ++i) {
            for (int j = 0; j <= nu; ++j) {
                // The last node row and column start no patch, so the index is clamped to the
                // patch that ends there. In the 10 x 7 grid, node (2, 3) is read from patch (1,
                // 2).
                const CBicubicPatch patch = PatchOf(g, std::min(i, nv - 1), std::min(j, nu - 1));
                // Bit 0 of a corner number selects the far end in u and bit 1 the far end in v.
                // Taking the right patch matters because second differences can jump across a
                // shared edge, even though the positions agree.
                const int corner = (i == nv ? 2 : 0) + (j == nu ? 1 : 0);
                ExpectNodeEq(nodes[size_t(i)][size_t(j)], patch.corners[corner],
                             std::to_string(g.columns) + "x" + std::to_string(g.rows) + " node " +
                                 std::to_string(i) + "," + std::to_string(j));
            }
        }
    }
}

TEST(BicubicPatch, GridPatchOutsideGridIsRefused) {
    const Grid g = MakeGrid(7, 4, 10, Jitter);
    CBicubicPatch patch{};
    // A marker that no grid point matches: a refused call must leave the caller's record alone.
    patch.corners[0].position = CFPoint(-1, -1);
    // A 7 x 4 grid holds one row of two patches, so column 2 and row 1 are the first indices past
    // the end.
    for (const auto& [i, j] :
         {std::pair{0, 2}, std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, -1}}) {
        EXPECT_FALSE(GetGridPatch(g.points.data(), 7, 4, i, j, patch)) << i << "," << j;
    }
    EXPECT_FALSE(GetGridPatch(g.points.data(), 3, 3, 0, 0, patch));
    EXPECT_FALSE(GetGridPatch(nullptr, 7, 4, 0, 0, patch));
    EXPECT_EQ(patch.corners[0].position, CFPoint(-1, -1));
    EXPECT_TRUE(GetGridPatch(g.points.data(), 7, 4, 0, 1, patch));
    EXPECT_EQ(patch.corners[0].position, g.At(0, 3));
    EXPECT_EQ(patch.corners[3].position, g.At(3, 6));
}

// A patch and its parameter box [u0, u1] x [v0, v1] on the source patch.
struct Piece {
    CBicubicPatch patch;
    // Repeated halving of 0..1 gives fractions that a double holds exactly, so these bounds gather
    // no rounding error.
    double u0, u1, v0, v1;
};

void CheckCornersOnSurface(const Piece& piece, const std::vector<CFPoint>& controls,
                           float tolerance, const std::string& what) {
    const double us[2] = {piece.u0, piece.u1}, vs[2] = {piece.v0, piece.v1};
    for (int k = 0; k < 4; ++k) {
        // Corner 1 lies at (u1, v0) and corner 2 at (u0, v1), the same numbering as in the patch
        // record.
        const CFPoint expected = Surface(controls.data(), 3, us[k & 1], vs[k >> 1]);
        ExpectNear(piece.patch.corners[k].position, expected, tolerance,
                   what + " corner " + std::to_string(k) + " at " + std::to_string(us[k & 1]) +
                       "," + std::to_string(vs[k >> 1]));
    }
}

// Halving in every order reaches the surface's points at the dyadic
// parameters: the corners reproduce the control points, the edges the
// boundary curves, the inside the surface.
TEST(BicubicPatch, HalvesLieOnTheSurface) {
    std::vector<std::pair<std::string, std::vector<CFPoint>>> sources;
    for (const NamedGrid& n : SinglePatches())
        sources.emplace_back(n.name, n.grid.points);
    const Grid big = MakeGrid(10, 7, 30, Jitter);
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 3; ++j)
            sources.emplace_back("patch " + std::to_string(i) + "," + std::to_string(j),
                                 PatchControls(big, i, j));
    }

    for (const auto& [name, controls] : sources) {
        CBicubicPatch root{};
        ASSERT_TRUE(GetGridPatch(controls.data(), 4, 4, 0, 0, root));
        // The corners are control points 0, 3, 12 and 15 of the 4 x 4 block, copied without
        // arithmetic and so compared exactly.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(root.corners[k].position, controls[size_t((k >> 1) * 12 + (k & 1) * 3)]);

        // Three halvings along each direction, in the order u v u v u v.
        std::vector<Piece> pieces = {{root, 0, 1, 0, 1}};
        // Six levels double the pieces up to 64, each covering an eighth of the range in both
        // directions. Corners are checked after every level, so a failure shows the step at which
        // it starts.
        for (int level = 0; level < 6; ++level) {
            std::vector<Piece> next;
            for (const Piece& p : pieces) {
                // Both halves begin as full copies, so they inherit the parameter range of the
                // direction that is not split.
                Piece a = p, b = p;
                if (level % 2 == 0) {
                    SplitPatchU(p.patch, a.patch, b.patch);
                    a.u1 = b.u0 = (p.u0 + p.u1) / 2;
                } else {
                    SplitPatchV(p.patch, a.patch, b.patch);
                    a.v1 = b.v0 = (p.v0 + p.v1) / 2;
                }
                next.push_back(a);
                next.push_back(b);
            }
            pieces = next;
            for (const Piece& p : pieces)
                CheckCornersOnSurface(p, controls, 2e-3f, name);
        }
    }
}

TEST(BicubicPatch, SplitWritesIntoItsOwnInput) {
    const CBicubicPatch root = PatchOf(MakeGrid(4, 4, 25, Jitter), 0, 0);
    CBicubicPatch first{}, second{};
    SplitPatchU(root, first, second);
    CBicubicPatch inPlace = root, other{};
    // The input doubles as the first half. Storing a result before all of the input has been read
    // would spoil the second half.
    SplitPatchU(inPlace, inPlace, other);
    for (int k = 0; k < 4; ++k) {
        ExpectNodeEq(inPlace.corners[k], first.corners[k], "u first " + std::to_string(k));
        ExpectNodeEq(other.corners[k], second.corners[k], "u second " + std::to_string(k));
    }
    SplitPatchV(root, first, second);
    inPlace = root;
    // Here the input doubles as the second half instead, so the two calls cover both positions in
    // which a caller may reuse its patch.
    SplitPatchV(inPlace, other, inPlace);
    for (int k = 0; k < 4; ++k) {
        ExpectNodeEq(other.corners[k], first.corners[k], "v first " + std::to_string(k));
        ExpectNodeEq(inPlace.corners[k], second.corners[k], "v second " + std::to_string(k));
    }
}

TEST(BicubicPatch, SplitTestPicksTheBentDirection) {
    struct Case {
        const char* name;
        CFPoint (*offset)(int, int);
        float tolerance;
        int expected;
    };
    // The result is 0 for no split, 1 for halving along u and 2 for halving along v. The bent
    // grids bow by 9 in one direction and stay straight in the other, well over both tolerances
    // tried, so the direction is clear.
    const Case cases[] = {
        {"flat", NoOffset, 0.3f, 0},
        {"flat", NoOffset, 2.0f, 0},
        {"flat", NoOffset, 1e-6f, 0},
        {"row bend", RowBend, 0.3f, 1},
        {"row bend", RowBend, 2.0f, 1},
        {"column bend", ColumnBend, 0.3f, 2},
        {"column bend", ColumnBend, 2.0f, 2},
        // The middle bulges 9/16 x 6 = 3.4 with straight edges: as bent
        // along u as along v, and still to be split.
        {"middle bulge", MiddleBulge, 2.0f, 1},
        {"middle bulge", MiddleBulge, 4.0f, 0},
    };
    for (const Case& c : cases) {
        const CBicubicPatch patch = PatchOf(MakeGrid(4, 4, 10, c.offset), 0, 0);
        EXPECT_EQ(PatchSplitTest(patch, c.tolerance), c.expected)
            << c.name << " at " << c.tolerance;
    }
}

TEST(BicubicPatch, SplitTestStopsWhereSplittingCannotEnd) {
    // Differences of 1e-5 pixels: not worth a split whatever is asked.
    CFPoint (*tiny)(int, int) = [](int r, int c) {
        return CFPoint(0, (c == 1 || c == 2) && r >= 0 ? 1e-5f : 0.0f);
    };
    const CBicubicPatch slight = PatchOf(MakeGrid(4, 4, 1, tiny), 0, 0);
    const CBicubicPatch bent = PatchOf(MakeGrid(4, 4, 10, RowBend), 0, 0);
    // No patch with some bend could satisfy these tolerances, and a caller that splits until it
    // gets 0 would go on without end. The nearly flat patch must therefore answer 0, while the
    // bent one still asks for a split.
    for (const float tolerance : {0.0f, -1.0f, -kInf, kNaN}) {
        EXPECT_EQ(PatchSplitTest(slight, tolerance), 0) << tolerance;
        EXPECT_EQ(PatchSplitTest(bent, tolerance), 1) << tolerance;
    }
    // Halving does not remove a NaN or an infinity, so a patch holding one has to count as
    // finished. One bad component is enough, be it in a corner's difference or in a position.
    for (const float bad : {kNaN, kInf}) {
        CBicubicPatch broken = bent;
        broken.corners[3].d2uv.x = bad;
        EXPECT_EQ(PatchSplitTest(broken, 0.3f), 0) << bad;
        broken = bent;
        broken.corners[1].position.y = bad;
        EXPECT_EQ(PatchSplitTest(broken, 0.3f), 0) << bad;
    }
}

TEST(BicubicPatch, ToleranceDefaultsAreTheProgramsStartingValues) {
    const CMeshTolerances defaults;
    // The subdivision test below takes its two tolerances from these defaults, so changing them
    // also changes what that test covers.
    EXPECT_EQ(defaults.split, 2.0f);
    EXPECT_EQ(defaults.split2, 0.3f);
    EXPECT_EQ(defaults.minimum, 0.0002f);
}

struct Leaves {
    std::vector<Piece> pieces;
    bool tooDeep = false;
};

// Splits depth first in the direction PatchSplitTest asks for and collects the pieces that need no
// further split. The source patch must be passed with its full box, because the boxes of the
// leaves are derived from it.
void Subdivide(const Piece& p, float tolerance, int depth, Leaves& out) {
    // Halving a curve cuts its largest second difference to a quarter or less; the row bend's 36
    // is below 0.3 after four halvings. A depth of 24 therefore points to a split that does not
    // end, and it is recorded for the caller to report.
    if (depth > 24) {
        out.tooDeep = true;
        return;
    }
    const int split = PatchSplitTest(p.patch, tolerance);
    if (split == 0) {
        out.pieces.push_back(p);
        return;
    }
    Piece a = p, b = p;
    if (split == 1) {
        SplitPatchU(p.patch, a.patch, b.patch);
        a.u1 = b.u0 = (p.u0 + p.u1) / 2;
    } else {
        SplitPatchV(p.patch, a.patch, b.patch);
        a.v1 = b.v0 = (p.v0 + p.v1) / 2;
    }
    Subdivide(a, tolerance, depth + 1, out);
    Subdivide(b, tolerance, depth + 1, out);
}

// Subdividing until the test says 0 tiles the patch with pieces whose edges
// bow by at most tolerance / 8 and whose middle lies within 9/8 tolerance of
// the mean of its corners, on both axes.
TEST(BicubicPatch, SubdivisionAtQualitySettingsStaysWithinTolerance) {
    std::vector<std::pair<std::string, std::vector<CFPoint>>> sources;
    for (const NamedGrid& n : SinglePatches())
        sources.emplace_back(n.name, n.grid.points);
    // A strongly bent patch: a quarter of a ring.
    std::vector<CFPoint> ring;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Rows differ in radius, from 100 to 190, and columns in angle, in steps of 30 degrees
            // from 0 to 90. These are control points, so the surface follows the ring only
            // roughly, which is enough for a strong bend.
            const double radius = 100 + 30 * r, a = c * 3.14159265 / 6;
            ring.emplace_back(float(radius * std::cos(a)), float(radius * std::sin(a)));
        }
    }
    sources.emplace_back("ring", ring);

    for (const auto& [name, controls] : sources) {
        CBicubicPatch root{};
        ASSERT_TRUE(GetGridPatch(controls.data(), 4, 4, 0, 0, root));
        size_t coarseCount = 0;
        // The coarse tolerance has to come first, since its piece count is the lower limit for the
        // finer one.
        for (const float tolerance : {CMeshTolerances().split, CMeshTolerances().split2}) {
            Leaves leaves;
            Subdivide({root, 0, 1, 0, 1}, tolerance, 0, leaves);
            const std::string what = name + " at " + std::to_string(tolerance);
            ASSERT_FALSE(leaves.tooDeep) << what;
            // Adding up the parameter areas shows lost or doubled pieces: leaves that tile the
            // patch sum to 1.
            double area = 0;
            for (const Piece& p : leaves.pieces) {
                area += (p.u1 - p.u0) * (p.v1 - p.v0);
                CheckCornersOnSurface(p, controls, 2e-3f, what);
                const CFPoint* c[4] = {&p.patch.corners[0].position, &p.patch.corners[1].position,
                                       &p.patch.corners[2].position, &p.patch.corners[3].position};
                const double um = (p.u0 + p.u1) / 2, vm = (p.v0 + p.v1) / 2;
                // At the tolerance of 2 an edge may bow by 0.25, and at 0.3 by 0.0375. The added
                // 2e-3 is room for float rounding, the same as for the corner check.
                const float edgeBow = tolerance / 8 + 2e-3f;
                ExpectNear(Surface(controls.data(), 3, um, p.v0), (*c[0] + *c[1]) * 0.5f, edgeBow,
                           what + " top");
                ExpectNear(Surface(controls.data(), 3, um, p.v1), (*c[2] + *c[3]) * 0.5f, edgeBow,
                           what + " bottom");
                ExpectNear(Surface(controls.data(), 3, p.u0, vm), (*c[0] + *c[2]) * 0.5f, edgeBow,
                           what + " left");
                ExpectNear(Surface(controls.data(), 3, p.u1, vm), (*c[1] + *c[3]) * 0.5f, edgeBow,
                           what + " right");
                // The middle may be off by more than an edge, up to 2.25 at the tolerance of 2,
                // because bends along u and v and the bulge between them add up.
                ExpectNear(Surface(controls.data(), 3, um, vm),
                           (*c[0] + *c[1] + *c[2] + *c[3]) * 0.25f, tolerance * 9 / 8 + 2e-3f,
                           what + " middle");
            }
            EXPECT_NEAR(area, 1.0, 1e-12) << what;
            // Zero means not yet set; that works because a finished subdivision has at least one
            // piece.
            if (coarseCount == 0)
                coarseCount = leaves.pieces.size();
            else
                EXPECT_GE(leaves.pieces.size(), coarseCount) << what;
        }
    }
}

TEST(BicubicPatch, ElevatedCurveIsTheSameCurve) {
    const CFPoint line[2] = {{0, 0}, {4, 8}};
    CFPoint out[4];
    ElevateCurveDegree(line, out, 1);
    EXPECT_EQ(out[0], CFPoint(0, 0));
    EXPECT_EQ(out[1], CFPoint(2, 4));
    EXPECT_EQ(out[2], CFPoint(4, 8));

    const CFPoint quad[3] = {{0, 0}, {3, 6}, {9, 0}};
    // The new inner points lie two thirds of the way from an end towards the old middle point: (0
    // + 2 x 3) / 3 = 2 and (0 + 2 x 6) / 3 = 4 for the first, (2 x 3 + 9) / 3 = 5 and 4 for the
    // second.
    ElevateCurveDegree(quad, out, 2);
    EXPECT_EQ(out[0], CFPoint(0, 0));
    ExpectNear(out[1], CFPoint(2, 4), 1e-5f, "first handle");
    ExpectNear(out[2], CFPoint(5, 4), 1e-5f, "second handle");
    EXPECT_EQ(out[3], CFPoint(9, 0));

    const CFPoint wild[3] = {{-40, 17}, {250, -90}, {13, 66}};
    ElevateCurveDegree(wild, out, 2);
    // A step of 0.125 is exact in binary, so the loop does reach t = 1 and checks the end point.
    for (double t = 0; t <= 1.0; t += 0.125) {
        double x = 0, y = 0, ex = 0, ey = 0;
        for (int i = 0; i < 3; ++i) {
            x += BernsteinWeight(2, i, t) * wild[i].x;
            y += BernsteinWeight(2, i, t) * wild[i].y;
        }
        for (int i = 0; i < 4; ++i) {
            ex += BernsteinWeight(3, i, t) * out[i].x;
            ey += BernsteinWeight(3, i, t) * out[i].y;
        }
        EXPECT_NEAR(ex, x, 1e-4) << t;
        EXPECT_NEAR(ey, y, 1e-4) << t;
    }
}

TEST(BicubicPatch, OtherDegreesAreNotElevated) {
    const CFPoint in[16] = {};
    for (const int degree : {0, 3, -1, 7}) {
        // Room for 5 x 5 points, which is what raising a 4 x 4 grid would need, so a wrongly
        // accepted degree 3 shows as changed markers and not as a write past the array.
        CFPoint out[25];
        for (CFPoint& p : out)
            p = CFPoint(99, 99);
        ElevateCurveDegree(in, out, degree);
        ElevateGridDegree(in, out, degree);
        for (const CFPoint& p : out)
            EXPECT_EQ(p, CFPoint(99, 99)) << degree;
    }
}

TEST(BicubicPatch, ElevatedGridIsTheSameSurface) {
    for (const int degree : {1, 2}) {
        // n and m are the points per side before and after: 2 to 3 for degree 1, and 3 to 4 for
        // degree 2.
        const int n = degree + 1, m = degree + 2;
        std::vector<CFPoint> in;
        for (int i = 0; i < n * n; ++i)
            in.push_back(CFPoint(float(i * 10 % 7) * 9 - 20, float(i * i % 5) * 11 + i));
        // Filled with NaN so that an entry left unwritten spoils each surface sum, even where its
        // weight is 0, and fails the comparison.
        std::vector<CFPoint> out(size_t(m * m), CFPoint(kNaN, kNaN));
        ElevateGridDegree(in.data(), out.data(), degree);
        // The corners must come through unchanged; the four exact checks also confirm the row
        // length m of the output.
        EXPECT_EQ(out[0], in[0]);
        EXPECT_EQ(out[size_t(m - 1)], in[size_t(n - 1)]);
        EXPECT_EQ(out[size_t(m * (m - 1))], in[size_t(n * (n - 1))]);
        EXPECT_EQ(out[size_t(m * m - 1)], in[size_t(n * n - 1)]);
        for (double u = 0; u <= 1.0; u += 0.25) {
            for (double v = 0; v <= 1.0; v += 0.25) {
                ExpectNear(Surface(out.data(), m - 1, u, v), Surface(in.data(), n - 1, u, v), 1e-4f,
                           "degree " + std::to_string(degree));
            }
        }
    }
}

TEST(BicubicPatch, UnitRectMapping) {
    CFPoint points[3] = {{60, 45}, {10, 20}, {110, 70}};
    // The points are replaced in place: (60 - 10) / 100 and (45 - 20) / 50 both give 0.5. Mapping
    // back into another rectangle turns that into -100 + 0.5 x 200 = 0 and 0.5 x 10 = 5.
    MapPointsToUnitRect(points, 3, RECT{10, 20, 110, 70});
    EXPECT_EQ(points[0], CFPoint(0.5f, 0.5f));
    EXPECT_EQ(points[1], CFPoint(0, 0));
    EXPECT_EQ(points[2], CFPoint(1, 1));
    MapPointsFromUnitRect(points, 3, RECT{-100, 0, 100, 10});
    EXPECT_EQ(points[0], CFPoint(0, 5));
    EXPECT_EQ(points[1], CFPoint(-100, 0));
    EXPECT_EQ(points[2], CFPoint(100, 10));
}

TEST(BicubicPatch, UnitRectRoundTrip) {
    const RECT rects[] = {{0, 0, 1, 1},
                          {10, 20, 110, 70},
                          {-300, -50, -20, 400},
                          {5, 5, 6, 900},
                          {-100000, -3, 250000, 7}};
    // Several points lie far outside some of the rectangles, so clamping to 0..1 would break the
    // round trip.
    const CFPoint original[] = {{0, 0}, {37.5f, -12.25f}, {-299, 401}, {6, 5.5f}, {1e4f, 2}};
    for (const RECT& r : rects) {
        CFPoint points[5];
        std::copy(std::begin(original), std::end(original), points);
        MapPointsToUnitRect(points, 5, r);
        MapPointsFromUnitRect(points, 5, r);
        for (int i = 0; i < 5; ++i) {
            // Float error grows with the size of the numbers, so the allowance follows the largest
            // coordinate involved, with 1 as its least value. The rectangle reaching 250000 is
            // allowed 2.5.
            const float scale = std::max({1.0f, std::fabs(original[i].x), std::fabs(original[i].y),
                                          float(std::abs(r.left)), float(std::abs(r.right)),
                                          float(std::abs(r.top)), float(std::abs(r.bottom))});
            ExpectNear(points[i], original[i], scale * 1e-5f,
                       "rect " + std::to_string(r.left) + " point " + std::to_string(i));
        }
    }
}

TEST(BicubicPatch, ZeroSizeRectMapsOntoItsEdge) {
    struct Case {
        RECT rect;
        CFPoint expected;
    };
    // A side of length 0 cannot be divided by, so that coordinate becomes 0 while the other is
    // mapped as usual: (45 - 20) / 50 = 0.5 in the first case.
    const Case cases[] = {
        {{10, 20, 10, 70}, {0, 0.5f}},
        {{10, 20, 110, 20}, {0.5f, 0}},
        {{10, 20, 10, 20}, {0, 0}},
    };
    for (const Case& c : cases) {
        CFPoint p(60, 45);
        MapPointsToUnitRect(&p, 1, c.rect);
        EXPECT_EQ(p, c.expected) << c.rect.left << "," << c.rect.top;
        MapPointsFromUnitRect(&p, 1, c.rect);
        // Only finiteness is asked for, because a collapsed side has lost the original coordinate.
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
}

TEST(BicubicPatch, WidestRectStaysFinite) {
    CFPoint p(0, 0);
    // The width is 2^32 - 1, which does not fit in an int, so subtracting the sides as integers
    // would overflow. Zero lies in the middle of the range and maps to about 0.5.
    MapPointsToUnitRect(&p, 1, RECT{INT_MIN, INT_MIN, INT_MAX, INT_MAX});
    EXPECT_NEAR(p.x, 0.5f, 1e-6f);
    EXPECT_NEAR(p.y, 0.5f, 1e-6f);
    MapPointsFromUnitRect(&p, 1, RECT{INT_MIN, INT_MIN, INT_MAX, INT_MAX});
    // Floats just below and above 2^31 are 128 and 256 apart, so rounding alone can move the
    // result by hundreds, and a tight tolerance would not hold.
    EXPECT_NEAR(p.x, 0.0f, 512.0f);
    EXPECT_NEAR(p.y, 0.0f, 512.0f);
}

} // namespace
