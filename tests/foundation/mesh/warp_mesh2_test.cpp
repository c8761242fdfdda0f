// The grid-range warp mesh: straight grids of any size are one cell, the
// split arithmetic of a piece, the chord of a closed row, a 4 x 4 piece
// handed to the patch subdivision, a crack-free bent grid, and a grid
// dense enough to outgrow 16-bit indices drawn in parts.
#include "foundation/mesh/warp_mesh2.h"
#include "warp_grids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

CFPoint NoBend(int, int) {
    return CFPoint(0, 0);
}

// A piece over points as the root of a build holds it.
WarpGridRange Piece(const std::vector<CFPoint>& points, int columns, int rows) {
    WarpGridRange range;
    range.intervalsU = columns - 1;
    range.intervalsV = rows - 1;
    range.points = points.data();
    range.rowValues.assign(size_t(rows), WarpRangeLine{});
    range.columnValues.assign(size_t(columns), WarpRangeLine{});
    range.uFirst = 0.2f;
    range.uLast = 0.8f;
    range.vFirst = 0.1f;
    range.vLast = 0.5f;
    return range;
}

// Every side of a triangle that no other triangle shares runs along the
// border of the whole grid: no crack opens inside.
void ExpectNoCracks(const CWarpMesh2& mesh) {
    std::set<int32_t> border;
    std::vector<int32_t> inner;
    for (int32_t edge = 0; edge < 4; ++edge) {
        border.insert(mesh.Edges()[size_t(edge)].first);
        border.insert(mesh.Edges()[size_t(edge)].second);
        inner.clear();
        mesh.CollectSplitPoints(edge, inner);
        border.insert(inner.begin(), inner.end());
    }
    std::map<std::pair<uint32_t, uint32_t>, int> directed;
    const std::vector<uint32_t>& t = mesh.BuildTriangles();
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        for (size_t k = 0; k < 3; ++k)
            ++directed[{t[i + k], t[i + (k + 1) % 3]}];
    for (const auto& [side, count] : directed) {
        EXPECT_EQ(count, 1);
        if (directed.count({side.second, side.first}))
            continue;
        EXPECT_TRUE(border.count(int32_t(side.first)) && border.count(int32_t(side.second)))
            << "crack along " << side.first << "-" << side.second;
    }
}

} // namespace

TEST(WarpMesh2, StraightGridOfAnySizeIsOneCell) {
    const struct {
        int columns, rows;
        CFPoint ex, ey;
    } cases[] = {
        {4, 4, {1, 0}, {0, 1}},
        {5, 5, {1, 0}, {0, 1}},
        {7, 5, {0.8f, 0.6f}, {-0.6f, 0.8f}},
        {40, 30, {1, 0.5f}, {-0.25f, 2}},
        {200, 3 + 1, {1, 0}, {0, 1}},
    };
    for (const auto& c : cases) {
        std::vector<CFPoint> p = Grid(c.columns, c.rows, 300, 200, NoBend);
        for (CFPoint& q : p)
            q = c.ex * q.x + c.ey * q.y;
        CWarpMesh2 mesh;
        mesh.SetNet(p.data(), c.columns, c.rows);
        mesh.SetFineTriangulation(1);
        ASSERT_EQ(mesh.Build(), 1);
        EXPECT_EQ(mesh.Cells().size(), 1u) << c.columns << " x " << c.rows;
        EXPECT_EQ(mesh.VertexCount(), 4) << c.columns << " x " << c.rows;
        EXPECT_EQ(mesh.TriangleCount(), 2) << c.columns << " x " << c.rows;
        EXPECT_EQ(mesh.Vertices()[3].position, p.back());
    }
}

