// The common control kinds' live widgets: each kind built off screen from
// its item and grabbed, its fields showing in the picture; dates shown from
// the item and never from the machine's clock, so the same item always
// gives the same picture.
#include "app/simctl/sim_control_window.h"
#include "builtins/builtins.h"
#include "command_runner.h"
#include "foundation/io/archive.h"
#include "scene/scene_manager.h"
#include "simctl/sim_common_kinds.h"
#include "simctl/sim_control_registry.h"
#include "simctl/sim_control_test_pictures.h"
#include "test_support.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

// 2001-09-09 01:46:40 UTC, a Sunday.
constexpr int32_t kBillennium = 1000000000;
// 2026-02-14 23:30:00 UTC: late enough in the day that a clock east of
// Greenwich is already on the 15th.
constexpr int32_t kValentineNight = 1771111800;

const unsigned kCommonKinds[] = {kSimProgress, kSimHScroll,       kSimVScroll,
                                 kSimSlider,   kSimSpin,          kSimTab,
                                 kSimDateTime, kSimMonthCalendar, kSimMessageBox};

// Puts the system clock back when a test that set another one ends.
struct ClockRestorer {
    ~ClockRestorer() { GetSimControlRegistry().SetClock(nullptr); }
};

// A sensible rectangle for each kind, as a user would draw it.
RECT RectFor(unsigned kind) {
    switch (kind) {
    case kSimVScroll:
        return RECT{0, 0, 17, 120};
    case kSimSpin:
        return RECT{0, 0, 16, 26};
    case kSimTab:
        return RECT{0, 0, 200, 90};
    case kSimDateTime:
        return RECT{0, 0, 190, 24};
    case kSimMonthCalendar:
        return RECT{0, 0, 250, 210};
    case kSimSlider:
        return RECT{0, 0, 160, 40};
    default:
        return RECT{0, 0, 160, 20};
    }
}

std::unique_ptr<CSimControlItem> MakeItem(unsigned kind) {
    std::unique_ptr<CSimControlItem> item = GetSimControlRegistry().Create(kind);
    item->rect = RectFor(kind);
    if (kind == kSimDateTime)
        static_cast<CSimDateTimeItem&>(*item).time = kBillennium;
    if (kind == kSimMonthCalendar)
        static_cast<CSimMonthCalendarItem&>(*item).today = kBillennium;
    if (kind == kSimTab)
        item->caption = "General\r\nColours\r\nSound";
    return item;
}

std::unique_ptr<CArgbImage> Capture(const CSimControlItem& item) {
    CSimControlObject figure;
    figure.SetItem(item.Clone());
    if (!CaptureSimControl(figure, false) || !figure.picture)
        return nullptr;
    return std::move(figure.picture);
}

bool Same(const CArgbImage& a, const CArgbImage& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() && a.ComparePixels(b) == 1;
}

template <class Widget> Widget* Find(CSimControlWindow& window) {
    auto* widget = dynamic_cast<Widget*>(window.Widget());
    return widget ? widget : window.Widget()->findChild<Widget*>();
}

class SimCommonPainters : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltins(); }
};

} // namespace

// Every common kind paints an opaque control of the item's size with more
// in it than a plain field.
TEST_F(SimCommonPainters, EveryCommonKindPaintsItsControl) {
    for (unsigned kind : kCommonKinds) {
        const std::unique_ptr<CSimControlItem> item = MakeItem(kind);
        item->rect = RECT{item->rect.left + 30, item->rect.top + 40, item->rect.right + 30,
                          item->rect.bottom + 40};
        CSimControlObject figure;
        figure.SetItem(item->Clone());
        ASSERT_TRUE(CaptureSimControl(figure, true)) << kind;
        ASSERT_TRUE(figure.picture && figure.picture->HasPixels()) << kind;
        EXPECT_EQ(figure.picture->rect, item->rect) << kind;
        for (size_t i = 0; i < figure.picture->PixelCount(); ++i)
            ASSERT_EQ(figure.picture->Pixels()[i] >> 24, 0xFFu) << kind;
        std::set<uint32_t> colours(figure.picture->Pixels(),
                                   figure.picture->Pixels() + figure.picture->PixelCount());
        EXPECT_GE(colours.size(), 3u) << kind;
    }
}

