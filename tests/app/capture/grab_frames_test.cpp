// The Grab Frames dialog driven as a user drives it, over a movie FFmpeg
// makes: open, step, pick the unit, type the area and the run, OK; the
// project's new figures are judged against the frames FFmpeg itself
// extracts and crops.
#include "app/capture/grab_frames_dlg.h"
#include "app/core/command_ids.h"
#include "app/shell/main_frame.h"
#include "command_runner.h"
#include "figures/kinds/painter_object.h"
#include "main_frame_fixture.h"
#include "ui/value_edit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFocusEvent>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// Drives the frame-grabbing dialog with simulated clicks, typing and drags on a small movie that
// FFmpeg generates. The helpers find the dialog's controls by id, label or type and send them real
// Qt events, so widgets and handlers are exercised together. One test goes through the main
// frame's command and compares the resulting figures pixel by pixel with FFmpeg's own crops. The
// others build the dialog directly, with a chooser that returns a fixed path. In each, the movie
// must be opened, or refused, before the controls are used, so events are pumped first.
class GrabFramesTest : public CMainFrameTest {
protected:
    // A 2-second 64 x 48 test picture at 25 frames a second, stored
    // without loss.
    std::string MakeMovie() {
        const std::string path = TempPath("testsrc.mov");
        // Lossless RGB storage matters because the grabbed pixels are later required to match with
        // no difference at all.
        const CCommandResult made = RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                                "testsrc=size=64x48:rate=25:duration=2", "-pix_fmt",
                                                "rgb24", "-c:v", "png", path});
        // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_EQ(made.status, 0) << made.err;
        return path;
    }
    // Gives up after 200 passes without reporting it, so callers must check the awaited condition
    // themselves.
    static void Pump(const std::function<bool()>& done) {
        for (int i = 0; i < 200 && !done(); ++i)
            QApplication::processEvents();
    }
    // Clicks the tool bar's own widget for the action instead of triggering the action, so a
    // disabled button ignores the click as it would for a user. A failed ASSERT leaves only this
    // helper, not the calling test.
    static void ClickButton(CGrabFramesDlg& dialog, int id) {
        QAction* action = dialog.Button(id);
        ASSERT_NE(action, nullptr);
        auto* bar = dialog.findChild<QToolBar*>();
        QWidget* button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Types the value and leaves the field.
    static void Type(CGrabFramesDlg& dialog, int id, const QString& text) {
        CValueEditCtrl* field = dialog.Field(id);
        ASSERT_NE(field, nullptr);
        field->Edit()->setFocus();
        // With everything selected, the first key typed replaces the old value instead of adding
        // to it.
        field->Edit()->selectAll();
        QTest::keyClicks(field->Edit(), text);
        // The focus loss is sent by hand, so leaving the field doesn't depend on the window system
        // moving the focus.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field->Edit(), &out);
    }
    static QRadioButton* Radio(CGrabFramesDlg& dialog, const QString& text) {
        for (QRadioButton* radio : dialog.findChildren<QRadioButton*>())
            if (radio->text() == text)
                return radio;
        return nullptr;
    }
    static void SaveArtifact(QWidget& widget, const char* name) {
        QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
        widget.grab().save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/") + QLatin1String(name));
    }
};

