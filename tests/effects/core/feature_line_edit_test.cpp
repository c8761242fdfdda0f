// The mouse editing of feature lines as replayed gestures: the hit rules,
// inserting, closing and opening, drawing a line, the delete state.
#include "effects/core/feature_line_edit.h"
#include "foundation/geometry/transform.h"

#include <gtest/gtest.h>

namespace {

// Counts the callbacks without acting on them. lastClosed starts at -1, which is neither open (0)
// nor closed (1), so an unreported change can be told apart.
struct CRecordingListener : CFeatureLineListener {
    int deletes = 0;
    int inserted = 0;
    int closedChanges = 0;
    int lastClosed = -1;
    int added = 0;
    void OnDeleteRequest() override { ++deletes; }
    void OnPointInserted(CFeatureLines&, const CFeatureLineHit&) override { ++inserted; }
    void OnClosedChanged(CFeatureLines&, const CFeatureLineHit&, int closed) override {
        ++closedChanges;
        lastClosed = closed;
    }
    void OnLineAdded(CFeatureLines&) override { ++added; }
};

class FeatureLineEdit : public ::testing::Test {
protected:
    // Connects the set to the fixture's own selection and listener. Tests of the other modes
    // switch the mode themselves.
    void SetUp() override {
        set.SetSelection(&selection);
        set.SetListener(&listener);
        set.SetMode(CFeatureLines::kModifyLines);
    }
    // Puts the line straight into the set, so the listener's counts cover only the gestures a test
    // replays.
    CFeatureLine& AddLine(std::initializer_list<CFPoint> points, int closed = 0) {
        CFeatureLine line;
        line.points = points;
        line.closed = closed;
        set.lines.push_back(line);
        return set.lines.back();
    }
    // A default edit space leaves coordinates as they are, so the tests can use the same numbers
    // for the mouse and for the points.
    int Hit(float x, float y, CFeatureLineHit& hit) {
        return FeatureHitTest(set, CFPoint(x, y), hit, CFeatureEditSpace{});
    }

    // The selection and the listener are declared before the set that is given their addresses, so
    // they are destroyed after it.
    CFeatureLineSelection selection;
    CRecordingListener listener;
    CFeatureLines set;
};

} // namespace

TEST_F(FeatureLineEdit, PointBoxReachesThreeLeftAndAboveButNotRightOrBelow) {
    AddLine({{20, 20}, {80, 20}});
    struct Case {
        float x, y;
        int code;
    };
    const Case cases[] = {
        {17, 20, kFeatureHitPoint}, {20, 17, kFeatureHitPoint}, {22, 22, kFeatureHitPoint},
        {23, 20, kFeatureHitNone},  {20, 23, kFeatureHitNone},  {16, 20, kFeatureHitNone},
    };
    // Around the point at 20 the box takes whole coordinates from 17 to 22, and 16 and 23 miss.
    // (23, 20) lies on the segment itself but still gives nothing, being too close to the
    // segment's end.
    for (const Case& c : cases) {
        CFeatureLineHit hit;
        EXPECT_EQ(Hit(c.x, c.y, hit), c.code) << c.x << "," << c.y;
    }
}

TEST_F(FeatureLineEdit, SegmentsAreHitAwayFromTheirEndsOnly) {
    AddLine({{0, 0}, {100, 0}, {100, 100}});
    CFeatureLineHit hit;
    EXPECT_EQ(Hit(50, 0.5f, hit), kFeatureHitSegment);
    // A segment is named by the index of the point it starts from.
    EXPECT_EQ(hit.point, 0);
    EXPECT_NEAR(hit.nearest.x, 50, 1e-4);
    // 0.5 pixel off the segment but within 5 of its end point: nothing.
    EXPECT_EQ(Hit(95.5f, 0.5f, hit), kFeatureHitNone);
    // The closing segment of an open line is never hit, that of a closed one is.
    EXPECT_EQ(Hit(50, 50.3f, hit), kFeatureHitNone);
    set.lines[0].closed = 1;
    EXPECT_EQ(Hit(50, 50.3f, hit), kFeatureHitSegment);
    // The closing segment starts at the last point, so it has index 2 here.
    EXPECT_EQ(hit.point, 2);
}