// Each field a user changes shows: two states of one kind give two
// pictures, and the same state twice gives the same one.
TEST_F(SimCommonPainters, FieldsShowInThePicture) {
    using Change = std::function<void(CSimControlItem&)>;
    const struct {
        const char* what;
        unsigned kind;
        Change first, second;
    } cases[] = {
        {"progress 20 / 80", kSimProgress,
         [](auto& i) { static_cast<CSimProgressItem&>(i).position = 20; },
         [](auto& i) { static_cast<CSimProgressItem&>(i).position = 80; }},
        {"horizontal scroll position", kSimHScroll,
         [](auto& i) { static_cast<CSimScrollItem&>(i).position = 0; },
         [](auto& i) { static_cast<CSimScrollItem&>(i).position = 600; }},
        {"vertical scroll page", kSimVScroll,
         [](auto& i) { static_cast<CSimScrollItem&>(i).page = 100; },
         [](auto& i) { static_cast<CSimScrollItem&>(i).page = 600; }},
        {"slider position", kSimSlider,
         [](auto& i) { static_cast<CSimSliderItem&>(i).position = 10; },
         [](auto& i) { static_cast<CSimSliderItem&>(i).position = 90; }},
        {"slider upright", kSimSlider,
         [](auto& i) { static_cast<CSimSliderItem&>(i).orientation = 0; },
         [](auto& i) { static_cast<CSimSliderItem&>(i).orientation = 1; }},
        {"slider ticks on both sides", kSimSlider,
         [](auto& i) { static_cast<CSimSliderItem&>(i).point = 1; },
         [](auto& i) { static_cast<CSimSliderItem&>(i).point = 0; }},
        {"slider border", kSimSlider, [](auto& i) { static_cast<CSimSliderItem&>(i).border = 0; },
         [](auto& i) { static_cast<CSimSliderItem&>(i).border = 1; }},
        {"tab selected", kSimTab, [](auto& i) { static_cast<CSimTabItem&>(i).select = 0; },
         [](auto& i) { static_cast<CSimTabItem&>(i).select = 2; }},
        {"tabs at the bottom", kSimTab, [](auto& i) { static_cast<CSimTabItem&>(i).bottom = 0; },
         [](auto& i) { static_cast<CSimTabItem&>(i).bottom = 1; }},
        {"tabs as buttons", kSimTab, [](auto& i) { static_cast<CSimTabItem&>(i).button = 0; },
         [](auto& i) { static_cast<CSimTabItem&>(i).button = 1; }},
        {"tabs of one width", kSimTab, [](auto& i) { static_cast<CSimTabItem&>(i).align = 0; },
         [](auto& i) { static_cast<CSimTabItem&>(i).align = 1; }},
        {"date format", kSimDateTime, [](auto& i) { static_cast<CSimDateTimeItem&>(i).format = 0; },
         [](auto& i) { static_cast<CSimDateTimeItem&>(i).format = 2; }},
        {"date", kSimDateTime,
         [](auto& i) { static_cast<CSimDateTimeItem&>(i).time = kBillennium; },
         [](auto& i) { static_cast<CSimDateTimeItem&>(i).time = kValentineNight; }},
        {"date with its check box", kSimDateTime,
         [](auto& i) { static_cast<CSimDateTimeItem&>(i).showNone = 0; },
         [](auto& i) { static_cast<CSimDateTimeItem&>(i).showNone = 1; }},
        {"calendar month", kSimMonthCalendar,
         [](auto& i) { static_cast<CSimMonthCalendarItem&>(i).today = kBillennium; },
         [](auto& i) { static_cast<CSimMonthCalendarItem&>(i).today = kValentineNight; }},
        {"calendar today line", kSimMonthCalendar,
         [](auto& i) { static_cast<CSimMonthCalendarItem&>(i).noToday = 1; },
         [](auto& i) { static_cast<CSimMonthCalendarItem&>(i).noToday = 0; }},
        {"calendar week numbers", kSimMonthCalendar,
         [](auto& i) { static_cast<CSimMonthCalendarItem&>(i).weekNumbers = 0; },
         [](auto& i) { static_cast<CSimMonthCalendarItem&>(i).weekNumbers = 1; }},
        {"calendar today circle", kSimMonthCalendar,
         [](auto& i) { static_cast<CSimMonthCalendarItem&>(i).noTodayCircle = 0; },
         [](auto& i) { static_cast<CSimMonthCalendarItem&>(i).noTodayCircle = 1; }},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CSimControlItem> a = MakeItem(c.kind), b = MakeItem(c.kind);
        c.first(*a);
        c.second(*b);
        const auto first = Capture(*a), second = Capture(*b), again = Capture(*a);
        ASSERT_TRUE(first && second && again) << c.what;
        EXPECT_EQ(first->rect, second->rect) << c.what;
        EXPECT_FALSE(Same(*first, *second)) << c.what;
        EXPECT_TRUE(Same(*first, *again)) << c.what;
    }
}

