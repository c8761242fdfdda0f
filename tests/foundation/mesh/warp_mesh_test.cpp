/*
 * Builds warp meshes from small control grids and checks their subdivision, texture coordinates,
 * seams and limits. The net and the tolerance are set before Build, and the results are read
 * afterwards. Patches share edges that split into halves, and the crack check walks those edges to
 * learn which vertices may lie on an open side. Results are read in two forms: the build's own
 * vertices with 32-bit indices, and the drawn mesh with 16-bit indices, which continues in further
 * parts when it grows too large.
 */
#include "foundation/geometry/bicubic_patch.h"
#include "foundation/geometry/transform.h"
#include "foundation/mesh/warp_mesh.h"
#include "warp_grids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The net is handed over as a bare pointer, so points must hold at least columns * rows entries.
void Fill(CWarpMesh& mesh, const std::vector<CFPoint>& points, int columns, int rows) {
    mesh.SetNet(points.data(), columns, rows);
}

// Every triangle side in the build's own indices: a mesh without cracks
// has each inner side once in each direction and the others on the border
// of the surface only. The border vertices are the corner rows' and
// columns' vertices with the split points of the border edges.
void ExpectNoCracks(const CWarpMesh& mesh, int patchColumns, int patchRows, const char* what) {
    std::set<int32_t> border;
    const std::vector<WarpEdge>& edges = mesh.Edges();
    std::vector<int32_t> inner;
    const auto addBorder = [&](int32_t edge) {
        border.insert(edges[size_t(edge)].first);
        border.insert(edges[size_t(edge)].second);
        inner.clear();
        mesh.CollectSplitPoints(edge, inner);
        border.insert(inner.begin(), inner.end());
    };
    // Patch edges are numbered with the horizontal ones first, row by row, then the vertical ones.
    // One column and two rows of patches give horizontal edges 0 to 2 and vertical edges from 3
    // on, two per patch row.
    const int horizontal = (patchRows + 1) * patchColumns;
    for (int i = 0; i < patchColumns; ++i) {
        // Edge i lies on the top border and its counterpart on the bottom border; the loop after
        // this one takes the left and right borders.
        addBorder(i);
        addBorder(patchRows * patchColumns + i);
    }
    for (int j = 0; j < patchRows; ++j) {
        addBorder(horizontal + j * (patchColumns + 1));
        addBorder(horizontal + j * (patchColumns + 1) + patchColumns);
    }
    std::map<std::pair<uint32_t, uint32_t>, int> directed;
    const std::vector<uint32_t>& t = mesh.BuildTriangles();
    // A triangle 5, 6, 7 enters the sides 5-6, 6-7 and 7-5. Its neighbour across 6-7 turns the
    // same way and so enters 7-6.
    for (size_t i = 0; i < t.size(); i += 3)
        for (size_t k = 0; k < 3; ++k)
            ++directed[{t[i + k], t[i + (k + 1) % 3]}];
    int open = 0;
    for (const auto& [side, count] : directed) {
        EXPECT_EQ(count, 1) << what << ": side used twice the same way";
        // If one cell splits the side A-B at M and its neighbour does not, A-M and M-B find no
        // opposite. M is then missing from the border set, and the crack is reported.
        if (directed.count({side.second, side.first}))
            continue;
        const bool onBorder =
            border.count(int32_t(side.first)) && border.count(int32_t(side.second));
        open += !onBorder;
        EXPECT_TRUE(onBorder) << what << ": crack along " << side.first << "-" << side.second;
    }
    EXPECT_EQ(open, 0) << what;
}

} // namespace

