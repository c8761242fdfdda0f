// The property pages of the simulated control kinds inside the simulated
// control panel, on the offscreen platform: each kind's page shows the
// current figure's values and a change in one of its controls reaches the
// figure as one undo step; value edits hold typed values to their ranges;
// the Date time pick control's picker shows a time while its format is
// "Time"; the page follows the kind.
#include "app/panels/sim_control_panel.h"
#include "app/simctl/sim_control_pages.h"
#include "app/simctl/sim_control_window.h"
#include "app_fixture.h"
#include "builtins/builtins.h"
#include "dialogs/dialog_input.h"
#include "figure_bytes.h"
#include "scene/undo_manager.h"
#include "sim_control_figures.h"
#include "simctl/sim_common_kinds.h"
#include "simctl/sim_control_registry.h"
#include "simctl/sim_standard_kinds.h"
#include "undo_step.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

using FieldOf = int32_t& (*)(CSimControlItem&);

template <class Item, int32_t Item::*member> int32_t& FieldAt(CSimControlItem& item) {
    return static_cast<Item&>(item).*member;
}

class SimControlPages : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        RegisterBuiltins();
    }
    // A control figure of the kind over frames 0..29, selected alone, its
    // picture taken; the undo history starts after it.
    CSimControlObject& AddControl(unsigned kind, const RECT& rect,
                                  const std::function<void(CSimControlItem&)>& set = {}) {
        CSimControlObject& added = AddSimControl(*scene, kind, rect, set);
        scene->GetUndoManager().ClearAll();
        return added;
    }
};

void LeaveField(QWidget* widget) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &out);
}

enum class Control { Check, Combo, Value };

} // namespace

// Every kind's page loads its control from the figure's item, and the
// user's change goes into the figure as one undo step.
TEST_F(SimControlPages, EachKindsPageShowsTheItemAndSendsAChangeToTheFigure) {
    const struct {
        int kind;
        Control control;
        int id;
        FieldOf field;
        int32_t before;
        int32_t after;
    } cases[] = {
        {kSimButton, Control::Check, 1174, FieldAt<CSimButtonItem, &CSimButtonItem::flat>, 1, 0},
        {kSimCheckBox, Control::Check, 1192, FieldAt<CSimCheckItem, &CSimCheckItem::checked>, 1, 0},
        {kSimRadioBox, Control::Check, 1193, FieldAt<CSimCheckItem, &CSimCheckItem::textOnLeft>, 1,
         0},
        {kSimGroupBox, Control::Combo, 1194, FieldAt<CSimGroupBoxItem, &CSimGroupBoxItem::align>, 1,
         3},
        {kSimStatic, Control::Check, 1197, FieldAt<CSimStaticItem, &CSimStaticItem::sunken>, 1, 0},
        {kSimEdit, Control::Check, 1200, FieldAt<CSimEditItem, &CSimEditItem::verticalScroll>, 1,
         0},
        {kSimListBox, Control::Check, 1203, FieldAt<CSimListBoxItem, &CSimListBoxItem::sort>, 1, 0},
        {kSimComboBox, Control::Combo, 1194, FieldAt<CSimComboBoxItem, &CSimComboBoxItem::type>, 1,
         2},
        {kSimDialog, Control::Check, 1192, FieldAt<CSimDialogItem, &CSimDialogItem::toolWindow>, 1,
         0},
        {kSimProgress, Control::Value, 1147, FieldAt<CSimProgressItem, &CSimProgressItem::position>,
         30, 80},
        {kSimHScroll, Control::Value, 1148, FieldAt<CSimScrollItem, &CSimScrollItem::page>, 250,
         500},
        {kSimVScroll, Control::Value, 1204, FieldAt<CSimScrollItem, &CSimScrollItem::maximum>, 400,
         2000},
        {kSimSlider, Control::Value, 1206, FieldAt<CSimSliderItem, &CSimSliderItem::range>, 200,
         300},
        {kSimSlider, Control::Value, 1210, FieldAt<CSimSliderItem, &CSimSliderItem::selectionEnd>,
         40, 60},
        {kSimTab, Control::Value, 1213, FieldAt<CSimTabItem, &CSimTabItem::select>, 1, 2},
        {kSimDateTime, Control::Combo, 1219, FieldAt<CSimDateTimeItem, &CSimDateTimeItem::format>,
         1, 2},
        {kSimMonthCalendar, Control::Check, 1223,
         FieldAt<CSimMonthCalendarItem, &CSimMonthCalendarItem::weekNumbers>, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " control " << c.id);
        scene->ClearProject();
        CSimControlObject& figure =
            AddControl(unsigned(c.kind), RECT{10, 10, 170, 60}, [&](CSimControlItem& item) {
                item.caption = "One\r\nTwo\r\nThree";
                c.field(item) = c.before;
            });
        CSimControlPanel panel(*scene, nullptr);
        panel.show();
        CSimControlPageWnd* page = panel.Page();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetKind(), c.kind);
        EXPECT_EQ(page->GetItem(), panel.Maker().GetItem()) << "bound to the panel's item";
        const std::vector<uint8_t> before = FigureBytes(figure);
        switch (c.control) {
        case Control::Check: {
            QCheckBox* box = page->CheckBox(c.id);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->isChecked(), c.before != 0);
            box->click();
            break;
        }
        case Control::Combo: {
            QComboBox* combo = page->ComboBox(c.id);
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(combo->currentIndex(), c.before);
            combo->setCurrentIndex(c.after);
            emit combo->activated(c.after);
            break;
        }
        case Control::Value:
            ASSERT_NE(FindControlAs<CValueEditCtrl>(page, c.id), nullptr);
            EXPECT_EQ(ShownValue(page, c.id), c.before);
            EnterValue(page, c.id, QString::number(c.after));
            break;
        }
        ASSERT_NE(figure.GetItem(), nullptr);
        EXPECT_EQ(c.field(*figure.GetItem()), c.after) << "the figure took the change";
        EXPECT_EQ(c.field(*panel.Maker().GetItem()), c.after);
        ExpectOneUndoStep(*scene, before, FigureBytes(figure));
    }
}

