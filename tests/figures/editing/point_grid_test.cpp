// The point grid editor driven by replayed presses and drags.
#include "effects/core/mesh_form_effect.h"
#include "figures/editing/point_grid.h"
#include "foundation/geometry/handle_scale.h"
#include "foundation/io/archive.h"
#include "scripted_canvas_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A 4 x 4 grid over (0, 0, 300, 300), 100 apart, rectangle the same.
CGridFormGrid MakeGrid(int freeMovement, int borderLock) {
    CGridFormGrid grid;
    // The flags are set before the rectangle and the points, so both are already in force when the
    // grid is filled.
    grid.SetFreeMovement(freeMovement);
    grid.SetBorderLock(borderLock);
    grid.SetRect(RECT{0, 0, 300, 300});
    std::vector<CFPoint> p;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            p.emplace_back(float(100 * c), float(100 * r));
    // Points are given row by row, and the column count comes before the row count.
    grid.SetPoints(p.data(), 4, 4);
    return grid;
}

CFPoint At(const CGridFormGrid& grid, int row, int column) {
    return CFPoint(grid.Cell(row, column).x, grid.Cell(row, column).y);
}

} // namespace

TEST(PointGrid, DragUnderBorderLockAndBounds) {
    struct Case {
        const char* what;
        int freeMovement, borderLock;
        int row, column;
        POINT to; // the press is on the point itself
        CFPoint expected;
    };
    const Case cases[] = {
        {"a locked corner does not move", 0, 1, 0, 0, {40, 30}, {0, 0}},
        {"a locked top point moves along the top", 0, 1, 0, 1, {130, 40}, {130, 0}},
        {"a locked left point moves down the side", 0, 1, 2, 0, {25, 230}, {0, 230}},
        {"an inner point moves freely", 0, 1, 1, 2, {215, 90}, {215, 90}},
        {"kept inside the rectangle", 0, 0, 1, 1, {-80, 420}, {0, 300}},
        {"a free corner leaves the rectangle", 1, 0, 3, 3, {350, 330}, {350, 330}},
    };
    for (const Case& c : cases) {
        // Each case gets its own grid, so no selection or moved point carries over.
        CGridFormGrid grid = MakeGrid(c.freeMovement, c.borderLock);
        const POINT press{100 * c.column, 100 * c.row};
        // The whole drag is scripted beforehand, because OnMouseDown takes its further events from
        // the window and returns only when the drag is over. The first step is a small one, (3, 2)
        // off the press, and must leave no offset in the end position.
        CScriptedCanvasWindow window(DragThrough({POINT{press.x + 3, press.y + 2}, c.to}));
        EXPECT_EQ(grid.OnMouseDown(0, window, press), 1) << c.what;
        // Under the border lock a corner keeps both coordinates and an edge point only the one
        // across its edge. Without free movement (-80, 420) is cut to the rectangle, giving (0,
        // 300).
        EXPECT_EQ(At(grid, c.row, c.column), c.expected) << c.what;
        EXPECT_EQ(grid.Cell(c.row, c.column).selected, 1) << c.what;
        // Tracking must be begun and ended exactly once, also for the locked corner that does not
        // move.
        EXPECT_EQ(window.begun, 1) << c.what;
        EXPECT_EQ(window.ended, 1) << c.what;
        // Nothing else moved.
        EXPECT_EQ(At(grid, 2, 2), CFPoint(200, 200)) << c.what;
    }
}

