// The transitions' parameter pages on a figure in a scene: a value changed
// on a page reaches the effect and its key track, and the whole change is
// one undo step; the Wipe page shows the controls of its type.
#include "app/panels/transition_pages.h"
#include "effects/core/effect_registry.h"
#include "effects/sfx/rotate_zoom_blur.h"
#include "figures/animation/effect_key_track.h"
#include "figures/animation/key_track_set.h"
#include "figures/kinds/elipse_object.h"
#include "foundation/io/archive.h"
#include "imagefx/dissolve_crack_transitions.h"
#include "imagefx/ripple_effect.h"
#include "imagefx/wipe_transitions.h"
#include "scene/scene_manager.h"
#include "test_support.h"
#include "ui/slider_bar.h"
#include "ui/value_edit.h"
#include "ui_fixture.h"

#include <QComboBox>

#include <functional>
#include <memory>

namespace {

// Holds a scene with one figure and a panel for the pages. Members are destroyed in reverse order,
// so the panel and its pages go before the scene, and the effect registries, saved before SetUp
// attaches the pages, are restored last.
class TransitionPages : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterEffectPages();
        scene.SetFrameRange(0, 40);
        auto figure = std::make_unique<CElipseObject>();
        const RECT rect{0, 0, 40, 30};
        figure->RebuildPath(&rect);
        figure->SetSpan(0, 40);
        scene.AddObject(std::move(figure));
        // Frame 12 lies inside the figure's span of 0 to 40, so a value changed on a page has a
        // frame at which its key can be stored.
        scene.SetCurrentFrame(12, true);
    }

    CGraph& Figure() { return *scene.GetObjectAt(0); }
    // The figure's effect of the kind with its page, a child of the panel.
    CTransitionPage* Page(EEffectKind kind, int id) {
        CEffectParamDlg* dlg = nullptr;
        if (kind == EEffectKind::Image) {
            Figure().SetImageEffect(CreateImageEffect(id), nullptr);
            dlg = Figure().GetImageEffect()->CreateParamDialog(&panel);
        } else {
            Figure().SetFormEffect(CreateFormEffect(id), nullptr);
            dlg = Figure().GetFormEffect()->CreateParamDialog(&panel);
        }
        return dynamic_cast<CTransitionPage*>(dlg);
    }
    // The whole project as bytes, used to compare the state before a change and after its undo.
    // Deselecting first keeps the selection the same for both snapshots.
    std::vector<uint8_t> ProjectBytes() {
        scene.DeselectAll();
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        std::string error;
        EXPECT_TRUE(scene.SerializeProject(ar, error)) << error;
        return file.Detach();
    }
    // A drag of the slider through two values.
    static void Drag(CSliderCtrlEdit* slider, float first, float last) {
        emit slider->Command(slider->ControlId(), kNotifyChangeBegin);
        slider->SetValue(first);
        emit slider->Command(slider->ControlId(), kNotifyChanging);
        slider->SetValue(last);
        emit slider->Command(slider->ControlId(), kNotifyChanging);
        emit slider->Command(slider->ControlId(), kNotifyChangeComplete);
    }

    CScopedEffectPages pages;
    CTempHome home;
    CSceneManager scene{SceneSettingsFiles::Ignore};
    QWidget panel;
};