// A value above (or below) an edit's range is held to it, in the item and
// in the figure; a tick of 0 read from a file shows, and is stored, as 1.
TEST_F(SimControlPages, ValueEditsHoldValuesToTheirRanges) {
    const struct {
        int kind;
        int id;
        FieldOf field;
        const char* typed;
        int32_t held;
    } cases[] = {
        {kSimProgress, 1147, FieldAt<CSimProgressItem, &CSimProgressItem::position>, "150", 100},
        {kSimHScroll, 1148, FieldAt<CSimScrollItem, &CSimScrollItem::page>, "20000", 10000},
        {kSimVScroll, 1147, FieldAt<CSimScrollItem, &CSimScrollItem::position>, "12345", 10000},
        {kSimSlider, 1206, FieldAt<CSimSliderItem, &CSimSliderItem::range>, "0", 1},
        {kSimSlider, 1147, FieldAt<CSimSliderItem, &CSimSliderItem::position>, "5000", 1000},
        {kSimTab, 1213, FieldAt<CSimTabItem, &CSimTabItem::select>, "500", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " control " << c.id << " " << c.typed);
        scene->ClearProject();
        CSimControlObject& figure = AddControl(unsigned(c.kind), RECT{10, 10, 170, 40});
        CSimControlPanel panel(*scene, nullptr);
        ASSERT_NE(panel.Page(), nullptr);
        EnterValue(panel.Page(), c.id, QString::fromLatin1(c.typed));
        EXPECT_EQ(ShownValue(panel.Page(), c.id), c.held);
        EXPECT_EQ(c.field(*figure.GetItem()), c.held);
    }

    scene->ClearProject();
    CSimControlObject& slider =
        AddControl(kSimSlider, RECT{10, 10, 170, 40},
                   [](CSimControlItem& item) { static_cast<CSimSliderItem&>(item).tick = 0; });
    CSimControlPanel panel(*scene, nullptr);
    EXPECT_EQ(ShownValue(panel.Page(), 1208), 1);
    // Another change on the page stores the tick as shown.
    QTest::mouseClick(panel.Page()->CheckBox(1198), Qt::LeftButton);
    const auto& stored = static_cast<const CSimSliderItem&>(*slider.GetItem());
    EXPECT_EQ(stored.border, 0);
    EXPECT_EQ(stored.tick, 1);
}

