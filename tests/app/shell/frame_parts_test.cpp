// The parts of the frame that stand alone: splitter sizes, status panes,
// the stored window rectangle, printing placement and the single-instance
// lock.
#include "app/core/app_paths.h"
#include "app/core/document.h"
#include "app/core/status_bar.h"
#include "app/shell/frame_splitter.h"
#include "app/shell/main_frame.h"
#include "app/shell/single_instance.h"
#include "app_fixture.h"
#include "command_runner.h"
#include "foundation/io/data_files.h"
#include "foundation/raster/argb_image.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>
// The XKB header names a field "explicit", which C++ reserves.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>

namespace {

using FramePartsTest = CAppTest;

struct SplitterCase {
    const char* stored; // null: no entry
    int size0;
    int size1;
};

TEST_F(FramePartsTest, SplitterSizesComeFromTheProfileWhenBelievable) {
    const SplitterCase cases[] = {
        {nullptr, 150, 150},        {"-1 320 -1 90", 320, 90},      {"-1 320 -1", 150, 150},
        {"-1 5 -1 90", 150, 150},   {"-1 320 -1 999999", 150, 150}, {"a b c d", 150, 150},
        {"-1 -40 -1 90", 150, 150},
    };
    for (const SplitterCase& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        QSettings profile(ProfilePath(), QSettings::IniFormat);
        profile.remove("SplitterWnd6/Panes_0");
        if (c.stored)
            profile.setValue("SplitterWnd6/Panes_0", QString::fromLatin1(c.stored));
        CFrameSplitter splitter(0);
        splitter.addWidget(new QWidget);
        splitter.addWidget(new QWidget);
        splitter.LoadPaneSizes(profile);
        EXPECT_EQ(splitter.PaneSize(0), c.size0);
        EXPECT_EQ(splitter.PaneSize(1), c.size1);
    }
}

TEST_F(FramePartsTest, HiddenPaneKeepsTheSizesFromBeforeIt) {
    QSettings profile(ProfilePath(), QSettings::IniFormat);
    CFrameSplitter splitter(0);
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    splitter.resize(400, 500);
    splitter.setSizes({380, 110});
    const QList<int> shown = splitter.sizes();
    splitter.TogglePane(1);
    EXPECT_TRUE(splitter.IsPaneHidden(1));
    EXPECT_TRUE(splitter.widget(1)->isHidden());
    splitter.SavePaneSizes(profile);
    EXPECT_EQ(profile.value("SplitterWnd6/Panes_0").toString(),
              QStringLiteral("-1 %1 -1 %2").arg(shown[0]).arg(shown[1]));
    splitter.TogglePane(1);
    EXPECT_FALSE(splitter.IsPaneHidden(1));
    EXPECT_FALSE(splitter.widget(1)->isHidden());
    // Toggling a row that is not the hidden one while one is hidden does
    // nothing.
    splitter.TogglePane(1);
    splitter.TogglePane(0);
    EXPECT_TRUE(splitter.IsPaneHidden(1));
    EXPECT_FALSE(splitter.IsPaneHidden(0));
}

TEST_F(FramePartsTest, StatusBarZoomAndProgress) {
    const std::pair<float, const char*> zooms[] = {{1.0f, "Canvas Zoom ( 100% )"},
                                                   {1.234f, "Canvas Zoom ( 123% )"},
                                                   {0.125f, "Canvas Zoom ( 13% )"},
                                                   {0.004f, "Canvas Zoom ( 0% )"}};
    for (const auto& [zoom, text] : zooms)
        EXPECT_EQ(CanvasZoomText(zoom).toStdString(), text);

    CCanvasStatusBar bar;
    EXPECT_EQ(bar.ZoomText(), QStringLiteral("Canvas Zoom (      100 %    )"));
    bar.SetStatusText(QStringLiteral("Position:(3,4)"));
    bar.SetProgressPos(40);
    EXPECT_FALSE(bar.Progress()->isHidden());
    EXPECT_TRUE(bar.Pane(0)->isHidden());
    bar.SetProgressPos(0);
    EXPECT_TRUE(bar.Progress()->isHidden());
    EXPECT_FALSE(bar.Pane(0)->isHidden());
    EXPECT_EQ(bar.StatusText(), QStringLiteral("Position:(3,4)"));
}

// The lights of the lock keys, as the keyboard's map names them, choose
// the panes CAP, NUM and SCRL show; lights of other names, and unnamed
// ones, show nothing.
TEST(LockKeys, LitIndicatorsChooseThePanesByTheirNames) {
    IndicatorNames usual;
    usual[0] = "Caps Lock";
    usual[1] = "Num Lock";
    usual[2] = "Scroll Lock";
    usual[3] = "Compose";
    IndicatorNames moved; // another map: the lights in other places
    moved[4] = "Scroll Lock";
    moved[9] = "Caps Lock";
    moved[31] = "Num Lock";
    const IndicatorNames unnamed{};
    const struct {
        const IndicatorNames& names;
        uint32_t state;
        CLockKeys shown;
    } cases[] = {
        {usual, 0, {false, false, false}},
        {usual, 0b0001, {true, false, false}},
        {usual, 0b0010, {false, true, false}},
        {usual, 0b0100, {false, false, true}},
        {usual, 0b0111, {true, true, true}},
        {usual, 0b1000, {false, false, false}},
        {usual, 0xFFFFFFF8u, {false, false, false}},
        {moved, 0b0111, {false, false, false}},
        {moved, (1u << 9) | (1u << 31), {true, true, false}},
        {moved, 1u << 4, {false, false, true}},
        {unnamed, 0xFFFFFFFFu, {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        const CLockKeys keys = LockKeysFromIndicators(c.state, c.names);
        EXPECT_EQ(keys.caps, c.shown.caps);
        EXPECT_EQ(keys.num, c.shown.num);
        EXPECT_EQ(keys.scroll, c.shown.scroll);

        CCanvasStatusBar bar;
        bar.ShowLockKeys(keys);
        EXPECT_EQ(bar.Pane(2)->text(), c.shown.caps ? QStringLiteral("CAP") : QString());
        EXPECT_EQ(bar.Pane(3)->text(), c.shown.num ? QStringLiteral("NUM") : QString());
        EXPECT_EQ(bar.Pane(4)->text(), c.shown.scroll ? QStringLiteral("SCRL") : QString());
    }
}

// Off X11 the lock keys cannot be read: the bar shows none of them, and
// keeps their panes' room.
TEST(LockKeys, OffScreenShowsNone) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    EXPECT_FALSE(ReadLockKeys().has_value());
    CCanvasStatusBar bar;
    const char* const words[] = {"CAP", "NUM", "SCRL"};
    for (int i = 2; i < CCanvasStatusBar::kPaneCount; ++i) {
        EXPECT_TRUE(bar.Pane(i)->text().isEmpty()) << i;
        EXPECT_GE(bar.Pane(i)->minimumWidth(),
                  bar.Pane(i)->fontMetrics().horizontalAdvance(QLatin1String(words[i - 2])))
            << i;
    }
    bar.ShowLockKeys(CLockKeys{true, true, true});
    bar.ShowLockKeys(std::nullopt);
    for (int i = 2; i < CCanvasStatusBar::kPaneCount; ++i)
        EXPECT_TRUE(bar.Pane(i)->text().isEmpty()) << i;
}

// The X server's keyboard as another program locks its keys: through XKB,
// as the lock keys themselves do.
class CKeyLocker {
public:
    CKeyLocker() : m_connection(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_xkb_use_extension_reply_t* use = xcb_xkb_use_extension_reply(
            m_connection, xcb_xkb_use_extension(m_connection, 1, 0), nullptr);
        m_ready = use && use->supported;
        std::free(use);
    }
    ~CKeyLocker() {
        if (m_ready)
            Lock(0);
        xcb_disconnect(m_connection);
    }
    bool Ready() const { return m_ready; }
    // Locks the modifiers of mask and unlocks the others.
    void Lock(uint8_t mask) {
        xcb_xkb_latch_lock_state(m_connection, XCB_XKB_ID_USE_CORE_KBD,
                                 XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2, mask, 0, 0, 0, 0, 0);
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    xcb_connection_t* m_connection;
    bool m_ready = false;
};

// On the X server the status bar reads the lock keys' lights and follows
// each change: CAP while Caps Lock is on, NUM while Num Lock is.
using GlLockKeys = CAppTest;

TEST_F(GlLockKeys, ThePanesFollowTheLockKeys) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    CKeyLocker keyboard;
    ASSERT_TRUE(keyboard.Ready());
    keyboard.Lock(0);
    CCanvasStatusBar bar;
    const auto shown = [&bar] {
        return bar.Pane(2)->text() + QLatin1Char('|') + bar.Pane(3)->text() + QLatin1Char('|') +
               bar.Pane(4)->text();
    };
    const auto waitFor = [&](const QString& expected) {
        for (int i = 0; i < 200 && shown() != expected; ++i)
            QTest::qWait(10);
        return shown();
    };
    EXPECT_EQ(shown(), QStringLiteral("||"));
    ASSERT_TRUE(ReadLockKeys().has_value());
    const struct {
        uint8_t locked;
        const char* panes;
    } steps[] = {
        {XCB_MOD_MASK_LOCK, "CAP||"},
        {XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2, "CAP|NUM|"},
        {XCB_MOD_MASK_2, "|NUM|"},
        {0, "||"},
    };
    for (const auto& step : steps) {
        keyboard.Lock(step.locked);
        EXPECT_EQ(waitFor(QString::fromLatin1(step.panes)), QString::fromLatin1(step.panes));
        if (step.locked == (XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)) {
            bar.resize(640, bar.sizeHint().height());
            QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
            EXPECT_TRUE(bar.grab().save(
                QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/status-bar-caps-num.png")));
        }
    }
}

TEST_F(FramePartsTest, StoredWindowRectIsUsedOnlyWhenItFitsAScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect good(screen.left() + 10, screen.top() + 20, 500, 400);
    SaveWindowRect(good);
    EXPECT_EQ(LoadWindowRect(), good);

    SaveWindowRect(QRect(screen.right() + 5000, screen.bottom() + 5000, 500, 400));
    EXPECT_FALSE(LoadWindowRect().isValid());
    SaveWindowRect(QRect(screen.left(), screen.top(), 40, 400));
    EXPECT_FALSE(LoadWindowRect().isValid());
    const int32_t shortBlock[3] = {0, 0, 500};
    SaveDataFile("VX Rect", shortBlock, sizeof(shortBlock));
    EXPECT_FALSE(LoadWindowRect().isValid());
}

TEST_F(FramePartsTest, PrintScaleSetsThePrintedSize) {
    CPrintPlacement placement;
    EXPECT_EQ(PrintRect(64, 48, placement), QRect(0, 0, 64, 48));
    placement.scale = 20.0;
    placement.offset = QPoint(7, 9);
    EXPECT_EQ(PrintRect(64, 48, placement), QRect(7, 9, 128, 96));

    CArgbImage picture(RECT{0, 0, 4, 2});
    std::fill(picture.Pixels(), picture.Pixels() + picture.PixelCount(), 0xFF0000FFu);
    picture.Pixels()[0] = 0xFFFF0000u;
    QImage page(20, 20, QImage::Format_ARGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        PrintFrame(painter, picture, placement);
    }
    // The first output pixel covers 2 x 2 device units at the offset.
    EXPECT_EQ(page.pixel(7, 9), 0xFFFF0000u);
    EXPECT_EQ(page.pixel(8, 10), 0xFFFF0000u);
    EXPECT_EQ(page.pixel(9, 9), 0xFF0000FFu);
    EXPECT_EQ(page.pixel(14, 12), 0xFF0000FFu);
    EXPECT_EQ(page.pixel(15, 13), 0xFFFFFFFFu);
    EXPECT_EQ(page.pixel(6, 9), 0xFFFFFFFFu);
}

// The frame goes to the page as it was rendered: a PDF holds its pixels
// packed without loss, not as a JPEG.
TEST_F(FramePartsTest, APrintedFrameKeepsEveryPixel) {
    CArgbImage picture(RECT{0, 0, 32, 16});
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            picture.Row(y)[x] = 0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 16) << 8 |
                                uint32_t((x * y * 37) & 0xFF);
    const QString pdf = QString::fromStdString(TempPath("frame.pdf"));
    {
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        PrintFrame(painter, picture, CPrintPlacement{});
    }
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains("/DCTDecode"));

    // The picture's stream, inflated, is the frame's RGB.
    const qsizetype image = bytes.indexOf("/Subtype /Image");
    ASSERT_GE(image, 0);
    ASSERT_TRUE(bytes.indexOf("/FlateDecode", image) >= 0);
    const qsizetype start = bytes.indexOf("stream\n", image) + 7;
    const qsizetype end = bytes.indexOf("\nendstream", start);
    ASSERT_GT(end, start);
    const int size = picture.Width() * picture.Height() * 3;
    QByteArray packed(4, '\0');
    packed[0] = char(size >> 24);
    packed[1] = char(size >> 16);
    packed[2] = char(size >> 8);
    packed[3] = char(size);
    const QByteArray rgb = qUncompress(packed + bytes.mid(start, end - start));
    ASSERT_EQ(rgb.size(), size);
    int differing = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const uint32_t p = picture.Row(y)[x];
            const auto* at = reinterpret_cast<const uint8_t*>(rgb.constData()) +
                             (size_t(y) * size_t(picture.Width()) + size_t(x)) * 3;
            differing +=
                at[0] != ((p >> 16) & 0xFF) || at[1] != ((p >> 8) & 0xFF) || at[2] != (p & 0xFF);
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(FramePartsTest, OneInstanceHoldsTheLock) {
    const QString lock = InstanceLockPath();
    EXPECT_TRUE(lock.startsWith(QString::fromStdString(home.Path())));
    auto first = std::make_unique<CSingleInstance>(lock);
    ASSERT_TRUE(first->Acquire());
    CSingleInstance second(lock);
    EXPECT_FALSE(second.Acquire());

    // A second start of the program says so and ends before any window. On
    // a display the message waits in a box for a click: the second program
    // runs off screen whatever display this test has.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const CCommandResult run = RunCommand({QUORVANE_APP_BIN});
    if (platform.isNull())
        qunsetenv("QT_QPA_PLATFORM");
    else
        qputenv("QT_QPA_PLATFORM", platform);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Quorvane already run!"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Quorvane already run!"), run.err.rfind("Quorvane already run!"));

    first.reset();
    EXPECT_TRUE(second.Acquire());
}

// A lock that cannot be made at all (its folder cannot be created) says
// nothing about another copy: the program starts rather than claiming one
// runs.
TEST_F(FramePartsTest, ALockThatCannotBeMadeDoesNotStopTheProgram) {
    const std::string blocker = home.Path() + "/not-a-folder";
    {
        QFile file(QString::fromStdString(blocker));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString lock = QString::fromStdString(blocker) + "/run/quorvane.lock";
    CSingleInstance instance(lock);
    EXPECT_TRUE(instance.Acquire());
}

} // namespace
