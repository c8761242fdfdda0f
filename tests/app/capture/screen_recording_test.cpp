// Recording the screen as a user does: Record Dynamic Screen, the source
// dialog, a region dragged over the screen, Stop. Under the X server a
// window of ours changes colour every half second while the recorder's
// clock (given by the test) runs two seconds; the project gets one figure a
// colour, as long as the colour was shown. Without a screen to grab the
// command says so and changes nothing.
#include "app/capture/capture_source_dlg.h"
#include "app/capture/screen_area_picker.h"
#include "app/capture/screen_recording.h"
#include "app/core/command_ids.h"
#include "app/shell/main_frame.h"
#include "figures/kinds/painter_object.h"
#include "main_frame_fixture.h"
#include "scene/settings_records.h"
#include "ui/value_edit.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include <cstdlib>

namespace {

void SaveArtifact(QWidget& widget, const char* name) {
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    widget.grab().save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/") + QLatin1String(name));
}

// A window filled with one colour.
class CColourWindow : public QWidget {
public:
    QColor colour = Qt::black;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour); }
};

// The screen's pixel at the global point.
QRgb ScreenPixel(const QPoint& global) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint local = global - screen->geometry().topLeft();
    const QImage image = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
    return image.isNull() ? 0 : image.pixel(0, 0) | 0xFF000000u;
}

// Shows the colour and returns once the X server shows it too.
void ShowColour(CColourWindow& window, const QColor& colour) {
    window.colour = colour;
    window.repaint();
    const QPoint centre = window.mapToGlobal(window.rect().center());
    for (int i = 0; i < 500 && ScreenPixel(centre) != colour.rgb(); ++i)
        QApplication::processEvents();
    ASSERT_EQ(ScreenPixel(centre), colour.rgb()) << "the window never showed its colour";
}

void PressDialogButton(QDialog& dialog, const QString& text) {
    for (QAbstractButton* button : dialog.findChild<QDialogButtonBox*>()->buttons())
        if (button->text() == text)
            QTest::mouseClick(button, Qt::LeftButton);
}

class GlScreenRecording : public CMainFrameTest {};

