// The effect pages of the attribute panel: picking an effect asks for its
// timing, installs it in one undo step and keys it; picking the effect that
// is there keeps it and its keys; cancelling the timing installs nothing; a
// long timing lengthens the figure and the project; the page follows the
// current figure's effect. Then the user's road through the main window:
// the sample's star gets Twirl from the Effect menu and a value on the
// page, and the frames rendered in the program equal those the headless
// renderer makes of the saved project.
#include "app/canvas/canvas_window.h"
#include "app/commands/menu_commands.h"
#include "app/core/command_ids.h"
#include "app/core/command_table.h"
#include "app/panels/attribute_panel.h"
#include "app/panels/effect_panel.h"
#include "app/panels/effect_param_dialog.h"
#include "app/panels/form2d_effect_pages.h"
#include "app/panels/free_form_panel.h"
#include "app/panels/no_effect_page.h"
#include "app/shell/main_frame.h"
#include "app/timeline/frame_edit_bar.h"
#include "app/timeline/keyframes_setup_dialog.h"
#include "app_fixture.h"
#include "effects/core/effect_ids.h"
#include "effects/core/effect_registry.h"
#include "effects/core/form_effect.h"
#include "effects/core/image_effect.h"
#include "effects/free_form.h"
#include "figure_bytes.h"
#include "figures/animation/effect_key_track.h"
#include "figures/animation/key_item.h"
#include "figures/animation/key_mode.h"
#include "figures/animation/key_track.h"
#include "figures/animation/key_track_set.h"
#include "figures/kinds/star_object.h"
#include "foundation/io/archive.h"
#include "foundation/raster/argb_image.h"
#include "gl_canvas_fixture.h"
#include "imagefx/image_fx_effect.h"
#include "panel_clicks.h"
#include "rendered_frames.h"
#include "scene/frame_renderer.h"
#include "scene/undo_manager.h"
#include "tools/effect_tools.h"
#include "ui/slider_bar.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// What the user answers in "Keyframes Setup".
struct CTimingAnswer {
    bool ok = true;
    int in = 0;
    int stay = 20;
    int out = 0;
};

// The timing dialog answered as the user would: the times typed, then OK or
// Cancel. Counts the dialogs shown.
std::function<int(QDialog&)> AnswerTiming(const CTimingAnswer& answer, int& shown) {
    return [&answer, &shown](QDialog& dialog) {
        ++shown;
        auto* timing = dynamic_cast<CKeyframesSetupDlg*>(&dialog);
        if (!timing)
            return int(QDialog::Rejected);
        timing->StayEdit()->setValue(answer.stay);
        if (timing->InEdit())
            timing->InEdit()->setValue(answer.in);
        if (timing->OutEdit())
            timing->OutEdit()->setValue(answer.out);
        if (!answer.ok)
            return int(QDialog::Rejected);
        timing->accept();
        return int(QDialog::Accepted);
    };
}

// The panel asks as the main window does: "Keyframes Setup" run through
// the answer.
EffectTimingAsker AskThrough(CSceneManager& scene, std::function<int(QDialog&)> answer) {
    return [&scene, answer](bool stayOnly) -> std::optional<CKeyFramesSetup> {
        CKeyframesSetupDlg dialog(scene, stayOnly);
        if (answer(dialog) != QDialog::Accepted)
            return std::nullopt;
        return dialog.GetSetup();
    };
}

// True when the track holds a key at the frame.
bool KeyedAt(const CKeyTrack& track, int frame) {
    for (int i = 0; i < track.GetKeyCount(); ++i)
        if (track.GetKey(i)->GetTime() == frame)
            return true;
    return false;
}

