// The Animation Wizard as the user walks it: the scene size page's list,
// and a slide show of three pictures built from the Animation menu.
#include "app/core/command_ids.h"
#include "app/dialogs/animation_wizard.h"
#include "dialog_input.h"
#include "figures/kinds/image_object.h"
#include "foundation/imagefile/image_codecs.h"
#include "main_frame_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

namespace {

using AnimationWizard = CMainFrameTest;

// Writes a 16 x 12 PNG of one colour and hands back its path, so a list of files can be built in
// one expression. The checks are EXPECT because gtest's ASSERT needs a function returning void;
// the path is returned even when writing failed.
std::string Picture(const std::string& path, uint32_t colour) {
    const std::vector<uint32_t> pixels(16 * 12, colour);
    std::vector<uint8_t> png;
    std::string error;
    EXPECT_TRUE(EncodePng(pixels.data(), 16, 12, png, error)) << error;
    EXPECT_TRUE(WriteImageFile(path, png, error)) << error;
    return path;
}

} // namespace

TEST_F(AnimationWizard, TypedSizesSelectOrJoinTheList) {
    CAnimationWizard wizard(*scene, context);
    QWidget* page = wizard.page(CAnimationWizard::kSizePage);
    EXPECT_EQ(wizard.SizeCombo()->currentIndex(), 7);
    EXPECT_EQ(wizard.ChosenSize(), QSize(234, 60));
    // Width and height are committed one after the other, so the wizard sees a size between the
    // two. Starting from 234 x 60, the width makes 640 x 60, which is new; the height then makes
    // 640 x 480, which is found at index 15 and not added again.
    EnterValue(page, CAnimationWizard::kWidthId, QStringLiteral("640"));
    EnterValue(page, CAnimationWizard::kHeightId, QStringLiteral("480"));
    EXPECT_EQ(wizard.SizeCombo()->currentIndex(), 15);
    // Each completed edit counts: 640 x 60 joined on the way.
    EXPECT_EQ(wizard.SizeCombo()->count(), 20);
    EnterValue(page, CAnimationWizard::kWidthId, QStringLiteral("700"));
    EnterValue(page, CAnimationWizard::kHeightId, QStringLiteral("500"));
    EXPECT_EQ(wizard.SizeCombo()->count(), 22) << "700 x 480 on the way, then 700 x 500";
    EXPECT_EQ(wizard.SizeCombo()->currentText(), QStringLiteral("700 x 500 Pixels"));
    EXPECT_EQ(wizard.ChosenSize(), QSize(700, 500));
    // A canvas needs pixels: nothing below four.
    EnterValue(page, CAnimationWizard::kWidthId, QStringLiteral("0"));
    EXPECT_EQ(ShownValue(page, CAnimationWizard::kWidthId), 4);
    // The next run offers the sizes typed and starts at the one chosen.
    CAnimationWizard again(*scene, context);
    // A second wizard on the same scene and context already holds the typed size at index 21, the
    // last of the 22 entries, so the list outlives a single run.
    EXPECT_EQ(again.SizeCombo()->itemText(21), QStringLiteral("700 x 500 Pixels"));
    // The width typed as 0 was raised to 4 while the height stayed 500, and this pair is what
    // carries over.
    EXPECT_EQ(again.ChosenSize(), QSize(4, 500));
}

TEST_F(AnimationWizard, BuildsASlideShowOfThreePictures) {
    const std::vector<std::string> pictures = {Picture(TempPath("red.png"), 0xFFFF0000u),
                                               Picture(TempPath("green.png"), 0xFF00FF00u),
                                               Picture(TempPath("blue.png"), 0xFF0000FFu)};
    // Stands in for the file chooser that the AddImage button opens. It captures the list by
    // reference, which holds because pictures lives until the end of the test.
    context.chooseImageFiles = [&pictures](const CImageChoice& choice) {
        EXPECT_TRUE(choice.several);
        QStringList paths;
        for (const std::string& path : pictures)
            paths.append(QString::fromStdString(path));
        return paths;
    };
    // Stands in for the modal loop and walks the wizard from the first page to the last. It has to
    // be in place before the menu action is triggered; a dialog of another kind is turned down.
    context.runModal = [](QDialog& dialog) {
        auto* wizard = qobject_cast<CAnimationWizard*>(&dialog);
        if (!wizard)
            return int(QDialog::Rejected);
        // A QWizard enters its start page when it is shown; until then there is no current page
        // for next() to leave.
        wizard->show();
        const int index = wizard->SizeCombo()->findText(QStringLiteral("320 x 240 Pixels"));
        wizard->SizeCombo()->setCurrentIndex(index);
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is
        // sent by hand.
        emit wizard->SizeCombo()->activated(index);
        wizard->next();
        EXPECT_EQ(wizard->currentId(), CAnimationWizard::kFilesPage);
        wizard->currentPage()->findChild<QPushButton*>(QStringLiteral("AddImage"))->click();
        EXPECT_EQ(wizard->FileList()->count(), 3);
        // The last picture stays a little longer.
        wizard->FileList()->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
        // Goes to the selected row. ClearAndSelect has left just row 2 selected, so the first two
        // pictures keep their stay time.
        EnterValue(wizard->currentPage(), CAnimationWizard::kStayTimeId, QStringLiteral("20"));
        SaveArtifact(wizard, QStringLiteral("quorvane-animation-wizard.png"));
        wizard->next();
        EnterValue(wizard->currentPage(), CAnimationWizard::kDelayId, QStringLiteral("5"));
        wizard->next();
        EXPECT_EQ(wizard->currentId(), CAnimationWizard::kDonePage);
        wizard->accept();
        return int(QDialog::Accepted);
    };
    OpenSample();
    scene->SetModified(0);
    // The whole walk above happens inside this call, so the scene can be examined as soon as it
    // returns.
    frame->Commands().Action(kCmdAnimationWizard)->trigger();
    EXPECT_EQ(scene->GetCanvasSize(), (POINT{320, 240}));
    EXPECT_EQ(scene->GetProjectSettings()[ProjectWord::FrameRate], 20);
    ASSERT_EQ(scene->GetObjectCount(), 4);
    std::vector<std::pair<int, int>> spans;
    // Starts at 1 because the pictures are objects 1 to 3, in the order they were chosen; object i
    // therefore belongs to picture i - 1.
    for (int i = 1; i < 4; ++i) {
        auto* image = dynamic_cast<CImageObject*>(scene->GetObjectAt(i));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetFileName(), pictures[size_t(i - 1)]);
        spans.emplace_back(image->GetStartFrame(), image->GetEndFrame());
    }
    // Frame ranges include both ends. The first two pictures last 20 frames each and the starts
    // lie 12 apart, so neighbours overlap by 8 frames: 12 to 19, then 24 to 31. The last one, with
    // its longer stay, lasts 57 - 24 + 1 = 34 frames.
    EXPECT_EQ(spans, (std::vector<std::pair<int, int>>{{0, 19}, {12, 31}, {24, 57}}));
    EXPECT_GE(scene->GetFrameCount(), 57);
    // A new project without a name, with nothing to undo.
    EXPECT_TRUE(frame->Document().GetPathName().isEmpty());
    EXPECT_FALSE(scene->GetUndoManager().CanUndo());
}
