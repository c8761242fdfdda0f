// The colour page's pickers driven as a user drives them: the HSV field,
// the bar beside it and the four channel sliders, with what each reports
// and what the page hands them.
#include "ui/channel_slider.h"
#include "ui/colour_field.h"
#include "ui_fixture.h"

#include <QMenu>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

// What a picker reported, in order: a picked colour, or kEnd for the end of
// a drag.
constexpr int64_t kEnd = -1;

// Records both signals of one picker in a single list, so a test can check the order of colours
// and drag ends as well as their values. The log is the context object of its connections, so they
// end with it when a test's local log goes before the fixture's dialog.
class CPickLog : public QObject {
public:
    explicit CPickLog(CColourPicker* picker) {
        connect(picker, &CColourPicker::ColourPicking, this,
                [this](uint32_t rgb) { notices.push_back(int64_t(rgb)); });
        connect(picker, &CColourPicker::ColourPicked, this, [this] { notices.push_back(kEnd); });
    }
    // Wider than a colour, so that kEnd can equal no 32-bit value: 0xFFFFFFFF widens to
    // 4294967295, not to -1.
    std::vector<int64_t> notices;
};

// Keeps the expected numbers round: a pixel across is 2 degrees of hue, a pixel down is 0.01 of
// saturation or value.
constexpr QSize kFieldSize(180, 100);

// The field and the bar are children of the dialog, which deletes them; the tests hold plain
// pointers and must not delete either.
class ColourField : public testing::Test {
protected:
    void SetUp() override {
        dialog.show();
        field = new CColorPalCtrl(&dialog, 202);
        field->setGeometry(QRect(QPoint(0, 0), kFieldSize));
        bar = new CColorBarCtrl(&dialog, 207);
        bar->setGeometry(200, 0, 16, 120);
        field->show();
        bar->show();
    }
    QWidget dialog;
    CColorPalCtrl* field = nullptr;
    CColorBarCtrl* bar = nullptr;
};

TEST_F(ColourField, NewControlsWaitForAColour) {
    // Laid out and shown, but never handed a colour.
    EXPECT_EQ(field->Indicator(), QPoint(0, 0));
    EXPECT_FLOAT_EQ(field->Fixed(), 0.9f);
    // The corner pixel is hue 0 at full saturation, drawn with the fixed value 0.9, so the picture
    // exists before any colour arrives.
    EXPECT_EQ(field->Picture().pixel(0, 0) & 0xFFFFFF, HsvToRgbColour({0, 1, 0.9f}));
    EXPECT_EQ(bar->IndicatorY(), 30);
    EXPECT_EQ(bar->Picture().size(), bar->size());
}

TEST_F(ColourField, ColourSetByThePagePlacesTheIndicator) {
    struct Case {
        ColourFieldMode mode;
        uint32_t rgb;
        QPoint indicator;
        float fixed;
    };
    // Field 180 x 100: x = 180 hue / 360 or 180 saturation, y = 100 (1 -
    // saturation or value), to the nearest pixel.
    const Case cases[] = {
        {ColourFieldMode::HueSaturation, 0x00FF0000, {0, 0}, 1.0f},
        {ColourFieldMode::HueSaturation, 0x0000FFFF, {90, 0}, 1.0f},
        {ColourFieldMode::HueSaturation, 0x00FF8080, {0, 50}, 1.0f},
        {ColourFieldMode::SaturationValue, 0x00808080, {0, 50}, 0.0f}, // grey: hue 0
        {ColourFieldMode::SaturationValue, 0x00FF8080, {90, 0}, 0.0f},
        {ColourFieldMode::HueValue, 0x00004080, {105, 50}, 1.0f},
        {ColourFieldMode::HueValue, 0x0000FF00, {60, 0}, 1.0f},
    };
    for (const Case& c : cases) {
        // 0x004080 in hue against value: hue 210 gives x = 180 * 210 / 360 = 105, value 128 / 255
        // = 0.502 gives y = 49.8, rounded to 50, and the saturation 1 is what stays fixed. The
        // rounded position cannot give back 128 exactly, so the field has to keep the colour it
        // was handed.
        field->SetMode(c.mode, c.rgb);
        EXPECT_EQ(field->Mode(), c.mode);
        EXPECT_EQ(field->Indicator(), c.indicator) << std::hex << c.rgb;
        EXPECT_FLOAT_EQ(field->Fixed(), c.fixed) << std::hex << c.rgb;
        EXPECT_EQ(field->Colour(), c.rgb) << "given back as it was handed over";
    }
}