class EffectPanelTest : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        RegisterEffectPages();
        scene->SetFrameRange(0, 100);
        panel = std::make_unique<CAttributePanel>(*scene, nullptr);
        panel->SetTimingAsker(AskThrough(*scene, AnswerTiming(answer, shown)));
        panel->resize(300, 700);
    }
    void TearDown() override {
        panel.reset();
        CAppTest::TearDown();
    }
    CGraph& AddStar(int start, int end) {
        auto star = std::make_unique<CStarObject>();
        star->radius = 40;
        star->SetStarParams(0.5f, 5, 0.2f, 10.0f, 1);
        star->SetSpan(start, end);
        star->GetTransform().position = CFPoint(120, 80);
        CGraph& added = *star;
        scene->AddObject(std::move(star));
        added.PostLoad();
        added.ApplyKeys(start, KeyMode::Record);
        scene->SelectOnly(added);
        scene->NotifyObservers(kHintProject);
        scene->GetUndoManager().ClearAll();
        return added;
    }
    CEffectPanelDlg& Page(EEffectKind kind) const {
        return kind == EEffectKind::Form ? *panel->FormEffectPage() : *panel->ImageEffectPage();
    }
    // Picks the effect on the page as the user does in its list.
    void Pick(EEffectKind kind, int id) {
        QComboBox* combo = Page(kind).Combo();
        const int index = combo->findData(id);
        ASSERT_GE(index, 0) << id;
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    int UndoCount() const { return scene->GetUndoManager().GetUndoStack().GetCount(); }
    static CKeyTrack& EffectTrack(CGraph& figure, EEffectKind kind) {
        CKeyTrackSet& tracks = figure.GetKeyTracks();
        CEffectKeyTrack* track =
            kind == EEffectKind::Form ? tracks.GetFormEffectTrack() : tracks.GetImageEffectTrack();
        return *track;
    }
    static int EffectId(CGraph& figure, EEffectKind kind) {
        return kind == EEffectKind::Form ? figure.GetFormEffect()->GetId()
                                         : figure.GetImageEffect()->GetId();
    }

    CTimingAnswer answer;
    int shown = 0;
    std::unique_ptr<CAttributePanel> panel;
};

} // namespace

// A pick: the timing asked once, one undo step that undo takes back whole,
// the effect's keys laid from the figure's start and a key at the frame
// shown; the list and the page show the new effect.
TEST_F(EffectPanelTest, APickIsOneUndoStepWithTheEffectKeyed) {
    const struct {
        EEffectKind kind;
        int id;
    } cases[] = {
        {EEffectKind::Form, kTwirlEffectId},
        {EEffectKind::Form, kSkewEffectId},
        {EEffectKind::Image, kDissolveEffectId},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        CGraph& star = AddStar(0, 60);
        scene->SetCurrentFrame(7, true);
        const std::vector<uint8_t> before = FigureBytes(star);
        answer = {true, 4, 10, 4};
        shown = 0;
        Pick(c.kind, c.id);
        EXPECT_EQ(shown, 1);
        ASSERT_EQ(EffectId(star, c.kind), c.id);
        // The in, stay and out keys from the figure's start; a stay-only
        // effect takes the stay alone.
        const bool stayOnly = c.kind == EEffectKind::Form ? star.GetFormEffect()->IsStayOnly()
                                                          : star.GetImageEffect()->IsStayOnly();
        EXPECT_TRUE(KeyedAt(EffectTrack(star, c.kind), 0));
        EXPECT_TRUE(KeyedAt(EffectTrack(star, c.kind), stayOnly ? 10 : 4 + 10 + 4));
        CEffectPanelDlg& page = Page(c.kind);
        EXPECT_EQ(page.Combo()->itemData(page.CurrentIndex()).toInt(), c.id);
        ASSERT_NE(page.ParamDialog(), nullptr);
        EXPECT_EQ(page.ParamDialog()->GetEffectId(), c.id);

        ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
        EXPECT_FALSE(scene->GetUndoManager().CanUndo());
        CGraph& undone = *scene->GetObjectAt(0);
        EXPECT_EQ(FigureBytes(undone), before);
        scene->SelectOnly(undone);
        scene->RemoveAllSelectedObjects();
    }
}

// Picking the effect the figure has keeps it with its keys and its values:
// no timing is asked and no step recorded.
TEST_F(EffectPanelTest, PickingTheSameEffectAgainKeepsItsKeys) {
    CGraph& star = AddStar(0, 60);
    answer = {true, 0, 12, 0};
    Pick(EEffectKind::Form, kTwirlEffectId);
    // A value of its own at frame 5, as the page would key it.
    scene->SetCurrentFrame(5, true);
    star.GetFormEffect()->GetParamKey()->Numbers().front().real[0] = 42.0f;
    star.ApplyKeys(5, KeyMode::Record);
    const std::vector<uint8_t> keyed = FigureBytes(star);
    const int steps = UndoCount();
    shown = 0;
    Pick(EEffectKind::Form, kTwirlEffectId);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(FigureBytes(star), keyed);
    EXPECT_EQ(UndoCount(), steps);
}

