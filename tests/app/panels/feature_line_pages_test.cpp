// The pages of the feature-line effects as the user meets them in the
// attribute panel: the Morpher's picture windows take lines drawn with the
// mouse into both sets, the zoom scales them, Delete removes selected points
// in one undo step; Feature Form's page sets what the canvas edits.
#include "app/panels/attribute_panel.h"
#include "app/panels/effect_panel.h"
#include "app/panels/effect_param_dialog.h"
#include "app/panels/feature_line_pages.h"
#include "app_fixture.h"
#include "effect_pictures.h"
#include "effects/core/effect_ids.h"
#include "effects/feature_form.h"
#include "effects/morpher.h"
#include "figures/animation/key_mode.h"
#include "figures/kinds/star_object.h"
#include "foundation/raster/argb_image.h"
#include "scene/undo_manager.h"
#include "ui/slider_bar.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

class FeatureLinePages : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        RegisterEffectPages();
        scene->SetFrameRange(0, 100);
        panel = std::make_unique<CAttributePanel>(*scene, nullptr);
        panel->SetTimingAsker([](bool) -> std::optional<CKeyFramesSetup> {
            CKeyFramesSetup setup;
            return setup;
        });
        panel->resize(320, 760);
        auto star = std::make_unique<CStarObject>();
        star->radius = 40;
        star->SetSpan(0, 40);
        star->GetTransform().position = CFPoint(120, 80);
        figure = star.get();
        scene->AddObject(std::move(star));
        figure->PostLoad();
        figure->ApplyKeys(0, KeyMode::Record);
        scene->SelectOnly(*figure);
        scene->NotifyObservers(kHintProject);
    }
    void TearDown() override {
        panel.reset();
        CAppTest::TearDown();
    }
    void Pick(int id) {
        QComboBox* combo = panel->FormEffectPage()->Combo();
        const int index = combo->findData(id);
        ASSERT_GE(index, 0) << id;
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    int UndoCount() const { return scene->GetUndoManager().GetUndoStack().GetCount(); }

    std::unique_ptr<CAttributePanel> panel;
    CGraph* figure = nullptr;
    CArgbImage picture = EffectTestPicture(RECT{0, 0, 120, 90});
};

void Click(QWidget* w, Qt::MouseButton button, QPoint at) {
    QTest::mouseClick(w, button, Qt::NoModifier, at);
}

} // namespace