TEST_F(GlScreenRecording, AWindowChangingColourBecomesOneFigureAColourAsLongAsItShowed) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    scene->GetProjectSettings()[ProjectWord::FrameRate] = 25;
    scene->SetCurrentFrame(0, true);
    scene->GetUndoManager().ClearAll();
    const int before = scene->GetObjectCount();

    CColourWindow target;
    target.setWindowFlags(Qt::FramelessWindowHint);
    target.setGeometry(200, 150, 120, 80);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    const QColor colours[] = {QColor(200, 30, 40), QColor(20, 180, 60), QColor(30, 60, 210),
                              QColor(240, 220, 20)};
    ShowColour(target, colours[0]);

    int64_t now = 5000;
    auto* recording = new CScreenRecording(*frame, [&now] { return now; });
    ASSERT_EQ(&CScreenRecording::Of(*frame), recording);
    const QRect region = target.geometry().adjusted(10, 10, -10, -10);
    int dialogs = 0;
    context.runModal = [&](QDialog& shown) {
        ++dialogs;
        if (auto* source = dynamic_cast<CCaptureSourceDlg*>(&shown)) {
            source->show();
            EXPECT_FALSE(source->Radio(CaptureSourceKind::Desktop)->isVisible());
            QTest::mouseClick(source->Radio(CaptureSourceKind::Region), Qt::LeftButton);
            // Slow enough that only the test's beats take pictures.
            CValueEditCtrl* interval = source->IntervalEdit();
            interval->Edit()->setFocus();
            interval->Edit()->selectAll();
            QTest::keyClicks(interval->Edit(), QStringLiteral("1000"));
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(interval->Edit(), &out);
            SaveArtifact(*source, "capture-source-dialog.png");
            PressDialogButton(*source, QStringLiteral("Start Select"));
            return source->result();
        }
        auto* picker = dynamic_cast<CCaptureAreaPicker*>(&shown);
        EXPECT_NE(picker, nullptr);
        if (!picker)
            return int(QDialog::Rejected);
        picker->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(picker));
        const QPoint from = picker->mapFromGlobal(region.topLeft());
        const QPoint to = picker->mapFromGlobal(region.bottomRight());
        QTest::mousePress(picker, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, to, picker->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(picker, &move);
        SaveArtifact(*picker, "capture-region-picker.png");
        QTest::mouseRelease(picker, Qt::LeftButton, {}, to);
        return picker->result();
    };
    frame->Commands().Action(kCmdRecordScreen)->trigger();
    ASSERT_EQ(dialogs, 2);
    ASSERT_TRUE(recording->IsRecording());
    EXPECT_EQ(recording->Recorder().GetInterval(), 1000);
    QWidget* stopControl = recording->StopControl();
    ASSERT_NE(stopControl, nullptr);
    EXPECT_TRUE(stopControl->isVisible());
    EXPECT_TRUE(stopControl->windowFlags() & Qt::WindowStaysOnTopHint);
    SaveArtifact(*stopControl, "recording-stop-control.png");

    // A picture every 100 ms of the recorder's clock for 2 s.
    for (int t = 0; t < 2000; t += 100) {
        ShowColour(target, colours[t / 500]);
        now = 5000 + t;
        recording->Tick();
    }
    now = 7000;
    auto* stop = stopControl->findChild<QPushButton*>(QStringLiteral("StopCapture"));
    ASSERT_NE(stop, nullptr);
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_FALSE(recording->IsRecording());

    ASSERT_EQ(scene->GetObjectCount(), before + 4);
    int expectedStart = 0;
    for (int i = 0; i < 4; ++i) {
        auto* painter = dynamic_cast<CPainterObject*>(scene->GetObjectAt(before + i));
        ASSERT_NE(painter, nullptr);
        const CArgbImage& block = *painter->GetBlock();
        ASSERT_EQ(block.Width(), region.width());
        ASSERT_EQ(block.Height(), region.height());
        EXPECT_EQ(block.Row(block.Height() / 2)[block.Width() / 2], colours[i].rgb()) << i;
        EXPECT_EQ(block.Row(0)[0], colours[i].rgb()) << i;
        // Half a second is 12.5 frames at 25 a second.
        EXPECT_EQ(painter->GetStartFrame(), expectedStart) << i;
        EXPECT_NEAR(painter->GetEndFrame() - painter->GetStartFrame(), 12.5, 1.0) << i;
        expectedStart = painter->GetEndFrame();
    }
    EXPECT_EQ(expectedStart, 50);
    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    EXPECT_EQ(scene->GetObjectCount(), before);
}

// "Window": a click on the still picks the window under it, and the
// recorder's pictures are that whole window.
TEST_F(GlScreenRecording, AClickPicksTheWindowUnderItWhosePicturesAreRecorded) {
    CColourWindow target;
    target.setWindowFlags(Qt::FramelessWindowHint);
    target.setGeometry(420, 300, 90, 70);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    ShowColour(target, QColor(10, 120, 230));
    CCaptureAreaPicker picker(CaptureSourceKind::Window, QGuiApplication::primaryScreen(),
                              CapturePurpose::Recording);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    // A click on the bare screen picks nothing.
    QTest::mouseClick(&picker, Qt::LeftButton, {}, picker.mapFromGlobal(QPoint(5, 1000)));
    EXPECT_EQ(picker.PickedWindow(), WId(0));
    EXPECT_TRUE(picker.isVisible());
    QTest::mouseClick(&picker, Qt::LeftButton, {},
                      picker.mapFromGlobal(target.geometry().center()));
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    ASSERT_EQ(picker.PickedWindow(), target.winId());
    // Once the still has gone, the window shows again.
    picker.hide();
    ShowColour(target, QColor(10, 120, 230));
    CQtScreenSource source(QGuiApplication::primaryScreen(), QRect(), picker.PickedWindow());
    CArgbImage picture;
    ASSERT_TRUE(source.Grab(picture));
    EXPECT_EQ(picture.Width(), 90);
    EXPECT_EQ(picture.Height(), 70);
    EXPECT_EQ(picture.Row(35)[45], QColor(10, 120, 230).rgb());
}