// Cancel in "Keyframes Setup" leaves the figure as it was, and the list
// shows its effect still.
TEST_F(EffectPanelTest, CancelInstallsNothing) {
    for (const EEffectKind kind : {EEffectKind::Form, EEffectKind::Image}) {
        CGraph& star = AddStar(0, 60);
        const std::vector<uint8_t> before = FigureBytes(star);
        const int had = EffectId(star, kind);
        answer = {false, 5, 300, 5};
        shown = 0;
        Pick(kind, kind == EEffectKind::Form ? int(kTwirlEffectId) : int(kDissolveEffectId));
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(FigureBytes(star), before);
        EXPECT_EQ(UndoCount(), 0);
        EXPECT_EQ(scene->GetFrameCount(), 100);
        CEffectPanelDlg& page = Page(kind);
        EXPECT_EQ(page.Combo()->itemData(page.CurrentIndex()).toInt(), had);
        scene->RemoveAllSelectedObjects();
    }
}

// A timing past the figure's end lengthens it, and the project with it;
// undo gives both back.
TEST_F(EffectPanelTest, ALongTimingLengthensTheFigureAndTheProject) {
    scene->SetFrameRange(0, 40);
    CGraph& star = AddStar(3, 30);
    answer = {true, 10, 100, 10};
    Pick(EEffectKind::Form, kSkewEffectId);
    // start + in + stay + out + 1
    EXPECT_EQ(star.GetEndFrame(), 3 + 10 + 100 + 10 + 1);
    EXPECT_GE(scene->GetFrameCount(), star.GetEndFrame());
    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    EXPECT_EQ(scene->GetObjectAt(0)->GetEndFrame(), 30);
    EXPECT_EQ(scene->GetFrameCount(), 40);
}

// The page follows the current figure: kept and bound again for another
// figure with the same effect, replaced for another effect.
TEST_F(EffectPanelTest, ThePageFollowsTheCurrentFiguresEffect) {
    CGraph& first = AddStar(0, 60);
    first.SetFormEffect(CreateFormEffect(kSkewEffectId), nullptr);
    CGraph& second = AddStar(0, 60);
    second.SetFormEffect(CreateFormEffect(kSkewEffectId), nullptr);
    CGraph& third = AddStar(0, 60);
    third.SetFormEffect(CreateFormEffect(kTwirlEffectId), nullptr);
    CEffectPanelDlg& page = Page(EEffectKind::Form);
    const auto show = [&](CGraph& figure) {
        scene->SelectOnly(figure);
        scene->NotifyObservers(kHintProject);
        return page.ParamDialog();
    };
    CEffectParamDialog* skewPage = show(first);
    ASSERT_NE(skewPage, nullptr);
    EXPECT_EQ(skewPage->GetFormEffect(), first.GetFormEffect());
    EXPECT_EQ(show(second), skewPage);
    EXPECT_EQ(skewPage->GetFormEffect(), second.GetFormEffect());
    CEffectParamDialog* twirlPage = show(third);
    EXPECT_NE(twirlPage, skewPage);
    EXPECT_EQ(twirlPage->GetFormEffect(), third.GetFormEffect());
}

// Every registered effect gets a page of its own; only the two placeholders
// show the blank page, which has no controls.
TEST_F(EffectPanelTest, EveryEffectHasItsOwnPage) {
    CGraph& star = AddStar(0, 60);
    for (const EEffectKind kind : {EEffectKind::Form, EEffectKind::Image}) {
        for (const CEffectRegistry::CEntry& entry : GetEffectRegistry(kind).List()) {
            SCOPED_TRACE(entry.info->name);
            if (kind == EEffectKind::Form)
                star.SetFormEffect(CreateFormEffect(entry.id), nullptr);
            else
                star.SetImageEffect(CreateImageEffect(entry.id), nullptr);
            scene->NotifyObservers(kHintProject);
            CEffectParamDialog* page = Page(kind).ParamDialog();
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->GetEffectId(), entry.id);
            const bool blank = dynamic_cast<CNoEffectDlg*>(page) != nullptr;
            EXPECT_EQ(blank, entry.id == kNoEffectId);
            if (blank) {
                EXPECT_TRUE(page->findChildren<QWidget*>().isEmpty());
            }
        }
    }
}