TEST(PointGrid, SelectionModesAndTheRubberBand) {
    using E = ICanvasWindow::ETrackEvent;
    struct Case {
        const char* what;
        EGridSelectMode mode;
        uint32_t flags;
        POINT press;
        std::deque<ICanvasWindow::CTrackEvent> script;
        int selected; // cells selected after a first click on (100, 100); the
                      // pivot sits at (150, 150)
    };
    // The first click has selected one point. A row or a column adds 4 to it, both together add 4
    // + 4 - 1 = 7 because they share a point, and the band from (160, 160) to (330, 320) holds the
    // 4 points at 200 and 300. The release sets its final size: up to the last move it held only
    // (200, 200).
    const Case cases[] = {
        {"a click adds the point",
         EGridSelectMode::Point,
         0,
         {200, 200},
         {{E::LeftButtonUp, {200, 200}}},
         2},
        {"its row", EGridSelectMode::Row, 0, {200, 200}, {{E::LeftButtonUp, {200, 200}}}, 5},
        {"its column", EGridSelectMode::Column, 0, {200, 200}, {{E::LeftButtonUp, {200, 200}}}, 5},
        {"row and column",
         EGridSelectMode::RowAndColumn,
         0,
         {200, 200},
         {{E::LeftButtonUp, {200, 200}}},
         8},
        {"a band replaces the selection",
         EGridSelectMode::Point,
         0,
         {160, 160},
         {{E::MouseMove, {260, 240}}, {E::LeftButtonUp, {330, 320}}},
         4},
        {"with Control it adds",
         EGridSelectMode::Point,
         kGridPressControl,
         {330, 320},
         {{E::MouseMove, {260, 240}}, {E::LeftButtonUp, {150, 150}}},
         5},
        {"an empty click clears",
         EGridSelectMode::Point,
         0,
         {150, 50},
         {{E::LeftButtonUp, {150, 50}}},
         0},
    };
    for (const Case& c : cases) {
        CGridFormGrid grid = MakeGrid(1, 0);
        // The first click is made in Point mode in every case, so that it selects a single point
        // before the mode under test is set.
        grid.SetSelectionMode(EGridSelectMode::Point);
        CScriptedCanvasWindow first(DragThrough({}));
        grid.OnMouseDown(0, first, POINT{100, 100});
        grid.SetSelectionMode(c.mode);
        CScriptedCanvasWindow window(c.script);
        grid.OnMouseDown(c.flags, window, c.press);
        int selected = 0;
        for (int r = 0; r < grid.Rows(); ++r)
            for (int col = 0; col < grid.Columns(); ++col)
                selected += grid.Cell(r, col).selected;
        EXPECT_EQ(selected, c.selected) << c.what;
    }
}

// The tool acts on the whole selection with a factor or angle taken from the dragged point. Going
// from 100 to 200 units off the pivot scales by 2 and sends x 50 to 150 - 200 = -50; a quarter
// turn brings (50, 150) to (150, 50).
TEST(PointGrid, ScaleAndRotateAboutThePivot) {
    struct Case {
        const char* what;
        EGridTool tool;
        POINT to;
        CFPoint expected;
    };
    // The pivot is the rectangle's centre (150, 150); the point (250, 150)
    // is dragged, together with (50, 150) selected before.
    const Case cases[] = {
        {"twice the distance scales by 2", EGridTool::Scale, {350, 150}, {-50, 150}},
        {"a quarter turn", EGridTool::Rotate, {150, 250}, {150, 50}},
        {"a step onto the pivot is ignored", EGridTool::Scale, {150, 150}, {50, 150}},
    };
    for (const Case& c : cases) {
        CGridFormGrid grid = MakeGrid(1, 0);
        std::vector<CFPoint> p;
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                p.emplace_back(float(50 + 100 * col), float(50 + 100 * r));
        grid.SetPoints(p.data(), 3, 3);
        // New points leave the pivot where the rectangle put it.
        ASSERT_EQ(grid.pivot.x, 150);
        CScriptedCanvasWindow pick(DragThrough({}));
        grid.OnMouseDown(0, pick, POINT{50, 150});
        // The tool is set after the first pick, so that click only selects.
        grid.SetTool(c.tool);
        CScriptedCanvasWindow window(DragThrough({c.to}));
        grid.OnMouseDown(0, window, POINT{250, 150});
        // Looks at the point selected earlier, not at the one under the mouse. A step onto the
        // pivot would mean a factor of 0 and collapse the selection, so it leaves the point at
        // (50, 150).
        EXPECT_NEAR(At(grid, 1, 0).x, c.expected.x, 1e-3f) << c.what;
        EXPECT_NEAR(At(grid, 1, 0).y, c.expected.y, 1e-3f) << c.what;
        EXPECT_EQ(At(grid, 0, 0), CFPoint(50, 50)) << c.what;
    }
}

TEST(PointGrid, PointsRectangleAndPivot) {
    CGridFormGrid grid = MakeGrid(1, 0);
    // Marks one cell so that the calls below can show whether the selection survives.
    grid.Select(1, 1);
    std::vector<CFPoint> p;
    int c = 0, r = 0;
    grid.GetPoints(p, c, r);
    // The same shape keeps the selection, another clears it.
    grid.SetPoints(p.data(), 4, 4);
    EXPECT_EQ(grid.Cell(1, 1).selected, 1);
    grid.SetPoints(p.data(), 8, 2);
    EXPECT_EQ(grid.Cell(0, 1).selected, 0);
    EXPECT_EQ(grid.Columns(), 8);
    // Counts outside the range change nothing.
    grid.SetPoints(p.data(), 0, 16);
    EXPECT_EQ(grid.Columns(), 8);

    // Dragging the pivot; the same rectangle again leaves it there, a new
    // one centres it.
    CScriptedCanvasWindow window(DragThrough({POINT{40, 60}}));
    grid.OnMouseDown(0, window, POINT{150, 150});
    EXPECT_EQ(grid.pivot, (POINT{40, 60}));
    grid.SetRect(RECT{0, 0, 300, 300});
    EXPECT_EQ(grid.pivot, (POINT{40, 60}));
    // The centre is worked out in whole units: 51 / 2 gives 25.
    grid.SetRect(RECT{0, 0, 100, 51});
    EXPECT_EQ(grid.pivot, (POINT{50, 25}));

    // The scale multiplies the stored points and the rectangle only.
    grid.SetScale(2);
    // The raw points carry the scale, so (100, 0) reads as (200, 0), while GetPoints takes the
    // scale out again. The rectangle's bottom goes from 51 to 102.
    grid.GetRawPoints(p, c, r);
    EXPECT_EQ(p[1], CFPoint(200, 0));
    grid.GetPoints(p, c, r);
    EXPECT_EQ(p[1], CFPoint(100, 0));
    EXPECT_EQ(grid.GetRect().bottom, 102);
}

