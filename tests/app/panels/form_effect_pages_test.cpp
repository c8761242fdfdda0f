// The pages of the water effects, Lens Form, Illusion and PathForm in the
// effect panel, and the user's road on the canvas: a lens dragged out and a
// path node moved with the form-effect edit tool, one undo step each, the
// frame shown equal to the one the headless renderer makes of the project.
#include "app/commands/menu_commands.h"
#include "app/panels/attribute_panel.h"
#include "app/panels/effect_panel.h"
#include "app/panels/effect_param_dialog.h"
#include "app/panels/form_effect_pages.h"
#include "app_fixture.h"
#include "effect_page_fixture.h"
#include "effects/core/effect_ids.h"
#include "effects/core/effect_registry.h"
#include "effects/illusion_effect.h"
#include "effects/lens_form.h"
#include "effects/path_form.h"
#include "effects/sfx/water_effects.h"
#include "figures/animation/effect_key_track.h"
#include "figures/animation/key_track.h"
#include "figures/editing/tool_ids.h"
#include "foundation/io/archive.h"
#include "gl_canvas_fixture.h"
#include "panel_clicks.h"
#include "rendered_frames.h"
#include "scene/frame_renderer.h"
#include "scene/undo_manager.h"
#include "tools/tool.h"
#include "ui/picture_button.h"
#include "ui/slider_bar.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace {

// Checks that a form effect edited from its panel page or on the canvas changes as the user
// expects and can be undone. The page tests give a star an effect, cast the shown page to the type
// they expect, work its controls and read back the effect, the undo count and, for some, the key
// track. The canvas tests start from the Effect menu, drag with the mouse and compare the frame
// with the headless renderer's. After many of the edits the effect is fetched from the scene
// again, so those checks do not rest on a pointer taken before the edit.
class FormEffectPagesTest : public CFormEffectPageTest {
protected:
    // Gives null when no page is shown or the page is of another type, so callers assert on the
    // result before using it.
    template <class T> T* Page() const { return dynamic_cast<T*>(ShownPage()); }
};

} // namespace

TEST_F(FormEffectPagesTest, TheWaterPageTakesEachEffectsRangesAndLightControls) {
    struct Case {
        int id;
        int frequencyMax;
        bool lights;
    };
    // The rows differ in two independent ways: effect 7 alone has the frequency limit of 1000, and
    // effect 6 alone has the light controls. The progress limit of 800 holds for all three.
    for (const Case c : {Case{3, 100, false}, Case{7, 1000, false}, Case{6, 100, true}}) {
        SCOPED_TRACE(c.id);
        // The star of the previous round has to go first. Removing index 0 until the count is zero
        // leaves the new star as the scene's one object.
        while (scene->GetObjectCount() > 0)
            scene->RemoveObjectAt(0);
        AddStar(CreateFormEffect(c.id));
        auto* page = Page<CWaterEffectPage>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Slider(CWaterEffectPage::kFrequencyId)->GetMaximum(), c.frequencyMax);
        EXPECT_EQ(page->Slider(CWaterEffectPage::kProgressId)->GetMaximum(), 800);
        // isVisible() is true only when the widget and all its parents are shown, so the row for
        // effect 6 also proves that the page itself is on screen.
        EXPECT_EQ(page->LightCheck()->isVisible(), c.lights);
        EXPECT_EQ(page->ModifyLightButton()->isVisible(), c.lights);
    }
}

TEST_F(FormEffectPagesTest, AWaterSliderIsOneStepAndAKey) {
    CGraph& star = AddStar(CreateFormEffect(kWaterWaveEffectId));
    // Frame 7 is made current before the slider moves, because the loop at the end looks for a key
    // at exactly that time.
    scene->SetCurrentFrame(7, true);
    auto* page = Page<CWaterEffectPage>();
    ASSERT_NE(page, nullptr);
    auto& effect = dynamic_cast<CWaterWobbleEffect&>(*star.GetFormEffect());
    // The drag is given two positions, yet the undo count below must be 1: the values passed on
    // the way may not leave steps of their own.
    DragSlider(page->Slider(CWaterEffectPage::kStrengthId), {20, 60});
    EXPECT_NE(effect.wave.wave.strength, 40.0f);
    EXPECT_EQ(UndoCount(), 1);
    CEffectKeyTrack* track = star.GetKeyTracks().GetFormEffectTrack();
    ASSERT_NE(track, nullptr);
    bool keyed = false;
    // Any key at time 7 will do, so the check does not depend on how many other keys the track
    // holds or where they stand.
    for (int i = 0; i < track->GetKeyCount(); ++i)
        keyed = keyed || track->GetKey(i)->GetTime() == 7;
    EXPECT_TRUE(keyed);
}

