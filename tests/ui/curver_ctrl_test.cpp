// The curve controls driven with the mouse and keys: inserting on the curve,
// dragging a point with the pointer, removing inner points, the source line
// of the TL variant, and the curve coming back as it was set.
#include "ui/control_registry.h"
#include "ui/curver_ctrl.h"
#include "ui_fixture.h"

#include <QTest>

namespace {

// Drives the two curve controls with mouse and key helpers and checks point positions, notices and
// the curve read back. Curve builds a linear curve whose ranges start at 0, and CCurvePage creates
// the control in a shown dialog. Pointer targets are computed from the control's own curve
// rectangle and point positions, so a gesture lands where the control has drawn things. Where a
// gesture's notices are counted, the log is attached after the setup, so that it holds the gesture
// alone.
CToneCurve Curve(std::vector<CFPoint> points, float xMax = 255, float yMax = 255) {
    CToneCurve curve;
    curve.points = std::move(points);
    curve.SetRange(0, xMax, 0, yMax);
    curve.linear = 1;
    return curve;
}

struct CCurvePage {
    QWidget dialog;
    CCurverCtrl* control;

    explicit CCurvePage(const char* className = "CurverCtrl", QSize size = QSize(160, 140)) {
        const CControlTemplate entry{QString::fromLatin1(className), 1300,
                                     QStringLiteral("Transparency"), 0, QRect(QPoint(0, 0), size)};
        // The cast is unchecked: className has to name CCurverCtrl or a class derived from it,
        // since the tests call its methods straight away.
        control = static_cast<CCurverCtrl*>(CreateControl(entry, &dialog));
        // 20 pixels more than the control each way, so a control placed at 0,0 is never cut off.
        dialog.resize(size + QSize(20, 20));
        dialog.show();
    }
};

TEST(CurverCtrl, ClickOnTheCurveInsertsAPointThatFollowsThePointer) {
    CCurvePage page;
    page.control->SetCurve(Curve({{0, 0}, {255, 255}}));
    CNoticeLog log(page.control);
    const RECT r = page.control->CurveRect();
    // The curve runs straight from corner to corner, so the middle of the rectangle lies on it and
    // the press hits the curve, not empty ground.
    const QPoint middle((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Press(page.control, middle);
    ASSERT_EQ(page.control->PointCount(), 3) << "a point inserted on the curve";
    EXPECT_EQ(page.control->SelectedPoint(), 1);
    EXPECT_TRUE(page.control->IsDragging());
    struct Step {
        int y, expected;
    };
    // Each move puts the point where the pointer is now; outside the
    // rectangle (within the drag-out margin) it stops at the edge.
    for (const Step s :
         {Step{middle.y() - 10, middle.y() - 10}, Step{middle.y() + 7, middle.y() + 7},
          Step{r.top - 2, r.top}, Step{r.bottom + 3, r.bottom}}) {
        // x stays the same throughout, so only the height of the new point is under test.
        Move(page.control, {middle.x(), s.y});
        EXPECT_EQ(page.control->PointPosition(1).y(), s.expected) << "pointer at " << s.y;
    }
    // The release is where the last move left the point, so it adds no change to the five counted
    // below.
    Release(page.control, {middle.x(), r.bottom});
    EXPECT_FALSE(page.control->IsDragging());
    EXPECT_EQ(log.Count(CCurverCtrl::kNotifyCurveChanged), 5) << "the insert and four moves";
    CToneCurve out;
    page.control->GetCurve(&out);
    ASSERT_EQ(out.points.size(), 3u);
    EXPECT_NEAR(out.points[1].y, 0.0f, 0.01f) << "dragged to the bottom: the lowest value";
}

TEST(CurverCtrl, InnerPointsGoAndEndPointsStay) {
    enum class Gesture { DeleteKey, DragOutTop, DragOutRight };
    for (const Gesture gesture : {Gesture::DeleteKey, Gesture::DragOutTop, Gesture::DragOutRight}) {
        // Each gesture runs twice: on a curve whose point 1 may be removed, and on one whose point
        // 1 is the right end and has to stay.
        for (const bool withInner : {false, true}) {
            CCurvePage page;
            std::vector<CFPoint> points{{0, 0}, {255, 255}};
            if (withInner)
                points.insert(points.begin() + 1, CFPoint(128, 128));
            page.control->SetCurve(Curve(points));
            CNoticeLog log(page.control);
            // Point 1: the inner one, or the last of two.
            constexpr int kTarget = 1;
            // With the inner point this is the middle of the curve; without it, the top right
            // corner, where 255,255 is drawn.
            const QPoint at = page.control->PointPosition(kTarget);
            const RECT r = page.control->CurveRect();
            Press(page.control, at);
            ASSERT_EQ(page.control->SelectedPoint(), kTarget);
            switch (gesture) {
            case Gesture::DeleteKey:
                // The button goes up before the key, so Delete acts on a point that is selected
                // but no longer dragged.
                Release(page.control, at);
                Key(page.control, Qt::Key_Delete);
                break;
            case Gesture::DragOutTop:
                // One pixel past the margin, the least distance that should take a point out. A
                // pointer that is outside but within the margin only holds the point at the edge.
                Move(page.control, {at.x(), r.top - CCurverCtrl::kDragOutMargin - 1});
                Release(page.control, {at.x(), r.top - 20});
                break;
            case Gesture::DragOutRight:
                Move(page.control, {r.right + CCurverCtrl::kDragOutMargin + 1, at.y()});
                Release(page.control, {r.right + 20, at.y()});
                break;
            }
            // A scoped enum does not convert to a number by itself, so it needs the cast before it
            // can be streamed into the messages.
            const int g = int(gesture);
            // Three points lose the inner one; two keep both ends.
            EXPECT_EQ(page.control->PointCount(), 2)
                << "gesture " << g << " with inner " << withInner;
            EXPECT_FALSE(page.control->IsDragging()) << "gesture " << g;
            // Removing the inner point is one notice, with none for a move before it. An end point
            // pulled outward from its corner stays where it is, so nothing is reported.
            EXPECT_EQ(log.Count(CCurverCtrl::kNotifyCurveChanged), withInner ? 1 : 0)
                << "gesture " << g;
            CToneCurve out;
            page.control->GetCurve(&out);
            // The ends are compared exactly: a refused removal must not shift them either.
            EXPECT_EQ(out.points.front(), CFPoint(0, 0)) << "gesture " << g;
            EXPECT_EQ(out.points.back(), CFPoint(255, 255)) << "gesture " << g;
        }
    }
}

TEST(CurverCtrl, CurvesComeBackAsTheyWereSet) {
    struct Case {
        const char* name;
        CToneCurve curve;
    };
    // The cases cover values in whole numbers, fractions within a range of 1, and a falling curve.
    const Case cases[] = {
        {"bytes", Curve({{0, 10}, {64, 200}, {191, 37}, {255, 255}})},
        {"unit range", Curve({{0, 0.1f}, {0.3f, 0.9f}, {1, 0.5f}}, 1, 1)},
        {"two points", Curve({{0, 255}, {255, 0}})},
    };
    for (const Case& c : cases) {
        CCurvePage page;
        // Attached before SetCurve, unlike in the gesture tests, because here the silence of
        // SetCurve is itself checked.
        CNoticeLog log(page.control);
        page.control->SetCurve(c.curve);
        EXPECT_TRUE(log.codes.empty()) << c.name << ": setting from code sends no notice";
        // A layout squeezing the control for a moment must not flatten it.
        page.control->resize(10, 10);
        // The final size also differs from the 160 x 140 the page began with, so points worked
        // back from pixels would hardly match exactly.
        page.control->resize(200, 90);
        CToneCurve out;
        page.control->GetCurve(&out);
        EXPECT_EQ(out.points, c.curve.points) << c.name;
        EXPECT_EQ(out.xMax, c.curve.xMax) << c.name;
        EXPECT_EQ(out.yMax, c.curve.yMax) << c.name;
        // Higher values are drawn higher up.
        const int first = page.control->PointPosition(0).y();
        const int last = page.control->PointPosition(page.control->PointCount() - 1).y();
        // Window y grows downward, so the end with the higher value has the smaller y. For the
        // falling curve 255 > 0 and the first point is above the last, true on both sides; for the
        // bytes case 10 > 255 is false and the first point is the lower one.
        EXPECT_EQ(first<last, c.curve.points.front().y> c.curve.points.back().y) << c.name;
    }
}

TEST(CurverCtrl, SmallControlsDrawTheirGridEdges) {
    for (const QSize size : {QSize(20, 20), QSize(31, 60), QSize(60, 31), QSize(17, 40)}) {
        CCurvePage page("CurverCtrl", size);
        // The grab has the control's size in pixels only at a device pixel ratio of 1.
        const QImage shot = page.control->grab().toImage();
        ASSERT_EQ(shot.size(), size);
        // If the size leaves no area for the rectangle there is no edge to sample, and only the
        // size of the picture is checked.
        const RECT r = page.control->CurveRect();
        const QColor face = ButtonFaceColour();
        // The grid's edges run along the curve rectangle.
        if (r.bottom > r.top && r.right > r.left) {
            EXPECT_NE(shot.pixelColor(r.left, (r.top + r.bottom) / 2), face)
                << size.width() << "x" << size.height();
        }
    }
}

TEST(TLCurverCtrl, SourceLineFollowsTheMouseAndTheArrows) {
    CCurvePage page("TLCurverCtrl", QSize(140, 120));
    // Valid only because the page was made with the class name TLCurverCtrl.
    auto* control = static_cast<CTLCurverCtrl*>(page.control);
    control->SetCurve(Curve({{0, 0}, {255, 255}}));
    // Index 0 of 100 sources, so the valid indexes are 0 to 99.
    control->SetSource(0, 100);
    const RECT r = control->CurveRect();
    // The margins of 8 and 32 turn a width of 140 into a rectangle from 8 to 108, and the span
    // below into 108 - 8 - 1 = 99. One pixel is then exactly one source.
    ASSERT_EQ(r.left, 8);
    ASSERT_EQ(r.right, 140 - 32);
    EXPECT_EQ(control->SourceLineX(), r.left);
    CNoticeLog log(control);
    std::vector<int> moved;
    QObject::connect(control, &CTLCurverCtrl::SourceMoved,
                     [&](int index) { moved.push_back(index); });
    // Grab the line below the curve (away from it) and drag it right.
    const int y = r.top + 4;
    // The grab is 2 pixels right of the line, and the curve is at the bottom on this side, so a
    // press near the top meets only the line.
    Press(control, {r.left + 2, y});
    struct Step {
        int x, index;
    };
    // index = (line x - left) x 99 / (right - left - 1)
    const int span = r.right - r.left - 1;
    // The 2 pixels of the grab are part of each x but not of the index: the line keeps its
    // distance from the pointer. At 20 pixels the index is 20 x 99 / 99 = 20. The last step lies
    // past the right edge and stops at 99.
    for (const Step s : {Step{r.left + 2 + 20, 20 * 99 / span},
                         Step{r.left + 2 + 50, 50 * 99 / span}, Step{r.right + 40, 99}}) {
        Move(control, {s.x, y});
        EXPECT_EQ(control->SourceIndex(), s.index) << "pointer at " << s.x;
    }
    Release(control, {r.right + 40, y});
    // One notice for each move; the press and the release add none.
    EXPECT_EQ(log.Count(CTLCurverCtrl::kNotifySourceMoved), 3);
    EXPECT_EQ(moved.back(), 99);
    Key(control, Qt::Key_Right);
    EXPECT_EQ(control->SourceIndex(), 99) << "not past the last source";
    Key(control, Qt::Key_Left);
    EXPECT_EQ(control->SourceIndex(), 98);
    // Here 8 + 99 x 98 / 99 = 106, one pixel left of the last position.
    EXPECT_EQ(control->SourceLineX(), r.left + span * 98 / 99) << "the line follows the index";
    control->SetSource(0, 100);
    Key(control, Qt::Key_Left);
    EXPECT_EQ(control->SourceIndex(), 0) << "not below the first";
}

} // namespace
