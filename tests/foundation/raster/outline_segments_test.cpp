/*
 * Checks which outline segments a grid lists for its pixels, and the distances measured from those
 * entries. Outlines come from shapes, from a polygon builder or from one-segment factories. Apart
 * from the one-segment rasters, they are turned into numbered segment lists, and each segment is
 * pushed into the grid cells near it. A cell holds a chain that First and Next walk, and
 * DistanceToSegment turns an entry back into geometry through its contour and segment numbers. An
 * entry is therefore only meaningful with the raster that filled the grid, and the lists must
 * exist before FillSegmentGrid runs.
 */
#include "foundation/geometry/segment_grid.h"
#include "foundation/raster/outline_raster.h"
#include "foundation/raster/shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The three points of a node coincide, so the sides are straight. The corner order fixes the
// segment numbers that the corner test expects: top, right, bottom, left.
std::unique_ptr<CContour> Square(float l, float t, float r, float b) {
    auto c = std::make_unique<CContour>();
    for (const CFPoint& p : {CFPoint(l, t), CFPoint(r, t), CFPoint(r, b), CFPoint(l, b)})
        c->nodes.push_back(CBezierNode{p, p, p, 1, 0});
    return c;
}

// Outside the rectangle dx and dy give the nearest point: (5, 8) against 10..30 x 12..28 has dx 5
// and dy 4, so about 6.4. Inside, both are 0 and the nearest side decides: (20, 15) gives min(10,
// 10, 3, 13) = 3.
float DistanceToRectOutline(float x, float y, float l, float t, float r, float b) {
    const float dx = std::max({l - x, 0.0f, x - r});
    const float dy = std::max({t - y, 0.0f, y - b});
    if (dx > 0 || dy > 0)
        return std::sqrt(dx * dx + dy * dy);
    return std::min({x - l, r - x, y - t, b - y});
}

// Keeps the chain's order, so callers can check the order as well as the contents.
std::vector<int32_t> SegmentsAt(const CSegmentGrid& grid, int column, int row) {
    std::vector<int32_t> out;
    for (const CSegmentGridEntry* e = grid.First(column, row); e; e = grid.Next(*e))
        out.push_back(e->segment);
    return out;
}

TEST(SegmentGrid, ListsTheSegmentsWithinTheMargin) {
    struct Case {
        RECT grid;
        float x, y; // the shape's position
    };
    // The square 10..30 x 12..28 seen through grids placed differently.
    const Case cases[] = {
        {{0, 0, 40, 40}, 0, 0},
        {{100, 50, 140, 90}, 100, 50},
        {{5, 5, 25, 45}, 0, 0},     // cuts the square: clipped at the grid
        {{-20, -20, 20, 20}, 0, 0}, // the square's corner only
    };
    const int margin = 3;
    for (const Case& c : cases) {
        CShape shape;
        shape.contours.push_back(Square(10, 12, 30, 28));
        CSegmentGrid grid;
        grid.SetRect(c.grid);
        shape.BuildSegmentGrid(grid, margin, c.x, c.y);
        const COutlineRaster* raster = shape.GetRaster();
        ASSERT_NE(raster, nullptr);
        int listed = 0;
        for (int row = 0; row < grid.Height(); ++row) {
            for (int column = 0; column < grid.Width(); ++column) {
                // Pixel (column, row) of the grid, in the square's own frame.
                const float x = float(grid.left + column) - c.x;
                // Undoes both the grid's origin and the shape's position. In the second case
                // column 10 is scene x 110, which is x 10 of the square, its left side.
                const float y = float(grid.top + row) - c.y;
                const float truth = DistanceToRectOutline(x, y, 10, 12, 30, 28);
                float best = 1e30f;
                for (const CSegmentGridEntry* e = grid.First(column, row); e; e = grid.Next(*e)) {
                    CFPoint nearest;
                    const float d = raster->DistanceToSegment(column, row, *e, nearest);
                    // The nearest point is in grid pixels, not scene coordinates, so it compares
                    // directly with column and row.
                    EXPECT_NEAR(d, std::hypot(nearest.x - column, nearest.y - row), 1e-3f);
                    best = std::min(best, d);
                    ++listed;
                }
                // With margin 3, distances up to 2 must be listed and distances above 4.5 must
                // not. The band between is left open because of rounding to pixels. A near pixel
                // with no entry keeps best at 1e30 and fails here.
                if (truth <= margin - 1) {
                    EXPECT_NEAR(best, truth, 1e-3f) << column << "," << row;
                }
                if (truth > margin + 1.5f) {
                    EXPECT_EQ(grid.First(column, row), nullptr) << column << "," << row;
                }
            }
        }
        EXPECT_GT(listed, 0);
        grid.Free();
        EXPECT_TRUE(grid.cells.empty());
        EXPECT_TRUE(grid.entries.empty());
    }
}