TEST(WarpMesh, AffineGridIsOnePatchOfTwoTriangles) {
    struct Case {
        const char* what;
        CFPoint ex, ey, origin; // the image of (1, 0), (0, 1) and (0, 0)
    };
    const Case cases[] = {
        {"identity", {1, 0}, {0, 1}, {0, 0}},
        {"sheared and moved", {1, 0.5f}, {-0.25f, 2}, {40, -30}},
        {"rotated", {0.8f, 0.6f}, {-0.6f, 0.8f}, {5, 5}},
    };
    for (const Case& c : cases) {
        for (const float tolerance : {3.0f, 0.75f}) {
            CWarpMesh mesh;
            std::vector<CFPoint> p = Grid(4, 4, 300, 200, [](int, int) { return CFPoint(0, 0); });
            // Maps the even grid through the affine image. For the sheared case the last point
            // (300,200) becomes (40 + 300 - 50, -30 + 150 + 400) = (290,520).
            for (CFPoint& q : p)
                q = c.origin + c.ex * q.x + c.ey * q.y;
            Fill(mesh, p, 4, 4);
            mesh.SetSplitTolerance(tolerance);
            ASSERT_EQ(mesh.Build(), 1);
            EXPECT_EQ(mesh.VertexCount(), 4) << c.what;
            EXPECT_EQ(mesh.TriangleCount(), 2) << c.what;
            // The four vertices are the patch corners row by row, so the last one must be the last
            // grid point, unrounded.
            EXPECT_EQ(mesh.Vertices()[3].position, p[15]) << c.what;
        }
    }
}

TEST(WarpMesh, FinerQualitySplitsMore) {
    // Rows bent by a few units: flat enough at draft quality in places where
    // the best quality still splits.
    const std::vector<CFPoint> p =
        Grid(6, 5, 400, 300, [](int c, int r) { return CFPoint(0, float((c % 2) * 3 + (r % 2))); });
    // From zero, each quality has to beat the one before it, so an equal triangle count fails as
    // well.
    int previous = 0;
    for (int quality : {0, 1, 2}) {
        CWarpMesh mesh;
        Fill(mesh, p, 6, 5);
        mesh.SetSplitTolerance(MeshTolerancesForQuality(quality).split);
        mesh.Build();
        EXPECT_GT(mesh.TriangleCount(), previous) << quality;
        // The predicted count must match the triangles really made, at every quality.
        EXPECT_EQ(mesh.TriangleCount(), mesh.CountTriangles()) << quality;
        previous = mesh.TriangleCount();
    }
}

TEST(WarpMesh, TexCoordsStayLinearAlongEverySplitEdge) {
    const std::vector<CFPoint> p =
        Grid(5, 5, 200, 200, [](int c, int r) { return CFPoint(float(r * r), float(c * c * 2)); });
    CWarpMesh mesh;
    Fill(mesh, p, 5, 5);
    mesh.SetTexCoordRange(0.1f, 0.9f, 0.2f, 0.6f);
    mesh.SetSplitTolerance(0.75f);
    mesh.Build();
    // A 5 x 5 grid has 2 x 2 patches with 9 corner vertices. More than 9 proves that some edge was
    // split, without which the loop below would check nothing.
    ASSERT_GT(mesh.VertexCount(), 9);
    for (const WarpEdge& e : mesh.Edges()) {
        // A negative firstHalf marks an edge that was not split.
        if (e.firstHalf < 0)
            continue;
        const CFPoint a = mesh.BuildVertices()[size_t(e.first)].texCoord;
        const CFPoint b = mesh.BuildVertices()[size_t(e.second)].texCoord;
        // The first half runs from the edge's first vertex to the split point, so its second
        // vertex is that point.
        const CFPoint m =
            mesh.BuildVertices()[size_t(mesh.Edges()[size_t(e.firstHalf)].second)].texCoord;
        // The split point takes the mean of the ends even where the surface itself is bent, so
        // cells on both sides of the edge see the same texture coordinate.
        EXPECT_FLOAT_EQ(m.x, (a.x + b.x) / 2);
        EXPECT_FLOAT_EQ(m.y, (a.y + b.y) / 2);
    }
    // The corner vertices carry the range's ends.
    EXPECT_FLOAT_EQ(mesh.BuildVertices().front().texCoord.x, 0.1f);
    EXPECT_FLOAT_EQ(mesh.BuildVertices().front().texCoord.y, 0.2f);
}