TEST_F(SimCommonPainters, DisabledControlsLookDisabled) {
    for (unsigned kind : kCommonKinds) {
        if (kind == kSimMessageBox)
            continue; // an empty bar looks the same either way
        std::unique_ptr<CSimControlItem> on = MakeItem(kind), off = MakeItem(kind);
        off->disabled = 1;
        const auto enabled = Capture(*on), disabled = Capture(*off);
        ASSERT_TRUE(enabled && disabled) << kind;
        EXPECT_FALSE(Same(*enabled, *disabled)) << kind;
    }
}

TEST_F(SimCommonPainters, ANewProgressBarIsHalfFull) {
    const std::unique_ptr<CSimControlItem> item = MakeItem(kSimProgress);
    CSimControlWindow window(*item);
    auto* bar = Find<QProgressBar>(window);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 50);
    // The message box entry is a plain bar, standing empty.
    const std::unique_ptr<CSimControlItem> plain = MakeItem(kSimMessageBox);
    CSimControlWindow plainWindow(*plain);
    auto* empty = Find<QProgressBar>(plainWindow);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->value(), 0);
}

// Range 100 with tick 10: ticks every 11 positions, and the single tick
// at 10 drawn beside them.
TEST_F(SimCommonPainters, SliderTicksAndSelection) {
    const std::unique_ptr<CSimControlItem> item = MakeItem(kSimSlider);
    {
        CSimControlWindow window(*item);
        auto* slider = Find<QSlider>(window);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->tickInterval(), 11);
        EXPECT_EQ(slider->maximum(), 100);
        EXPECT_EQ(slider->orientation(), Qt::Horizontal);
        EXPECT_EQ(slider->tickPosition(), QSlider::TicksAbove);
    }
    const auto slider = [&](auto change) {
        std::unique_ptr<CSimControlItem> copy = item->Clone();
        auto& s = static_cast<CSimSliderItem&>(*copy);
        s.autoTick = 0; // only the ends and the single tick
        change(s);
        return Capture(s);
    };
    // The single tick shows where it stands, unless ticks are hidden.
    const auto at30 = slider([](CSimSliderItem& s) { s.tick = 30; });
    const auto at70 = slider([](CSimSliderItem& s) { s.tick = 70; });
    EXPECT_FALSE(Same(*at30, *at70));
    const auto hidden30 = slider([](CSimSliderItem& s) {
        s.tick = 30;
        s.ticksShown = 0;
    });
    const auto hidden70 = slider([](CSimSliderItem& s) {
        s.tick = 70;
        s.ticksShown = 0;
    });
    EXPECT_TRUE(Same(*hidden30, *hidden70));
    EXPECT_FALSE(Same(*at30, *hidden30));
    // A tick of 0 from a stream stands at 1 and spaces the ticks by 101.
    {
        std::unique_ptr<CSimControlItem> zero = item->Clone();
        static_cast<CSimSliderItem&>(*zero).tick = 0;
        CSimControlWindow window(*zero);
        EXPECT_EQ(Find<QSlider>(window)->tickInterval(), 101);
        EXPECT_TRUE(Same(*slider([](CSimSliderItem& s) { s.tick = 0; }),
                         *slider([](CSimSliderItem& s) { s.tick = 1; })));
    }
    // Ticks too close to tell apart make a solid row, however many there
    // are: the largest range a stream can hold with tick 1 draws at once.
    {
        std::unique_ptr<CSimControlItem> huge = item->Clone();
        auto& s = static_cast<CSimSliderItem&>(*huge);
        s.range = INT32_MAX;
        s.tick = 1;
        s.position = INT32_MAX;
        ASSERT_NE(Capture(s), nullptr);
    }
    // The selection range shows while selection is enabled.
    const auto selected = slider([](CSimSliderItem& s) {
        s.selectionStart = 20;
        s.selectionEnd = 60;
    });
    const auto none = slider([](CSimSliderItem&) {});
    EXPECT_FALSE(Same(*selected, *none));
    const auto disabledSelection = slider([](CSimSliderItem& s) {
        s.selectionStart = 20;
        s.selectionEnd = 60;
        s.enableSelection = 0;
    });
    const auto noneDisabled = slider([](CSimSliderItem& s) { s.enableSelection = 0; });
    EXPECT_TRUE(Same(*disabledSelection, *noneDisabled));
    // "Bottom/Right" is the same control as "Top/Left".
    EXPECT_TRUE(Same(*slider([](CSimSliderItem& s) { s.point = 2; }),
                     *slider([](CSimSliderItem& s) { s.point = 1; })));
}