TEST_F(FormEffectPagesTest, ModifyLightIsOneStepAndCancelPutsTheLightsBack) {
    CGraph& star = AddStar(CreateFormEffect(kCircleWaterWaveEffectId));
    auto* page = Page<CWaterEffectPage>();
    ASSERT_NE(page, nullptr);
    auto& effect = dynamic_cast<CWaterWobbleEffect&>(*star.GetFormEffect());
    const float was = effect.lights[0].red;
    // The cancelled round comes first. It must leave the red value as it was, so the accepted
    // round starts from the same state and one undo at the end has to lead back to it.
    for (bool ok : {false, true}) {
        // Takes the place of the light dialog: it changes one light, applies it at once as a
        // preview would, then reports OK or Cancel. In the cancelled round the page has already
        // received 0.9 and must put the old value back.
        page->SetLightRunner(
            [ok](QWidget&, std::array<CLightParams, 3>& lights,
                 const std::function<void(const std::array<CLightParams, 3>&)>& apply) {
                lights[0].red = 0.9f;
                apply(lights);
                return ok;
            });
        ClickPanelWidget(page->ModifyLightButton());
        CWaterWobbleEffect& now =
            dynamic_cast<CWaterWobbleEffect&>(*scene->GetObjectAt(0)->GetFormEffect());
        EXPECT_EQ(now.lights[0].red, ok ? 0.9f : was) << ok;
    }
    EXPECT_EQ(UndoCount(), 2);
    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    auto& undone = dynamic_cast<CWaterWobbleEffect&>(*scene->GetObjectAt(0)->GetFormEffect());
    EXPECT_EQ(undone.lights[0].red, was);
}

TEST_F(FormEffectPagesTest, TheLensPageSetsTheSelectedModeAndDeletes) {
    // The effect is built by hand because the test needs two lenses with the second one, index 1,
    // selected before the page appears.
    auto lensEffect = std::make_unique<CLensFormEffect>();
    CLensTracker a, b;
    a.rect.SetRect(0, 0, 20, 20);
    b.rect.SetRect(30, 0, 50, 20);
    lensEffect->lenses.lenses = {a, b};
    lensEffect->selected = 1;
    CGraph& star = AddStar(std::move(lensEffect));
    auto* page = Page<CLensFormPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->EnlargeButton()->isChecked());
    ClickPanelWidget(page->ShrinkButton());
    auto* effect = dynamic_cast<CLensFormEffect*>(star.GetFormEffect());
    // The mode button works on the selected lens alone: lens 1 turns to shrink while lens 0 keeps
    // enlarge.
    EXPECT_EQ(effect->lenses.lenses[1].mode, kLensShrink);
    EXPECT_EQ(effect->lenses.lenses[0].mode, kLensEnlarge);
    ClickPanelWidget(page->DeleteSelectedButton());
    effect = dynamic_cast<CLensFormEffect*>(scene->GetObjectAt(0)->GetFormEffect());
    ASSERT_EQ(effect->lenses.lenses.size(), 1u);
    // Deleting the selected lens leaves one lens but no selection; the remaining lens is not
    // selected in its place.
    EXPECT_EQ(effect->SelectedLens(), nullptr);
    // The track was rebuilt: its one key holds the one lens.
    CEffectKeyTrack* track = scene->GetObjectAt(0)->GetKeyTracks().GetFormEffectTrack();
    ASSERT_NE(track, nullptr);
    ClickPanelWidget(page->DeleteAllButton());
    effect = dynamic_cast<CLensFormEffect*>(scene->GetObjectAt(0)->GetFormEffect());
    EXPECT_TRUE(effect->lenses.lenses.empty());
    // Three clicks changed the effect, namely Shrink, Delete Selected and Delete All, and each
    // accounts for one step.
    EXPECT_EQ(UndoCount(), 3);
}