// 5 points per row split at a = 4 into 3 + 3 intervals, the junction of
// each row at (P1 + 4 P2 + P3) / 6 and u halfway; 6 points per row into 3
// + 4 intervals, u a third of the way.
TEST(WarpMesh2, SplitAcrossUWorkedValues) {
    const std::vector<CFPoint> five =
        Grid(5, 5, 40, 40, [](int c, int r) { return CFPoint(float(r * c), float(c * c)); });
    WarpGridRange piece = Piece(five, 5, 5);
    WarpGridRange first, second;
    ASSERT_TRUE(CWarpMesh2::SplitRangePointsAcrossU(piece, first, second));
    EXPECT_EQ(first.intervalsU, 3);
    EXPECT_EQ(second.intervalsU, 3);
    EXPECT_EQ(first.intervalsV, 4);
    EXPECT_FLOAT_EQ(first.uLast, 0.5f);
    EXPECT_FLOAT_EQ(second.uFirst, 0.5f);
    EXPECT_FLOAT_EQ(first.uFirst, 0.2f);
    EXPECT_FLOAT_EQ(second.uLast, 0.8f);
    for (int j = 0; j < 5; ++j) {
        const CFPoint p1 = piece.At(1, j), p2 = piece.At(2, j), p3 = piece.At(3, j);
        const CFPoint junction = (p1 + p2 * 4.0f + p3) / 6.0f;
        EXPECT_NEAR(first.At(3, j).x, junction.x, 1e-4f) << j;
        EXPECT_NEAR(first.At(3, j).y, junction.y, 1e-4f) << j;
        EXPECT_EQ(second.At(0, j), first.At(3, j)) << j;
        EXPECT_EQ(first.At(0, j), piece.At(0, j));
        EXPECT_EQ(first.At(1, j), piece.At(1, j));
        EXPECT_EQ(second.At(3, j), piece.At(4, j));
        const CFPoint l = (p1 + p2 * 2.0f) / 3.0f, r = (p2 * 2.0f + p3) / 3.0f;
        EXPECT_NEAR(first.At(2, j).x, l.x, 1e-4f);
        EXPECT_NEAR(second.At(1, j).y, r.y, 1e-4f);
    }
    const std::vector<CFPoint> six = Grid(6, 4, 50, 30, NoBend);
    WarpGridRange wide = Piece(six, 6, 4);
    ASSERT_TRUE(CWarpMesh2::SplitRangePointsAcrossU(wide, first, second));
    EXPECT_EQ(first.intervalsU, 3);
    EXPECT_EQ(second.intervalsU, 4);
    EXPECT_FLOAT_EQ(first.uLast, 0.2f + (0.8f - 0.2f) / 3.0f);
    // Across v the same arithmetic runs down the columns.
    const std::vector<CFPoint> tall = Grid(4, 6, 30, 50, NoBend);
    WarpGridRange column = Piece(tall, 4, 6);
    ASSERT_TRUE(CWarpMesh2::SplitRangePointsAcrossV(column, first, second));
    EXPECT_EQ(first.intervalsV, 3);
    EXPECT_EQ(second.intervalsV, 4);
    EXPECT_FLOAT_EQ(first.vLast, 0.1f + (0.5f - 0.1f) / 3.0f);
    // Too few intervals to split: nothing.
    WarpGridRange small = Piece(tall, 4, 6);
    EXPECT_FALSE(CWarpMesh2::SplitRangePointsAcrossU(small, first, second));
}

// A half knows its rows are straight from the parent: the bound is taken,
// nothing measured again.
TEST(WarpMesh2, HalvesInheritTheRowBounds) {
    const std::vector<CFPoint> p =
        Grid(7, 4, 60, 30, [](int c, int) { return CFPoint(0, float((c - 3) * (c - 3))); });
    WarpGridRange piece = Piece(p, 7, 4);
    EXPECT_TRUE(CWarpMesh2::IsRangeCurved(piece, 0.3f));
    WarpGridRange first, second;
    ASSERT_TRUE(CWarpMesh2::SplitRangePointsAcrossU(piece, first, second));
    // The test stopped at the first curved row: that one carries its value
    // into both halves as a bound, the others are still unknown.
    EXPECT_FLOAT_EQ(piece.rowValues[0].bound, 9.0f);
    for (const WarpGridRange* half : {&first, &second}) {
        for (size_t j = 0; j < half->rowValues.size(); ++j) {
            EXPECT_EQ(half->rowValues[j].bound, piece.rowValues[j].bound) << j;
            EXPECT_EQ(half->rowValues[j].value, -1.0f) << j;
        }
    }
    // The columns left of the split keep their pairs; the two new ones
    // start unknown.
    ASSERT_EQ(first.columnValues.size(), 5u);
    EXPECT_EQ(first.columnValues[0].value, piece.columnValues[0].value);
    EXPECT_EQ(first.columnValues[3].bound, -1.0f);
    EXPECT_EQ(first.columnValues[4].bound, -1.0f);
}

// A row whose ends meet is measured against the chord to its middle point.
TEST(WarpMesh2, ClosedRowTakesTheChordToItsMiddle) {
    const struct {
        const char* what;
        float offLine;
        bool curved;
    } cases[] = {{"folded back on a line", 0.0f, false}, {"a loop", 8.0f, true}};
    for (const auto& c : cases) {
        // Rows out along x and back again; the loop bulges in y on the way back.
        std::vector<CFPoint> p;
        for (int r = 0; r < 4; ++r) {
            const float y = float(r) * 100;
            for (const CFPoint q : {CFPoint(0, y), CFPoint(10, y), CFPoint(20, y),
                                    CFPoint(10, y + c.offLine), CFPoint(0, y)})
                p.push_back(q);
        }
        WarpGridRange piece = Piece(p, 5, 4);
        EXPECT_EQ(CWarpMesh2::IsRangeCurved(piece, 0.3f), c.curved) << c.what;
        EXPECT_GE(piece.rowValues[0].value, 0.3f) << c.what;
    }
}

