// The time edit: time codes at 25 and 29.97 frames per second, the digit
// keys, the digit drag, frame entry and the switched-off state.
#include "ui/time_edit.h"
#include "ui/value_edit.h"
#include "ui_fixture.h"

#include <memory>

namespace {

// Formats seconds as text through a frame count. 3725 s is 1 h 2 min 5 s: folded it reads 62
// minutes, unfolded the hour is dropped and 02 remains. At 25 frames, 0.04 s is one frame, shown
// as 01, or as 04 in hundredths.
TEST(TimeCode, TextAtTwentyFiveAndNtscRates) {
    struct Case {
        double seconds, rate;
        CTimeCodeFormat format;
        const char* text;
    };
    const CTimeCodeFormat frames;
    const CTimeCodeFormat hundredths{false, false, true};
    const CTimeCodeFormat hours{true, true, true};
    const CTimeCodeFormat unfolded{true, false, false};
    // At 29.97 a second still counts 30 frames, so frame 30 reads 00:01:00. Frame 1800 reads
    // 01:00:02 because drop-frame numbering skips two numbers at the start of a minute.
    const Case cases[] = {
        {2.5, 25, frames, "00:02:12"}, // 12.5 frames: an exact half goes down
        {61.04, 25, frames, "01:01:01"},
        {0.0, 25, frames, "00:00:00"},
        {3725, 25, frames, "62:05:00"}, // hours folded into the minutes
        {3725, 25, unfolded, "02:05:00"},
        {3725.5, 25, hours, "01:02:05:12"},
        {61.04, 25, hundredths, "01:01.04"},
        {0.5, 29.97, frames, "00:00:15"}, // 14.985 frames
        {30 / 29.97, 29.97, frames, "00:01:00"},
        {29 / 29.97, 29.97, frames, "00:00:29"},
        {1800 / 29.97, 29.97, frames, "01:00:02"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatTimeCode(c.seconds, c.rate, c.format).toStdString(), c.text)
            << c.seconds << " s at " << c.rate;
    }
}

TEST(TimeCode, FramesRoundTripThroughSeconds) {
    for (const double rate : {25.0, 29.97, 24.0, 30.0}) {
        // frames / rate * rate can come out a hair below the whole number, so cutting off the
        // fraction would lose a frame. The ASSERT stops at the first mismatch.
        for (int frames = 0; frames < 4000; frames += 7)
            ASSERT_EQ(SecondsToFrames(frames / rate, rate), frames) << rate;
    }
    EXPECT_EQ(SecondsToFrames(-3, 25), 0);
    // Half a frame plus a tiny excess still goes down, so the rounding allows a tolerance around
    // the half, while 0.51 of a frame goes up to 1. Negative time counts as frame 0.
    EXPECT_EQ(SecondsToFrames(0.5 / 25 + 1e-9, 25), 0);
    EXPECT_EQ(SecondsToFrames(0.51 / 25, 25), 1);
}

class TimeEdit : public testing::Test {
protected:
    void SetUp() override {
        // The frame rate is shared by every time edit, so it is set before the control exists and
        // put back in TearDown; otherwise a test that changes it would alter those after it.
        CTimeEditCtrl::SetFrameRate(25);
        dialog.resize(300, 100);
        edit = new CTimeEditCtrl(&dialog, 1341, 0);
        edit->setGeometry(10, 10, 160, 30);
        dialog.show();
        // Qt gives keyboard focus only within the active window, so the window is activated before
        // setFocus. The log comes last and leaves out notices sent during setup.
        QApplication::setActiveWindow(&dialog);
        edit->setFocus();
        log = std::make_unique<CNoticeLog>(edit);
    }
    void TearDown() override { CTimeEditCtrl::SetFrameRate(25); }
    void Caret(int digit) { edit->SetCaretDigit(digit); }

