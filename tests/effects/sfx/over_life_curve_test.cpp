// Over-life curves: evaluation with the ends held flat, the stream, and
// the editing operations of the curve editor in window pixels.
#include "effects/sfx/over_life_curve.h"
#include "foundation/io/archive.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

CCurve Curve(std::vector<CFPoint> points) {
    CCurve c;
    c.SetPoints(points);
    return c;
}

TEST(OverLifeCurve, ValueAtHoldsTheEndsAndInterpolatesBetweenPoints) {
    const CCurve one = Curve({{40, 7}});
    EXPECT_EQ(one.ValueAt(-1000), 7);
    EXPECT_EQ(one.ValueAt(40), 7);
    EXPECT_EQ(one.ValueAt(1000), 7);

    const CCurve three = Curve({{0, 0}, {50, 100}, {100, 20}});
    struct {
        float x, y;
    } cases[] = {{-5, 0}, {0, 0}, {25, 50}, {50, 100}, {75, 60}, {100, 20}, {150, 20}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(three.ValueAt(c.x), c.y) << "x " << c.x;
    // NaN lies neither before, between nor after the points; the answer is then a fixed -1.
    EXPECT_EQ(three.ValueAt(NAN), -1.0f);
}

TEST(OverLifeCurve, StreamRoundTripsAndLoadingSelectsTheFirstPoint) {
    CCurve c = Curve({{0, 1}, {30, 2.5f}, {100, -4}});
    c.SetGridStep(7, 9);
    std::vector<uint8_t> bytes = StoreToBytes(c);
    // A four-byte count and two floats per point: 4 + 3 * 8 = 28. The count's low byte comes
    // first.
    ASSERT_EQ(bytes.size(), 4u + 3 * 8);
    EXPECT_EQ(bytes[0], 3);

    CCurve loaded = Curve({{0, 0}, {10, 0}, {20, 0}});
    // Selects the last point, at pixel 20 * 1.85 = 37, so that the selection of 0 after loading is
    // a real change.
    ASSERT_EQ(loaded.HitTest(37, 0), 2);
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    loaded.Serialize(ar);
    ASSERT_TRUE(ar.IsOk()) << ar.Error();
    EXPECT_EQ(loaded.GetSelected(), 0);
    EXPECT_EQ(StoreToBytes(loaded), bytes);
    int grid[2];
    loaded.GetGridStep(grid);
    EXPECT_EQ(grid[0], 20) << "the layout is not stored and stays";
}

TEST(OverLifeCurve, StoredCountsOutsideOneToTheLimitFailAndChangeNothing) {
    // The first three counts are out of range. 3 is allowed, but the bytes run out after one
    // point, so loading must not touch the old points until all have been read.
    for (int32_t count : {0, -1, CCurve::kMaxStoredPoints + 1, 3}) {
        CMemFile out;
        CArchive store(&out, CArchive::store);
        store << count << 1.0f << 2.0f; // one point's bytes at most
        std::vector<uint8_t> bytes = out.Detach();
        CCurve c = Curve({{5, 6}});
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        c.Serialize(ar);
        EXPECT_TRUE(ar.IsBad()) << count;
        EXPECT_FALSE(ar.Error().empty());
        ASSERT_EQ(c.GetPoints().size(), 1u);
        EXPECT_EQ(c.GetPoints()[0], CFPoint(5, 6));
    }
}

TEST(OverLifeCurve, ZoomingInNeverMakesAGridStepOfZero) {
    CCurve c;
    c.SetGridStep(1, 1);
    c.ZoomX(true);
    c.ZoomY(true);
    int grid[2];
    c.GetGridStep(grid);
    EXPECT_EQ(grid[0], 1);
    EXPECT_EQ(grid[1], 1);
    c.SetPoints({{0, 0}, {100, 100}});
    // Dragging converts pixels to units through the grid step, so a step of zero would give an
    // infinite or undefined y.
    EXPECT_TRUE(std::isfinite(float(c.DragSelected(3).y)));
}

// Default layout: 37 / 20 = 1.85 pixels per x unit, 24 / 20 = 1.2 per y.
TEST(OverLifeCurve, EditingInsertsOnlyNearTheDrawnCurve) {
    CCurve c = Curve({{10, 10}, {50, 10}});
    // On the segment at x 30: pixel (55, -12).
    EXPECT_TRUE(c.IsOverCurve(POINT{55, -12}));
    EXPECT_FALSE(c.IsOverCurve(POINT{55, -15})) << "3 pixels off the segment";
    EXPECT_TRUE(c.InsertPointAt(POINT{55, -13})); // 1 pixel off: kept where clicked
    ASSERT_EQ(c.GetPoints().size(), 3u);
    EXPECT_EQ(c.GetSelected(), 1);
    // The click is converted back to units: 55 / 1.85 = 29.7 and 13 / 1.2 = 10.8. Pixel y is
    // negative above the axis, hence the changed sign.
    EXPECT_FLOAT_EQ(c.GetPoints()[1].x, 55 / 1.85f);
    EXPECT_FLOAT_EQ(c.GetPoints()[1].y, 13 / 1.2f);
    // Left of the first point, on its level; but not 3 pixels above it.
    EXPECT_FALSE(c.InsertPointAt(POINT{5, -15}));
    EXPECT_TRUE(c.InsertPointAt(POINT{5, -12}));
    EXPECT_EQ(c.GetSelected(), 0);
    // On a point: selects it, inserts nothing.
    EXPECT_FALSE(c.InsertPointAt(POINT{92, -12}));
    // The two insertions have moved the point at x 50 from index 1 to 3; its pixel is 50 * 1.85 =
    // 92.5.
    EXPECT_EQ(c.GetSelected(), 3);
}

TEST(OverLifeCurve, DraggingClampsToTheBoundsAndDeletingKeepsOnePoint) {
    CCurve c = Curve({{0, 50}, {50, 50}, {100, 50}});
    c.SetBounds(RECT{0, 0, 100, 100});
    // The hit also selects the point, which the drag and the deletion then act on. 100 * 1.85 =
    // 185 and 50 * 1.2 = 60.
    ASSERT_EQ(c.HitTest(185, -60), 2);
    // 1000 pixels are about 833 units, far below the lower bound, so y stops at 0.
    c.DragSelected(1000); // far down
    EXPECT_EQ(c.GetPoints()[2].y, 0);
    c.DeleteSelected();
    EXPECT_EQ(c.GetSelected(), 1) << "the new last point";
    c.Reset();
    ASSERT_EQ(c.GetPoints().size(), 1u);
    c.DeleteSelected();
    c.Reset();
    EXPECT_EQ(c.GetPoints().size(), 1u);
}

} // namespace
