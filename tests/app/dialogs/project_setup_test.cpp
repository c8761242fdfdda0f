// The Project Setup dialog: the size presets, the output size that keeps
// the canvas's aspect, and the user's road from File New and from the
// setup command to the project's settings, with its one undo step.
#include "app/core/command_ids.h"
#include "app/dialogs/project_setup_dlg.h"
#include "app/dialogs/size_presets.h"
#include "dialog_input.h"
#include "figures/kinds/painter_object.h"
#include "main_frame_fixture.h"
#include "scene/undo_manager.h"
#include "ui/time_edit.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>

#include <functional>

namespace {

class ProjectSetup : public CAppTest {
protected:
    // A project of the canvas size, opened in the dialog.
    std::unique_ptr<CProjectSetupDlg> Open(int width, int height) {
        // Done before the settings are read, so that the copy handed to the dialog already holds
        // this canvas.
        scene->SetCanvasSize(POINT{width, height});
        auto dialog = std::make_unique<CProjectSetupDlg>(*scene, presets);
        dialog->SetSetup(scene->GetProjectSettings());
        return dialog;
    }
    // Passed to each dialog a test opens, so that a size added by the first can be found by the
    // second. The test framework builds a new fixture for each test, so nothing carries over
    // between tests.
    std::vector<QSize> presets;
};

} // namespace

// Only the width is typed; the height is width * canvas height / canvas width, so 800 on a 400 x
// 300 canvas gives 600. The scale is output width over canvas width: 1024 / 400 = 2.560. In the
// last case 16000 would need a height of 32000, so the height stops at the limit and the width
// becomes half of it.
TEST_F(ProjectSetup, OutputSizeKeepsTheCanvasAspect) {
    struct Case {
        int canvasWidth, canvasHeight;
        QString typed;
        int width, height;
        const char* scale;
    };
    const Case cases[] = {
        {400, 300, QStringLiteral("800"), 800, 600, "Scale(2.000)"},
        // Higher than any screen, still a frame a project renders.
        {400, 800, QStringLiteral("1024"), 1024, 2048, "Scale(2.560)"},
        // Beyond the largest frame side: the height stops there and the
        // width follows it.
        {400, 800, QStringLiteral("16000"), kMaxFrameSide / 2, kMaxFrameSide, "Scale(20.480)"},
    };
    for (const Case& c : cases) {
        auto dialog = Open(c.canvasWidth, c.canvasHeight);
        EnterValue(dialog.get(), CProjectSetupDlg::kOutputWidthId, c.typed);
        EXPECT_EQ(ShownValue(dialog.get(), CProjectSetupDlg::kOutputWidthId), c.width)
            << c.typed.toStdString();
        EXPECT_EQ(ShownValue(dialog.get(), CProjectSetupDlg::kOutputHeightId), c.height)
            << c.typed.toStdString();
        EXPECT_EQ(dialog->ScaleText(), QString::fromLatin1(c.scale)) << c.typed.toStdString();
        dialog->accept();
        EXPECT_EQ(dialog->GetSetup()[ProjectWord::OutputWidth], c.width);
        // The project changes only when the caller applies the copy.
        EXPECT_EQ(scene->GetProjectSettings()[ProjectWord::OutputWidth], c.canvasWidth);
    }
}

TEST_F(ProjectSetup, ChoosingAPresetSetsCanvasAndOutput) {
    auto dialog = Open(400, 300);
    const int index = dialog->SizeCombo()->findText(QStringLiteral("640 x 480 Pixels"));
    // Stops the test here if the entry is missing, since findText then gives -1 and the steps
    // below would choose nothing.
    ASSERT_EQ(index, 15);
    dialog->SizeCombo()->setCurrentIndex(index);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // has to emit it to make the dialog act.
    emit dialog->SizeCombo()->activated(index);
    EXPECT_EQ(ShownValue(dialog.get(), CProjectSetupDlg::kSceneWidthId), 640);
    EXPECT_EQ(ShownValue(dialog.get(), CProjectSetupDlg::kSceneHeightId), 480);
    EXPECT_EQ(ShownValue(dialog.get(), CProjectSetupDlg::kOutputWidthId), 640);
    EXPECT_EQ(ShownValue(dialog.get(), CProjectSetupDlg::kOutputHeightId), 480);
    EXPECT_EQ(dialog->ScaleText(), QStringLiteral("Scale(1.000)"));
}