    QWidget dialog;
    CTimeEditCtrl* edit = nullptr;
    std::unique_ptr<CNoticeLog> log;
};

TEST_F(TimeEdit, DownOnSecondsBelowZeroMovesTheCaretToTheFrames) {
    // 0.52 s is 13 frames. A second cannot be taken away, so the first Down changes only the
    // caret. The next takes 10 frames and leaves 3, which is 0.12 s.
    edit->SetSeconds(0.52);
    Caret(kDigitSeconds);
    Key(edit, Qt::Key_Down);
    EXPECT_DOUBLE_EQ(edit->GetSeconds(), 0.52);
    EXPECT_EQ(edit->CaretDigit(), kDigitFramesTens);
    // The frames' digits stop at zero, and a step on the tens moves on.
    Key(edit, Qt::Key_Down);
    EXPECT_NEAR(edit->GetSeconds(), 0.12, 1e-9);
    EXPECT_EQ(edit->CaretDigit(), kDigitFrames);
    // Three presses bring the 3 frames to zero and two more do nothing. In all, 7 presses announce
    // input, but only 1 + 3 = 4 change the time, and only those are completed.
    for (int i = 0; i < 5; ++i)
        Key(edit, Qt::Key_Down);
    EXPECT_DOUBLE_EQ(edit->GetSeconds(), 0.0);
    EXPECT_EQ(log->Count(kTimeNotifyInputBegin), 7);
    EXPECT_EQ(log->Count(kTimeNotifyChanged), 4);
    EXPECT_EQ(log->Count(kTimeNotifyComplete), 4) << "each key release completes a change";
}

TEST_F(TimeEdit, TypedDigitReplacesTheDigitWithinTheLimits) {
    edit->SetSeconds(12);
    Caret(kDigitSecondsTens);
    // A tens digit above 5 is accepted and carries: 12 s becomes 72 s, shown as 1 minute 12.
    Type(edit, QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(edit->GetSeconds(), 72);
    EXPECT_EQ(edit->TimeText(), QStringLiteral("01:12:00"));
    EXPECT_EQ(edit->CaretDigit(), kDigitSeconds) << "the caret moves on";

    edit->SetSeconds(12);
    // The maximum comes first, then the minimum, both in seconds; -1 means no limit.
    edit->SetRange(60, -1);
    Caret(kDigitSecondsTens);
    log->Clear();
    Type(edit, QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(edit->GetSeconds(), 12) << "above the maximum";
    EXPECT_EQ(log->Count(kTimeNotifyChanged), 0);
    // The refused 7 still moved the caret on, so the 9 lands on the units digit and turns 12 into
    // 19.
    Type(edit, QStringLiteral("9"));
    EXPECT_DOUBLE_EQ(edit->GetSeconds(), 19);
}

TEST_F(TimeEdit, ArrowsWalkTheShownDigits) {
    edit->SetSeconds(0);
    Caret(kDigitMinutesTens);
    std::vector<int> walk;
    for (int i = 0; i < 6; ++i) {
        // Recorded before the key here but after it in the loop back, so the sixth Right, which
        // has nowhere to go, shows up in the check of the caret below. Digit numbers missing from
        // the list are places not shown.
        walk.push_back(edit->CaretDigit());
        Key(edit, Qt::Key_Right);
    }
    EXPECT_EQ(walk, (std::vector<int>{13, 14, 16, 17, 22, 23}));
    EXPECT_EQ(edit->CaretDigit(), kDigitFrames);
    walk.clear();
    for (int i = 0; i < 6; ++i) {
        Key(edit, Qt::Key_Left);
        walk.push_back(edit->CaretDigit());
    }
    EXPECT_EQ(walk, (std::vector<int>{22, 17, 16, 14, 13, 13}));
    edit->SetShowFrames(false);
    Caret(kDigitSeconds);
    Key(edit, Qt::Key_Right);
    EXPECT_EQ(edit->CaretDigit(), kDigitTenths);
}

TEST_F(TimeEdit, ResetKeyGoesToTheMinimum) {
    edit->SetSeconds(40);
    Type(edit, QStringLiteral("o"));
    EXPECT_DOUBLE_EQ(edit->GetSeconds(), 0);
    edit->SetRange(-1, 8);
    // The reset before left 0, so the time is moved away from the minimum again. With no minimum
    // set the reset goes to 0, otherwise to the minimum, here 8.
    edit->SetSeconds(40);
    Key(edit, Qt::Key_Slash, QStringLiteral("/"), false, Qt::KeypadModifier);
    EXPECT_DOUBLE_EQ(edit->GetSeconds(), 8);
}

TEST_F(TimeEdit, DigitRectanglesHitTestToThemselves) {
    for (const bool frames : {true, false}) {
        edit->SetShowFrames(frames);
        std::vector<int> shown;
        for (int digit = kDigitHoursTens; digit <= kDigitFrames; ++digit) {
            const QRect r = edit->GetDigitRect(digit);
            // A digit that is not shown has an empty rectangle, which is how hours, and frames or
            // fractions depending on the mode, drop out of the list.
            if (r.isEmpty())
                continue;
            shown.push_back(digit);
            EXPECT_EQ(edit->HitTestDigit(r.center()), digit) << digit;
        }
        const std::vector<int> expected = frames ? std::vector<int>{13, 14, 16, 17, 22, 23}
                                                 : std::vector<int>{13, 14, 16, 17, 19, 20};
        EXPECT_EQ(shown, expected);
    }
    EXPECT_EQ(edit->HitTestDigit({1, 1}), kDigitNone);
}

TEST_F(TimeEdit, DraggingADigitStepsItUpAndDown) {
    edit->SetSeconds(1);
    const QPoint start = edit->GetDigitRect(kDigitSeconds).center();
    Press(edit, start);
    EXPECT_EQ(edit->CaretDigit(), kDigitSeconds);
    Move(edit, start + QPoint(0, -2));
    EXPECT_DOUBLE_EQ(edit->GetSeconds(), 1) << "not yet past the start distance";
    // Passing the start distance only begins the drag; the steps are counted from the following
    // moves.
    Move(edit, start + QPoint(0, -5)); // starts the drag
    Move(edit, start + QPoint(0, -6)); // up: +1 s
    Move(edit, start + QPoint(9, -6)); // sideways: nothing
    EXPECT_DOUBLE_EQ(edit->GetSeconds(), 2);
    // Two pixels down but a single step: each move event steps once by its direction, whatever its
    // length.
    Move(edit, start + QPoint(9, -4)); // down: -1
    Move(edit, start + QPoint(9, -3)); // down: -1
    EXPECT_DOUBLE_EQ(edit->GetSeconds(), 0);
    // As with the Down key, a second cannot go below zero, so the time stays put. That leaves
    // three changes, one up and two down, and the single complete comes with the release.
    Move(edit, start + QPoint(9, -2)); // below zero: the frames take over
    Move(edit, start + QPoint(9, -1));
    EXPECT_DOUBLE_EQ(edit->GetSeconds(), 0);
    EXPECT_EQ(log->Count(kTimeNotifyComplete), 0);
    Release(edit, start);
    EXPECT_EQ(log->Count(kTimeNotifyChanged), 3);
    EXPECT_EQ(log->Count(kTimeNotifyComplete), 1);
}

TEST_F(TimeEdit, FrameEntryByDoubleClick) {
    edit->SetRange(100, -1);
    edit->SetSeconds(2);
    DoubleClick(edit, {5, 5});
    ASSERT_TRUE(edit->InFrameEntry());
    CValueEdit* field = edit->FrameEdit();
    ASSERT_NE(field, nullptr);
    // The field works in frames: 2 s * 25 = 50. Typing 130 gives 5.2 s, within the 100 s maximum
    // and shown as 5 s and 5 frames.
    EXPECT_EQ(field->text(), QStringLiteral("50"));
    field->selectAll();
    Type(field, QStringLiteral("130"));
    log->Clear();
    Key(field, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(edit->GetSeconds(), 130 / 25.0);
    EXPECT_EQ(log->codes.back(), kTimeNotifyComplete);
    EXPECT_EQ(edit->TimeText(), QStringLiteral("00:05:05"));
    // Without an upper limit frame entry still takes any frame.
    edit->SetRange(-1, -1);
    // Return leaves the field open, so it can be used again. 9000 frames are 360 s, which the
    // earlier maximum would not have allowed.
    field->selectAll();
    Type(field, QStringLiteral("9000"));
    Key(field, Qt::Key_Return);
    EXPECT_EQ(edit->GetFrames(), 9000);
    // A double click in the field itself ends frame entry. The field is hidden and not deleted,
    // since the pointer is used again below.
    DoubleClick(field, {5, 5});
    EXPECT_FALSE(edit->InFrameEntry());
    EXPECT_FALSE(field->isVisible());
}

TEST_F(TimeEdit, SwitchedOffReadsMinusOneAndIgnoresInput) {
    edit->SetMaySwitchOff(true);
    edit->SetSeconds(3);
    Press(edit, {5, 5}, Qt::RightButton);
    ASSERT_TRUE(edit->IsOff());
    EXPECT_EQ(edit->GetFrames(), -1);
    EXPECT_DOUBLE_EQ(edit->GetSeconds(), -1.0);
    // Setting from code is ignored while off, just like keys. The second right click brings back
    // the 3 s held before, 3 * 25 = 75 frames.
    edit->SetFrames(10);
    Caret(kDigitSeconds);
    Key(edit, Qt::Key_Up);
    Press(edit, {5, 5}, Qt::RightButton);
    EXPECT_FALSE(edit->IsOff());
    EXPECT_EQ(edit->GetFrames(), 75) << "nothing changed while off";
    int frames = 0;
    CDataExchange save(&dialog, true);
    DDX_TimeEdit(save, 1341, frames);
    EXPECT_EQ(frames, 75);
}

TEST_F(TimeEdit, LockedInputOnlyAnnouncesItself) {
    edit->ToggleLocked();
    // The lock stops user input only; setting from code still works. The key and the press each
    // announce input once without changing the time.
    edit->SetSeconds(1);
    Caret(kDigitSeconds);
    Key(edit, Qt::Key_Up);
    Press(edit, edit->GetDigitRect(kDigitSeconds).center());
    EXPECT_DOUBLE_EQ(edit->GetSeconds(), 1);
    EXPECT_EQ(log->Count(kTimeNotifyInputBegin), 2);
    EXPECT_EQ(log->Count(kTimeNotifyChanged), 0);
}

TEST_F(TimeEdit, FrameRateIsSharedAndRefusesNonsense) {
    CTimeEditCtrl::SetFrameRate(29.97);
    // Created after the rate was changed and without a parent, so it shows that the rate belongs
    // to the class: 30 / 29.97 is about 1.001 s.
    CTimeEditCtrl other(nullptr, 2, 0);
    other.SetFrames(30);
    EXPECT_NEAR(other.GetSeconds(), 1.001, 1e-3);
    EXPECT_EQ(other.TimeText(), QStringLiteral("00:01:00"));
    // Zero and negative rates are ignored and the last good one stays, as frame conversion divides
    // by it.
    CTimeEditCtrl::SetFrameRate(0);
    CTimeEditCtrl::SetFrameRate(-5);
    EXPECT_DOUBLE_EQ(CTimeEditCtrl::GetFrameRate(), 29.97);
}

} // namespace