TEST_F(ColourField, DragPicksTheColourUnderTheIndicator) {
    field->SetColour(0x00FF0000, false); // value 1 fixed
    CPickLog log(field);
    struct Step {
        QPoint to;
        QPoint indicator;
        uint32_t rgb;
    };
    // Hue across, saturation down: (90, 0) hue 180 saturation 1 is cyan;
    // (45, 50) hue 90 saturation 0.5 is (191, 255, 128); beyond the edges
    // the indicator stays on them (hue 360 is red).
    const Step steps[] = {{{90, 0}, {90, 0}, 0x0000FFFF},
                          {{45, 50}, {45, 50}, 0x00BFFF80},
                          {{500, -20}, {180, 0}, 0x00FF0000},
                          {{-5, 300}, {0, 100}, 0x00FFFFFF}};
    // Only starts the drag. Colours are reported by the moves that follow, one for each, so the
    // expected list grows by one in every round.
    Press(field, {10, 10});
    EXPECT_TRUE(log.notices.empty()) << "a press alone picks nothing";
    std::vector<int64_t> expected;
    for (const Step& s : steps) {
        Move(field, s.to);
        EXPECT_EQ(field->Indicator(), s.indicator);
        EXPECT_EQ(field->Colour(), s.rgb);
        expected.push_back(s.rgb);
        // The picture under a pick inside the field shows what was picked.
        const QPoint p = s.indicator;
        // The indicator may stand at x = 180 or y = 100, the far edges, while the picture's pixels
        // end at 179 and 99. Without this test the last two steps would read outside the image.
        if (p.x() < kFieldSize.width() && p.y() < kFieldSize.height()) {
            EXPECT_EQ(field->Picture().pixel(p) & 0xFFFFFF, s.rgb);
        }
    }
    // The release adds the end mark alone and does not repeat the last colour.
    Release(field, {0, 100});
    expected.push_back(kEnd);
    EXPECT_EQ(log.notices, expected);
}

// A colour needs a move within a drag, and the end mark needs a press before the release. So a
// still click logs just kEnd, and a move and release without a press log nothing, not even kEnd.
TEST_F(ColourField, ClickWithoutMovingOnlyEndsTheDrag) {
    CPickLog log(field);
    Press(field, {30, 30});
    Release(field, {30, 30});
    EXPECT_EQ(log.notices, std::vector<int64_t>{kEnd});
    log.notices.clear();
    Move(field, {40, 40});
    Release(field, {40, 40});
    EXPECT_TRUE(log.notices.empty()) << "no drag without a press";
}

TEST_F(ColourField, KeptIndicatorChangesOnlyThePicture) {
    field->SetColour(0x0000FFFF, false);
    const QPoint placed = field->Indicator();
    // The image is held by value, so it keeps the old pixels when the field redraws and can be
    // compared with the new picture.
    const QImage before = field->Picture();
    field->SetColour(0x00008080, true); // the same hue at half value
    EXPECT_EQ(field->Indicator(), placed);
    EXPECT_FLOAT_EQ(field->Fixed(), 128.0f / 255);
    EXPECT_NE(field->Picture(), before);
    // The indicator's own pixel, hue 180 at saturation 1, now drawn with the new fixed value 128 /
    // 255.
    EXPECT_EQ(field->Picture().pixel(90, 0) & 0xFFFFFF, 0x00008080u);
}