TEST_F(FeatureLinePages, MorpherLinesDrawnZoomedAndDeleted) {
    Pick(kMorpherEffectId);
    auto* page = dynamic_cast<CMorpherPanel*>(panel->FormEffectPage()->ParamDialog());
    ASSERT_NE(page, nullptr);
    auto& effect = dynamic_cast<CMorpherEffect&>(*figure->GetFormEffect());
    // The picture the figure hands over when it draws.
    effect.SetSourceImage(&picture);
    effect.SetRect(picture.rect);
    page->Refresh();
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));

    // New line: click A, click B, right button at B.
    page->CommandButton(CMorpherPanel::kNewLineCommand)->click();
    CMorpherImageWnd* upper = page->FigureWindow();
    Click(upper, Qt::LeftButton, QPoint(20, 20));
    QTest::mouseMove(upper, QPoint(80, 40));
    Click(upper, Qt::LeftButton, QPoint(80, 40));
    Click(upper, Qt::RightButton, QPoint(80, 40));
    ASSERT_EQ(effect.FigureLines().lines.size(), 1u);
    ASSERT_EQ(effect.FigureLines().lines[0].points.size(), 2u);
    ASSERT_EQ(effect.DestinationLines().lines.size(), 1u);
    EXPECT_EQ(effect.DestinationLines().lines[0].points[1].x, 80.0f);

    // Move the destination's end point with the modify tool.
    page->CommandButton(CMorpherPanel::kModifyCommand)->click();
    CMorpherImageWnd* lower = page->DestinationWindow();
    QTest::mousePress(lower, Qt::LeftButton, Qt::NoModifier, QPoint(80, 40));
    QTest::mouseMove(lower, QPoint(90, 60));
    QTest::mouseRelease(lower, Qt::LeftButton, Qt::NoModifier, QPoint(90, 60));
    EXPECT_EQ(effect.DestinationLines().lines[0].points[1].y, 60.0f);
    EXPECT_EQ(effect.FigureLines().lines[0].points[1].y, 40.0f);

    // Zoom x2 doubles every stored point.
    page->SetZoomPercent(200);
    EXPECT_EQ(effect.FigureLines().GetScale(), 2.0f);
    EXPECT_EQ(effect.FigureLines().lines[0].points[0].x, 40.0f);
    EXPECT_EQ(effect.DestinationLines().lines[0].points[1].y, 120.0f);
    page->SetZoomPercent(1000);
    EXPECT_EQ(effect.FigureLines().GetScale(), 4.0f);
    page->SetZoomPercent(100);

    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    page->resize(300, 560);
    EXPECT_TRUE(page->grab().save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/morpher-page.png")));

    // Select the first point and press Delete: one undo step for both sets.
    Click(upper, Qt::LeftButton, QPoint(20, 20));
    ASSERT_EQ(effect.Selection().picks.size(), 1u);
    const int before = UndoCount();
    QTest::keyClick(page, Qt::Key_Delete);
    EXPECT_EQ(effect.FigureLines().lines[0].points.size(), 1u);
    EXPECT_EQ(effect.DestinationLines().lines[0].points.size(), 1u);
    EXPECT_EQ(UndoCount(), before + 2); // one step: its before and after records
    scene->GetUndoManager().Undo();
    auto& restored = dynamic_cast<CMorpherEffect&>(*figure->GetFormEffect());
    EXPECT_EQ(restored.FigureLines().lines[0].points.size(), 2u);
    EXPECT_EQ(restored.DestinationLines().lines[0].points.size(), 2u);

    // Delete Hit Line Point: a click beside every point removes nothing; a
    // click on a point removes it from both sets in one undo step.
    page->CommandButton(CMorpherPanel::kDeleteHitCommand)->click();
    ASSERT_TRUE(page->CommandButton(CMorpherPanel::kDeleteHitCommand)->isChecked());
    Click(upper, Qt::LeftButton, QPoint(50, 80));
    EXPECT_EQ(restored.FigureLines().lines[0].points.size(), 2u);
    Click(upper, Qt::LeftButton, QPoint(80, 40));
    ASSERT_EQ(restored.FigureLines().lines[0].points.size(), 1u);
    EXPECT_EQ(restored.FigureLines().lines[0].points[0].x, 20.0f);
    EXPECT_EQ(restored.DestinationLines().lines[0].points.size(), 1u);
    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    auto& again = dynamic_cast<CMorpherEffect&>(*figure->GetFormEffect());
    EXPECT_EQ(again.FigureLines().lines[0].points.size(), 2u);
    EXPECT_EQ(again.DestinationLines().lines[0].points.size(), 2u);
}

TEST_F(FeatureLinePages, FeatureFormPageChoosesWhatTheCanvasEdits) {
    Pick(kFeatureFormEffectId);
    auto* page = dynamic_cast<CFeatureFormPanel*>(panel->FormEffectPage()->ParamDialog());
    ASSERT_NE(page, nullptr);
    auto& effect = dynamic_cast<CFeatureFormEffect&>(*figure->GetFormEffect());
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    page->Button(CFeatureFormPanel::kFormTargetId)->click();
    page->Button(CFeatureFormPanel::kModifyLinesId)->click();
    EXPECT_EQ(effect.GetEditTarget(), CFeatureFormEffect::kFormTarget);
    EXPECT_EQ(effect.GetEditMode(), CFeatureLines::kModifyLines);
    // Drawn on the canvas: the line lands in both sets and the keys.
    page->Button(CFeatureFormPanel::kFeatureTargetId)->click();
    page->Button(CFeatureFormPanel::kNewLinesId)->click();
    auto drag = effect.BeginDrag(0, CViewTransform(), POINT{100, 80});
    drag->MoveTo(POINT{140, 80});
    drag.reset();
    EXPECT_EQ(effect.FeatureLines().lines.size(), 1u);
    EXPECT_EQ(effect.FormLines().lines.size(), 1u);
    // The finished line moves the page on to modifying it.
    EXPECT_EQ(effect.GetEditMode(), CFeatureLines::kModifyLines);
    EXPECT_TRUE(page->Button(CFeatureFormPanel::kModifyLinesId)->isChecked());
    // Reset Deform is one undo step.
    effect.FormLines().lines[0].points[0] = CFPoint(0, 0);
    const int before = UndoCount();
    page->Button(CFeatureFormPanel::kResetDeformId)->click();
    EXPECT_EQ(UndoCount(), before + 2); // one step: its before and after records
    EXPECT_EQ(effect.FormLines().lines[0].IsEqual(effect.FeatureLines().lines[0]), 1);
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    page->resize(300, 420);
    EXPECT_TRUE(
        page->grab().save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/feature-form-page.png")));
}