// A page larger than the range makes the thumb fill the track.
TEST_F(SimCommonPainters, AScrollPageAboveTheMaximumFillsTheTrack) {
    std::unique_ptr<CSimControlItem> item = MakeItem(kSimHScroll);
    auto& scroll = static_cast<CSimScrollItem&>(*item);
    scroll.page = 5000;
    scroll.position = 300;
    {
        CSimControlWindow window(*item);
        auto* bar = Find<QScrollBar>(window);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->maximum(), 0);
        EXPECT_EQ(bar->value(), 0);
    }
    const auto huge = Capture(*item);
    scroll.page = 1001;
    scroll.position = 0;
    EXPECT_TRUE(Same(*huge, *Capture(*item)));
    // Within the range, the last position is the maximum less the page.
    scroll.page = 300;
    scroll.position = 900;
    CSimControlWindow window(*item);
    EXPECT_EQ(Find<QScrollBar>(window)->maximum(), 701);
    EXPECT_EQ(Find<QScrollBar>(window)->value(), 701);
}

// Three caption lines with select 1: three tabs, the second selected. A
// select beyond the tabs leaves the first one selected.
TEST_F(SimCommonPainters, TabsComeFromTheCaptionLines) {
    std::unique_ptr<CSimControlItem> item = MakeItem(kSimTab);
    auto& tab = static_cast<CSimTabItem&>(*item);
    for (const auto& [select, shown] : {std::pair{1, 1}, {7, 0}}) {
        tab.select = select;
        CSimControlWindow window(*item);
        auto* tabs = Find<QTabWidget>(window);
        ASSERT_NE(tabs, nullptr);
        ASSERT_EQ(tabs->count(), 3);
        EXPECT_EQ(tabs->tabText(0), "General");
        EXPECT_EQ(tabs->tabText(2), "Sound");
        EXPECT_EQ(tabs->currentIndex(), shown) << select;
    }
}