// Two patches stacked by a triple knot: the upper one bent along its rows,
// its bottom row straight, the lower one flat. The upper patch is halved
// twice across u, which puts three points on the shared row; the lower
// patch stays one cell and fans them in.
TEST(WarpMesh, FlatNeighbourTakesInTheSplitPointsOfItsTopEdge) {
    // Rows lie 20 apart, so row 3, which both patches share, is at y = 60. Only the inner points
    // of rows 0 to 2 are moved, by one unit.
    const std::vector<CFPoint> p = Grid(4, 7, 90, 120, [](int c, int r) {
        return CFPoint(0, r < 3 && (c == 1 || c == 2) ? 1.0f : 0.0f);
    });
    CWarpMesh mesh;
    Fill(mesh, p, 4, 7);
    // Seven control rows of a cubic need 7 + 4 = 11 knots. The triple knot at 1 makes the surface
    // meet row 3 and parts the rows into 0 to 3 and 3 to 6.
    mesh.knotsV = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2};
    mesh.SetSplitTolerance(0.75f);
    mesh.Build();
    // With one patch column the horizontal edges are 0, 1 and 2 from top to bottom, so the cell
    // whose bottom is edge 2 is the undivided lower patch.
    const WarpCell* lower = nullptr;
    for (const WarpCell& cell : mesh.Cells())
        if (cell.bottom == 2)
            lower = &cell;
    ASSERT_NE(lower, nullptr);
    std::vector<int32_t> top, others;
    mesh.CollectSplitPoints(lower->top, top);
    for (int32_t side : {lower->left, lower->bottom, lower->right})
        mesh.CollectSplitPoints(side, others);
    // The first halving adds one point to the shared row and the second adds one in each half, 1 +
    // 2 = 3.
    ASSERT_EQ(top.size(), 3u);
    EXPECT_TRUE(others.empty());
    // The lower cell's triangles: those below the shared row (y = 60).
    std::set<uint32_t> used;
    int triangles = 0;
    const std::vector<uint32_t>& t = mesh.BuildTriangles();
    for (size_t i = 0; i < t.size(); i += 3) {
        // The mean y of the three corners decides the side, because corners on the shared row
        // belong to triangles of both patches.
        float y = 0;
        for (size_t k = 0; k < 3; ++k)
            y += mesh.BuildVertices()[t[i + k]].position.y / 3;
        if (y <= 60)
            continue;
        ++triangles;
        used.insert({t[i], t[i + 1], t[i + 2]});
    }
    // Four corners and three split points make a seven-sided outline, which takes 7 - 2 = 5
    // triangles.
    EXPECT_EQ(triangles, 5);
    for (int32_t v : top)
        EXPECT_TRUE(used.count(uint32_t(v))) << v;
    ExpectNoCracks(mesh, 1, 2, "stacked patches");
}

TEST(WarpMesh, RandomGridsHaveNoCracks) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> jitter(-25, 25);
        // Gives 4 to 8 columns and 4 to 6 rows. At 8 columns the points are about 43 apart, so
        // shifts of up to 25 either way can carry neighbours past each other and fold the surface.
        const int columns = 4 + int(seed % 5), rows = 4 + int(seed % 3);
        const std::vector<CFPoint> p = Grid(columns, rows, 300, 240, [&](int, int) {
            return CFPoint(jitter(random), jitter(random));
        });
        CWarpMesh mesh;
        Fill(mesh, p, columns, rows);
        mesh.SetSplitTolerance(seed % 2 ? 0.75f : 3.0f);
        // Every third seed turns this on. Those seeds are both odd and even, so it is tried with
        // each of the two tolerances.
        mesh.SetFineTriangulation(seed % 3 == 0);
        mesh.Build();
        const std::string what = "seed " + std::to_string(seed);
        EXPECT_EQ(mesh.TriangleCount(), mesh.CountTriangles()) << what;
        // More cells than patches means that at least one patch was divided. Seed 7 has 6 columns
        // and 5 rows, hence 3 x 2 patches and at least 7 cells.
        EXPECT_GT(mesh.Cells().size(), size_t((columns - 3) * (rows - 3))) << what;
        ExpectNoCracks(mesh, columns - 3, rows - 3, what.c_str());
    }
}