TEST_F(TransitionPages, AValueChangedOnAPageReachesTheEffectInOneUndoStep) {
    using Value = std::function<float(CGraph&)>;
    struct Case {
        EEffectKind kind;
        int effect;
        int control;
        float value;
        // Fetches the effect from the figure on every call and holds no reference to it, so the
        // reading after an undo comes from whatever effect the figure has then.
        Value read;
    };
    const auto image = [](CGraph& f) { return f.GetImageEffect(); };
    // Each row names the effect, the control on its page, the target value and how to read the
    // result. Rotate and zoom blur share a base class, so the same control and the same reader
    // serve both.
    const Case cases[] = {
        {EEffectKind::Image, kDissolveEffectId, 1278, 90,
         [&](CGraph& f) { return float(dynamic_cast<CDissolveEffect&>(*image(f)).direction); }},
        {EEffectKind::Image, kCrackEffectId, 1134, 120,
         [&](CGraph& f) { return float(dynamic_cast<CCrackEffect&>(*image(f)).radius); }},
        {EEffectKind::Image, kRippleEffectId, 1279, 20,
         [&](CGraph& f) { return float(dynamic_cast<CRippleEffect&>(*image(f)).number); }},
        {EEffectKind::Image, kColorWipeEffectId, 1278, 35,
         [&](CGraph& f) { return dynamic_cast<CColorWipeEffect&>(*image(f)).edge; }},
        {EEffectKind::Image, kWipeEffectId, 1072, 8,
         [&](CGraph& f) { return float(dynamic_cast<CWipeTransition&>(*image(f)).blockSize); }},
        {EEffectKind::Image, kWipeEffectId, 1073, 64,
         [&](CGraph& f) { return dynamic_cast<CWipeTransition&>(*image(f)).Key().value; }},
        {EEffectKind::Form, kRotateBlurEffectId, 1145, 90,
         [](CGraph& f) { return dynamic_cast<CBlurCopiesEffect&>(*f.GetFormEffect()).Degree(); }},
        {EEffectKind::Form, kZoomBlurEffectId, 1145, 200,
         [](CGraph& f) { return dynamic_cast<CBlurCopiesEffect&>(*f.GetFormEffect()).Degree(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        CTransitionPage* page = Page(c.kind, c.effect);
        ASSERT_NE(page, nullptr);
        auto* slider = FindControlAs<CSliderCtrlEdit>(page, c.control);
        ASSERT_NE(slider, nullptr);
        // Taken after the page is made, so that setting up the effect is not counted as part of
        // the change to be undone.
        const bool couldUndo = scene.GetUndoManager().CanUndo();
        const std::vector<uint8_t> before = ProjectBytes();
        const float old = c.read(Figure());
        int changed = 0;
        QObject::connect(page, &CTransitionPage::ParamChanged, [&changed] { ++changed; });

        // Goes through the midpoint between old and new, so the page gets two changing codes
        // within one drag. They must still end up as a single undo step.
        Drag(slider, (old + c.value) / 2, c.value);
        EXPECT_EQ(c.read(Figure()), c.value);
        EXPECT_GE(changed, 1);
        // The key is stored at the current frame.
        CKeyTrackSet& tracks = Figure().GetKeyTracks();
        // Image and form effects keep their keys in separate tracks, so the track is chosen by the
        // kind of the case.
        const CEffectKeyTrack* track = c.kind == EEffectKind::Image ? tracks.GetImageEffectTrack()
                                                                    : tracks.GetFormEffectTrack();
        ASSERT_NE(track, nullptr);
        EXPECT_GE(track->GetKeyCount(), 1);

        ASSERT_TRUE(scene.GetUndoManager().CanUndo());
        scene.GetUndoManager().Undo();
        EXPECT_EQ(ProjectBytes(), before) << "one undo step takes the change back";
        // The undo history must be as it was before the drag. If each changing code had made its
        // own step, one would still be left here.
        EXPECT_EQ(scene.GetUndoManager().CanUndo(), couldUndo);
        EXPECT_EQ(c.read(Figure()), old);
    }
}

TEST_F(TransitionPages, RippleTakesNothingUntilTheSliderIsLetGo) {
    CTransitionPage* page = Page(EEffectKind::Image, kRippleEffectId);
    ASSERT_NE(page, nullptr);
    auto* weight = FindControlAs<CSliderCtrlEdit>(page, 1282);
    auto& effect = dynamic_cast<CRippleEffect&>(*Figure().GetImageEffect());
    emit weight->Command(1282, kNotifyChangeBegin);
    weight->SetValue(150);
    emit weight->Command(1282, kNotifyChanging);
    // During the drag the effect keeps its 70 and no undo step exists; the 150 is taken over only
    // with the complete code. The other pages' tests cannot tell this apart, since their drag
    // always ends with that code.
    EXPECT_EQ(effect.weight, 70);
    EXPECT_FALSE(scene.GetUndoManager().CanUndo());
    emit weight->Command(1282, kNotifyChangeComplete);
    EXPECT_EQ(effect.weight, 150);
    EXPECT_TRUE(scene.GetUndoManager().CanUndo());
}

TEST_F(TransitionPages, ThePageShowsTheEffectAndTheWipeTypeChoosesItsControls) {
    CTransitionPage* page = Page(EEffectKind::Image, kWipeEffectId);
    ASSERT_NE(page, nullptr);
    auto& wipe = dynamic_cast<CWipeTransition&>(*Figure().GetImageEffect());
    // A new page must start from the effect's current key value and not from a default of the
    // slider.
    EXPECT_FLOAT_EQ(FindControlAs<CSliderCtrlEdit>(page, 1073)->GetValue(), wipe.Key().value);
    auto* type = page->findChild<QComboBox*>();
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(type->count(), 6);
    // Asks isHidden and not isVisible: the panel is never shown, so isVisible would be false for
    // every control, whether or not the page hid it.
    const auto shown = [&](int id) { return !FindControl(page, id)->isHidden(); };
    EXPECT_TRUE(shown(1072)) << "Block Size for Random";
    EXPECT_FALSE(shown(1071));
    EXPECT_FALSE(shown(1070));

    // Written straight into the effect, so the page has to be refreshed to learn of it. The value
    // 40 then shows that changing to Line keeps the edge, while going back to Random sets it to 0.
    wipe.edge = 40;
    page->Refresh();
    type->setCurrentIndex(kWipeLine);
    // Qt sends activated only when the user picks an entry; setCurrentIndex does not, so the
    // signal is sent by hand to make the page react.
    emit type->activated(kWipeLine);
    EXPECT_EQ(wipe.type, kWipeLine);
    EXPECT_EQ(wipe.edge, 40);
    EXPECT_FALSE(shown(1072));
    EXPECT_TRUE(shown(1071)) << "Frequency";
    EXPECT_TRUE(shown(1070)) << "Direction for Line change";

    // Back to Random: hard block edges again.
    type->setCurrentIndex(kWipeRandom);
    emit type->activated(kWipeRandom);
    EXPECT_EQ(wipe.type, kWipeRandom);
    EXPECT_EQ(wipe.edge, 0);
    EXPECT_TRUE(shown(1072));
}

} // namespace
