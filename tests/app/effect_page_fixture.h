// The fixture of the effect page tests: the attribute panel showing its
// form effect page, and the one figure the tests put their effect on, a
// star of radius 40 at (120, 80) shown from frame 0 to 60.
#pragma once

#include "app/panels/attribute_panel.h"
#include "app/panels/effect_panel.h"
#include "app_fixture.h"
#include "effects/core/form_effect.h"
#include "figures/animation/key_mode.h"
#include "figures/kinds/star_object.h"
#include "scene/undo_manager.h"

#include <memory>
#include <utility>

// The star the effect page tests put their effect on, added to the scene.
inline CGraph& AddEffectStar(CSceneManager& scene) {
    auto star = std::make_unique<CStarObject>();
    star->radius = 40;
    star->SetStarParams(0.5f, 5, 0.2f, 10.0f, 1);
    star->SetSpan(0, 60);
    star->GetTransform().position = CFPoint(120, 80);
    CGraph& added = *star;
    scene.AddObject(std::move(star));
    return added;
}

class CFormEffectPageTest : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        RegisterEffectPages();
        scene->SetFrameRange(0, 100);
        panel = std::make_unique<CAttributePanel>(*scene, nullptr);
        panel->resize(320, 900);
        panel->ShowPage(EAttributePage::FormEffect);
        panel->show();
    }
    void TearDown() override {
        panel.reset();
        CAppTest::TearDown();
    }
    // The star carrying the effect, keyed at frame 0, current and selected,
    // with no undo steps behind it.
    CGraph& AddStar(std::unique_ptr<CFormEffect> effect) {
        CGraph& added = AddEffectStar(*scene);
        added.SetFormEffect(std::move(effect), nullptr);
        added.PostLoad();
        added.ApplyKeys(0, KeyMode::Record);
        scene->SelectOnly(added);
        scene->NotifyObservers(kHintProject);
        scene->GetUndoManager().ClearAll();
        return added;
    }
    // The page the panel shows.
    CEffectParamDialog* ShownPage() const { return panel->FormEffectPage()->ParamDialog(); }
    // Steps: each is a before and an after record.
    int UndoCount() const { return scene->GetUndoManager().GetUndoStack().GetCount() / 2; }

    std::unique_ptr<CAttributePanel> panel;
};