TEST(SegmentGrid, CornerPixelsListBothSegmentsLatestFirst) {
    CShape shape;
    shape.contours.push_back(Square(10, 10, 30, 20));
    CSegmentGrid grid;
    grid.SetRect(RECT{0, 0, 40, 40});
    shape.BuildSegmentGrid(grid, 2, 0, 0);
    // Segments: 0 top, 1 right, 2 bottom, 3 left.
    EXPECT_EQ(SegmentsAt(grid, 10, 10), (std::vector<int32_t>{3, 0}));
    // The corner (30, 20) belongs to the right and bottom sides; bottom has the higher number, was
    // pushed later and so heads the chain.
    EXPECT_EQ(SegmentsAt(grid, 30, 20), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(SegmentsAt(grid, 20, 10), (std::vector<int32_t>{0}));
    // Row 15 is 5 away from the top and bottom sides, beyond the margin of 2.
    EXPECT_TRUE(SegmentsAt(grid, 20, 15).empty());
}

TEST(SegmentGrid, NumbersAgreeWithTheSegmentLists) {
    // One polyline record of two points and one spline record of four
    // points (three pieces), and a closing line.
    COutlinePolygonBuilder builder(CFPoint(10, 10));
    const CFPoint line[2] = {{30, 10}, {30, 20}};
    // The first three points are controls and the last is the end. Neighbouring controls imply an
    // end point halfway between them, so the first piece runs from (30, 20) to the middle of (30,
    // 30) and (20, 35), which is (25, 32.5).
    const CFPoint spline[4] = {{30, 30}, {20, 35}, {10, 30}, {10, 25}};
    builder.AddPolyline(line, 2);
    builder.AddQuadSpline(spline, 4);
    COutlineRaster raster;
    raster.AddContour(builder.Finish());
    raster.RecalcBounds();
    raster.BuildSegmentLists();
    const std::vector<OutlineSegment>* list = raster.GetSegmentList(0);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 6u); // 2 lines, 3 pieces, the closing line
    EXPECT_EQ((*list)[0].kind, 1);
    EXPECT_EQ((*list)[1].kind, 1);
    EXPECT_EQ((*list)[2].kind, 2);
    EXPECT_EQ((*list)[2].start, CFPoint(30, 20));
    EXPECT_EQ((*list)[2].third, CFPoint(25, 32.5f));
    // The last piece ends on the record's own last point, not on a midpoint.
    EXPECT_EQ((*list)[4].third, CFPoint(10, 25));
    EXPECT_EQ((*list)[5].kind, 1);
    EXPECT_EQ((*list)[5].second, CFPoint(10, 10));

    CSegmentGrid grid;
    grid.SetRect(RECT{0, 0, 50, 50});
    raster.FillSegmentGrid(grid, 2);
    // Every listed pixel lies within the width of its segment.
    size_t seen[6] = {};
    for (int row = 0; row < 50; ++row) {
        for (int column = 0; column < 50; ++column) {
            for (const CSegmentGridEntry* e = grid.First(column, row); e; e = grid.Next(*e)) {
                ASSERT_EQ(e->contour, 0);
                ASSERT_GE(e->segment, 0);
                ASSERT_LT(e->segment, 6);
                ++seen[e->segment];
                CFPoint nearest;
                // The grid works in whole pixels, so an entry may lie up to 1.5 beyond the width
                // of 2.
                EXPECT_LE(raster.DistanceToSegment(column, row, *e, nearest), 2.0f + 1.5f);
            }
        }
    }
    for (size_t s = 0; s < 6; ++s)
        EXPECT_GT(seen[s], 0u) << s;
}