// Another program on the X server: its own connection, its own window with
// the keyboard's focus, and keys pressed through XTEST as a user presses
// them.
class CAnotherProgram {
public:
    CAnotherProgram() : m_connection(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_window = xcb_generate_id(m_connection);
        const uint32_t events = XCB_EVENT_MASK_KEY_PRESS;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 60, 40, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                          &events);
        xcb_map_window(m_connection, m_window);
        Sync();
    }
    ~CAnotherProgram() { xcb_disconnect(m_connection); }
    bool Connected() const { return !xcb_connection_has_error(m_connection); }

    // The keyboard's focus on its window, away from every window of ours.
    void TakeFocus() {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
        Sync();
    }
    // Whether it can take the key for itself; it lets it go again at once.
    bool CanTakeKey(xcb_keycode_t key) {
        xcb_generic_error_t* error = xcb_request_check(
            m_connection, xcb_grab_key_checked(m_connection, 0, m_root, 0, key, XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC));
        if (error) {
            std::free(error);
            return false;
        }
        xcb_ungrab_key(m_connection, key, m_root, 0);
        Sync();
        return true;
    }
    void PressKey(xcb_keycode_t key) {
        xcb_test_fake_input(m_connection, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                            0);
        Sync();
    }
    // The keycode of a key symbol on the server's keyboard map.
    xcb_keycode_t Keycode(uint32_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
            m_connection,
            xcb_get_keyboard_mapping(m_connection, setup->min_keycode, uint8_t(count)), nullptr);
        xcb_keycode_t found = 0;
        if (mapping) {
            const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
            const int length = xcb_get_keyboard_mapping_keysyms_length(mapping);
            for (int i = 0; i < length && !found; ++i)
                if (symbols[i] == keysym)
                    found = xcb_keycode_t(setup->min_keycode + i / mapping->keysyms_per_keycode);
            std::free(mapping);
        }
        return found;
    }

private:
    // Returns once the server has done every request sent before.
    void Sync() {
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
};

// A still source: the recording's pictures do not matter here.
class CStillSource : public IScreenFrameSource {
public:
    bool Grab(CArgbImage& picture) override {
        picture.Allocate(RECT{0, 0, 8, 8});
        return picture.HasPixels();
    }
};

// While the screen is recorded, F9 pressed in another program stops the
// recording; the key is the program's for that time only, and goes back to
// the desktop when the recording ends.
TEST_F(GlScreenRecording, F9InAnotherProgramStopsTheRecordingAndIsLetGoAfter) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    CAnotherProgram other;
    ASSERT_TRUE(other.Connected());
    const xcb_keycode_t f9 = other.Keycode(kKeysymF9);
    ASSERT_NE(f9, 0);
    ASSERT_TRUE(other.CanTakeKey(f9)) << "F9 is free before the recording";

    auto* recording = new CScreenRecording(*frame);
    ASSERT_TRUE(recording->Start(std::make_unique<CStillSource>(), 100));
    ASSERT_TRUE(recording->IsRecording());
    EXPECT_TRUE(recording->HoldsStopKey());
    EXPECT_FALSE(other.CanTakeKey(f9)) << "the recording holds F9";
    auto* note = recording->StopControl()->findChild<QLabel*>();
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->text().contains(QStringLiteral("whichever program")))
        << note->text().toStdString();

    // Another key of the other program's leaves the recording running.
    other.TakeFocus();
    other.PressKey(other.Keycode(0xFFC5)); // F8
    for (int i = 0; i < 20; ++i)
        QTest::qWait(10);
    EXPECT_TRUE(recording->IsRecording());

    other.PressKey(f9);
    for (int i = 0; i < 300 && recording->IsRecording(); ++i)
        QTest::qWait(10);
    EXPECT_FALSE(recording->IsRecording());
    EXPECT_FALSE(recording->HoldsStopKey());
    EXPECT_TRUE(other.CanTakeKey(f9)) << "F9 went back to the desktop";
}

