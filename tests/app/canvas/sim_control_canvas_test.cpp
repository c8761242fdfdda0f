// The simulated control tool in the shown main window, on a virtual X
// display, as a user works with it: the tool chosen in the toolbox, a
// Dialog, a Button, a Check Box and a Progress bar placed with the panel's
// kind buttons and drags on the canvas, the Progress bar animated over 5
// frames, and the project exported as a GIF that ImageMagick reads.
#include "app/core/app_paths.h"
#include "app/export/export_commands.h"
#include "app/export/export_save_dialogs.h"
#include "app/panels/add_frames_dlg.h"
#include "app/panels/sim_control_panel.h"
#include "app/panels/toolbox_window.h"
#include "command_runner.h"
#include "dialogs/dialog_input.h"
#include "gl_canvas_fixture.h"
#include "scene/undo_manager.h"
#include "simctl/sim_common_kinds.h"
#include "tools/sim_control_tool.h"
#include "ui/picture_button.h"

#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>

#include <sstream>

namespace {

class GlSimControls : public CGlCanvasTest {
protected:
    void DragOnCanvas(QPoint from, QPoint to) {
        QWidget* canvas = frame->Canvas();
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 8; ++i) {
            const QPoint at = from + (to - from) * i / 8;
            QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(canvas, &move);
        }
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
    }
    // Picks the kind in the panel and drags its control out on the canvas:
    // one new figure of the kind, one undo step.
    CSimControlObject* Place(CSimControlPanel& panel, int kind, QPoint from, QPoint to) {
        QTest::mouseClick(panel.KindButton(kind), Qt::LeftButton);
        const int figures = scene->GetObjectCount();
        const int records = scene->GetUndoManager().GetUndoStack().GetCount();
        DragOnCanvas(from, to);
        EXPECT_EQ(scene->GetObjectCount(), figures + 1) << kind;
        EXPECT_EQ(scene->GetUndoManager().GetUndoStack().GetCount(), records + 1) << kind;
        auto* placed = dynamic_cast<CSimControlObject*>(scene->GetObjectAt(figures));
        if (!placed || !placed->GetItem())
            return nullptr;
        EXPECT_EQ(placed->GetItem()->GetKind(), kind);
        EXPECT_TRUE(panel.Maker().IsSelectMode()) << "the next press edits what was placed";
        return placed;
    }
};

} // namespace

TEST_F(GlSimControls, ControlsPlacedOnADialogAndAProgressBarAnimatedExportAsAGif) {
    QSettings(ProfilePath(), QSettings::IniFormat)
        .setValue(QStringLiteral("After Create Wizard/Never Ask"), 1);
    // A short project at a small size keeps the export quick.
    scene->GetProjectSettings()[ProjectWord::FrameCount] = 16;
    scene->GetProjectSettings()[ProjectWord::OutputWidth] = 320;
    scene->GetProjectSettings()[ProjectWord::OutputHeight] = 240;
    scene->SetCurrentFrame(10, true);

    CToolboxDlg* toolbox = frame->Toolbox();
    ASSERT_NE(toolbox, nullptr);
    CBmpBtn* entry = toolbox->Button(8);
    EXPECT_FALSE(entry->Picture().isNull()) << "the tool's picture shows in the toolbox";
    QTest::mouseClick(entry, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::qWait(20);
    auto* tool = dynamic_cast<CSimControlTool*>(scene->GetToolManager().FindTool(kToolSimControl));
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(scene->IsSimControlToolActive()) << "the toolbox button chose the tool";
    EXPECT_EQ(frame->Canvas()->View().GetZoom(), 1.0f);
    auto* panel = frame->findChild<CSimControlPanel*>();
    ASSERT_NE(panel, nullptr) << "the tool shows its panel";
    EXPECT_EQ(tool->GetMaker(), &panel->Maker());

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
    EXPECT_EQ(scene->GetCurrentObject(), progress);

    const int figures = scene->GetObjectCount();
    panel->SetRunModal([](QDialog& asked) {
        EXPECT_EQ(ShownValue(&asked, CAddFramesDlg::kCountId), 5);
        asked.accept();
        return int(QDialog::Accepted);
    });
    panel->AnimationButton()->click();
    ASSERT_EQ(scene->GetObjectCount(), figures + 4);
    EXPECT_EQ(static_cast<CSimProgressItem*>(progress->GetItem())->position, 0);
    for (int b = 1; b <= 4; ++b) {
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
    const CCommandResult read = RunCommand({"identify", "-format", "%m %w %h\n", gif});
    ASSERT_EQ(read.status, 0) << read.err;
    std::istringstream lines(read.out);
    std::string format;
    int width = 0, height = 0, frames = 0;
    while (lines >> format >> width >> height) {
        EXPECT_EQ(format, "GIF");
        EXPECT_EQ(width, 320);
        EXPECT_EQ(height, 240);
        ++frames;
    }
    EXPECT_EQ(frames, 16);
}
