// The objects wizard after a creation tool made a figure: the tool each
// choice makes current, the choice remembered, the two ways to silence it,
// and the key-frame presets it offers.
#include "app/commands/objects_wizard.h"
#include "app_fixture.h"
#include "builtins/builtins.h"
#include "figures/animation/key_track.h"
#include "figures/animation/key_track_set.h"
#include "figures/kinds/graph.h"
#include "scene/key_frame_presets.h"
#include "tools/canvas_input.h"
#include "tools/shape_tools.h"
#include "tools/tool_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include <functional>
#include <memory>
#include <vector>

namespace {

class ObjectsWizard : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        RegisterBuiltins();
        context.objectsWizardSuppressed = false;
        site = std::make_unique<CToolSite>(*scene, context.tools);
        BuildTools(scene->GetToolManager(), *site);
        scene->SetCanvasSize(POINT{400, 300});
        scene->SetFrameRange(0, 60);
        context.tools.offerNextAction = [this] { ShowObjectsWizard(*scene, context); };
        context.runModal = [this](QDialog& dialog) {
            // Noted before the answer is asked for, so cancelled dialogs count as well. Without an
            // answer function the result is 0, the value of QDialog::Rejected.
            shown.push_back(dialog.metaObject()->className());
            return answer ? answer(dialog) : 0;
        };
    }
    void TearDown() override {
        context.objectsWizardSuppressed = false;
        // The tools were built with a reference to the site, so they are removed before the site
        // is destroyed.
        scene->GetToolManager().RemoveAll();
        site.reset();
        CAppTest::TearDown();
    }

    void DragRectangle(POINT from, POINT to) {
        // Selected anew for every drag, since an answered wizard may have made another tool
        // current.
        scene->GetToolManager().SelectToolById(kToolRect);
        CCanvasInput input(*scene);
        CToolEvent event;
        event.x = from.x;
        event.y = from.y;
        event.flags = CToolEvent::kLeftButton;
        input.Press(event);
        event.x = to.x;
        event.y = to.y;
        input.Move(event);
        input.Release(event);
    }

    // Answers the wizard with a choice and the two check boxes, then OK.
    static std::function<int(QDialog&)> Choose(int choice, bool notNextTime = false,
                                               bool neverAsk = false) {
        // Captures by value because the function is called long after Choose has returned. A
        // dialog of another class gets 0, as if it had been cancelled.
        return [=](QDialog& dialog) {
            auto* wizard = qobject_cast<CObjectsWizardDlg*>(&dialog);
            if (!wizard)
                return 0;
            wizard->ChoiceButton(choice)->setChecked(true);
            wizard->NotNextTimeBox()->setChecked(notNextTime);
            wizard->NeverAskBox()->setChecked(neverAsk);
            // No modal loop runs here, so the dialog's own accept has to be called before the
            // matching result is returned.
            wizard->accept();
            return 1;
        };
    }

    int32_t ActingToolId() const {
        CTool* tool = scene->GetToolManager().GetCurrentTool();
        // When the current tool is a group, the id wanted is that of its active member. The caller
        // must make sure that there is a current tool, as neither pointer is checked.
        if (auto* group = dynamic_cast<CToolGroup*>(tool))
            return group->GetActiveMember()->GetId();
        return tool->GetId();
    }

    std::unique_ptr<CToolSite> site;
    std::vector<std::string> shown;
    std::function<int(QDialog&)> answer;
};

} // namespace

TEST_F(ObjectsWizard, ARectangleOffersTheNextActionAndAClickDoesNot) {
    DragRectangle(POINT{20, 20}, POINT{80, 60});
    ASSERT_EQ(scene->GetObjectCount(), 1);
    EXPECT_EQ(shown, std::vector<std::string>{"CObjectsWizardDlg"});
    // One pixel each way, from (300, 200) to (301, 201), counts as a click: no figure is made and
    // the list stays at one dialog.
    DragRectangle(POINT{300, 200}, POINT{301, 201});
    EXPECT_EQ(shown.size(), 1u) << "nothing was created";
}