// The list has 19 sizes of its own, so 333 x 222 becomes entry 20, at index 19. The second
// project's 640 x 480 is already there at index 15: it is selected and the count stays at 20.
TEST_F(ProjectSetup, AProjectSizeNotInTheListJoinsItForTheRun) {
    auto first = Open(333, 222);
    ASSERT_EQ(first->SizeCombo()->count(), 20);
    EXPECT_EQ(first->SizeCombo()->currentText(), QStringLiteral("333 x 222 Pixels"));
    first.reset();
    // Another project; the entry stays.
    auto second = Open(640, 480);
    EXPECT_EQ(second->SizeCombo()->count(), 20);
    EXPECT_EQ(second->SizeCombo()->itemText(19), QStringLiteral("333 x 222 Pixels"));
    EXPECT_EQ(second->SizeCombo()->currentIndex(), 15);
}

// The lower limit applies to the typed width alone: 2 becomes 4 while the height stays 300, and
// the combo follows with an entry for that pair. When width and height then reach 320 x 240, the
// existing entry at index 10 is selected, and the output size follows the scene size.
TEST_F(ProjectSetup, TypedSceneSizeIsRaisedToFourAndSelectsItsEntry) {
    auto dialog = Open(400, 300);
    EnterValue(dialog.get(), CProjectSetupDlg::kSceneWidthId, QStringLiteral("2"));
    EXPECT_EQ(ShownValue(dialog.get(), CProjectSetupDlg::kSceneWidthId), 4);
    EXPECT_EQ(dialog->SizeCombo()->currentText(), QStringLiteral("4 x 300 Pixels"));
    EnterValue(dialog.get(), CProjectSetupDlg::kSceneWidthId, QStringLiteral("320"));
    EnterValue(dialog.get(), CProjectSetupDlg::kSceneHeightId, QStringLiteral("240"));
    EXPECT_EQ(dialog->SizeCombo()->currentIndex(), 10);
    EXPECT_EQ(ShownValue(dialog.get(), CProjectSetupDlg::kOutputWidthId), 320);
    EXPECT_EQ(ShownValue(dialog.get(), CProjectSetupDlg::kOutputHeightId), 240);
}

// A project cannot be shorter than one frame, whatever the length edit
// is turned down to.
TEST_F(ProjectSetup, ZeroLengthKeepsOneFrame) {
    auto dialog = Open(400, 300);
    auto* length = dialog->findChild<CTimeEditCtrl*>();
    ASSERT_NE(length, nullptr);
    // The zero is put in through the control itself; the copy must hold 1 after accept, and that
    // copy must also pass the general check of project settings.
    length->SetFrames(0);
    dialog->accept();
    EXPECT_EQ(dialog->GetSetup()[ProjectWord::FrameCount], 1);
    std::string why;
    EXPECT_TRUE(CheckProjectSettings(dialog->GetSetup(), why)) << why;
}

// Triggers the real commands of the main frame. Whatever the callback returns is the dialog result
// the command sees, so a test must install its answer before the trigger.
class ProjectSetupCommand : public CMainFrameTest {
protected:
    // Answers the Project Setup dialog with the answer; other dialogs are
    // cancelled.
    void Answer(std::function<int(CProjectSetupDlg&)> answer) {
        // The callback stays in the context after this method returns, so the answer is captured
        // by value.
        context.runModal = [this, answer](QDialog& dialog) {
            auto* setup = qobject_cast<CProjectSetupDlg*>(&dialog);
            if (!setup)
                return int(QDialog::Rejected);
            ++shown;
            return answer(*setup);
        };
    }
    // Counts Project Setup dialogs only; others are turned away before the increment.
    int shown = 0;
};

