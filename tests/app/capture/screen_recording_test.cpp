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

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFocusEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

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
