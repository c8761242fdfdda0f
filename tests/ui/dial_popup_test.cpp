// The angle dial and the popup slider of the value edit.
#include "ui/angle_dial.h"
#include "ui/edit_slider_wnd.h"
#include "ui/slider_bar.h"
#include "ui/value_edit.h"
#include "ui_fixture.h"

#include <cmath>
#include <memory>

namespace {

// Checks the angle of a pixel offset, the dial inside a value edit, and the slider that an edit's
// arrow opens. Angles and popup placement are plain functions tested with tables of numbers. The
// other two tests drive the dial or the slider with the mouse, then read the value from the edit
// and the order of its notices from the log. The last one depends on its order: click the arrow,
// move, click to close, then let events run.
TEST(AngleDial, AngleGrowsCounterClockwiseFromThreeOClock) {
    struct Case {
        int dx, dy;
        double degrees;
    };
    // y grows downward: straight above the centre is 90 degrees.
    for (const Case c : {Case{10, 0, 0}, Case{0, -10, 90}, Case{-10, 0, 180}, Case{0, 10, 270},
                         Case{5, -5, 45}, Case{-5, 5, 225}, Case{5, 5, 315}}) {
        const auto angle = AngleFromOffset(c.dx, c.dy);
        ASSERT_TRUE(angle) << c.dx << "," << c.dy;
        EXPECT_NEAR(*angle, c.degrees, 1e-4) << c.dx << "," << c.dy;
        EXPECT_GE(*angle, 0.0);
        // 360 itself is excluded, so each direction has a single angle and three o'clock is 0.
        EXPECT_LT(*angle, 360.0);
    }
    EXPECT_FALSE(AngleFromOffset(0, 0)) << "the centre points nowhere";
}

TEST(AngleDial, DraggingTheDialSetsTheFieldAndReports) {
    QWidget dialog;
    dialog.show();
    auto* control = new CValueEditCtrl(&dialog, 3, 0x2500);
    control->setGeometry(0, 0, 120, 40);
    control->SetRange(0, 360);
    CNoticeLog log(control);
    CAngleDial* dial = control->Dial();
    ASSERT_NE(dial, nullptr);
    const QPoint centre(dial->width() / 2, dial->height() / 2);
    // The press alone sets the angle, before any move: 8 pixels above the centre is 90 degrees.
    Press(dial, centre + QPoint(0, -8));
    EXPECT_DOUBLE_EQ(control->GetValue(), 90);
    Move(dial, centre + QPoint(-8, 0));
    Move(dial, centre); // the centre keeps the angle
    EXPECT_DOUBLE_EQ(control->GetValue(), 180);
    Release(dial, centre);
    // The press and both moves each report a change, even the move to the centre that leaves the
    // angle at 180; the release adds the completion.
    EXPECT_EQ(log.codes, (std::vector<int>{kNotifyChanging, kNotifyChanging, kNotifyChanging,
                                           kNotifyChangeComplete}));
    // Setting the value turns the dial.
    control->SetValue(270);
    EXPECT_DOUBLE_EQ(dial->GetAngle(), 270);
}

TEST(PopupSlider, PlacementPutsTheValueUnderTheCursor) {
    const QRect screen(0, 0, 1024, 768);
    const QSize size(126, 18);
    struct Case {
        QPoint anchor;
        double value;
        QPoint expected;
    };
    const Case cases[] = {
        {{500, 300}, 0, {500, 300}},   // the minimum: the left edge at the cursor
        {{500, 300}, 100, {374, 300}}, // the maximum: the right end under it
        {{500, 300}, 50, {437, 300}},  {{1000, 300}, 0, {898, 300}}, // kept off the right edge
        {{5, 300}, 50, {10, 300}},                                   // at least 10 from the left
        {{500, 760}, 0, {500, 720}},                                 // 30 above the bottom
    };
    for (const Case& c : cases) {
        // The left edge is the anchor less the value's share of the width: at 50 of 100, 500 - 63
        // = 437. The limits come after: 1024 - 126 = 898 on the right, and 768 - 18 - 30 = 720 at
        // the bottom.
        EXPECT_EQ(PlacePopupSlider(c.anchor, c.value, 0, 100, size, screen), c.expected)
            << c.anchor.x() << "," << c.anchor.y() << " value " << c.value;
    }
    // Slider positions run from 0 to 1000 whatever the range, so 25 of 100 is 250.
    EXPECT_EQ(PopupSliderPosition(25, 0, 100), 250);
    EXPECT_EQ(PopupSliderPosition(7, 7, 7), 0) << "a range of no width";
}

TEST(PopupSlider, ArrowOpensASliderThatFollowsTheMouseUntilAClick) {
    CFakeClock clock;
    QWidget dialog;
    auto* control = new CValueEditCtrl(&dialog, 4, 0x500);
    // The timer comes from the fake clock, which this test does not advance. The clock is declared
    // first so that it outlives the dialog and its control.
    control->SetRepeatTimer(clock.MakeTimer());
    control->setGeometry(0, 0, 120, 30);
    control->SetRange(0, 10);
    control->SetFormat(10, 1);
    control->SetValue(5);
    dialog.show();
    CNoticeLog log(control);
    CValueArrowButton* arrow = control->FirstButton();
    Press(arrow, arrow->rect().center());
    Release(arrow, arrow->rect().center());
    CEditSliderWnd* popup = control->PopupSlider();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(arrow->IsHeld());
    CSliderCtrlBar* bar = popup->Slider();
    // 5 in a range of 0 to 10 is half of the slider's 1000 steps.
    EXPECT_EQ(bar->GetValue(), 500);
    EXPECT_EQ(log.codes, std::vector<int>{kNotifyChangeBegin});

    // Relative motion without a button: the first move only records.
    const int track = bar->RightEnd() - bar->LeftEnd();
    Move(bar, {20, 5}, Qt::NoButton);
    // A tenth of the track is a tenth of the range, so 5 becomes 6. The tolerance takes up the
    // whole-pixel division of the track.
    Move(bar, {20 + track / 10, 5}, Qt::NoButton);
    EXPECT_NEAR(control->GetValue(), 6.0, 0.11);
    Press(bar, {0, 0});
    Release(bar, {0, 0});
    EXPECT_EQ(log.codes.back(), kNotifyChangeComplete);
    // Only the second move changed the value; the recording move and the closing click report no
    // change.
    EXPECT_EQ(log.Count(kNotifyChanging), 1);
    EXPECT_FALSE(arrow->IsHeld()) << "the release closes the popup";
    // The popup is asked for again only after pending events have run; popup and bar are not used
    // from here on.
    QApplication::processEvents();
    EXPECT_EQ(control->PopupSlider(), nullptr);
}

} // namespace