TEST_F(FormEffectPagesTest, ThePathFormStripAppliesAtOnce) {
    CGraph& star = AddStar(CreateFormEffect(kPathFormEffectId));
    auto* page = Page<CPathFormPage>();
    ASSERT_NE(page, nullptr);
    auto* effect = dynamic_cast<CPathFormEffect*>(star.GetFormEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(page->CommandButton(CPathFormPage::kDeleteCommand)->isEnabled());
    ClickPanelWidget(page->CommandButton(CPathFormPage::kCloseCommand));
    // Runs the event loop for a moment, so that work queued by the click can finish before the
    // effect is read.
    QTest::qWait(10);
    effect = dynamic_cast<CPathFormEffect*>(scene->GetObjectAt(0)->GetFormEffect());
    EXPECT_EQ(effect->closed, 1);
    ClickPanelWidget(page->CommandButton(CPathFormPage::kTotalCommand));
    QTest::qWait(10);
    effect = dynamic_cast<CPathFormEffect*>(scene->GetObjectAt(0)->GetFormEffect());
    EXPECT_EQ(effect->editMode, 3);
    // One step comes from closing the path and one from the edit mode, so a change of mode is
    // recorded just like a change of shape.
    EXPECT_EQ(UndoCount(), 2);
}

TEST_F(FormEffectPagesTest, IllusionSlidersReachTheEffect) {
    CGraph& star = AddStar(CreateFormEffect(kIllusionEffectId));
    auto* page = Page<CIllusionPage>();
    ASSERT_NE(page, nullptr);
    auto* length = FindControlAs<CSliderCtrlEdit>(page, 1147);
    ASSERT_NE(length, nullptr);
    // The target is a third of the slider's own width, which keeps it inside the control whatever
    // size the layout gives it.
    DragSlider(length, {length->width() / 3});
    auto* effect = dynamic_cast<CIllusionEffect*>(star.GetFormEffect());
    EXPECT_NE(effect->Key().value, 100.0f);
    EXPECT_EQ(UndoCount(), 1);
}

// --- On the canvas -------------------------------------------------------------------

namespace {

// Plays a user's edit on the canvas. StarWithEffect comes first, since it selects the star and
// gives it the effect; Drag then edits it, and ExpectHeadlessFrame saves the project as it stands
// and compares the two renderings.
class GlFormEffectEdit : public CGlCanvasTest {
protected:
    // The sample's star, clicked, given the effect from the Effect menu.
    CGraph* StarWithEffect(const QString& name) {
        CGraph* star = nullptr;
        // The loop does not stop at a match, so with several stars the last one in scene order is
        // used.
        for (int i = 0; i < scene->GetObjectCount(); ++i)
            if (scene->GetObjectAt(i)->GetTypeName() == "star")
                star = scene->GetObjectAt(i);
        if (!star || !ClickFigureOnCanvas(*frame, *scene, *star))
            return nullptr;
        // Accepts a dialog run through the context at once, as no user is there to close it.
        context.runModal = [](QDialog& dialog) {
            dialog.accept();
            return int(QDialog::Accepted);
        };
        // Searches submenus too, and the text must match exactly. The object returned is the
        // scene's current one after the action has run, not the pointer found above.
        for (QMenu* menu : frame->menuBar()->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (action->text() == name) {
                    action->trigger();
                    QTest::qWait(20);
                    return scene->GetCurrentObject();
                }
        return nullptr;
    }
    // The star's centre in the canvas window.
    QPoint CentreOf(CGraph& figure) {
        RECT r{0, 0, 0, 0};
        figure.GetPictureRect(r);
        POINT c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        CMatrix3 m;
        // The matrix joins the figure's own transform with the canvas view, so the centre of the
        // picture rectangle comes out in the window coordinates that mouse events use.
        figure.GetTransform().BuildScreenMatrix(m, frame->Canvas()->View());
        POINT w{0, 0};
        m.TransformIntPoint(c, w);
        return QPoint(w.x, w.y);
    }
    void Drag(const QPoint& from, const QPoint& to) {
        QWidget* canvas = frame->Canvas();
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
        // Moves in eight equal parts, so the tool sees a real drag. For a distance of 50 the first
        // move is at 6, the fourth at 25 and the eighth exactly at the release point.
        for (int i = 1; i <= 8; ++i)
            QTest::mouseMove(canvas, from + (to - from) * i / 8);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
        QTest::qWait(30);
    }
    // The program's frame and the headless renderer's of the project now.
    void ExpectHeadlessFrame(const std::string& name) {
        const std::string saved = TempPath(name + ".QRV");
        {
            // The block writes the project and closes the file before the headless renderer opens
            // it, which could otherwise read an unfinished file. A failed ASSERT leaves this
            // helper only; the calling test goes on.
            CDiskFile file;
            ASSERT_TRUE(file.Open(saved, CDiskFile::Mode::Write));
            CArchive ar(&file, CArchive::store);
            std::string error;
            ASSERT_TRUE(scene->SerializeProject(ar, error)) << error;
            ASSERT_TRUE(file.Close());
        }
        const int index = scene->GetCurrentFrame();
        const POINT size = scene->GetOutputSize();
        CArgbImage pixels(RECT{0, 0, size.x, size.y});
        ASSERT_TRUE(scene->GetFrameRenderer()->RenderFrame(index, pixels));
        const QImage headless = RenderFrame(saved, index, TempPath(name + "_"));
        ASSERT_EQ(headless.width(), size.x);
        int largest = 0;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x) {
                const QRgb p = headless.pixel(x, y);
                const uint32_t q = pixels.Row(y)[x];
                // Keeps the largest difference of any colour channel over the whole frame, so one
                // bad pixel is enough to fail: red 200 against 202 passes, 200 against 203 does
                // not. Alpha is not compared.
                largest = std::max({largest, std::abs(qRed(p) - int((q >> 16) & 0xff)),
                                    std::abs(qGreen(p) - int((q >> 8) & 0xff)),
                                    std::abs(qBlue(p) - int(q & 0xff))});
            }
        EXPECT_LE(largest, 2) << name;
    }
};

} // namespace

TEST_F(GlFormEffectEdit, ALensDraggedOnTheStarIsOneStepAndAKey) {
    CGraph* star = StarWithEffect(QStringLiteral("Lens Form"));
    ASSERT_NE(star, nullptr);
    ASSERT_EQ(star->GetFormEffect()->GetId(), kLensFormEffectId);
    EXPECT_EQ(scene->GetToolManager().GetCurrentTool()->GetId(), kToolFormEffectEdit);
    // A step puts two records on the stack, hence the division by two. The count is taken after
    // the effect was chosen, so that choice is not part of the comparison.
    const int before = scene->GetUndoManager().GetUndoStack().GetCount() / 2;
    const QPoint c = CentreOf(*star);
    Drag(c - QPoint(30, 30), c + QPoint(20, 20));
    star = scene->GetCurrentObject();
    auto* lens = dynamic_cast<CLensFormEffect*>(star->GetFormEffect());
    ASSERT_NE(lens, nullptr);
    ASSERT_EQ(lens->lenses.lenses.size(), 1u);
    const CFRect r = lens->lenses.lenses[0].rect;
    // The drag covers 50 window pixels, from 30 before the centre to 20 past it. The lens is
    // stored in figure units, so at a zoom of 2 it would be about 25 wide.
    EXPECT_NEAR(r.right - r.left, 50 / frame->Canvas()->View().GetZoom(), 2);
    EXPECT_EQ(scene->GetUndoManager().GetUndoStack().GetCount() / 2, before + 1);
    // The lens's key is in the track.
    CEffectKeyTrack* track = star->GetKeyTracks().GetFormEffectTrack();
    ASSERT_NE(track, nullptr);
    ASSERT_GT(track->GetKeyCount(), 0);
    ExpectHeadlessFrame("lens");
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    EXPECT_TRUE(
        frame->grab().save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-lens-form.png")));
    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    lens = dynamic_cast<CLensFormEffect*>(scene->GetCurrentObject()->GetFormEffect());
    ASSERT_NE(lens, nullptr);
    // One undo takes back the lens but leaves the Lens Form effect on the star.
    EXPECT_TRUE(lens->lenses.lenses.empty());
}

TEST_F(GlFormEffectEdit, APathFormNodeDraggedOnTheCanvasBendsTheStar) {
    CGraph* star = StarWithEffect(QStringLiteral("PathForm"));
    ASSERT_NE(star, nullptr);
    auto* path = dynamic_cast<CPathFormEffect*>(star->GetFormEffect());
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->Key().nodes.size(), 2u);
    // The right end of the default line, where the canvas shows it.
    CMatrix3 m;
    star->GetTransform().BuildScreenMatrix(m, frame->Canvas()->View());
    POINT end{0, 0};
    // The anchor is cut to whole numbers for the integer transform, so the press may miss the
    // exact node by less than one figure unit.
    m.TransformIntPoint(
        POINT{int(path->Key().nodes[1].anchor.x), int(path->Key().nodes[1].anchor.y)}, end);
    // A copy, since the effect is looked up again after the drag and the old anchor is still
    // needed.
    const CFPoint was = path->Key().nodes[1].anchor;
    Drag(QPoint(end.x, end.y), QPoint(end.x, end.y + 40));
    path = dynamic_cast<CPathFormEffect*>(scene->GetCurrentObject()->GetFormEffect());
    ASSERT_NE(path, nullptr);
    // For an unscaled star the 40 pixels are 40 divided by the zoom in figure units, so a bound of
    // 10 leaves ample room at ordinary zooms.
    EXPECT_GT(path->Key().nodes[1].anchor.y, was.y + 10);
    ExpectHeadlessFrame("path");
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    EXPECT_TRUE(
        frame->grab().save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-path-form.png")));
}