TEST_F(ColourField, MenuAsksForAModeAndThePageSwitchesIt) {
    std::vector<ColourFieldMode> chosen;
    QObject::connect(field, &CColorPalCtrl::ModeChosen,
                     [&chosen](ColourFieldMode mode) { chosen.push_back(mode); });
    struct Case {
        const char* item;
        ColourFieldMode mode;
    };
    // The order matters. The field starts with hue against saturation, and each round chooses a
    // mode other than the current one; choosing the same mode again would leave the picture as it
    // was and fail the last check of the round.
    const Case cases[] = {{"Saturation vs Value", ColourFieldMode::SaturationValue},
                          {"Hue vs Value", ColourFieldMode::HueValue},
                          {"Hue vs Saturation", ColourFieldMode::HueSaturation}};
    const auto itemOf = [&cases](ColourFieldMode mode) {
        for (const Case& c : cases) {
            if (c.mode == mode)
                return QString::fromLatin1(c.item);
        }
        return QString();
    };
    field->SetColour(0x00FF0000, false);
    for (const Case& c : cases) {
        const ColourFieldMode before = field->Mode();
        // The menu has to open without blocking, as a child of the field: the test goes on after
        // the press, finds the menu there and clicks in it.
        Press(field, {50, 50}, Qt::RightButton);
        auto* menu = field->findChild<QMenu*>();
        ASSERT_NE(menu, nullptr);
        QAction* item = nullptr;
        for (QAction* action : menu->actions()) {
            EXPECT_EQ(action->isChecked(), action->text() == itemOf(before))
                << "the field's mode is checked";
            if (action->text() == QString::fromLatin1(c.item))
                item = action;
        }
        ASSERT_NE(item, nullptr) << c.item;
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(item).center());
        // Stops the test before back() is called on an empty vector, which is undefined.
        ASSERT_FALSE(chosen.empty()) << c.item;
        EXPECT_EQ(chosen.back(), c.mode);
        EXPECT_EQ(field->Mode(), before) << "unchanged until the page answers";
        // The next round looks for a menu below the field again, and a menu left over from this
        // round could be found in place of the new one.
        delete menu;
        // The page sends the mode back to field and bar.
        const QImage picture = field->Picture();
        field->SetMode(c.mode, 0x00FF0000);
        bar->SetMode(c.mode, 0x00FF0000);
        EXPECT_EQ(field->Mode(), c.mode);
        EXPECT_NE(field->Picture(), picture);
    }
    EXPECT_EQ(chosen.size(), 3u);
}

TEST_F(ColourField, BarPicksTheThirdComponentFromTopToBottom) {
    // Hue on the bar (the field lays out saturation and value): the top is
    // hue 360, the middle 180, the bottom 0, and the picture agrees.
    bar->SetMode(ColourFieldMode::SaturationValue, 0x00FF0000);
    CPickLog log(bar);
    struct Step {
        int y;
        float hue;
        uint32_t rgb;
    };
    const int h = bar->height();
    // On the bar 120 pixels high, hue is 360 * (1 - y / 120), so y = 60 gives 180. Both ends are
    // red and the colour cannot tell them apart; the hue can, 360 at the top and 0 at the bottom.
    const Step steps[] = {{0, 360, 0x00FF0000},
                          {h / 2, 180, 0x0000FFFF},
                          {h, 0, 0x00FF0000},
                          {h + 40, 0, 0x00FF0000},
                          {-9, 360, 0x00FF0000}};
    Press(bar, {8, 60});
    std::vector<int64_t> expected;
    for (const Step& s : steps) {
        Move(bar, {8, s.y});
        EXPECT_FLOAT_EQ(bar->Hsv().hue, s.hue) << s.y;
        EXPECT_EQ(bar->Colour(), s.rgb) << s.y;
        EXPECT_EQ(bar->IndicatorY(), std::clamp(s.y, 0, h));
        // The indicator can rest at y = 120, one row below the last row of the picture, and
        // positions outside the bar have no pixel to compare.
        if (s.y >= 0 && s.y < h) {
            EXPECT_EQ(bar->Picture().pixel(8, s.y) & 0xFFFFFF, s.rgb) << s.y;
        }
        expected.push_back(s.rgb);
    }
    Release(bar, {8, 0});
    expected.push_back(kEnd);
    EXPECT_EQ(log.notices, expected);
}