TEST(PointGrid, EqualityBlendAndStream) {
    CGridFormGrid a = MakeGrid(1, 0), b = MakeGrid(1, 0);
    std::vector<CFPoint> p;
    int c = 0, r = 0;
    b.GetPoints(p, c, r);
    // Index 5 is row 1, column 1. A difference of 0.0009 still counts as equal, one of 20 does
    // not.
    p[5].x += 0.0009f;
    b.SetPoints(p.data(), c, r);
    EXPECT_EQ(a.IsEqual(b), 1);
    p[5].x += 20;
    b.SetPoints(p.data(), c, r);
    EXPECT_EQ(a.IsEqual(b), 0);
    CGridFormGrid mid;
    mid.Interpolate(a, b, 0.25f);
    // A quarter of the way from 100 to about 120 is 105; the empty grid takes over the shape of
    // the two it blends.
    EXPECT_NEAR(mid.Cell(1, 1).x, 105.0f, 1e-3f);

    CMemFile file;
    {
        CArchive out(&file, CArchive::store);
        b.Serialize(out);
    }
    std::vector<uint8_t> bytes = file.Detach();
    // Rectangle, offset, five words, rows and columns, 16 cells of 12 bytes.
    EXPECT_EQ(bytes.size(), 16u + 8 + 20 + 8 + 16 * 12);
    CGridFormGrid back;
    CMemFile in(bytes.data(), bytes.size());
    CArchive ar(&in, CArchive::load);
    back.Serialize(ar);
    EXPECT_TRUE(ar.IsOk()) << ar.Error();
    EXPECT_EQ(back.IsEqual(b), 1);

    // Stored counts are not trusted.
    for (int32_t rows : {-1, 5000, 100}) {
        std::vector<uint8_t> bad = bytes;
        // The row count follows the rectangle, the offset and the five words, at byte 44. A count
        // of 100 with 4 columns would need 4800 bytes of cells where only 192 are stored.
        std::memcpy(&bad[16 + 8 + 20], &rows, 4);
        CGridFormGrid target = MakeGrid(1, 0);
        CMemFile badFile(bad.data(), bad.size());
        CArchive badAr(&badFile, CArchive::load);
        target.Serialize(badAr);
        EXPECT_TRUE(badAr.IsBad()) << rows;
        // A failed load must leave the grid's old rows in place.
        EXPECT_EQ(target.Rows(), 4) << rows;
    }
}

TEST(PointGrid, HitReachFollowsTheHandleScale) {
    CGridFormGrid grid = MakeGrid(1, 0);
    ASSERT_EQ(grid.pivot, (POINT{150, 150}));
    struct Case {
        double scale;
        CFPoint p;
        // The reach is counted along each axis and includes its limit: (106, 94) is 6 off the
        // point at (100, 100) both ways and still hits, (107, 100) does not. At scale 2 the limit
        // is 12.
        EGridHit hit;
    };
    // Points reach 6 units, the pivot 3, each times the scale.
    const Case cases[] = {
        {1, {106, 94}, EGridHit::Point},  {1, {107, 100}, EGridHit::Inside},
        {2, {112, 88}, EGridHit::Point},  {2, {113, 100}, EGridHit::Inside},
        {1, {153, 147}, EGridHit::Pivot}, {1, {154, 150}, EGridHit::Inside},
        {2, {156, 144}, EGridHit::Pivot}, {2, {157, 150}, EGridHit::Inside},
    };
    for (const Case& c : cases) {
        SetHandleScale(c.scale);
        int row = -1, column = -1;
        const EGridHit hit = grid.HitTest(c.p, row, column);
        // The scale is shared by everything that uses handles, so it goes back to 1 before any
        // check is made.
        SetHandleScale(1);
        EXPECT_EQ(hit, c.hit) << c.scale << ": " << c.p.x << ", " << c.p.y;
        if (c.hit == EGridHit::Point) {
            EXPECT_EQ(row, 1);
            EXPECT_EQ(column, 1);
        }
    }
}
