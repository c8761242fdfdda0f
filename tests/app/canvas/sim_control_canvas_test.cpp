// The simulated control tool in the shown main window, on a virtual X
// display, as a user works with it: the tool chosen in the toolbox, a
// Dialog, a Button, a Check Box and a Progress bar placed with the panel's
// kind buttons and drags on the canvas, the Progress bar animated over 5
// frames, and the project exported as a GIF that ImageMagick reads; a
// Button selected on the canvas and made flat on its property page.
#include "app/core/app_paths.h"
#include "app/export/export_commands.h"
#include "app/export/export_save_dialogs.h"
#include "app/panels/add_frames_dlg.h"
#include "app/panels/sim_control_panel.h"
#include "app/panels/toolbox_window.h"
#include "app/simctl/sim_control_pages.h"
#include "command_runner.h"
#include "dialogs/dialog_input.h"
#include "figures/animation/key_item.h"
#include "figures/animation/motion_path_track.h"
#include "gl_canvas_fixture.h"
#include "scene/undo_manager.h"
#include "simctl/sim_common_kinds.h"
#include "simctl/sim_standard_kinds.h"
#include "tools/sim_control_tool.h"
#include "ui/picture_button.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>

#include <sstream>

namespace {

// Both tests build on two steps kept here: the tool is chosen through the toolbox, then each
// control is placed with real mouse events on the panel and canvas. The helpers work on the frame
// and scene of the base fixture and hand back null on failure, so a caller asserts the result
// before using it.
class GlSimControls : public CGlCanvasTest {
protected:
    // Chooses the tool in the toolbox; its panel.
    CSimControlPanel* ChooseTool() {
        CBmpBtn* entry = frame->Toolbox()->Button(8);
        QTest::mouseClick(entry, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // Lets the event loop run before the lookup, which gives null if the frame has no such
        // panel.
        QTest::qWait(20);
        return frame->findChild<CSimControlPanel*>();
    }
    // Eight evenly spaced moves between press and release. From (120, 100) to (440, 330) the first
    // step is (320, 230) / 8, rounded to (40, 29), so the first move is at (160, 129); the eighth
    // lands exactly on the end point.
    void DragOnCanvas(QPoint from, QPoint to) {
        QWidget* canvas = frame->Canvas();
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 8; ++i) {
            const QPoint at = from + (to - from) * i / 8;
            // A move is caused by no button, so the held left button goes in the second button
            // argument, the state during the event.
            QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            // sendEvent returns after the event is handled, so the event can live on the stack.
            QApplication::sendEvent(canvas, &move);
        }
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
    }
    // Picks the kind in the panel and drags its control out on the canvas:
    // one new figure of the kind, one undo step.
    CSimControlObject* Place(CSimControlPanel& panel, int kind, QPoint from, QPoint to) {
        QTest::mouseClick(panel.KindButton(kind), Qt::LeftButton);
        // Counted after the kind is picked, so the differences below come from the drag alone. The
        // old count is also the index of the new figure, which joins the end of the list.
        const int figures = scene->GetObjectCount();
        const int records = scene->GetUndoManager().GetUndoStack().GetCount();
        DragOnCanvas(from, to);
        EXPECT_EQ(scene->GetObjectCount(), figures + 1) << kind;
        EXPECT_EQ(scene->GetUndoManager().GetUndoStack().GetCount(), records + 1) << kind;
        auto* placed = dynamic_cast<CSimControlObject*>(scene->GetObjectAt(figures));
        // ASSERT macros need a function returning void, so a failed placement is reported as null.
        if (!placed || !placed->GetItem())
            return nullptr;
        EXPECT_EQ(placed->GetItem()->GetKind(), kind);
        EXPECT_TRUE(panel.Maker().IsSelectMode()) << "the next press edits what was placed";
        return placed;
    }
};

} // namespace