TEST_F(ColourField, BarPlacesItsIndicatorForEachMode) {
    // Bar 120 high: value, hue or saturation from the top.
    struct Case {
        ColourFieldMode mode;
        uint32_t rgb;
        int y;
    };
    // Worked rows: 0x400000 has value 64 / 255 = 0.251, so y = 120 * 0.749 = 89.9, rounded to 90.
    // Blue has hue 240, so y = 120 * (1 - 240 / 360) = 40. Red set from code counts as hue 0 and
    // goes to the bottom, unlike a drag to the top, which yields hue 360.
    const Case cases[] = {
        {ColourFieldMode::HueSaturation, 0x00FF0000, 0},
        {ColourFieldMode::HueSaturation, 0x00400000, 90},
        {ColourFieldMode::HueSaturation, 0x00000000, 120},
        {ColourFieldMode::SaturationValue, 0x0000FFFF, 60},
        {ColourFieldMode::SaturationValue, 0x000000FF, 40},
        {ColourFieldMode::SaturationValue, 0x00FF0000, 120},
        {ColourFieldMode::HueValue, 0x00FF8080, 60},
        {ColourFieldMode::HueValue, 0x00FFFFFF, 120},
    };
    for (const Case& c : cases) {
        bar->SetMode(c.mode, c.rgb);
        EXPECT_EQ(bar->IndicatorY(), c.y) << int(c.mode) << " " << std::hex << c.rgb;
    }
}

TEST_F(ColourField, ColoursSetFromCodeAreNotSentBack) {
    // The page relays a pick on one picker to the other; a picker that
    // reported what it was handed would send the colour round and round.
    CPickLog fieldLog(field);
    CPickLog barLog(bar);
    QObject::connect(field, &CColourPicker::ColourPicking,
                     [this](uint32_t rgb) { bar->SetColour(rgb, false); });
    QObject::connect(bar, &CColourPicker::ColourPicking,
                     [this](uint32_t rgb) { field->SetColour(rgb, true); });
    field->SetMode(ColourFieldMode::HueSaturation, 0x00FF0000);
    // This reaches the bar alone. As the bar reports nothing, the field keeps its fixed value 1
    // from the red above, and the drag below picks full cyan rather than a darker one.
    bar->SetColour(0x00654321, false);
    EXPECT_TRUE(fieldLog.notices.empty());
    EXPECT_TRUE(barLog.notices.empty());
    Press(field, {0, 0});
    Move(field, {90, 0});
    Release(field, {90, 0});
    EXPECT_EQ(fieldLog.notices, (std::vector<int64_t>{0x0000FFFF, kEnd}));
    // The relay has handed cyan to the bar by now. A notice here would mean that the bar had
    // answered, and its own relay would then have set the field during the field's drag.
    EXPECT_TRUE(barLog.notices.empty());
    EXPECT_EQ(bar->Colour(), 0x0000FFFFu);
}

// Sliders whose track (right end - left end) is 255 pixels: a pixel per
// step.
constexpr int kSliderWidth = 255 + 10;

// One report of a slider: complete is false for ChannelChanging and true for ChannelChanged. The
// defaulted comparison lets whole lists of notices be compared, order included.
struct CChannelNotice {
    bool complete;
    int value;
    ColourChannel channel;
    bool operator==(const CChannelNotice&) const = default;
};

