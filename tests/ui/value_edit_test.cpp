// The value edit: typing and clamping, the commit paths, stepping by key,
// spin button and mouse drag, and the data exchange.
#include "ui/angle_dial.h"
#include "ui/value_edit.h"
#include "ui_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <memory>

namespace {

// Each test gets a shown parent widget holding one control with id 7, and a log attached to that
// control. Tests type, press and drag on the inner edit, move the clock by hand, then compare the
// text, the value and the order of logged codes.
class ValueEdit : public testing::Test {
protected:
    // Can be called again inside a test to get another style. Replacing the dialog deletes the
    // previous control with it, so pointers to its edit or buttons must be fetched anew
    // afterwards. The log comes last, so what happens while the control is being set up is not in
    // it.
    void Make(uint32_t style) {
        dialog = std::make_unique<QWidget>();
        dialog->resize(200, 100);
        control = new CValueEditCtrl(dialog.get(), 7, style);
        // Repeats then run on the fake clock, so tests can check exact milliseconds without
        // waiting.
        control->SetRepeatTimer(clock.MakeTimer());
        control->setGeometry(10, 10, 120, 30);
        dialog->show();
        // Qt gives keyboard focus only inside the active window, so this has to come before
        // FocusEdit.
        QApplication::setActiveWindow(dialog.get());
        control->FocusEdit();
        log = std::make_unique<CNoticeLog>(control);
    }
    void SetUp() override { Make(0x500); }
    CValueEdit* Edit() const { return control->Edit(); }