// File New opens Project Setup; the user sets 1280 x 720 at 30 frames a
// second for 5 seconds.
TEST_F(ProjectSetupCommand, NewOpensProjectSetupAndTakesItsSettings) {
    OpenSample();
    // Clears the modified mark, so that New starts from a project with nothing to save.
    scene->SetModified(0);
    Answer([](CProjectSetupDlg& dialog) {
        dialog.show();
        EnterValue(&dialog, CProjectSetupDlg::kSceneWidthId, QStringLiteral("1280"));
        EnterValue(&dialog, CProjectSetupDlg::kSceneHeightId, QStringLiteral("720"));
        EnterValue(&dialog, CProjectSetupDlg::kFrameRateId, QStringLiteral("30"));
        auto* length = dialog.findChild<CTimeEditCtrl*>();
        // The rate is already typed, and 5 seconds at 30 frames a second make the 150 frames
        // expected below.
        length->SetSeconds(5.0);
        // This button's choice is the one read back as 2 from the Quality word.
        dialog.findChild<QAbstractButton*>(QStringLiteral("Quality909"))->click();
        SaveArtifact(&dialog, QStringLiteral("quorvane-project-setup.png"));
        dialog.accept();
        return int(QDialog::Accepted);
    });
    frame->Commands().Action(kCmdFileNew)->trigger();
    EXPECT_EQ(shown, 1);
    const CProjectSettings& settings = scene->GetProjectSettings();
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(scene->GetCanvasSize(), (POINT{1280, 720}));
    EXPECT_EQ(scene->GetOutputSize(), (POINT{1280, 720}));
    EXPECT_EQ(settings[ProjectWord::FrameRate], 30);
    EXPECT_EQ(scene->GetFrameCount(), 150);
    EXPECT_EQ(settings[ProjectWord::Quality], 2);
    // A new project: one Painter to paint on, covering the new canvas,
    // nothing to undo, unmodified.
    ASSERT_EQ(scene->GetObjectCount(), 1);
    EXPECT_EQ(scene->GetObjectAt(0)->GetTypeName(), "Painter");
    // The right and bottom edges lie outside the block, so the plain differences are its width and
    // height.
    const RECT painted = static_cast<CPainterObject&>(*scene->GetObjectAt(0)).GetBlockRect();
    EXPECT_EQ(painted.right - painted.left, 1280);
    EXPECT_EQ(painted.bottom - painted.top, 720);
    EXPECT_FALSE(scene->GetUndoManager().CanUndo());
    EXPECT_FALSE(frame->Document().IsModified());
}

// Cancelling the dialog does not cancel New: the sample still gives way to a project with a single
// object and no undo, but canvas size and frame rate stay as they were.
TEST_F(ProjectSetupCommand, CancelInNewKeepsTheLastSettings) {
    OpenSample();
    scene->SetModified(0);
    // A copy, not a reference, because the scene's own settings may change under the command.
    const CProjectSettings before = scene->GetProjectSettings();
    Answer([](CProjectSetupDlg&) { return int(QDialog::Rejected); });
    frame->Commands().Action(kCmdFileNew)->trigger();
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(scene->GetObjectCount(), 1);
    EXPECT_EQ(scene->GetCanvasSize(),
              (POINT{before[ProjectWord::CanvasWidth], before[ProjectWord::CanvasHeight]}));
    EXPECT_EQ(scene->GetProjectSettings()[ProjectWord::FrameRate], before[ProjectWord::FrameRate]);
    EXPECT_FALSE(scene->GetUndoManager().CanUndo());
}

TEST_F(ProjectSetupCommand, SetupCommandIsOneUndoStep) {
    OpenSample();
    const CProjectSettings before = scene->GetProjectSettings();
    Answer([](CProjectSetupDlg& dialog) {
        // Only the width is typed; the 240 follows from the sample's aspect. Two settings change,
        // and a single undo must put both back and leave nothing more to undo.
        EnterValue(&dialog, CProjectSetupDlg::kOutputWidthId, QStringLiteral("320"));
        dialog.accept();
        return int(QDialog::Accepted);
    });
    frame->Commands().Action(kCmdProjectSetup)->trigger();
    EXPECT_EQ(scene->GetOutputSize(), (POINT{320, 240}));
    EXPECT_TRUE(scene->IsModified());
    frame->Commands().Action(kCmdEditUndo)->trigger();
    EXPECT_EQ(scene->GetProjectSettings(), before);
    EXPECT_FALSE(scene->GetUndoManager().CanUndo());
    frame->Commands().Action(kCmdEditRedo)->trigger();
    EXPECT_EQ(scene->GetOutputSize(), (POINT{320, 240}));
}
