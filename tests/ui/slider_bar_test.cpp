// The slider bar and the slider with a value edit.
#include "ui/slider_bar.h"
#include "ui/value_edit.h"
#include "ui_fixture.h"

#include <memory>

namespace {

// A bar 100 pixels between the ends of its track.
constexpr int kBarWidth = 100 + CSliderBase::kThumbWidth;

TEST(SliderBar, ClickJumpsTheThumbAndMapsWithIntegerArithmetic) {
    QWidget dialog;
    dialog.show();
    auto* bar = new CSliderCtrlBar(&dialog, 9, 0x5);
    bar->setGeometry(0, 0, kBarWidth, 20);
    CNoticeLog log(bar);
    struct Case {
        int offset, value;
    };
    // Offsets -30 and 130 lie outside the track and must clamp to its ends. After the first click,
    // each offset is at least 50 pixels from where the last one left the thumb; a press on the
    // thumb would take it for a drag and report nothing.
    for (const Case c :
         {Case{50, 127}, Case{0, 0}, Case{100, 255}, Case{-30, 0}, Case{130, 255}, Case{1, 2}}) {
        Press(bar, {bar->LeftEnd() + c.offset, 2});
        Release(bar, {bar->LeftEnd() + c.offset, 2});
        EXPECT_EQ(bar->GetValue(), c.value) << "offset " << c.offset;
    }
    // Six clicks give exactly six codes, so neither the press nor the release of a jump may add a
    // complete notice.
    EXPECT_EQ(log.codes, std::vector<int>(6, kSliderNotifyChanging))
        << "a click reports changing only";
}

TEST(SliderBar, RangeAndValueSetting) {
    QWidget dialog;
    dialog.show();
    auto* bar = new CSliderCtrlBar(&dialog, 9, 0);
    bar->setGeometry(0, 0, kBarWidth, 20);
    // The maximum is pushed up to 41, so the range keeps a width of at least one and the
    // value-to-pixel mapping has something to divide by.
    bar->SetRange(40, 40);
    EXPECT_EQ(bar->GetMaximum(), 41) << "equal bounds still map to the bar";
    bar->SetValue(41);
    EXPECT_EQ(bar->ThumbX(), bar->RightEnd());
    // Starts with the thumb at the right end, left there by SetValue(41). SetRange must leave the
    // pixel position alone, so a caller who wants a certain value has to set it after the range.
    bar->SetRange(0, 200);
    EXPECT_EQ(bar->ThumbX(), bar->RightEnd()) << "a new range does not move the thumb";
    bar->SetValue(500);
    EXPECT_EQ(bar->GetValue(), 200);
    bar->SetValue(-5);
    EXPECT_EQ(bar->GetValue(), 0);
    EXPECT_EQ(bar->ThumbX(), bar->LeftEnd());
    // 50 out of 200 is a quarter of the 100-pixel track, hence 25 pixels from the left end.
    bar->SetValue(50);
    EXPECT_EQ(bar->ThumbX(), bar->LeftEnd() + 25);
    int v = 0;
    // With true the exchange copies from the control to the variable, with false the other way.
    // The 9 must match the id given to the bar's constructor, since that is how the control is
    // found.
    CDataExchange save(&dialog, true);
    DDX_SliderCtrlBar(save, 9, v);
    EXPECT_EQ(v, 50);
    v = 150;
    CDataExchange load(&dialog, false);
    DDX_SliderCtrlBar(load, 9, v);
    EXPECT_EQ(bar->GetValue(), 150);
}

TEST(SliderBar, DraggingTheThumbReportsChangingThenComplete) {
    QWidget dialog;
    dialog.show();
    auto* bar = new CSliderCtrlBar(&dialog, 9, 0);
    bar->setGeometry(0, 0, kBarWidth, 20);
    bar->SetRange(0, 100);
    CNoticeLog log(bar);
    // The press has to land on the thumb: there it starts tracking, while elsewhere on the track
    // it would jump and report at once.
    const QPoint thumb = bar->ThumbRect().center();
    Press(bar, thumb);
    EXPECT_TRUE(bar->IsTracking());
    EXPECT_TRUE(log.codes.empty()) << "taking the thumb reports nothing yet";
    Move(bar, {bar->LeftEnd() + 30, 0});
    // Far beyond the right end, so the drag is clamped to the maximum but still reports a change.
    // The release at the same point then adds only the complete code.
    Move(bar, {500, 0});
    EXPECT_EQ(bar->GetValue(), 100) << "the thumb stays on the track";
    Release(bar, {500, 0});
    EXPECT_EQ(log.codes, (std::vector<int>{kSliderNotifyChanging, kSliderNotifyChanging,
                                           kSliderNotifyComplete}));
}

TEST(SliderBar, TooNarrowForATrackStandsAtTheMinimum) {
    QWidget dialog;
    dialog.show();
    auto* bar = new CSliderCtrlBar(&dialog, 9, 0);
    // Half a thumb wide leaves no track to divide by, so the press must give the minimum, 10, and
    // not a computed position.
    bar->setGeometry(0, 0, CSliderBase::kThumbWidth / 2, 20);
    bar->SetRange(10, 20);
    Press(bar, {3, 2});
    EXPECT_EQ(bar->GetValue(), 10);
}

class SliderEdit : public testing::Test {
protected:
    void SetUp() override { dialog.show(); }
    // May be called again within one test. The dialog owns each slider as its parent, so earlier
    // ones live on until the dialog goes, while slider and log follow the newest.
    void Make(const QString& text) {
        slider = new CSliderCtrlEdit(&dialog, 12, 0x500, text);
        slider->setGeometry(0, 0, 220, 40);
        log = std::make_unique<CNoticeLog>(slider);
    }
    QWidget dialog;
    CSliderCtrlEdit* slider = nullptr;
    // Declared after the dialog and so destroyed before it, which ends the recording before the
    // sliders are deleted.
    std::unique_ptr<CNoticeLog> log;
};

TEST_F(SliderEdit, CaptionAndUnitComeFromTheText) {
    struct Case {
        QString text, caption, unit;
        bool hasUnit;
    };
    // The last bar splits the text, so "A|B|C" keeps "A|B" as its caption. A bar at the end gives
    // an empty unit that still counts as one, which is why hasUnit is checked apart from the unit
    // text. "Radius" must stay ahead of "Allow Error|", whose check uses the edge measured for it.
    const Case cases[] = {
        {"Degree|%", "Degree", "%", true},
        {"Radius", "Radius", "", false},
        {"Allow Error|", "Allow Error", "", true},
        {"Velocity|1/10 Pixel", "Velocity", "1/10 Pixel", true},
        {"A|B|C", "A|B", "C", true},
        {"|x", "|x", "", false}, // a bar at the start is no separator
    };
    int rightWithoutUnit = 0;
    for (const Case& c : cases) {
        Make(c.text);
        EXPECT_EQ(slider->Caption(), c.caption) << c.text.toStdString();
        EXPECT_EQ(slider->Unit(), c.unit) << c.text.toStdString();
        EXPECT_EQ(slider->HasUnit(), c.hasUnit) << c.text.toStdString();
        const int right = slider->Edit()->geometry().right();
        if (c.text == QStringLiteral("Radius"))
            rightWithoutUnit = right;
        if (c.text == QStringLiteral("Allow Error|")) {
            EXPECT_EQ(right, rightWithoutUnit - 3) << "an empty unit moves the edit by 3 only";
        }
        if (c.text == QStringLiteral("Degree|%")) {
            // The slider is 220 wide, so the edit must end left of 209 to leave room for the
            // unit's text.
            EXPECT_LT(right, slider->width() - 8 - 3);
        }
    }
}

TEST_F(SliderEdit, TypingInTheEditMovesTheThumbAndPassesTheCodesOn) {
    Make(QStringLiteral("Size|P"));
    slider->SetRange(0, 100);
    CValueEdit* edit = slider->Edit()->Edit();
    // Selecting all makes the first typed digit replace the old text. The value then goes through
    // 7 to 75, which accounts for the two or more changing codes expected below.
    edit->selectAll();
    Type(edit, QStringLiteral("75"));
    EXPECT_FLOAT_EQ(slider->GetValue(), 75.0f);
    EXPECT_NEAR(slider->ThumbX(),
                slider->LeftEnd() + 0.75 * (slider->RightEnd() - slider->LeftEnd()), 1e-3);
    EXPECT_EQ(edit->text(), QStringLiteral("75")) << "the bar does not rewrite the edit";
    Key(edit, Qt::Key_Return);
    EXPECT_EQ(log->codes.back(), kNotifyChangeComplete);
    EXPECT_GE(log->Count(kNotifyChanging), 2);
}

TEST_F(SliderEdit, DragShowsTheThumbValueInTheEdit) {
    Make(QStringLiteral("Degree|%"));
    slider->SetValue(0);
    const int track = slider->RightEnd() - slider->LeftEnd();
    Press(slider, slider->ThumbRect().center());
    for (const int step : {1, 2, 3}) {
        // Integer steps to 3/8, 4/8 and 5/8 of the track. The resulting values need not be round,
        // so the text is compared with FormatValue of the current value and not with fixed
        // strings.
        const int x = slider->LeftEnd() + track * (2 + step) / 8;
        Move(slider, {x, 0});
        EXPECT_EQ(slider->Edit()->Edit()->text(),
                  slider->Edit()->Edit()->FormatValue(slider->GetValue()));
    }
    // The release point is far from the last move, yet the release adds only the complete code and
    // no further change.
    Release(slider, {0, 0});
    EXPECT_EQ(log->codes, (std::vector<int>{kNotifyChangeBegin, kNotifyChanging, kNotifyChanging,
                                            kNotifyChanging, kNotifyChangeComplete}));
    log->Clear();
    // A click off the thumb jumps and completes at once.
    Press(slider, {slider->LeftEnd(), slider->height() - 3});
    EXPECT_FLOAT_EQ(slider->GetValue(), -100.0f);
    EXPECT_EQ(slider->Edit()->GetValue(), -100.0);
    EXPECT_EQ(log->codes,
              (std::vector<int>{kNotifyChangeBegin, kNotifyChanging, kNotifyChangeComplete}));
}

TEST_F(SliderEdit, DataExchangeTruncatesTowardZero) {
    Make(QStringLiteral("Radius"));
    // -3.9 tells truncation from the alternatives: rounding or flooring would both give -4. The
    // float exchange on the same control keeps the fraction.
    slider->SetValue(-3.9f);
    int i = 0;
    CDataExchange save(&dialog, true);
    DDX_SliderCtrlEditInt(save, 12, i);
    EXPECT_EQ(i, -3);
    float f = 0;
    DDX_SliderCtrlEdit(save, 12, f);
    EXPECT_FLOAT_EQ(f, -3.9f);
    f = 250;
    CDataExchange load(&dialog, false);
    DDX_SliderCtrlEdit(load, 12, f);
    EXPECT_FLOAT_EQ(slider->GetValue(), 100.0f) << "clamped to the range";
    EXPECT_EQ(slider->Edit()->GetValue(), 100.0);
}

} // namespace