    // Members are destroyed in reverse order: the log first, then the dialog with its control, and
    // the clock last, after the control that uses its timer.
    CFakeClock clock;
    std::unique_ptr<QWidget> dialog;
    // Owned by the dialog as its Qt child; never deleted here.
    CValueEditCtrl* control = nullptr;
    std::unique_ptr<CNoticeLog> log;
};

TEST_F(ValueEdit, TypedDecimalsStayUntilEnterRewritesTheText) {
    Edit()->clear();
    Type(Edit(), QStringLiteral("12.4"));
    EXPECT_EQ(Edit()->text(), QStringLiteral("12.4"));
    EXPECT_DOUBLE_EQ(control->GetValue(), 12.4);
    // One report at least for each of the four characters. The clear() above runs under the same
    // log, so the count is a lower bound.
    EXPECT_GE(log->Count(kNotifyChanging), 4);
    log->Clear();
    Key(Edit(), Qt::Key_Return);
    // Fixed point with no decimals; the rewrite reports like any change.
    EXPECT_EQ(Edit()->text(), QStringLiteral("12"));
    EXPECT_EQ(log->codes, (std::vector<int>{kNotifyChanging, kNotifyChangeComplete}));
    log->Clear();
    Key(Edit(), Qt::Key_Return);
    EXPECT_TRUE(log->codes.empty()) << "an unmodified text commits nothing";
}

// Escape in the edit is the dialog's: it cancels the dialog, and the
// typed text stays as it was.
TEST_F(ValueEdit, EscapeGoesOnToTheDialogAndCancelsIt) {
    // The fixture's dialog is a plain QWidget, which has no reject; a real QDialog is needed to
    // see Escape cancel something.
    QDialog owner;
    auto* edit = new CValueEditCtrl(&owner, 8, 0x500);
    edit->setGeometry(10, 10, 120, 30);
    owner.show();
    QApplication::setActiveWindow(&owner);
    edit->FocusEdit();
    edit->Edit()->setText(QStringLiteral("42"));
    bool cancelled = false;
    QObject::connect(&owner, &QDialog::rejected, [&cancelled] { cancelled = true; });
    // The key types ESC (0x1b), as a keyboard's does.
    Key(edit->Edit(), Qt::Key_Escape, QString(QChar(0x1b)));
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(owner.isVisible());
    EXPECT_EQ(edit->Edit()->text(), QStringLiteral("42"));
}

TEST_F(ValueEdit, TypingFiltersCharacters) {
    struct Case {
        QString start;
        int cursor; // -1: the whole text selected
        QString typed;
        QString shown;
    };
    // The rule depends on where the character would land, not only on which it is. A minus typed
    // over a full selection becomes the first character and is kept, while the same minus after
    // the 5 is dropped.
    const Case cases[] = {
        {"5", 1, "-", "5"},     // a minus after the first character
        {"5", 0, "-", "-5"},    // at the start
        {"5", -1, "-", "-"},    // over the whole text
        {"1.5", 3, ".", "1.5"}, // a second point
        {"1", 1, "a+e,", "1"},  // anything else
        {"1", 1, "2.", "12."},  // digits and the first point
    };
    for (const Case& c : cases) {
        // Puts the control back to one known value, so a row does not depend on the row before it.
        control->SetValue(0);
        Edit()->setText(c.start);
        if (c.cursor < 0)
            Edit()->selectAll();
        else
            Edit()->setCursorPosition(c.cursor);
        Type(Edit(), c.typed);
        EXPECT_EQ(Edit()->text(), c.shown)
            << c.start.toStdString() << " + " << c.typed.toStdString();
    }
}

TEST_F(ValueEdit, EnterClampsToTheRange) {
    control->SetRange(-50, 50);
    Edit()->clear();
    Type(Edit(), QStringLiteral("75"));
    EXPECT_DOUBLE_EQ(control->GetValue(), 50) << "the value is clamped while typing";
    EXPECT_EQ(Edit()->text(), QStringLiteral("75")) << "the text is not";
    Key(Edit(), Qt::Key_Return);
    EXPECT_EQ(Edit()->text(), QStringLiteral("50"));
    // The new text must replace the 50. With the cursor behind it, the minus would not be at the
    // start and would be filtered out.
    Edit()->selectAll();
    Type(Edit(), QStringLiteral("-99"));
    // Key_Enter is the keypad's key; it has to commit just as Key_Return does.
    Key(Edit(), Qt::Key_Enter);
    EXPECT_EQ(Edit()->text(), QStringLiteral("-50"));
}

TEST_F(ValueEdit, LosingTheFocusCommitsWhenTheFlagSaysSo) {
    auto* other = new QLineEdit(dialog.get());
    other->show();
    // The two values differ only in bit 0. The text is rewritten in both cases, 3.7 becoming 4
    // without decimals; the bit decides only whether the completion is reported.
    for (const int flags : {7, 6}) {
        control->SetNotifyFlags(flags);
        // The second round needs this, because the first one left the focus in the other field.
        control->FocusEdit();
        Edit()->selectAll();
        Type(Edit(), QStringLiteral("3.7"));
        log->Clear();
        other->setFocus();
        EXPECT_EQ(Edit()->text(), QStringLiteral("4")) << "flags " << flags;
        EXPECT_EQ(log->Count(kNotifyChangeComplete), flags & 1) << "flags " << flags;
    }
}

TEST_F(ValueEdit, SlashResetsToTheMinimumOrZero) {
    struct Case {
        double minimum, maximum, reset;
    };
    // Each expected value is zero brought into the range: 5 when the range lies above zero, 0 when
    // it spans zero, and -10, the upper bound, when it lies below.
    for (const Case c : {Case{5, 90, 5}, Case{-20, 20, 0}, Case{-90, -10, -10}}) {
        control->SetRange(c.minimum, c.maximum);
        // In the last case the start value already equals the reset value, so the completion is
        // expected even though the number does not change.
        control->SetValue(c.maximum);
        log->Clear();
        Type(Edit(), QStringLiteral("/"));
        EXPECT_DOUBLE_EQ(control->GetValue(), c.reset) << c.minimum << ".." << c.maximum;
        EXPECT_EQ(log->codes, std::vector<int>{kNotifyChangeComplete});
    }
}

TEST_F(ValueEdit, SetValueClampsFormatsAndStaysQuiet) {
    control->SetRange(0, 10);
    control->SetFormat(10, 2);
    control->SetValue(3.14159);
    EXPECT_EQ(Edit()->text(), QStringLiteral("3.14"));
    EXPECT_DOUBLE_EQ(control->GetValue(), 3.14) << "the value is what the field shows";
    control->SetValue(3.14);
    control->SetValue(42);
    EXPECT_EQ(Edit()->text(), QStringLiteral("10.00"));
    EXPECT_TRUE(log->codes.empty());
    // The next typed change reports again even after setting the same text.
    Edit()->setCursorPosition(5);
    // The cursor stands behind the five characters of 10.00, so the backspace removes the last
    // zero and the text really changes.
    Type(Edit(), QStringLiteral("\b"));
    EXPECT_EQ(log->codes, std::vector<int>{kNotifyChanging});
}

TEST_F(ValueEdit, UpAndDownKeysStepAndCommitOnRelease) {
    control->SetRange(0, 3);
    control->SetStep(2);
    control->SetValue(0);
    // With a step of 2 the value goes 0, 2, then 3 instead of 4, then stays at 3. The repeated
    // release in between must not end the run, so there is one begin and one completion around
    // three changes.
    KeyDown(Edit(), Qt::Key_Up);
    KeyDown(Edit(), Qt::Key_Up, true);
    KeyUp(Edit(), Qt::Key_Up, true);
    KeyDown(Edit(), Qt::Key_Up, true);
    EXPECT_DOUBLE_EQ(control->GetValue(), 3) << "the maximum stops the steps";
    KeyUp(Edit(), Qt::Key_Up);
    EXPECT_EQ(log->codes, (std::vector<int>{kNotifyChangeBegin, kNotifyChanging, kNotifyChanging,
                                            kNotifyChanging, kNotifyChangeComplete}))
        << "a step at the bound still reports";
    // After the release the whole number is selected, so typing would replace it.
    EXPECT_EQ(Edit()->selectedText(), Edit()->text());
    log->Clear();
    KeyDown(Edit(), Qt::Key_Down);
    KeyUp(Edit(), Qt::Key_Down);
    EXPECT_DOUBLE_EQ(control->GetValue(), 1);
    EXPECT_EQ(log->codes.front(), kNotifyChangeBegin) << "each run of keys begins anew";
}

TEST_F(ValueEdit, HeldSpinButtonRepeatsAfter500ThenEvery30Ms) {
    // The fixture's default style has only one button; this one has both.
    Make(0x1500);
    control->SetValue(0);
    CValueArrowButton* up = control->FirstButton();
    ASSERT_NE(up, nullptr);
    ASSERT_EQ(up->GetKind(), CValueArrowButton::Kind::Up);
    Press(up, up->rect().center());
    EXPECT_DOUBLE_EQ(control->GetValue(), 1) << "one step at once";
    clock.Advance(499);
    EXPECT_DOUBLE_EQ(control->GetValue(), 1);
    clock.Advance(1);
    EXPECT_DOUBLE_EQ(control->GetValue(), 2);
    clock.Advance(29);
    EXPECT_DOUBLE_EQ(control->GetValue(), 2);
    clock.Advance(1);
    EXPECT_DOUBLE_EQ(control->GetValue(), 3);
    // Three more periods of 30 ms: 3 becomes 6.
    clock.Advance(90);
    EXPECT_DOUBLE_EQ(control->GetValue(), 6);
    EXPECT_EQ(log->Count(kNotifyChangeComplete), 0);
    Release(up, up->rect().center());
    clock.Advance(1000);
    EXPECT_DOUBLE_EQ(control->GetValue(), 6) << "the release stops the repeats";
    // One change for the press and five for the repeats; the single completion belongs to the
    // release.
    EXPECT_EQ(log->Count(kNotifyChanging), 6);
    EXPECT_EQ(log->Count(kNotifyChangeComplete), 1);

    CValueArrowButton* down = control->SecondButton();
    Press(down, down->rect().center());
    // Three steps: one at the press, one at 500 ms and one at 530 ms, taking 6 down to 3.
    clock.Advance(530);
    Release(down, down->rect().center());
    EXPECT_DOUBLE_EQ(control->GetValue(), 3);
    EXPECT_EQ(log->Count(kNotifyChangeComplete), 2);
}

TEST_F(ValueEdit, VerticalDragOutOfTheFieldStepsEveryTwoPixels) {
    control->SetValue(10);
    const int h = Edit()->height();
    Press(Edit(), {5, h / 2});
    Move(Edit(), {40, h / 2 - 3});
    Move(Edit(), {60, h - 1});
    EXPECT_DOUBLE_EQ(control->GetValue(), 10) << "inside the field's height the drag selects";
    EXPECT_TRUE(log->codes.empty());
    // Each step makes the current y the new reference. From 10 the value goes to 11 at -1, stays
    // at -2, reaches 12 at -3 and 13 at -13, then falls back to 12 at -10, which gives four
    // changes in the log.
    Move(Edit(), {60, -1});  // leaves the band: the drag begins, one step up
    Move(Edit(), {60, -2});  // one pixel: nothing
    Move(Edit(), {60, -3});  // two from the last step
    Move(Edit(), {60, -13}); // one step however far
    Move(Edit(), {60, -10}); // three down
    EXPECT_DOUBLE_EQ(control->GetValue(), 12);
    Release(Edit(), {60, -10});
    EXPECT_EQ(log->codes,
              (std::vector<int>{kNotifyChangeBegin, kNotifyChanging, kNotifyChanging,
                                kNotifyChanging, kNotifyChanging, kNotifyChangeComplete}));
    // Text written by stepping does not count as typed, so a later Enter would have nothing to
    // commit.
    EXPECT_FALSE(Edit()->isModified());
}

TEST_F(ValueEdit, LayoutFollowsTheStyle) {
    struct Case {
        uint32_t style;
        bool first, second, dial;
    };
    // The last two styles are 0x500 and 0x1500 with 0x2000 added: that bit brings the dial and
    // takes away both buttons.
    for (const Case c : {Case{0, false, false, false}, Case{0x500, true, false, false},
                         Case{0x1500, true, true, false}, Case{0x2500, false, false, true},
                         Case{0x3500, false, false, true}}) {
        Make(c.style);
        EXPECT_EQ(control->FirstButton() != nullptr, c.first) << std::hex << c.style;
        EXPECT_EQ(control->SecondButton() != nullptr, c.second) << std::hex << c.style;
        EXPECT_EQ(control->Dial() != nullptr, c.dial) << std::hex << c.style;
        const QRect edit = Edit()->geometry();
        EXPECT_TRUE(control->rect().contains(edit)) << std::hex << c.style;
        for (QWidget* part : {static_cast<QWidget*>(control->FirstButton()),
                              static_cast<QWidget*>(control->SecondButton())}) {
            if (part) {
                EXPECT_LT(edit.right(), part->geometry().left()) << std::hex << c.style;
            }
        }
    }
}

// Placed in a grid beside a label, as the option panels place it, the
// control is as tall as a readable number needs, and in dial style as tall
// as the whole dial.
TEST_F(ValueEdit, GridGivesEveryStyleAReadableNumberAndTheWholeDial) {
    for (const uint32_t style : {0x0u, 0x500u, 0x1500u, 0x2500u}) {
        QWidget panel;
        auto* grid = new QGridLayout(&panel);
        auto* control = new CValueEditCtrl(&panel, 7, style);
        grid->addWidget(new QLabel(QStringLiteral("Start Angle"), &panel), 0, 0);
        grid->addWidget(control, 0, 1);
        // The empty second row takes the spare height, so the control's row gets only what the
        // control asks for. Without it the 300 pixels would stretch the row and hide a size hint
        // that is too small.
        grid->setRowStretch(1, 1);
        panel.resize(224, 300);
        panel.show();
        // Lets pending layout events run before sizes are read.
        QApplication::processEvents();
        EXPECT_GE(control->Edit()->height(), 15) << std::hex << style;
        EXPECT_GE(control->Edit()->width(), 20) << std::hex << style;
        EXPECT_GE(control->height(), control->minimumSizeHint().height()) << std::hex << style;
        if (CAngleDial* dial = control->Dial()) {
            // The circle is drawn four pixels inside the dial's rectangle.
            const QRect circle = dial->geometry().adjusted(4, 4, -4, -4);
            EXPECT_TRUE(control->rect().contains(circle)) << std::hex << style;
            EXPECT_GE(circle.height(), control->Edit()->height());
        }
    }
}

TEST_F(ValueEdit, DataExchangeTruncatesTowardZero) {
    control->SetRange(-1000, 1000);
    control->SetFormat(10, 1);
    control->SetValue(-2.7);
    // True copies from the control into the variable, false from the variable into the control;
    // the control is found by its id, 7.
    CDataExchange save(dialog.get(), true);
    int i = 0;
    DDX_EditCtrlInt(save, 7, i);
    EXPECT_EQ(i, -2);
    float f = 0;
    DDX_EditCtrl(save, 7, f);
    EXPECT_FLOAT_EQ(f, -2.7f);
    // Starts at neither expected result, so the 0 below proves that the variable was written.
    uint8_t b = 9;
    DDX_EditCtrlByte(save, 7, b);
    EXPECT_EQ(b, 0) << "a byte holds no negative value";
    // Above what a byte holds, so the result stops at 255 instead of wrapping to 44.
    control->SetValue(300.9);
    DDX_EditCtrlByte(save, 7, b);
    EXPECT_EQ(b, 255);
    double d = 12.3;
    CDataExchange load(dialog.get(), false);
    DDX_EditCtrlDouble(load, 7, d);
    EXPECT_EQ(Edit()->text(), QStringLiteral("12.3"));
}

} // namespace