TEST_F(GrabFramesTest, AUsersRunBecomesFramesCutAsFfmpegCutsThem) {
    const std::string movie = MakeMovie();
    context.chooseOpenFile = [&movie](const QString& title, const QString&, const QString&) {
        EXPECT_EQ(title, QStringLiteral("Movie File"));
        return QString::fromStdString(movie);
    };
    bool ran = false;
    // Stands in for the modal loop: it shows the dialog, works it and returns its result. The
    // lambda returns int, so failures use EXPECT followed by an explicit return.
    context.runModal = [&](QDialog& shown) {
        auto* dialog = dynamic_cast<CGrabFramesDlg*>(&shown);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return int(QDialog::Rejected);
        ran = true;
        dialog->show();
        Pump([dialog] { return dialog->Source() != nullptr; });
        EXPECT_NE(dialog->Source(), nullptr);
        if (!dialog->Source())
            return int(QDialog::Rejected);
        EXPECT_EQ(dialog->TimeText(), QStringLiteral("00:00 / 00:02"));
        EXPECT_FALSE(dialog->Button(kGrabFirstFrame)->isEnabled());
        QTest::mouseClick(Radio(*dialog, QStringLiteral("Frame")), Qt::LeftButton);
        EXPECT_EQ(dialog->TimeText(), QStringLiteral("0 / 50"));
        ClickButton(*dialog, kGrabNextFrame);
        ClickButton(*dialog, kGrabNextFrame);
        EXPECT_EQ(dialog->Source()->GetCurrentFrame(), 2);
        EXPECT_EQ(dialog->TimeText(), QStringLiteral("2 / 50"));
        EXPECT_EQ(dialog->Slider()->value(), 2);
        // Reaching past the right edge is cut to the picture.
        Type(*dialog, kGrabLeft, QStringLiteral("40"));
        Type(*dialog, kGrabTop, QStringLiteral("4"));
        Type(*dialog, kGrabWidth, QStringLiteral("40"));
        Type(*dialog, kGrabHeight, QStringLiteral("20"));
        // Left is already 40 when the width is typed: 40 + 40 = 80 passes the 64-pixel picture,
        // leaving 64 - 40 = 24.
        EXPECT_EQ(dialog->Field(kGrabWidth)->GetValue(), 24.0);
        // Counting from the current frame 2, a step of 3 taken 4 times gives frames 2, 5, 8 and
        // 11.
        Type(*dialog, kGrabInterval, QStringLiteral("3"));
        Type(*dialog, kGrabCount, QStringLiteral("4"));
        SaveArtifact(*dialog, "grab-frames-dialog.png");
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        // OK is found by its role, so the test doesn't depend on the button's text.
        for (QAbstractButton* button : buttons->buttons())
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                QTest::mouseClick(button, Qt::LeftButton);
        return dialog->result();
    };
    // The new figures are expected from frame 0 on, one frame each, so figure i spans i to i + 1.
    scene->SetCurrentFrame(0, true);
    const int before = scene->GetObjectCount();
    frame->Commands().Action(kCmdGrabVideoFrames)->trigger();
    ASSERT_TRUE(ran);
    ASSERT_EQ(scene->GetObjectCount(), before + 4);

    const std::string folder = TempPath("judge");
    QDir().mkpath(QString::fromStdString(folder));
    // The same frames and area, with crop written as width:height:x:y. The commas inside eq() are
    // escaped because a bare comma separates filters. "-vsync 0" keeps FFmpeg from repeating
    // frames to fill the time gaps that select leaves.
    const CCommandResult judged =
        RunCommand({"ffmpeg", "-v", "error", "-i", movie, "-vf",
                    "select=eq(n\\,2)+eq(n\\,5)+eq(n\\,8)+eq(n\\,11),crop=24:20:40:4", "-vsync",
                    "0", folder + "/f%d.png"});
    ASSERT_EQ(judged.status, 0) << judged.err;
    for (int i = 0; i < 4; ++i) {
        auto* painter = dynamic_cast<CPainterObject*>(scene->GetObjectAt(before + i));
        ASSERT_NE(painter, nullptr);
        EXPECT_EQ(painter->GetStartFrame(), i);
        EXPECT_EQ(painter->GetEndFrame(), i + 1);
        const CArgbImage& block = *painter->GetBlock();
        // FFmpeg numbers its files from 1, hence i + 1. ARGB32 gives pixels in the same 32-bit
        // form as the block's.
        const QImage expected =
            QImage(QString::fromStdString(folder + "/f" + std::to_string(i + 1) + ".png"))
                .convertToFormat(QImage::Format_ARGB32);
        // The sizes must match before the loop below indexes the block by the expected picture's
        // coordinates. A picture that failed to load has width 0 and stops here too.
        ASSERT_EQ(block.Width(), expected.width());
        ASSERT_EQ(block.Height(), expected.height());
        // Differences are counted so that a bad frame gives one failure, not up to 480 (24 x 20).
        int differing = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                differing += block.Row(y)[x] != expected.pixel(x, y);
        EXPECT_EQ(differing, 0) << "frame " << i;
    }
    // One step takes the whole run back.
    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    EXPECT_EQ(scene->GetObjectCount(), before);
}