// Times are seconds since 1970 in UTC, shown as a US English system
// spells them.
TEST_F(SimCommonPainters, DateTimeShowsTheItemsTimeInUtc) {
    const struct {
        int32_t time, format;
        const char* text;
        bool popup;
    } cases[] = {
        {kBillennium, 0, "9/9/2001", true},
        {kBillennium, 1, "Sunday, September 9, 2001", true},
        {kBillennium, 2, "1:46:40 AM", false},
        {kValentineNight, 0, "2/14/2026", true},
        {kValentineNight, 2, "11:30:00 PM", false},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CSimControlItem> item = MakeItem(kSimDateTime);
        auto& date = static_cast<CSimDateTimeItem&>(*item);
        date.time = c.time;
        date.format = c.format;
        CSimControlWindow window(*item);
        auto* edit = Find<QDateTimeEdit>(window);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text().toStdString(), c.text);
        EXPECT_EQ(edit->calendarPopup(), c.popup) << c.text;
        date.useSpinControl = 1;
        CSimControlWindow spin(*item);
        EXPECT_FALSE(Find<QDateTimeEdit>(spin)->calendarPopup()) << c.text;
    }
}

// A calendar read back from a stream shows the stored day, not the day it
// was read on, and the same picture as before it was stored.
TEST_F(SimCommonPainters, AReReadCalendarShowsTheStoredDay) {
    std::unique_ptr<CSimControlItem> item = MakeItem(kSimMonthCalendar);
    static_cast<CSimMonthCalendarItem&>(*item).today = kValentineNight;
    const std::vector<uint8_t> bytes = StoreToBytes(*item);
    const auto before = Capture(*item);

    const ClockRestorer restorer;
    GetSimControlRegistry().SetClock([] { return kBillennium; });
    std::unique_ptr<CSimControlItem> read = GetSimControlRegistry().Create(kSimMonthCalendar);
    ASSERT_EQ(static_cast<CSimMonthCalendarItem&>(*read).today, kBillennium);
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    read->Serialize(ar);
    ASSERT_TRUE(ar.IsOk()) << ar.Error();
    CSimControlWindow window(*read);
    auto* calendar = Find<QCalendarWidget>(window);
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 2, 14));
    EXPECT_EQ(calendar->monthShown(), 2);
    EXPECT_EQ(calendar->yearShown(), 2026);
    EXPECT_TRUE(Same(*before, *Capture(*read)));
}

// Items made under the same clock capture to the same pictures, byte for
// byte, however often they are made; the pictures of all the kinds are
// kept as an artifact.
TEST_F(SimCommonPainters, TheSameClockGivesTheSamePictures) {
    const auto shoot = [] {
        const ClockRestorer restorer;
        GetSimControlRegistry().SetClock([] { return kValentineNight; });
        std::vector<std::unique_ptr<CArgbImage>> pictures;
        for (unsigned kind : kCommonKinds) {
            std::unique_ptr<CSimControlItem> item = GetSimControlRegistry().Create(kind);
            item->rect = RectFor(kind);
            if (kind == kSimTab)
                item->caption = "General\r\nColours\r\nSound";
            if (kind == kSimMonthCalendar)
                static_cast<CSimMonthCalendarItem&>(*item).noToday = 0;
            pictures.push_back(Capture(*item));
        }
        return pictures;
    };
    const auto first = shoot(), second = shoot();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        ASSERT_TRUE(first[i] && second[i]) << kCommonKinds[i];
        EXPECT_TRUE(Same(*first[i], *second[i])) << kCommonKinds[i];
    }
    // A sheet of them all, for a look.
    QImage sheet(500, 480, QImage::Format_ARGB32);
    sheet.fill(QColor(58, 110, 165));
    QPainter p(&sheet);
    int x = 10, y = 10, rowHeight = 0;
    for (const auto& picture : first) {
        if (x + picture->Width() > sheet.width() - 10) {
            x = 10;
            y += rowHeight + 10;
            rowHeight = 0;
        }
        p.drawImage(x, y, PictureOf(*picture));
        x += picture->Width() + 10;
        rowHeight = std::max(rowHeight, picture->Height());
    }
    p.end();
    EXPECT_TRUE(sheet.save(QString::fromStdString(ArtifactPath("sim-common-controls.png"))));
}