TEST(ChannelSliders, ColourFromThePageSetsEachChannel) {
    QWidget dialog;
    dialog.show();
    struct Case {
        uint32_t style;
        ColourChannel channel;
        int value; // of 0x80FF4000: alpha 128, red 255, green 64, blue 0
    };
    const Case cases[] = {{kChannelSliderAlpha, ColourChannel::Alpha, 128},
                          {kChannelSliderRed, ColourChannel::Red, 255},
                          {kChannelSliderGreen, ColourChannel::Green, 64},
                          {kChannelSliderBlue, ColourChannel::Blue, 0}};
    int sent = 0;
    for (const Case& c : cases) {
        auto* slider = new CSliderBarCtrl(&dialog, 300 + int(c.style), c.style);
        slider->setGeometry(0, 0, kSliderWidth, 16);
        slider->show();
        QObject::connect(slider, &CSliderBarCtrl::ChannelChanging, [&sent] { ++sent; });
        QObject::connect(slider, &CSliderBarCtrl::ChannelChanged, [&sent] { ++sent; });
        // Differs from all four expected values, so a slider that ignored the colour would be
        // noticed. It also shows that setting a value from code sends no signal.
        slider->SetValue(17);
        slider->SetColour(0x80FF4000);
        EXPECT_EQ(slider->Channel(), c.channel);
        EXPECT_EQ(slider->GetValue(), c.value) << int(c.channel);
        // The track starts 5 pixels from the left and has a pixel per step, so green 64 puts the
        // thumb at 69.
        EXPECT_EQ(slider->ThumbX(), 5 + c.value);
    }
    EXPECT_EQ(sent, 0) << "a colour from the page is not sent back";
}

TEST(ChannelSliders, ClickAndDragReportTheChannel) {
    QWidget dialog;
    dialog.show();
    auto* slider = new CSliderBarCtrl(&dialog, 309, kChannelSliderRed);
    slider->setGeometry(0, 0, kSliderWidth, 16);
    slider->show();
    EXPECT_FALSE(slider->IsTracking()) << "0x2 names alpha here, never capture mode";
    std::vector<CChannelNotice> notices;
    QObject::connect(slider, &CSliderBarCtrl::ChannelChanging,
                     [&notices](uint8_t v, ColourChannel ch) {
                         notices.push_back({false, v, ch});
                     });
    QObject::connect(slider, &CSliderBarCtrl::ChannelChanged,
                     [&notices](uint8_t v, ColourChannel ch) {
                         notices.push_back({true, v, ch});
                     });
    // A click beside the thumb jumps and completes at once.
    Press(slider, {5 + 100, 12});
    // The pointer at x = 105 stands for 105 - 5 = 100. The click as a whole gives one changing and
    // one complete notice, with the release adding no further pair.
    Release(slider, {5 + 100, 12});
    EXPECT_EQ(slider->GetValue(), 100);
    constexpr ColourChannel kRed = ColourChannel::Red;
    EXPECT_EQ(notices, (std::vector<CChannelNotice>{{false, 100, kRed}, {true, 100, kRed}}));
    notices.clear();
    // The thumb is at the top: taking it and dragging reports changing on
    // every move, complete on release.
    const QRect thumb = slider->ThumbRect();
    EXPECT_LE(thumb.top(), 0);
    // Pressing on the thumb itself reports nothing; the first notice expected below comes from the
    // first move.
    Press(slider, thumb.center());
    Move(slider, {5 + 200, 3});
    // Far beyond the right end, so the value stops at 255. The release at the same point reports
    // 255 once more, as complete.
    Move(slider, {400, 3});
    Release(slider, {400, 3});
    EXPECT_EQ(notices, (std::vector<CChannelNotice>{
                           {false, 200, kRed}, {false, 255, kRed}, {true, 255, kRed}}));
    int value = 0;
    // With true the exchange runs from the control to the variable. It finds the slider by its
    // number 309 within the dialog, and value starts at 0 so that the 255 must have been read from
    // the slider.
    CDataExchange save(&dialog, true);
    DDX_SliderCtrlBar(save, 309, value);
    EXPECT_EQ(value, 255);
}

} // namespace