TEST_F(GrabFramesTest, AFileThatIsNoMovieLeavesTheDialogEmpty) {
    const std::string notMovie = TempPath("notes.wmv");
    WriteFileBytes(notMovie, std::vector<uint8_t>(500, 'q'));
    CGrabFramesDlg dialog([&notMovie](const QString&, const QString&, const QString&) {
        return QString::fromStdString(notMovie);
    });
    dialog.show();
    // Waits for the report, because the source stays null here and can't signal the end of the
    // attempt.
    Pump([this] { return !reports.entries.empty(); });
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_EQ(reports.entries[0].text, "The file format is not supported!");
    EXPECT_EQ(dialog.Source(), nullptr);
    EXPECT_FALSE(dialog.Button(kGrabPlay)->isEnabled());
    // OK without a movie takes nothing.
    dialog.accept();
    EXPECT_TRUE(dialog.Request().path.empty());
}

TEST_F(GrabFramesTest, StepsStopAtTheEndsAndAPictureDragPicksTheArea) {
    const std::string movie = MakeMovie();
    CGrabFramesDlg dialog([&movie](const QString&, const QString&, const QString&) {
        return QString::fromStdString(movie);
    });
    dialog.resize(640, 400);
    dialog.show();
    Pump([&dialog] { return dialog.Source() != nullptr; });
    ASSERT_NE(dialog.Source(), nullptr);
    ClickButton(dialog, kGrabLastFrame);
    // The 50 frames are numbered from 0, so the last is 49.
    EXPECT_EQ(dialog.Source()->GetCurrentFrame(), 49);
    EXPECT_FALSE(dialog.Button(kGrabNextFrame)->isEnabled());
    // The button is disabled, so the command is run directly to check that the handler itself
    // stops at the end.
    dialog.RunCommand(kGrabNextFrame);
    EXPECT_EQ(dialog.Source()->GetCurrentFrame(), 49);
    ClickButton(dialog, kGrabFirstFrame);
    EXPECT_EQ(dialog.Source()->GetCurrentFrame(), 0);
    dialog.RunCommand(kGrabPreviousFrame);
    EXPECT_EQ(dialog.Source()->GetCurrentFrame(), 0);
    // The left half of the shown picture, dragged.
    const RECT shown = dialog.Source()->GetDisplayRect();
    QWidget* view = nullptr;
    // The picture's widget is recognised by its cross cursor.
    for (QWidget* child : dialog.findChildren<QWidget*>())
        if (child->cursor().shape() == Qt::CrossCursor)
            view = child;
    ASSERT_NE(view, nullptr);
    const QPoint from(shown.left + 1, shown.top + 1);
    const QPoint to((shown.left + shown.right) / 2, shown.bottom - 2);
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    // A move has no button of its own, so the left button is passed as held down, which marks the
    // move as part of a drag.
    QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    const RECT selection = dialog.Source()->GetSelection();
    EXPECT_LE(selection.left, 1);
    EXPECT_LE(selection.top, 1);
    // Half of the 64-pixel width is 32; the tolerance of 2 allows for rounding between shown and
    // movie pixels.
    EXPECT_NEAR(selection.right, 32, 2);
    EXPECT_GE(selection.bottom, 46);
    EXPECT_EQ(dialog.Field(kGrabLeft)->GetValue(), selection.left);
    // Width is right minus left, so the selection's right edge is exclusive.
    EXPECT_EQ(dialog.Field(kGrabWidth)->GetValue(), selection.right - selection.left);
    SaveArtifact(dialog, "grab-frames-selection.png");
}

} // namespace