TEST_F(GlSimControls, ControlsPlacedOnADialogAndAProgressBarAnimatedExportAsAGif) {
    // Stored before the first placement, because the wizard follows a creation.
    QSettings(ProfilePath(), QSettings::IniFormat)
        .setValue(QStringLiteral("After Create Wizard/Never Ask"), 1);
    // A short project at a small size keeps the export quick.
    scene->GetProjectSettings()[ProjectWord::FrameCount] = 16;
    scene->GetProjectSettings()[ProjectWord::OutputWidth] = 320;
    scene->GetProjectSettings()[ProjectWord::OutputHeight] = 240;
    // The copies made below start at frames 11 to 14, which fit in the 16 frames.
    scene->SetCurrentFrame(10, true);

    CToolboxDlg* toolbox = frame->Toolbox();
    ASSERT_NE(toolbox, nullptr);
    EXPECT_FALSE(toolbox->Button(8)->Picture().isNull())
        << "the tool's picture shows in the toolbox";
    CSimControlPanel* panel = ChooseTool();
    auto* tool = dynamic_cast<CSimControlTool*>(scene->GetToolManager().FindTool(kToolSimControl));
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(scene->IsSimControlToolActive()) << "the toolbox button chose the tool";
    EXPECT_EQ(frame->Canvas()->View().GetZoom(), 1.0f);
    ASSERT_NE(panel, nullptr) << "the tool shows its panel";
    // One maker serves both sides: Place picks the kind on the panel and, after the tool's drag,
    // reads the mode from the panel's maker.
    EXPECT_EQ(tool->GetMaker(), &panel->Maker());

    // The Dialog goes first, and the other three rectangles lie inside its own without overlapping
    // each other. Their presses start on the Dialog, yet each must create a figure, as its kind
    // was picked just before.
    CSimControlObject* dialog = Place(*panel, kSimDialog, QPoint(120, 100), QPoint(440, 330));
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dialog->picture, nullptr);
    CSimControlObject* button = Place(*panel, kSimButton, QPoint(330, 280), QPoint(420, 310));
    ASSERT_NE(button, nullptr);
    EXPECT_NE(button->picture, nullptr);
    CSimControlObject* check = Place(*panel, kSimCheckBox, QPoint(150, 200), QPoint(300, 224));
    ASSERT_NE(check, nullptr);
    EXPECT_NE(check->picture, nullptr);
    CSimControlObject* progress = Place(*panel, kSimProgress, QPoint(150, 150), QPoint(400, 172));
    ASSERT_NE(progress, nullptr);
    // The last control placed is the current one, so the animation below works on the Progress
    // bar.
    EXPECT_EQ(scene->GetCurrentObject(), progress);

    const int figures = scene->GetObjectCount();
    // Set before the click, because this callback answers the dialog in place of a user. It checks
    // the proposed count of 5 and accepts it unchanged.
    panel->SetRunModal([](QDialog& asked) {
        EXPECT_EQ(ShownValue(&asked, CAddFramesDlg::kCountId), 5);
        asked.accept();
        return int(QDialog::Accepted);
    });
    panel->AnimationButton()->click();
    // Five frames are the Progress bar itself plus four copies.
    ASSERT_EQ(scene->GetObjectCount(), figures + 4);
    EXPECT_EQ(static_cast<CSimProgressItem*>(progress->GetItem())->position, 0);
    for (int b = 1; b <= 4; ++b) {
        // Copies follow in frame order: b = 1 is at index figures, starts at frame 11 and stands
        // at 25; b = 4 starts at frame 14 and stands at 100.
        auto* copy = dynamic_cast<CSimControlObject*>(scene->GetObjectAt(figures + b - 1));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetStartFrame(), 10 + b);
        EXPECT_EQ(static_cast<CSimProgressItem*>(copy->GetItem())->position, 25 * b);
    }

    PaintCanvasNow(*frame->Canvas());
    QTest::qWait(50);
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    EXPECT_TRUE(frame->grab().save(
        QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-simulated-controls.png")));

    const std::string gif = TempPath("controls.gif");
    frame->Exports().SetSaveDialogAnswer(
        [gif](CExportSaveDialog&) { return QString::fromStdString(gif); });
    frame->Commands().UpdateActions();
    ASSERT_TRUE(frame->Commands().Run(32815));
    ASSERT_EQ(frame->Exports().LastResult().status, ExportStatus::Done)
        << frame->Exports().LastResult().error;
    // identify prints the format once for each frame of the GIF, so counting lines counts frames.
    const CCommandResult read = RunCommand({"identify", "-format", "%m %w %h\n", gif});
    ASSERT_EQ(read.status, 0) << read.err;
    std::istringstream lines(read.out);
    std::string format;
    int width = 0, height = 0, frames = 0;
    // Ends when no full triple is left; empty output leaves the count at 0 and fails the check
    // below.
    while (lines >> format >> width >> height) {
        EXPECT_EQ(format, "GIF");
        EXPECT_EQ(width, 320);
        EXPECT_EQ(height, 240);
        ++frames;
    }
    EXPECT_EQ(frames, 16);
}

// A Button clicked on the canvas shows its page; ticking "Flat" there takes
// the Button's picture again as a flat button, keys the figure at the
// current frame, and is one undo step.
TEST_F(GlSimControls, FlatTickedOnASelectedButtonsPageTakesItsPictureAgain) {
    CSimControlPanel* panel = ChooseTool();
    ASSERT_NE(panel, nullptr);
    CSimControlObject* button = Place(*panel, kSimButton, QPoint(150, 120), QPoint(330, 170));
    ASSERT_NE(button, nullptr);
    // Placed second so that its page is showing, which makes the change to the Button's page
    // visible after the click.
    CSimControlObject* progress = Place(*panel, kSimProgress, QPoint(150, 220), QPoint(330, 244));
    ASSERT_NE(progress, nullptr);
    ASSERT_NE(dynamic_cast<CSimProgressPage*>(panel->Page()), nullptr);
    scene->SetCurrentFrame(6, true);

    QWidget* canvas = frame->Canvas();
    // The middle of the Button: (150 + 330) / 2 = 240 and (120 + 170) / 2 = 145. Place left the
    // maker in select mode, so this press selects.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(240, 145));
    EXPECT_EQ(scene->GetCurrentObject(), button) << "the click selected the Button";
    auto* page = dynamic_cast<CSimButtonPage*>(panel->Page());
    ASSERT_NE(page, nullptr) << "the Button's page replaced the Progress page";
    QCheckBox* flat = page->CheckBox(1174);
    ASSERT_NE(flat, nullptr);
    EXPECT_FALSE(flat->isChecked());
    ASSERT_TRUE(button->picture && button->picture->HasPixels());
    // A copy of the pixels, since the picture is taken again below.
    const std::vector<uint32_t> raised(button->picture->Pixels(),
                                       button->picture->Pixels() + button->picture->PixelCount());
    // Counted after the selecting click, so only the tick adds to it.
    const int records = scene->GetUndoManager().GetUndoStack().GetCount();

    // On its box: the label is narrower than the row.
    QTest::mouseClick(flat, Qt::LeftButton, Qt::NoModifier, QPoint(8, flat->height() / 2));
    EXPECT_EQ(static_cast<CSimButtonItem*>(button->GetItem())->flat, 1);
    ASSERT_TRUE(button->picture && button->picture->HasPixels());
    const std::vector<uint32_t> flatPixels(
        button->picture->Pixels(), button->picture->Pixels() + button->picture->PixelCount());
    EXPECT_NE(flatPixels, raised) << "the picture was taken again, flat";
    const auto* track = button->GetKeyTracks().GetPositionTrack();
    ASSERT_NE(track, nullptr);
    bool keyed = false;
    for (int i = 0; i < track->GetKeyCount(); ++i)
        keyed = keyed || track->GetKey(i)->GetTime() == 6;
    EXPECT_TRUE(keyed) << "a key at the current frame";
    // A placement adds one record, but this change adds two, and the single Undo below takes both
    // back.
    EXPECT_EQ(scene->GetUndoManager().GetUndoStack().GetCount(), records + 2)
        << "one before/after pair";

    PaintCanvasNow(*frame->Canvas());
    QTest::qWait(50);
    SaveArtifact(panel, QStringLiteral("quorvane-simulated-control-page.png"));
    SaveArtifact(frame.get(), QStringLiteral("quorvane-simulated-control-flat-button.png"));

    // The index is noted before the undo and the figure fetched again after it, so the check does
    // not rely on the old pointer still being the listed figure.
    const int index = scene->FindObject(button);
    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    auto* restored = dynamic_cast<CSimControlObject*>(scene->GetObjectAt(index));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(static_cast<CSimButtonItem*>(restored->GetItem())->flat, 0);
}