TEST_F(FeatureLineEdit, ClickOnASegmentInsertsAPointAndDragsIt) {
    AddLine({{0, 0}, {100, 0}});
    // The press itself inserts the point, before the mouse moves. The new point gets index 1,
    // between the old ends, and the returned drag already holds it.
    auto drag = FeatureLinesPress(set, 0, POINT{50, 0}, CFeatureEditSpace{});
    ASSERT_TRUE(drag);
    EXPECT_EQ(listener.inserted, 1);
    ASSERT_EQ(set.lines[0].points.size(), 3u);
    drag->MoveTo(POINT{50, 30});
    EXPECT_EQ(set.lines[0].points[1].x, 50.0f);
    EXPECT_EQ(set.lines[0].points[1].y, 30.0f);
}

TEST_F(FeatureLineEdit, TabClickOpensAClosedLineAtThePoint) {
    AddLine({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 1); // A B C D
    // C has index 2. The points are rotated until C comes first, and the segment from B to C is
    // the one that disappears. The returned drag is dropped, so the press alone does all this.
    FeatureLinesPress(set, kFeatureTab, POINT{100, 100}, CFeatureEditSpace{});
    EXPECT_EQ(listener.lastClosed, 0);
    EXPECT_EQ(set.lines[0].closed, 0);
    EXPECT_EQ(set.lines[0].points[0].y, 100.0f); // C D A B
    EXPECT_EQ(set.lines[0].points[1].x, 0.0f);
    EXPECT_EQ(set.lines[0].points[2].y, 0.0f);
    // The selection follows the cut point, now the first.
    ASSERT_EQ(selection.picks.size(), 1u);
    EXPECT_EQ(selection.picks[0].point, 0);
    // On an open line the same key closes it. A now has index 2, so the clicked point need not be
    // an end of the line.
    FeatureLinesPress(set, kFeatureTab, POINT{0, 0}, CFeatureEditSpace{});
    EXPECT_EQ(set.lines[0].closed, 1);
    EXPECT_EQ(listener.lastClosed, 1);
}

TEST_F(FeatureLineEdit, ShiftSelectsTheLineAndCtrlAddsKeepingTheBox) {
    AddLine({{0, 0}, {50, 0}, {50, 50}});
    AddLine({{200, 200}, {250, 200}});
    FeatureLinesPress(set, kFeatureShift, POINT{0, 0}, CFeatureEditSpace{});
    // One click on a corner picks all three points of its line, and the handle rectangle then
    // spans them, with its right side at 50.
    EXPECT_EQ(selection.picks.size(), 3u);
    const CFRect box = set.Handles().rect;
    EXPECT_EQ(box.right, 50.0f);
    // Adds a single point of the other line to the three already picked, 3 + 1 = 4.
    FeatureLinesPress(set, kFeatureControl, POINT{200, 200}, CFeatureEditSpace{});
    EXPECT_EQ(selection.picks.size(), 4u);
    // Without a key the clicked point replaces the whole selection.
    FeatureLinesPress(set, 0, POINT{250, 200}, CFeatureEditSpace{});
    EXPECT_EQ(selection.picks.size(), 1u);
}

TEST_F(FeatureLineEdit, DrawingALineWithClicksAndTheRightButton) {
    set.SetMode(CFeatureLines::kNewLines);
    // A at (10, 10), B at (60, 10), right button at B.
    auto drag = FeatureLinesPress(set, 0, POINT{10, 10}, CFeatureEditSpace{});
    ASSERT_TRUE(drag && drag->TakesPresses());
    // Releasing the button does not end this drag. Later clicks go to its Press, not to a new
    // FeatureLinesPress.
    drag->Release(POINT{10, 10});
    drag->MoveTo(POINT{60, 10});
    drag->Press(POINT{60, 10});
    // Finish takes the last mouse position as the final point. Here that is B, which was just
    // pressed, so no third point is added.
    drag->Finish(false);
    ASSERT_EQ(set.lines.size(), 1u);
    ASSERT_EQ(set.lines[0].points.size(), 2u);
    EXPECT_EQ(set.lines[0].points[1].x, 60.0f);
    EXPECT_TRUE(selection.picks.empty());
    // A single click and the right button at the same place: no line.
    drag = FeatureLinesPress(set, 0, POINT{100, 100}, CFeatureEditSpace{});
    // One point does not make a line, not even when closing is asked for.
    drag->Finish(true);
    EXPECT_EQ(set.lines.size(), 1u);
    // Ctrl with the right button closes the line.
    drag = FeatureLinesPress(set, 0, POINT{0, 50}, CFeatureEditSpace{});
    drag->MoveTo(POINT{40, 50});
    drag->Press(POINT{40, 50});
    drag->MoveTo(POINT{40, 90});
    // The third point, (40, 90), was only moved to and never pressed; finishing there adds it.
    drag->Finish(true);
    ASSERT_EQ(set.lines.size(), 2u);
    EXPECT_EQ(set.lines[1].closed, 1);
    EXPECT_EQ(set.lines[1].points.size(), 3u);
}

TEST_F(FeatureLineEdit, TheOffsetShiftsWindowPointsIntoTheSet) {
    set.SetOffset(POINT{100, 40});
    AddLine({{120, 50}, {200, 50}});
    // The window point plus the offset is (20 + 100, 10 + 40) = (120, 50), the line's first point.
    // The move below ends at 25 + 100 = 125.
    auto drag = FeatureLinesPress(set, 0, POINT{20, 10}, CFeatureEditSpace{});
    ASSERT_EQ(selection.picks.size(), 1u);
    drag->MoveTo(POINT{25, 10});
    EXPECT_EQ(set.lines[0].points[0].x, 125.0f);
}

TEST_F(FeatureLineEdit, DeleteStateAsksTheOwnerOnAPointOnly) {
    set.SetMode(CFeatureLines::kDeletePoints);
    AddLine({{0, 0}, {100, 0}});
    // The middle of the segment would insert a point in modify mode; here it gives neither a drag
    // nor a request.
    EXPECT_FALSE(FeatureLinesPress(set, 0, POINT{50, 0}, CFeatureEditSpace{}));
    EXPECT_EQ(listener.deletes, 0);
    // The delete request has no arguments, so the press selects the clicked point to show the
    // owner which one is meant.
    FeatureLinesPress(set, 0, POINT{100, 0}, CFeatureEditSpace{});
    EXPECT_EQ(listener.deletes, 1);
    ASSERT_EQ(selection.picks.size(), 1u);
    EXPECT_EQ(selection.picks[0].point, 1);
    // The delete cursor whatever lies under the mouse.
    EXPECT_TRUE(FeatureLinesCursor(set, POINT{500, 500}, CFeatureEditSpace{}));
}

TEST_F(FeatureLineEdit, RubberBandSelectsThePointsInside) {
    AddLine({{10, 10}, {30, 30}, {90, 90}});
    // (0, 0) is clear of the points and segments, so the press starts a band. Stretched to (40,
    // 40) it holds the first two points and leaves out (90, 90).
    auto drag = FeatureLinesPress(set, 0, POINT{0, 0}, CFeatureEditSpace{});
    drag->MoveTo(POINT{40, 40});
    drag->Release(POINT{40, 40});
    EXPECT_EQ(selection.picks.size(), 2u);
}

TEST_F(FeatureLineEdit, TransformedEditingMapsThroughTheFigure) {
    CTransform2D t;
    t.position = CFPoint(100, 50);
    t.scale = CFPoint(2, 2);
    set.SetTransform(t);
    AddLine({{0, 0}, {10, 0}});
    // A default view adds no zoom or scroll, so the figure's transform alone explains the numbers:
    // 10 * 2 + 100 = 120 and 0 * 2 + 50 = 50.
    CViewTransform view;
    CFeatureEditSpace space;
    space.view = &view;
    // Point (10, 0) of the figure is at (120, 50) on the canvas.
    auto drag = FeatureLinesPress(set, 0, POINT{120, 50}, space);
    ASSERT_EQ(selection.picks.size(), 1u);
    EXPECT_EQ(selection.picks[0].point, 1);
    drag->MoveTo(POINT{130, 50});
    // Ten canvas pixels are 10 / 2 = 5 units in the figure at scale 2, so x goes from 10 to 15.
    EXPECT_NEAR(set.lines[0].points[1].x, 15.0f, 1e-4);
    // M held flips the mask of the clicked line.
    FeatureLinesPress(set, kFeatureMaskKey, POINT{100, 50}, space);
    EXPECT_EQ(set.lines[0].mask, 1);
}
