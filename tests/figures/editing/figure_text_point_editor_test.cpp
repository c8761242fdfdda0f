/*
 * Drives the outline editor with simulated mouse presses, moves and releases, and with direct
 * calls by point id, then checks the resulting outline, selection and notifications. A fresh
 * fixture loads the same two closed segments for each test, and the expected coordinates and
 * counts follow from those numbers. What a press does depends on the edit mode, which sits in the
 * scene's tool settings rather than in the editor, so it is shared between tests and must be put
 * back after each one. The handle scale is likewise global state.
 */
#include "figures/editing/figure_text_point_editor.h"
#include "figures/editing/tool_settings.h"
#include "figures/kinds/scene_services.h"
#include "foundation/geometry/handle_scale.h"
#include "foundation/geometry/transform.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Only positions are filled in. The tests count on a new point being unselected and having control
// 0.
CFigureTextSegment Segment(std::initializer_list<CFPoint> points) {
    CFigureTextSegment segment;
    for (const CFPoint& p : points) {
        CFigureTextPoint point;
        point.pos = p;
        segment.push_back(point);
    }
    return segment;
}

// Two closed segments: a square whose last point repeats its first, and a
// triangle.
CFigureTextOutline TwoSegments() {
    return {Segment({{10, 10}, {50, 10}, {50, 50}, {10, 50}, {10, 10}}),
            Segment({{100, 10}, {140, 10}, {120, 40}, {100, 10}})};
}

// Packs a segment and point index into one number: segment 2, point 7 gives 200007, as the first
// test spells out.
int Id(int segment, int point) {
    return segment * kFigureTextPointsPerSegment + point;
}

// Ids come out in ascending order, segment by segment, so results can be compared directly with a
// literal list.
std::vector<int> Selected(const CFigureTextPointEditor& editor) {
    std::vector<int> ids;
    const CFigureTextOutline& o = editor.GetOutline();
    for (size_t s = 0; s < o.size(); ++s) {
        for (size_t i = 0; i < o[s].size(); ++i) {
            if (o[s][i].selected)
                ids.push_back(Id(int(s), int(i)));
        }
    }
    return ids;
}

class FigureTextPoints : public ::testing::Test {
protected:
    void SetUp() override {
        GetScene().GetToolSettings().figureTextEditMode = kFigureTextModify;
        editor.SetOutline(TwoSegments());
        // Installed after the outline is loaded, so the counter starts with the test's own edits.
        editor.SetChangeCallback([this](int) { ++changes; }, 0);
    }
    void TearDown() override {
        GetScene().GetToolSettings().figureTextEditMode = kFigureTextModify;
    }

    // There is no Move between press and release, so this is a click and not a drag.
    void Click(POINT p, CEditKeys keys = {}) {
        editor.Press({p, keys}, transform);
        editor.Release({p, keys}, transform);
    }

    CFigureTextPointEditor editor;
    CTransform2D transform; // identity: object = scene = canvas
    // With this default view, HitTest positions can be written in outline coordinates.
    CViewTransform view;
    int changes = 0;
};

} // namespace

TEST_F(FigureTextPoints, IdsNameSegmentAndPoint) {
    CFigureTextOutline outline(3);
    outline[2] = Segment({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {70, 80}});
    editor.SetOutline(outline);
    int hit = -1;
    // The pointer is 4 away from (70, 80) on both axes, within reach; at (77, 80) below it is 7
    // away and misses.
    EXPECT_EQ(editor.HitTest(POINT{74, 84}, hit, transform, view), kFigureTextHitPoint);
    EXPECT_EQ(hit, 2 * 100000 + 7);
    EXPECT_EQ(editor.HitTest(POINT{77, 80}, hit, transform, view), kFigureTextHitNothing);
    // Ids beyond the outline change nothing.
    editor.SelectPoint(Id(3, 0));
    // Segment 0 exists but holds no points, so even its first id is out of range.
    editor.SelectPoint(Id(0, 0));
    editor.SelectPoint(-5);
    editor.InsertPointAfter(Id(2, 99));
    EXPECT_TRUE(Selected(editor).empty());
    EXPECT_EQ(editor.GetOutline()[2].size(), 8u);
}