TEST_F(ObjectsWizard, EachChoiceMakesItsToolCurrentAndIsRemembered) {
    // Choice 2 is left out because it opens a second dialog and needs a figure; it has a test of
    // its own below.
    const std::pair<int, int32_t> cases[] = {
        {0, kToolSelection}, {1, kToolSkirl}, {3, kToolFormEffectEdit}, {4, kToolImageEffectEdit}};
    for (const auto& [choice, tool] : cases) {
        answer = Choose(choice);
        ShowObjectsWizard(*scene, context);
        EXPECT_EQ(ActingToolId(), tool) << choice;
        // Built but never run, so it shows the remembered choice without adding to the list of
        // dialogs.
        CObjectsWizardDlg next(*scene, context);
        EXPECT_EQ(next.GetChoice(), choice) << "the next wizard opens with the last choice";
    }
}

TEST_F(ObjectsWizard, CancelStoresNothingAndRunsNothing) {
    answer = Choose(3);
    ShowObjectsWizard(*scene, context);
    answer = [](QDialog& dialog) {
        auto* wizard = qobject_cast<CObjectsWizardDlg*>(&dialog);
        wizard->ChoiceButton(1)->setChecked(true);
        wizard->NeverAskBox()->setChecked(true);
        wizard->reject();
        return 0;
    };
    // Choice 3 left its own tool current. Starting from the selection tool, the check below would
    // notice if the cancelled choice 1 had run.
    scene->GetToolManager().SelectToolById(kToolSelection);
    ShowObjectsWizard(*scene, context);
    EXPECT_EQ(ActingToolId(), kToolSelection);
    EXPECT_EQ(CObjectsWizardDlg(*scene, context).GetChoice(), 3);
    ShowObjectsWizard(*scene, context);
    EXPECT_EQ(shown.size(), 3u) << "never-ask was cancelled";
}

TEST_F(ObjectsWizard, NotNextTimeLastsTheRunAndNeverAskLastsForGood) {
    answer = Choose(0, true, false);
    ShowObjectsWizard(*scene, context);
    ShowObjectsWizard(*scene, context);
    EXPECT_EQ(shown.size(), 1u);
    context.objectsWizardSuppressed = false; // a restart
    answer = Choose(0, false, true);
    ShowObjectsWizard(*scene, context);
    EXPECT_EQ(shown.size(), 2u);
    // Clearing the flag brought the wizard back the first time but must not do so now, so the
    // never-ask answer has to be kept apart from this flag.
    context.objectsWizardSuppressed = false;
    ShowObjectsWizard(*scene, context);
    EXPECT_EQ(shown.size(), 2u) << "never again, after a restart too";
}

TEST_F(ObjectsWizard, NotNextTimeSilencesOnlyItsOwnProgram) {
    CAppContext other;
    int otherShown = 0;
    other.runModal = [&otherShown](QDialog&) {
        ++otherShown;
        return 0;
    };
    answer = Choose(0, true, false);
    ShowObjectsWizard(*scene, context);
    ShowObjectsWizard(*scene, other);
    // Comes after the other context's run to show that asking there does not lift the silence
    // here.
    ShowObjectsWizard(*scene, context);
    EXPECT_EQ(shown.size(), 1u) << "silenced for the rest of the run";
    EXPECT_EQ(otherShown, 1) << "the other program asks, through its own runner";
    EXPECT_FALSE(other.objectsWizardSuppressed);
}

TEST_F(ObjectsWizard, KeyFrameEffectsNeedAFigureAndOfferTheProgramsPresets) {
    answer = Choose(2);
    ShowObjectsWizard(*scene, context);
    EXPECT_EQ(shown, std::vector<std::string>{"CObjectsWizardDlg"}) << "no figure: nothing opens";

    size_t inCount = 0;
    // Serves two dialogs in turn: the wizard is answered with choice 2, which opens the preset
    // dialog through the same runner. With the wizard shown earlier without a figure, that makes 1
    // + 2 = 3 entries.
    answer = [&](QDialog& dialog) {
        if (auto* presets = qobject_cast<CKeyFramePresetChoiceDlg*>(&dialog)) {
            inCount = size_t(presets->InList()->count());
            presets->accept();
            return 1;
        }
        return Choose(2)(dialog);
    };
    DragRectangle(POINT{20, 20}, POINT{80, 60});
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown.back(), "CKeyFramePresetChoiceDlg");
    EXPECT_EQ(inCount, GetKeyFramePresetMap().Choices(EPresetKind::In).size());
    // The default presets fade the figure in and out: opacity keys.
    CGraph* figure = scene->GetObjectAt(0);
    const CKeyTrack* opacity = figure->GetKeyTracks().GetTrack(CKeyTrackSet::kOpacityTrack);
    ASSERT_NE(opacity, nullptr);
    EXPECT_GE(opacity->GetKeyCount(), 2);
}