// Capture > Window and Capture > Region show the still of the screen under
// their pickers, dimmed, with a hint that says what to do and how to
// cancel; Escape cancels and adds nothing. Where no other window is left,
// the window picker says so; a click beside every window says what it
// missed.
TEST_F(GlScreenRecording, CapturePickersShowTheScreenAndSayHowToCancel) {
    const QColor colour(210, 40, 30);
    CColourWindow target;
    target.setWindowFlags(Qt::FramelessWindowHint);
    target.setGeometry(300, 220, 160, 120);
    const struct {
        int id;
        bool otherWindow;
        const char* hint;
        const char* screenshot;
    } cases[] = {
        {kCmdCaptureRegion, true, "Drag over the region to capture. Esc or a right click cancels.",
         "capture-still-region-picker.png"},
        {kCmdCaptureWindow, true, "Click the window to capture. Esc or a right click cancels.",
         "capture-still-window-picker.png"},
        {kCmdCaptureWindow, false,
         "There is no other window to pick. Esc or a right click cancels.",
         "capture-still-window-picker-alone.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screenshot);
        target.setVisible(c.otherWindow);
        if (c.otherWindow) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
            ShowColour(target, colour);
        } else {
            QTest::qWait(100);
        }
        const int before = scene->GetObjectCount();
        int pickers = 0;
        context.runModal = [&](QDialog& shown) {
            ++pickers;
            auto* picker = dynamic_cast<CScreenAreaPicker*>(&shown);
            EXPECT_NE(picker, nullptr);
            if (!picker)
                return int(QDialog::Rejected);
            picker->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(picker));
            QApplication::processEvents();
            EXPECT_EQ(picker->Hint().toStdString(), c.hint);
            const QImage seen = picker->grab().toImage();
            SaveArtifact(*picker, c.screenshot);
            if (c.otherWindow) {
                // The window shows through the dim, as itself.
                const QColor under =
                    seen.pixelColor(picker->mapFromGlobal(target.geometry().center()));
                EXPECT_GT(under.red(), 100) << under.name().toStdString();
                EXPECT_LT(under.green(), 60) << under.name().toStdString();
            }
            if (c.id == kCmdCaptureWindow && c.otherWindow) {
                // A click beside every window picks nothing, and says so.
                QTest::mouseClick(picker, Qt::LeftButton, {},
                                  picker->mapFromGlobal(QPoint(5, 1000)));
                EXPECT_TRUE(picker->isVisible());
                EXPECT_EQ(picker->Hint().toStdString(),
                          "There is no window there: click a window to capture. Esc or a right "
                          "click cancels.");
            }
            QTest::keyClick(picker, Qt::Key_Escape);
            EXPECT_FALSE(picker->isVisible());
            return picker->result();
        };
        frame->Commands().UpdateActions();
        frame->Commands().Action(c.id)->trigger();
        EXPECT_EQ(pickers, 1);
        EXPECT_EQ(scene->GetObjectCount(), before);
        EXPECT_TRUE(reports.entries.empty());
    }
}

// Off screen there is no screen to grab.
class ScreenRecordingOffScreen : public CMainFrameTest {};

TEST_F(ScreenRecordingOffScreen, SaysSoAndChangesNothing) {
    ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const int before = scene->GetObjectCount();
    int dialogs = 0;
    context.runModal = [&dialogs](QDialog&) {
        ++dialogs;
        return int(QDialog::Rejected);
    };
    frame->Commands().Action(kCmdRecordScreen)->trigger();
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_NE(reports.entries[0].text.find("X11"), std::string::npos);
    EXPECT_EQ(scene->GetObjectCount(), before);
    EXPECT_FALSE(scene->IsModified());
    EXPECT_FALSE(CScreenRecording::Of(*frame).IsRecording());
}

} // namespace