TEST_F(FigureTextPoints, EndPointsRefuseDeletionWithTheirMessage) {
    CCapturingReportSink reports;
    GetScene().GetToolSettings().figureTextEditMode = kFigureTextDelete;
    for (const POINT p : {POINT{10, 10}, POINT{120, 40}}) {
        Click(p);
    }
    // (10, 10) is the first point; (120, 40) the triangle's third of four.
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_EQ(reports.entries[0].text, kFigureTextEndPointText);
    EXPECT_EQ(editor.GetOutline()[0].size(), 5u);
    EXPECT_EQ(editor.GetOutline()[1].size(), 3u);
    // With the third point gone, index 2 is the closing (100, 10), which is refused as an end
    // point.
    EXPECT_EQ(editor.DeletePoint(Id(1, 2)), 0); // now the last
}

TEST_F(FigureTextPoints, InsertingAfterTheLastPointAppendsOnTheClosingPoint) {
    GetScene().GetToolSettings().figureTextEditMode = kFigureTextInsert;
    // The last point has no successor to take a midpoint with, so the new one lands on the same
    // position.
    editor.InsertPointAfter(Id(0, 4));
    ASSERT_EQ(editor.GetOutline()[0].size(), 6u);
    EXPECT_EQ(editor.GetOutline()[0][5].pos, (CFPoint{10, 10}));
    Click({50, 10});
    ASSERT_EQ(editor.GetOutline()[0].size(), 7u);
    // Halfway between the clicked (50, 10) and its successor (50, 50).
    EXPECT_EQ(editor.GetOutline()[0][2].pos, (CFPoint{50, 30}));
    EXPECT_EQ(editor.GetOutline()[0][2].control, 0);
}

TEST_F(FigureTextPoints, DeletingTheSelectionKeepsEndsAndThreePoints) {
    CFigureTextOutline outline = {Segment({{0, 0}, {10, 0}, {10, 10}, {0, 0}})};
    for (CFigureTextPoint& p : outline[0])
        p.selected = 1;
    editor.SetOutline(outline);
    EXPECT_EQ(editor.HasDeletableSelection(), 1);
    // All four are selected, but the ends stay, and once (10, 0) is removed three points are left,
    // so (10, 10) survives.
    editor.DeleteSelectedPoints();
    ASSERT_EQ(editor.GetOutline()[0].size(), 3u);
    EXPECT_EQ(editor.GetOutline()[0][1].pos, (CFPoint{10, 10}));
    EXPECT_EQ(editor.HasDeletableSelection(), 0);
}

TEST_F(FigureTextPoints, ToggleSkipsTheLastPoint) {
    GetScene().GetToolSettings().figureTextEditMode = kFigureTextToggle;
    Click({50, 10});
    EXPECT_EQ(editor.GetOutline()[0][1].control, 1);
    Click({50, 10});
    EXPECT_EQ(editor.GetOutline()[0][1].control, 0);
    // Called by id because the first and last points share (100, 10), so a click there could not
    // single out the last.
    editor.TogglePointKind(Id(1, 3));
    EXPECT_EQ(editor.GetOutline()[1][3].control, 0);
}

TEST_F(FigureTextPoints, ShiftSelectsTheSegmentAndControlKeepsTheSelection) {
    CEditKeys shift;
    shift.leftShift = true;
    CEditKeys control;
    control.control = true;
    Click({140, 10}, shift);
    EXPECT_EQ(Selected(editor), (std::vector<int>{Id(1, 0), Id(1, 1), Id(1, 2), Id(1, 3)}));
    Click({50, 50}, control);
    // The triangle's four points plus the one just clicked.
    EXPECT_EQ(Selected(editor).size(), 5u);
    Click({50, 50});
    EXPECT_EQ(Selected(editor), (std::vector<int>{Id(0, 2)}));
    GetScene().GetToolSettings().figureTextEditMode = kFigureTextWholeSegment;
    Click({50, 50});
    // Here the five are the square's own points, closing point included.
    EXPECT_EQ(Selected(editor).size(), 5u);
}