TEST(SegmentGrid, OneSegmentRasters) {
    const std::unique_ptr<COutlineRaster> line =
        COutlineRaster::FromLineSegment(1.4f, 2, 10, 5.5f, 3);
    ASSERT_EQ(line->ContourCount(), 1);
    EXPECT_EQ(line->Contour(0).polygon.Size(), 32u);
    RECT r;
    line->GetBounds(r);
    // The ends are taken to whole pixels, 1.4 to 1 and 5.5 to 6, then each side moves out by the
    // width 3 plus one. The contour's rows below stay unwidened.
    EXPECT_EQ(r, (RECT{1 - 4, 2 - 4, 10 + 4, 6 + 4}));
    EXPECT_EQ(line->Contour(0).topRow, 2);
    EXPECT_EQ(line->Contour(0).bottomRow, 6);
    EXPECT_EQ(line->Contour(0).side, 0);

    const std::unique_ptr<COutlineRaster> quad =
        COutlineRaster::FromQuadSegment(CFPoint(0, 0), CFPoint(10, -30), CFPoint(20, 0), 1);
    EXPECT_EQ(quad->Contour(0).polygon.Size(), 52u);
    quad->GetBounds(r);
    // The box of the end points, not of the control point.
    EXPECT_EQ(r, (RECT{-2, -2, 22, 2}));
}

TEST(SegmentGrid, ContourNumbersBeyondSixteenBits) {
    COutlineRaster raster;
    // These contours run out and back along y -100, far above the grid, so they only use up the
    // numbers 0 to 39999. The triangle then gets 40000, which a signed 16-bit field would turn
    // into -25536.
    const CFPoint far[2] = {{5, -100}, {0, -100}};
    for (int i = 0; i < 40000; ++i) {
        COutlinePolygonBuilder b(CFPoint(0, -100));
        raster.AddContour(b.AddPolyline(far, 2).Finish());
    }
    const CFPoint near[3] = {{8, 4}, {4, 8}, {4, 4}};
    COutlinePolygonBuilder b(CFPoint(4, 4));
    raster.AddContour(b.AddPolyline(near, 3).Finish());
    raster.RecalcBounds();
    raster.BuildSegmentLists();
    CSegmentGrid grid;
    grid.SetRect(RECT{0, 0, 12, 12});
    raster.FillSegmentGrid(grid, 1);
    const CSegmentGridEntry* e = grid.First(6, 4);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->contour, 40000);
    CFPoint nearest;
    // Pixel (6, 4) lies on the first side and about 1.41 from the slanted one, so the bound holds
    // whichever of these two heads the chain.
    EXPECT_LE(raster.DistanceToSegment(6, 4, *e, nearest), 1.5f);
    // An entry naming nothing of this raster measures as far away.
    const CSegmentGridEntry stray{40001, 0, -1};
    // Contours end at 40000. A result above 1e30 also cannot lower a running minimum that starts
    // there, as in the first test.
    EXPECT_GT(raster.DistanceToSegment(6, 4, stray, nearest), 1e30f);
}

TEST(SegmentGrid, PushOutsideTheGridIsIgnored) {
    CSegmentGrid grid;
    grid.SetRect(RECT{0, 0, 3, 2});
    // Columns run 0..2 and rows 0..1, so these three pushes each miss by one step. The fourth hits
    // the last cell.
    grid.Push(-1, 0, 0, 0);
    grid.Push(3, 0, 0, 0);
    grid.Push(0, 2, 0, 0);
    grid.Push(2, 1, 5, 6);
    EXPECT_EQ(grid.entries.size(), 1u);
    ASSERT_NE(grid.First(2, 1), nullptr);
    EXPECT_EQ(grid.First(2, 1)->segment, 6);
    EXPECT_EQ(grid.First(5, 5), nullptr);
}

} // namespace