// Where each kind stands in the project below, at the size RectFor gives.
POINT PlaceFor(unsigned kind) {
    switch (kind) {
    case kSimProgress:
        return POINT{10, 10};
    case kSimHScroll:
        return POINT{10, 40};
    case kSimVScroll:
        return POINT{180, 10};
    case kSimSlider:
        return POINT{10, 70};
    case kSimSpin:
        return POINT{205, 10};
    case kSimTab:
        return POINT{10, 130};
    case kSimDateTime:
        return POINT{230, 10};
    case kSimMonthCalendar:
        return POINT{380, 60};
    default:
        return POINT{10, 240};
    }
}

// A project of one figure of each common kind, made twice under the same
// clock, saves to the same bytes; quorvane-render draws it the same twice
// over, each control's own picture where it stands.
TEST_F(SimCommonPainters, AProjectOfTheCommonKindsRendersTheSameTwice) {
    std::vector<std::unique_ptr<CArgbImage>> pictures;
    const auto save = [&](const std::string& name) {
        const ClockRestorer restorer;
        GetSimControlRegistry().SetClock([] { return kBillennium; });
        CSceneManager scene(SceneSettingsFiles::Ignore);
        scene.SetCanvasSize(POINT{640, 340});
        pictures.clear();
        for (unsigned kind : kCommonKinds) {
            auto figure = std::make_unique<CSimControlObject>();
            std::unique_ptr<CSimControlItem> item = GetSimControlRegistry().Create(kind);
            const RECT size = RectFor(kind);
            const POINT at = PlaceFor(kind);
            item->rect = RECT{at.x, at.y, at.x + RectWidth(size), at.y + RectHeight(size)};
            if (kind == kSimTab)
                item->caption = "General\r\nColours\r\nSound";
            figure->SetItem(std::move(item));
            EXPECT_TRUE(CaptureSimControl(*figure, true)) << kind;
            pictures.push_back(std::make_unique<CArgbImage>(*figure->picture));
            figure->SetSpan(0, 10);
            scene.AddObject(std::move(figure));
        }
        const std::string path = ArtifactPath(name);
        CDiskFile file;
        EXPECT_TRUE(file.Open(path, CDiskFile::Mode::Write));
        CArchive ar(&file, CArchive::store);
        std::string error;
        EXPECT_TRUE(scene.SerializeProject(ar, error)) << error;
        EXPECT_TRUE(file.Close());
        return path;
    };
    const auto bytes = [](const std::string& path) {
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        return file.readAll();
    };
    const std::string first = save("sim-common-a.QRV"), second = save("sim-common-b.QRV");
    EXPECT_EQ(bytes(first), bytes(second));
    std::vector<QByteArray> frames;
    for (const char* prefix : {"sim-common-render-a", "sim-common-render-b"}) {
        const std::string out = ArtifactPath(prefix) + "%d.png";
        const CCommandResult run =
            RunCommand({QUORVANE_RENDER_BIN, first, "-o", out, "--frames", "0-0"});
        ASSERT_EQ(run.status, 0) << run.err;
        frames.push_back(bytes(ArtifactPath(prefix) + "0.png"));
        EXPECT_GT(frames.back().size(), 0);
    }
    EXPECT_EQ(frames[0], frames[1]);
    // Each control shows its own picture where it stands.
    const QImage frame = QImage(QString::fromStdString(ArtifactPath("sim-common-render-a0.png")))
                             .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(frame.size(), QSize(640, 340));
    for (const auto& picture : pictures) {
        int matching = 0, samples = 0;
        for (int y = 0; y < picture->Height(); y += 3)
            for (int x = 0; x < picture->Width(); x += 3) {
                const QRgb shown = frame.pixel(picture->rect.left + x, picture->rect.top + y);
                const uint32_t own = picture->Row(y)[x];
                ++samples;
                matching += std::abs(qRed(shown) - int((own >> 16) & 0xFF)) <= 8 &&
                            std::abs(qGreen(shown) - int((own >> 8) & 0xFF)) <= 8 &&
                            std::abs(qBlue(shown) - int(own & 0xFF)) <= 8;
            }
        EXPECT_EQ(matching, samples) << picture->rect.left << "," << picture->rect.top;
    }
}