TEST_F(FigureTextPoints, DraggingMovesTheSelectionUntilTheModeChanges) {
    editor.Press({{50, 50}, {}}, transform);
    editor.Move({{55, 60}, {}}, transform);
    editor.Move({{60, 62}, {}}, transform);
    EXPECT_EQ(editor.GetOutline()[0][2].pos, (CFPoint{60, 62}));
    // Switching to insertion mid-drag inserts after the pressed point and
    // ends the drag.
    GetScene().GetToolSettings().figureTextEditMode = kFigureTextInsert;
    // This move is not applied to the pressed point, which stays at (60, 62).
    editor.Move({{80, 80}, {}}, transform);
    EXPECT_FALSE(editor.IsDragging());
    ASSERT_EQ(editor.GetOutline()[0].size(), 6u);
    EXPECT_EQ(editor.GetOutline()[0][2].pos, (CFPoint{60, 62}));
    // A lower bound only; the exact number of notifications is left open.
    EXPECT_GT(changes, 3);
}

TEST_F(FigureTextPoints, RubberBandSelectsAndBoxDragsMoveTheSelection) {
    // The press hits nothing, so it starts a band, dragged up and to the left to show that the
    // corners may come in any order.
    editor.Press({{200, 200}, {}}, transform);
    editor.Move({{45, 5}, {}}, transform);
    editor.Release({{45, 5}, {}}, transform);
    // The band (45, 5)-(200, 200) holds (50, 10), (50, 50) and the triangle.
    EXPECT_EQ(Selected(editor).size(), 6u);
    // The box takes the band's edge, not the leftmost selected point at 50.
    EXPECT_FLOAT_EQ(editor.transformHandles.rect.left, 45);
    // Inside the box (away from handles and points) the selection moves.
    int hit = 0;
    ASSERT_EQ(editor.HitTest(POINT{80, 150}, hit, transform, view), kFigureTextHitBox);
    EXPECT_EQ(hit, -1);
    editor.Press({{80, 150}, {}}, transform);
    editor.Move({{90, 145}, {}}, transform);
    editor.Release({{90, 145}, {}}, transform);
    // The drag is (+10, -5), so (50, 10) becomes (60, 5) and the box edge goes from 45 to 55,
    // while the unselected (10, 10) stays.
    EXPECT_EQ(editor.GetOutline()[0][1].pos, (CFPoint{60, 5}));
    EXPECT_EQ(editor.GetOutline()[0][0].pos, (CFPoint{10, 10}));
    EXPECT_FLOAT_EQ(editor.transformHandles.rect.left, 55);
}

TEST_F(FigureTextPoints, AnEmptyBoxIsNeverHit) {
    int hit = 0;
    // The box starts as the empty rectangle at the origin.
    EXPECT_EQ(editor.HitTest(POINT{0, 0}, hit, transform, view), kFigureTextHitNothing);
}

TEST_F(FigureTextPoints, PointReachFollowsTheHandleScale) {
    struct Case {
        double scale;
        POINT p;
        bool hits;
    };
    // The point (50, 50) reaches 6 pixels, 12 at scale 2.
    const Case cases[] = {
        {1, {56, 56}, true}, {1, {57, 50}, false}, {1, {44, 44}, true}, {1, {43, 50}, false},
        {2, {62, 62}, true}, {2, {63, 50}, false}, {2, {38, 38}, true}, {2, {37, 50}, false},
    };
    for (const Case& c : cases) {
        SetHandleScale(c.scale);
        int hit = -1;
        const int code = editor.HitTest(c.p, hit, transform, view);
        // Reset before the check, so that no later case or test inherits the scale.
        SetHandleScale(1);
        EXPECT_EQ(code == kFigureTextHitPoint && hit == Id(0, 2), c.hits)
            << c.scale << ": " << c.p.x << ", " << c.p.y;
    }
}