TEST(WarpMesh, DegenerateNetsGiveDefinedMeshes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        int columns, rows;
        std::vector<CFPoint> points;
        int triangles;
    };
    const auto even = [](int c, int r) {
        return Grid(c, r, 100, 100, [](int, int) { return CFPoint(0, 0); });
    };
    std::vector<CFPoint> withNan = even(4, 4);
    // Index 5 is column 1 of row 1, an inner control point, so looking at the corners alone would
    // not find the NaN.
    withNan[5].x = nan;
    // Scaled coordinates reach 1e38, and the difference to the -3e38 set below exceeds the largest
    // float of about 3.4e38, so intermediate results can overflow.
    std::vector<CFPoint> huge = even(4, 4);
    for (CFPoint& q : huge)
        q = q * 1e36f;
    huge[6].y = -3e38f;
    // The 25 coincident points still form 2 x 2 patches of 2 triangles each, which makes 8. A
    // count of -1 leaves the number open and keeps the other checks.
    const Case cases[] = {
        {"2 x 2 (bilinear)", 2, 2, even(2, 2), 2},
        {"3 x 3", 3, 3, even(3, 3), 2},
        {"3 x 4", 3, 4, even(3, 4), 2},
        {"one column", 1, 4, even(1, 4), 0},
        {"points missing", 4, 4, std::vector<CFPoint>(15, CFPoint(1, 1)), 0},
        {"a NaN point", 4, 4, withNan, 0},
        {"every point at one place", 5, 5, std::vector<CFPoint>(25, CFPoint(7, 7)), 8},
        {"huge coordinates", 4, 4, huge, -1},
    };
    for (const Case& c : cases) {
        CWarpMesh mesh;
        // The fields are set directly because one case has 15 points for a 4 x 4 net, and a bare
        // pointer would hide the shortage.
        mesh.points = c.points;
        mesh.columns = c.columns;
        mesh.rows = c.rows;
        mesh.SetSplitTolerance(0.75f);
        // Build returns 1 for empty results too, so only the triangle count tells them apart.
        EXPECT_EQ(mesh.Build(), 1) << c.what;
        if (c.triangles >= 0) {
            EXPECT_EQ(mesh.TriangleCount(), c.triangles) << c.what;
        }
        EXPECT_EQ(mesh.TriangleCount(), mesh.CountTriangles()) << c.what;
        for (const CFormMeshVertex& v : mesh.Vertices())
            EXPECT_FALSE(std::isnan(v.position.x) || std::isnan(v.position.y)) << c.what;
    }
}

// A net cut finer than 16-bit indices address is drawn in parts, each
// addressing its own vertices, with every triangle kept.
TEST(WarpMesh, MeshesAboveTheIndexRangeAreSplitIntoParts) {
    // The remainders scatter the points by up to 480 across and 720 down on a spacing of 800,
    // without a random generator. At column 1, row 0 the shift is (240,360).
    const std::vector<CFPoint> p = Grid(6, 6, 4000, 4000, [](int c, int r) {
        return CFPoint(float(((c * 7 + r * 3) % 5) * 120), float(((c * 3 + r * 5) % 7) * 120));
    });
    CWarpMesh mesh;
    Fill(mesh, p, 6, 6);
    mesh.SetSplitTolerance(0.2f);
    mesh.Build();
    // Guards the test itself: with fewer vertices there would be nothing to divide into parts.
    ASSERT_GT(mesh.BuildVertices().size(), CFormMesh2D::kMaxVertices);
    ASSERT_FALSE(mesh.Parts().empty());
    // The total takes in the mesh's own triangles as well as those of its parts, so none may be
    // lost or drawn twice.
    EXPECT_EQ(mesh.TotalTriangleCount(), int(mesh.BuildTriangles().size() / 3));
    EXPECT_LE(size_t(mesh.VertexCount()), CFormMesh2D::kMaxVertices);
    for (const CFormMesh2D& part : mesh.Parts()) {
        EXPECT_LE(size_t(part.VertexCount()), CFormMesh2D::kMaxVertices);
        EXPECT_GT(part.TriangleCount(), 0);
    }
    // The bounds cover every part.
    const RECT bounds = mesh.GetBounds(CTransform2D());
    // The expected bounds come from the undivided build vertices, so bounds taken from the first
    // part alone would fall short wherever a later part reaches further out.
    CRoundedBounds expected;
    for (const CFormMeshVertex& v : mesh.BuildVertices())
        expected.Add(v.position);
    EXPECT_EQ(bounds, expected.Get());
}