// A slider of the effect's page is one undo step and keys the effect at the
// frame shown.
TEST_F(EffectPanelTest, APageSliderDragIsOneStepAndAKey) {
    CGraph& star = AddStar(0, 60);
    answer = {true, 0, 20, 0};
    Pick(EEffectKind::Form, kTwirlEffectId);
    scene->SetCurrentFrame(9, true);
    auto* page = dynamic_cast<CTwirlDlg*>(Page(EEffectKind::Form).ParamDialog());
    ASSERT_NE(page, nullptr);
    panel->ShowPage(EAttributePage::FormEffect);
    panel->show();
    // Twirl's "Degree|%", its key's one value.
    auto* slider = FindControlAs<CSliderCtrlEdit>(page, 1147);
    ASSERT_NE(slider, nullptr);
    const float was = star.GetFormEffect()->GetParamKey()->Numbers().front().real[0];
    DragSlider(slider, {slider->width() / 2, slider->width() - 2});
    EXPECT_NE(star.GetFormEffect()->GetParamKey()->Numbers().front().real[0], was);
    EXPECT_TRUE(KeyedAt(EffectTrack(star, EEffectKind::Form), 9));
    // One step for the drag, one for the pick.
    CComandmanger& undo = scene->GetUndoManager();
    ASSERT_EQ(undo.Undo(), 1);
    CGraph& undone = *scene->GetObjectAt(0);
    EXPECT_EQ(undone.GetFormEffect()->GetParamKey()->Numbers().front().real[0], was);
    EXPECT_FALSE(KeyedAt(EffectTrack(undone, EEffectKind::Form), 9));
    ASSERT_EQ(undo.Undo(), 1);
    EXPECT_FALSE(undo.CanUndo());
}

// The Free form palette: its buttons choose the tool (the current one
// stays pressed), its sliders set strength and size without an undo step,
// "Grid Size" and "Reset" change the grid in one undo step each, and a
// Shift drag's size shows on the palette.
TEST_F(EffectPanelTest, TheFreeFormPaletteSetsItsEffectsTools) {
    CGraph& star = AddStar(0, 60);
    answer = {true, 0, 20, 0};
    Pick(EEffectKind::Form, kFreeFormEffectId);
    panel->ShowPage(EAttributePage::FormEffect);
    panel->show();
    auto* palette = dynamic_cast<CFreeFormToolDlg*>(Page(EEffectKind::Form).ParamDialog());
    ASSERT_NE(palette, nullptr);
    auto* effect = dynamic_cast<CFreeFormEffect*>(star.GetFormEffect());
    ASSERT_NE(effect, nullptr);
    const auto pressed = [&] {
        std::vector<int> tools;
        for (int t = 0; t < kFreeFormToolCount; ++t)
            if (palette->ToolButton(t)->isChecked())
                tools.push_back(t);
        return tools;
    };
    EXPECT_EQ(pressed(), std::vector<int>{int(EFreeFormTool::Enlarge)});
    EXPECT_FLOAT_EQ(palette->Slider(CFreeFormToolDlg::kStrengthId)->GetValue(), 25.0f);
    EXPECT_FLOAT_EQ(palette->Slider(CFreeFormToolDlg::kToolSizeId)->GetValue(), 50.0f);
    EXPECT_FLOAT_EQ(palette->Slider(CFreeFormToolDlg::kGridSizeId)->GetValue(), 10.0f);
    const int steps = UndoCount();
    const struct {
        int tool;
        const char* tip;
    } buttons[] = {
        {0, "Offset Tool"},
        {1, "Drag Tool"},
        {2, "Enlarge Tool"},
        {3, "Shrink Tool"},
        {4, "Anti-Clockwise Rotate Tool"},
        {5, "Clockwise Rotate Tool"},
        {6, "Special Enlarge Tool"},
        {7, "Special Shrink Tool"},
        {8, "Resume Tool"},
        {8, "Resume Tool"}, // the current one again
    };
    for (const auto& b : buttons) {
        QAbstractButton* button = palette->ToolButton(b.tool);
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(b.tip));
        EXPECT_FALSE(button->icon().isNull());
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(effect->GetTool(), b.tool);
        EXPECT_EQ(pressed(), std::vector<int>{b.tool});
    }
    CSliderCtrlEdit* strength = palette->Slider(CFreeFormToolDlg::kStrengthId);
    DragSlider(strength, {strength->width() * 3 / 4});
    EXPECT_GT(effect->GetStrength(), 50.0f);
    EXPECT_FLOAT_EQ(effect->GetStrength(), strength->GetValue());
    CSliderCtrlEdit* size = palette->Slider(CFreeFormToolDlg::kToolSizeId);
    DragSlider(size, {size->width() / 2});
    EXPECT_FLOAT_EQ(effect->GetToolSize(), size->GetValue());
    EXPECT_FLOAT_EQ(effect->GetInnerRadius(), 10.0f);
    EXPECT_EQ(UndoCount(), steps) << "tool settings are not part of the figure";

    // "Grid Size" at its value rebuilds nothing; another value is one step.
    CSliderCtrlEdit* grid = palette->Slider(CFreeFormToolDlg::kGridSizeId);
    emit grid->Command(CFreeFormToolDlg::kGridSizeId, kNotifyChangeComplete);
    EXPECT_EQ(UndoCount(), steps);
    const std::vector<uint8_t> regular = FigureBytes(star);
    DragSlider(grid, {grid->width() / 3});
    ASSERT_NE(effect->GetSpacing(), 10.0f);
    EXPECT_FLOAT_EQ(effect->GetSpacing(), grid->GetValue());
    EXPECT_EQ(UndoCount(), steps + 2);
    EXPECT_NE(FigureBytes(star), regular);

    // "Reset" after a swelling: the regular grid again, one step.
    effect->SetTool(int(EFreeFormTool::Enlarge));
    effect->ApplyAt(effect->points[effect->points.size() / 2]);
    star.ApplyKeys(scene->GetCurrentFrame(), KeyMode::Record);
    const std::vector<CFPoint> swollen = effect->points;
    QTest::mouseClick(palette->ResetButton(), Qt::LeftButton);
    EXPECT_NE(effect->points, swollen);
    EXPECT_EQ(effect->points,
              RegularControlGrid(effect->GetRect(), effect->cols, effect->rows, true));
    EXPECT_EQ(UndoCount(), steps + 4);

    // A Shift drag sets the size on the canvas; the palette follows.
    CViewTransform view;
    std::unique_ptr<CEffectDrag> drag = effect->BeginDrag(0x0005, view, POINT{300, 300});
    drag->MoveTo(POINT{300, 500});
    drag.reset();
    EXPECT_FLOAT_EQ(palette->Slider(CFreeFormToolDlg::kToolSizeId)->GetValue(),
                    effect->GetToolSize());

    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    auto* undone = dynamic_cast<CFreeFormEffect*>(scene->GetObjectAt(0)->GetFormEffect());
    ASSERT_NE(undone, nullptr);
    EXPECT_EQ(undone->points, swollen) << "undo gives the swelling back";
}