// The picker shows the item's time in UTC, as a date, or as a time while
// "Format" is "Time"; a time entered reaches the figure once its editing
// ends.
TEST_F(SimControlPages, TheDatePageShowsATimeWhileItsFormatIsTime) {
    // 2023-11-14 22:13:20 UTC.
    const int32_t stored = 1700000000;
    CSimControlObject& figure =
        AddControl(kSimDateTime, RECT{10, 10, 170, 34}, [&](CSimControlItem& item) {
            static_cast<CSimDateTimeItem&>(item).time = stored;
        });
    CSimControlPanel panel(*scene, nullptr);
    CSimControlPageWnd* page = panel.Page();
    ASSERT_NE(page, nullptr);
    QDateTimeEdit* picker = page->DatePicker(1216);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->dateTime().toUTC().date(), QDate(2023, 11, 14));
    EXPECT_EQ(picker->text(), QStringLiteral("2023-11-14"));
    EXPECT_TRUE(picker->displayedSections() & QDateTimeEdit::DaySection);
    EXPECT_FALSE(picker->displayedSections() & QDateTimeEdit::HourSection);

    QComboBox* format = page->ComboBox(1219);
    ASSERT_NE(format, nullptr);
    format->setCurrentIndex(2);
    emit format->activated(2);
    EXPECT_EQ(static_cast<CSimDateTimeItem*>(figure.GetItem())->format, 2);
    EXPECT_TRUE(picker->displayedSections() & QDateTimeEdit::HourSection);
    EXPECT_TRUE(picker->displayedSections() & QDateTimeEdit::SecondSection);
    EXPECT_FALSE(picker->displayedSections() & QDateTimeEdit::DaySection);
    EXPECT_EQ(picker->text(), QStringLiteral("22:13:20"));

    // Back to a date: the picker shows the day again.
    format->setCurrentIndex(1);
    emit format->activated(1);
    EXPECT_TRUE(picker->displayedSections() & QDateTimeEdit::DaySection);

    const int records = scene->GetUndoManager().GetUndoStack().GetCount();
    picker->setDate(QDate(2001, 2, 3));
    EXPECT_EQ(static_cast<CSimDateTimeItem*>(figure.GetItem())->time, stored)
        << "nothing taken while editing";
    LeaveField(picker);
    EXPECT_EQ(static_cast<CSimDateTimeItem*>(figure.GetItem())->time, 981238400)
        << "the new day at the time of day the date display did not show";
    EXPECT_EQ(scene->GetUndoManager().GetUndoStack().GetCount(), records + 2);
    // Leaving it again unchanged takes nothing.
    LeaveField(picker);
    EXPECT_EQ(scene->GetUndoManager().GetUndoStack().GetCount(), records + 2);
}

// The calendar's page shows the stored today, not the current date.
TEST_F(SimControlPages, TheCalendarPageShowsTheStoredToday) {
    const int32_t stored = 946684800; // 2000-01-01 00:00:00 UTC
    CSimControlObject& figure =
        AddControl(kSimMonthCalendar, RECT{10, 10, 250, 200}, [&](CSimControlItem& item) {
            static_cast<CSimMonthCalendarItem&>(item).today = stored;
        });
    CSimControlPanel panel(*scene, nullptr);
    QDateTimeEdit* picker = panel.Page()->DatePicker(1216);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->dateTime().toUTC().date(), QDate(2000, 1, 1));
    picker->setDate(QDate(2010, 6, 15));
    LeaveField(picker);
    EXPECT_EQ(static_cast<CSimMonthCalendarItem*>(figure.GetItem())->today, 1276560000);
}

// A kind button shows that kind's page for the control to place, a page
// change then edits that pattern and leaves the selected figure alone;
// select mode brings the figure's page back, and with no control figure
// there is no page.
TEST_F(SimControlPages, ThePageFollowsTheKind) {
    CSimControlPanel empty(*scene, nullptr);
    EXPECT_EQ(empty.Page(), nullptr);

    CSimControlObject& button = AddControl(kSimButton, RECT{10, 10, 110, 40});
    CSimControlPanel panel(*scene, nullptr);
    panel.show();
    ASSERT_NE(dynamic_cast<CSimButtonPage*>(panel.Page()), nullptr);
    const std::vector<uint8_t> before = FigureBytes(button);
    QTest::mouseClick(panel.KindButton(kSimSlider), Qt::LeftButton);
    auto* slider = dynamic_cast<CSimSliderPage*>(panel.Page());
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetItem(), panel.Maker().GetItem());
    EXPECT_EQ(ShownValue(slider, 1206), 100) << "a new Slider's range";
    EnterValue(slider, 1206, QStringLiteral("250"));
    EXPECT_EQ(static_cast<CSimSliderItem*>(panel.Maker().GetItem())->range, 250);
    EXPECT_EQ(FigureBytes(button), before);
    EXPECT_FALSE(scene->GetUndoManager().CanUndo());

    QTest::mouseClick(panel.KindButton(kSimSelectCommand), Qt::LeftButton);
    ASSERT_NE(dynamic_cast<CSimButtonPage*>(panel.Page()), nullptr);
    EXPECT_EQ(panel.Page()->GetItem(), panel.Maker().GetItem());
    scene->ClearProject();
    QTest::mouseClick(panel.KindButton(kSimSelectCommand), Qt::LeftButton);
    EXPECT_EQ(panel.Page(), nullptr);
}