// A curved 4 x 4 grid is one Bezier patch: the same subdivision as the
// plain warp mesh makes of it.
TEST(WarpMesh2, CurvedFourByFourIsThePatchSubdivision) {
    const std::vector<CFPoint> p = Grid(4, 4, 200, 200, [](int c, int r) {
        return CFPoint(float(r == 1 || r == 2 ? 30 : 0), float(c == 1 ? -25 : 0));
    });
    CWarpMesh2 fine;
    fine.SetNet(p.data(), 4, 4);
    fine.SetSplitTolerance(0.5f);
    fine.SetFineTriangulation(1);
    fine.Build();
    CWarpMesh plain;
    plain.SetNet(p.data(), 4, 4);
    plain.SetSplitTolerance(0.5f);
    plain.SetFineTriangulation(1);
    plain.Build();
    ASSERT_GT(fine.VertexCount(), 4);
    ASSERT_EQ(fine.VertexCount(), plain.VertexCount());
    ASSERT_EQ(fine.TriangleCount(), plain.TriangleCount());
    for (int i = 0; i < fine.VertexCount(); ++i) {
        EXPECT_NEAR(fine.Vertices()[size_t(i)].position.x, plain.Vertices()[size_t(i)].position.x,
                    1e-3f);
        EXPECT_NEAR(fine.Vertices()[size_t(i)].position.y, plain.Vertices()[size_t(i)].position.y,
                    1e-3f);
    }
}

TEST(WarpMesh2, BentGridHasNoCracksAndLinearCorners) {
    const std::vector<CFPoint> p = Grid(23, 17, 400, 300, [](int c, int r) {
        return CFPoint(12 * std::sin(float(r) * 0.5f), 9 * std::cos(float(c) * 0.4f));
    });
    CWarpMesh2 mesh;
    mesh.SetNet(p.data(), 23, 17);
    mesh.SetTexCoordRange(0.1f, 0.9f, 0.2f, 0.6f);
    mesh.SetRangeTolerance(0.3f);
    mesh.SetSplitTolerance(0.75f);
    mesh.SetFineTriangulation(1);
    mesh.Build();
    ASSERT_GT(mesh.Cells().size(), 10u);
    EXPECT_EQ(int64_t(mesh.BuildTriangles().size() / 3), mesh.CountTriangles());
    ExpectNoCracks(mesh);
    const auto& v = mesh.BuildVertices();
    EXPECT_EQ(v[0].position, p.front());
    EXPECT_EQ(v[3].position, p.back());
    EXPECT_EQ(v[1].texCoord, CFPoint(0.9f, 0.2f));
    EXPECT_EQ(v[2].texCoord, CFPoint(0.1f, 0.6f));
    for (const CFormMeshVertex& vertex : v) {
        EXPECT_GE(vertex.texCoord.x, 0.1f - 1e-6f);
        EXPECT_LE(vertex.texCoord.x, 0.9f + 1e-6f);
        EXPECT_GE(vertex.texCoord.y, 0.2f - 1e-6f);
        EXPECT_LE(vertex.texCoord.y, 0.6f + 1e-6f);
    }
}

// More vertices than 16-bit indices reach: the mesh is drawn in parts,
// every triangle once, every index inside its part.
TEST(WarpMesh2, DenseGridPastSixteenBitIndicesIsDrawnInParts) {
    const int n = 260;
    const std::vector<CFPoint> p = Grid(n, n, 2000, 2000, [](int c, int r) {
        return CFPoint(6 * std::sin(float(r) * 1.3f + float(c)), 6 * std::cos(float(c) * 1.7f));
    });
    CWarpMesh2 mesh;
    mesh.SetNet(p.data(), n, n);
    mesh.SetRangeTolerance(0.15f);
    mesh.SetSplitTolerance(0.5f);
    mesh.SetFineTriangulation(1);
    mesh.Build();
    ASSERT_GT(mesh.BuildVertices().size(), CFormMesh2D::kMaxVertices);
    ASSERT_FALSE(mesh.Parts().empty());
    EXPECT_EQ(size_t(mesh.TotalTriangleCount()), mesh.BuildTriangles().size() / 3);
    const auto check = [](const CFormMesh2D& part) {
        for (const uint16_t index : part.Indices())
            ASSERT_LT(int(index), part.VertexCount());
    };
    check(mesh);
    for (const CFormMesh2D& part : mesh.Parts())
        check(part);
    // The parts' triangles are the build's, in order.
    size_t t = 0;
    const auto same = [&](const CFormMesh2D& part) {
        for (size_t i = 0; i < part.Indices().size(); ++i, ++t) {
            const CFPoint& a = part.Vertices()[part.Indices()[i]].position;
            const CFPoint& b = mesh.BuildVertices()[mesh.BuildTriangles()[t]].position;
            ASSERT_EQ(a, b) << t;
        }
    };
    same(mesh);
    for (const CFormMesh2D& part : mesh.Parts())
        same(part);
}

TEST(WarpMesh2, GridBelowFourOrNotFiniteIsEmpty) {
    std::vector<CFPoint> p = Grid(3, 8, 10, 10, NoBend);
    CWarpMesh2 mesh;
    mesh.SetNet(p.data(), 3, 8);
    EXPECT_EQ(mesh.Build(), 1);
    EXPECT_EQ(mesh.VertexCount(), 0);
    p = Grid(5, 5, 10, 10, NoBend);
    p[7].x = std::nanf("");
    mesh.SetNet(p.data(), 5, 5);
    EXPECT_EQ(mesh.Build(), 1);
    EXPECT_EQ(mesh.VertexCount(), 0);
}