namespace {

class GlEffectPanel : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        RegisterEffectPages();
        frame = std::make_unique<CMainFrame>(*scene, context);
        frame->resize(1200, 900);
    }
    void TearDown() override {
        frame.reset();
        CAppTest::TearDown();
    }
    // The sample's star clicked on the canvas; from then on an effect
    // picked from the menu keys 20 frames of stay.
    CGraph* ClickStarAnsweringTiming() {
        CGraph* star = OpenSampleAndClickStar(*frame, *scene);
        context.runModal = AnswerTiming(timing, timingsShown);
        return star;
    }
    std::unique_ptr<CMainFrame> frame;
    const CTimingAnswer timing{true, 0, 20, 0};
    int timingsShown = 0;
};

} // namespace

// The user's road: the sample's star is clicked, gets Twirl from the
// Effect menu and a value on the page, the frame moves on two frames, and
// undo takes the value back. At each stage the frame the program renders
// equals the one the headless renderer makes of the saved project.
TEST_F(GlEffectPanel, TwirlFromTheEffectMenuRendersAsTheSavedProject) {
    CGraph* star = ClickStarAnsweringTiming();
    ASSERT_NE(star, nullptr);
    QMenu* effectMenu = nullptr;
    QAction* twirl = EffectMenuAction(*frame, QStringLiteral("Twirl"), &effectMenu);
    ASSERT_NE(twirl, nullptr);
    ASSERT_NE(effectMenu, nullptr);
    const std::string files = home.Path() + "/frame_";
    const QImage original = RenderInProgram(*scene, 0);

    // Each stage: what the user does, and the frame shown after it.
    CAttributePanel& panel = *frame->AttributePanel();
    std::vector<std::vector<uint8_t>> stages{FigureBytes(*star)};
    const struct {
        const char* name;
        std::function<void()> make;
    } steps[] = {
        {"twirl", [&] { twirl->trigger(); }},
        {"value",
         [&] {
             auto* page = panel.FormEffectPage()->ParamDialog();
             ASSERT_NE(page, nullptr);
             // Twirl's "Degree|%".
             auto* slider = FindControlAs<CSliderCtrlEdit>(page, 1147);
             ASSERT_NE(slider, nullptr);
             DragSlider(slider, {slider->width() * 2 / 5});
         }},
        {"two frames on",
         [&] {
             for (int i = 0; i < 2; ++i)
                 frame->FrameEditBar()->Action(kCmdNextFrame)->trigger();
         }},
        {"undo", [&] { ASSERT_EQ(scene->GetUndoManager().Undo(), 1); }},
    };
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.make();
        ASSERT_FALSE(HasFatalFailure());
        QTest::qWait(20);
        star = scene->GetCurrentObject();
        ASSERT_NE(star, nullptr);
        stages.push_back(FigureBytes(*star));
        const std::string saved = TempPath(std::string(step.name) + ".QRV");
        ASSERT_TRUE(WriteProjectCopy(*scene, saved));
        const int index = scene->GetCurrentFrame();
        const QImage inProgram = RenderInProgram(*scene, index);
        const QImage headless = RenderFrame(saved, index, files + step.name);
        EXPECT_LE(LargestDifference(inProgram, headless), 2);
        if (&step == &steps[1]) {
            EXPECT_GT(LargestDifference(inProgram, original), 40) << "the twirl shows";
            EXPECT_TRUE(frame->grab().save(
                QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-effect-panel.png")));
        }
    }
    // The menu path: the tool and the page of form effects, the item checked.
    EXPECT_EQ(scene->GetToolManager().GetCurrentTool()->GetId(), kToolFormEffectEdit);
    EXPECT_EQ(panel.CurrentPage(), EAttributePage::FormEffect);
    emit effectMenu->aboutToShow();
    EXPECT_TRUE(twirl->isChecked());
    // Undo took the value back and left the effect; once more, and the
    // figure has no form effect again.
    EXPECT_EQ(star->GetFormEffect()->GetId(), kTwirlEffectId);
    EXPECT_NE(stages[3], stages[4]);
    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    EXPECT_EQ(scene->GetCurrentObject()->GetFormEffect()->GetId(), kNoEffectId);
}

namespace {

// The canvas point in the middle of where the figure is hit.
QPoint FigureCentre(CMainFrame& frame, CSceneManager& scene, const CGraph& figure) {
    QPoint sum(0, 0);
    int count = 0;
    for (int y = 0; y < frame.Canvas()->height(); y += 4)
        for (int x = 0; x < frame.Canvas()->width(); x += 4) {
            int code = 0;
            if (scene.ObjectFromPoint(POINT{x, y}, frame.Canvas()->View(), &code) == &figure) {
                sum += QPoint(x, y);
                ++count;
            }
        }
    return count ? sum / count : QPoint(-1, -1);
}

} // namespace

// The user's road with Free form: the sample's star gets it from the Effect
// menu, the palette's Drag tool at full strength, and a drag across the
// star; then the held Enlarge on the drag timer's ticks. Each drag is one
// undo step leaving a key; the frame shown changes and equals the headless
// renderer's frame of the saved project; undo gives the star back.
TEST_F(GlEffectPanel, FreeFormDragsDeformTheStarAsTheSavedProjectShows) {
    CGraph* star = ClickStarAnsweringTiming();
    ASSERT_NE(star, nullptr);
    QMenu* effectMenu = nullptr;
    QAction* freeForm = EffectMenuAction(*frame, QStringLiteral("Free form"), &effectMenu);
    ASSERT_NE(freeForm, nullptr);
    const QImage original = RenderInProgram(*scene, 0);
    freeForm->trigger();
    QTest::qWait(20);
    star = scene->GetCurrentObject();
    ASSERT_NE(star, nullptr);
    ASSERT_EQ(star->GetFormEffect()->GetId(), kFreeFormEffectId);
    EXPECT_EQ(scene->GetToolManager().GetCurrentTool()->GetId(), kToolFormEffectEdit);
    auto* palette =
        dynamic_cast<CFreeFormToolDlg*>(frame->AttributePanel()->FormEffectPage()->ParamDialog());
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(palette->isVisible());
    QTest::mouseClick(palette->ToolButton(int(EFreeFormTool::Drag)), Qt::LeftButton);
    CSliderCtrlEdit* strength = palette->Slider(CFreeFormToolDlg::kStrengthId);
    DragSlider(strength, {strength->width() + 20});
    auto* effect = dynamic_cast<CFreeFormEffect*>(star->GetFormEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetTool(), int(EFreeFormTool::Drag));
    EXPECT_FLOAT_EQ(effect->GetStrength(), 100.0f);

    CSceneWnd* canvas = frame->Canvas();
    const QPoint centre = FigureCentre(*frame, *scene, *star);
    ASSERT_GE(centre.x(), 0);
    CComandmanger& undo = scene->GetUndoManager();
    const std::string files = home.Path() + "/free_form_";
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    const struct {
        const char* name;
        EFreeFormTool tool;
        QPoint to;
        int ticks;
    } drags[] = {
        {"drag", EFreeFormTool::Drag, QPoint(36, 12), 0},
        {"enlarge", EFreeFormTool::Enlarge, QPoint(0, 0), 4},
    };
    for (const auto& d : drags) {
        SCOPED_TRACE(d.name);
        QTest::mouseClick(palette->ToolButton(int(d.tool)), Qt::LeftButton);
        star = scene->GetCurrentObject();
        const std::vector<uint8_t> before = FigureBytes(*star);
        const int count = undo.GetUndoStack().GetCount();
        const QImage shownBefore = RenderInProgram(*scene, 0);
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, centre);
        // A held tool runs on the drag timer's 20 ms ticks; a dragging one
        // asks for none.
        EXPECT_EQ(canvas->DragTimer().isActive(), d.ticks > 0);
        if (d.ticks > 0) {
            EXPECT_EQ(canvas->DragTimer().interval(), CFreeFormEffect::kTickPeriodMs);
        }
        for (int i = 0; i < d.ticks; ++i) {
            ASSERT_TRUE(QMetaObject::invokeMethod(&canvas->DragTimer(), "timeout"));
        }
        for (int i = 1; i <= 6; ++i)
            QTest::mouseMove(canvas, centre + d.to * i / 6);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, centre + d.to);
        EXPECT_FALSE(canvas->DragTimer().isActive());
        QTest::qWait(20);
        star = scene->GetCurrentObject();
        EXPECT_NE(FigureBytes(*star), before);
        EXPECT_EQ(undo.GetUndoStack().GetCount(), count + 2) << "one before/after pair";
        EXPECT_TRUE(KeyedAt(*star->GetKeyTracks().GetFormEffectTrack(), 0));

        const std::string saved = TempPath(std::string("free_form_") + d.name + ".QRV");
        ASSERT_TRUE(WriteProjectCopy(*scene, saved));
        const QImage inProgram = RenderInProgram(*scene, 0);
        const QImage headless = RenderFrame(saved, 0, files + d.name);
        EXPECT_LE(LargestDifference(inProgram, headless), 2);
        EXPECT_GT(LargestDifference(inProgram, shownBefore), 40) << "the deformation shows";
        if (d.tool == EFreeFormTool::Drag) {
            QTest::mouseMove(canvas, centre + QPoint(20, 20));
            QTest::qWait(20);
            // The canvas stays opaque, its page and the inverting outline
            // over it: grabbed with the window around it, it shows what it
            // drew.
            const QImage drawn = canvas->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
            const QImage composed = canvas->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            EXPECT_LE(LargestDifference(drawn, composed), 2);
            EXPECT_TRUE(frame->grab().save(
                QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-free-form.png")));
        }
    }
    // Undo takes both drags back; the star is as the effect found it.
    ASSERT_EQ(undo.Undo(), 1);
    ASSERT_EQ(undo.Undo(), 1);
    star = scene->GetCurrentObject();
    ASSERT_NE(star, nullptr);
    auto* restored = dynamic_cast<CFreeFormEffect*>(star->GetFormEffect());
    ASSERT_NE(restored, nullptr);
    const std::vector<CFPoint> regular =
        RegularControlGrid(restored->GetRect(), restored->cols, restored->rows, true);
    ASSERT_EQ(restored->points.size(), regular.size());
    for (size_t i = 0; i < regular.size(); ++i) {
        EXPECT_NEAR(restored->points[i].x, regular[i].x, 1e-3f) << i;
        EXPECT_NEAR(restored->points[i].y, regular[i].y, 1e-3f) << i;
    }
    EXPECT_LE(LargestDifference(RenderInProgram(*scene, 0), original), 2);
}

// The image-effect edit tool in the window: Blur picked from the Effect
// menu makes the tool current; held on the star, each tick of the canvas's
// drag timer steps the Blur once and the canvas shows it; the release keys
// it as one undo step, which Edit > Undo takes back. Delete under the tool
// deletes the star.
TEST_F(GlEffectPanel, HoldingTheImageEffectToolStepsTheBlurAsOneUndoStep) {
    CGraph* star = ClickStarAnsweringTiming();
    ASSERT_NE(star, nullptr);
    // The Blur of the Effect menu's image effects (the Painter filters have
    // a Blur of their own).
    QMenu* effectMenu = nullptr;
    ASSERT_NE(EffectMenuAction(*frame, QStringLiteral("Twirl"), &effectMenu), nullptr);
    ASSERT_NE(effectMenu, nullptr);
    QAction* blur = nullptr;
    for (QMenu* family : effectMenu->findChildren<QMenu*>())
        for (QAction* action : family->actions())
            if (action->text() == QStringLiteral("Blur"))
                blur = action;
    ASSERT_NE(blur, nullptr);
    blur->trigger();
    EXPECT_EQ(scene->GetToolManager().GetCurrentTool()->GetId(), kToolImageEffectEdit);
    star = scene->GetCurrentObject();
    ASSERT_NE(star, nullptr);
    ASSERT_EQ(star->GetImageEffect()->GetId(), kBlurEffectId);
    // The Blur's one value: one more for each step, up to 100.
    const auto blurValue = [](CGraph& figure) {
        auto* key = dynamic_cast<CSingleValueParam*>(figure.GetImageEffect()->GetParamKey());
        return key ? key->value : -1.0f;
    };
    const int ticks = 16;
    const float start = blurValue(*star);
    ASSERT_GE(start, 0.0f);
    ASSERT_LE(start + float(ticks), 100.0f);

    CSceneWnd* canvas = frame->Canvas();
    const QPoint centre = FigureCentre(*frame, *scene, *star);
    ASSERT_GE(centre.x(), 0);
    CComandmanger& undo = scene->GetUndoManager();
    const int records = undo.GetUndoStack().GetCount();
    const std::vector<uint8_t> before = FigureBytes(*star);
    const int index = scene->GetCurrentFrame();
    PaintCanvasNow(*canvas);
    const QImage shownBefore = canvas->grabFramebuffer();

    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_TRUE(canvas->DragTimer().isActive());
    EXPECT_EQ(canvas->DragTimer().interval(), CImageEffectEditTool::kStepPeriodMs);
    // The ticks come from the test from here on, one at a time.
    canvas->DragTimer().stop();
    EXPECT_EQ(blurValue(*star), start) << "the press alone steps nothing";
    for (int i = 1; i <= ticks; ++i) {
        ASSERT_TRUE(QMetaObject::invokeMethod(&canvas->DragTimer(), "timeout"));
        EXPECT_EQ(blurValue(*star), start + float(i));
    }
    PaintCanvasNow(*canvas);
    EXPECT_GT(LargestDifference(canvas->grabFramebuffer(), shownBefore), 40)
        << "the canvas shows the stepped blur";
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_FALSE(canvas->DragTimer().isActive());
    star = scene->GetCurrentObject();
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(blurValue(*star), start + float(ticks));
    EXPECT_EQ(undo.GetUndoStack().GetCount(), records + 2) << "one before/after pair";
    EXPECT_TRUE(KeyedAt(*star->GetKeyTracks().GetImageEffectTrack(), index));
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    PaintCanvasNow(*canvas);
    EXPECT_TRUE(frame->grab().save(
        QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-image-fx-tool.png")));

    frame->Commands().Action(kCmdEditUndo)->trigger();
    star = scene->GetCurrentObject();
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(blurValue(*star), start);
    EXPECT_EQ(FigureBytes(*star), before);
    EXPECT_EQ(undo.GetUndoStack().GetCount(), records);

    // Delete, with the tool still current, deletes the selected star.
    const int figures = scene->GetObjectCount();
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_Delete);
    EXPECT_EQ(scene->GetObjectCount(), figures - 1);
    EXPECT_EQ(scene->FindObject(star), -1);
}
