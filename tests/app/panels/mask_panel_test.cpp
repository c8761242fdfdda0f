// The mask tool's option panel driven as a user would on the offscreen
// platform: it shows while the mask tool is current, follows the tool into
// editing after a mask is drawn, lets a new mask be drawn on another figure,
// and deletes points, the whole mask or changes the softness as one undo
// step each.
#include "app/panels/path_tool_panels.h"
#include "app/panels/tool_option_page.h"
#include "app/panels/tool_panel_presenter.h"
#include "app_fixture.h"
#include "figures/decorations/object_attr.h"
#include "figures/editing/figure_edit_state.h"
#include "figures/editing/path_node_edit.h"
#include "figures/kinds/curver_object.h"
#include "panel_clicks.h"
#include "scene/undo_manager.h"
#include "tools/canvas_input.h"
#include "tools/curve_tools.h"
#include "tools/tool_table.h"
#include "ui/picture_button.h"
#include "ui/tool_button_strip.h"
#include "ui/value_edit.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

// Runs the mask tool and its option panel together, without a main window. The fixture wires a
// page, the tools and a presenter that puts the current tool's panel on the page; the tests draw
// masks through the canvas input and press the panel's buttons. Both sides share the tool's edit
// mode, 0 while a mask is drawn and 1 while it is edited, and the panel has to follow it. Results
// are read from the figure's mask path, its softness and the undo stack.
class MaskPanel : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        page.Create(&dock);
        context.toolOptionPage = &page;
        site = std::make_unique<CToolSite>(*scene, context.tools);
        BuildTools(scene->GetToolManager(), *site);
        // Comes last, when the context already points to the page and the tools are in the
        // manager.
        presenter = std::make_unique<CToolPanelPresenter>(*scene, context);
    }
    void TearDown() override {
        // Taken down in the reverse order: the presenter goes before the tools it follows, and the
        // tools go while the site they were built on still exists.
        presenter.reset();
        scene->GetToolManager().RemoveAll();
        CAppTest::TearDown();
    }

    // Adds a closed rectangle of 80 by 60 around the given centre. At (100, 100) it spans 60 to
    // 140 across and 70 to 130 down, so the mask corners used below lie inside it. The scene owns
    // the figure; the reference is only borrowed.
    CCurverObject& AddCurver(float x, float y) {
        CBezierPath path;
        path.SetRelativeNodes({CornerNode(x - 40, y - 30), CornerNode(x + 40, y - 30),
                               CornerNode(x + 40, y + 30), CornerNode(x - 40, y + 30)});
        path.SetClosed(1);
        auto curver = std::make_unique<CCurverObject>(path, 1);
        CCurverObject& added = *curver;
        scene->AddObject(std::move(curver));
        return added;
    }

    // Selecting the tool is what makes the presenter show the panel. The result is null if another
    // panel or none is there.
    CMaskOptionPanel* UseMaskTool() {
        scene->GetToolManager().SelectToolById(kToolMask);
        auto* panel = qobject_cast<CMaskOptionPanel*>(presenter->Panel());
        if (panel)
            panel->show();
        return panel;
    }
    CMaskTool& MaskTool() {
        return dynamic_cast<CMaskTool&>(*scene->GetToolManager().FindTool(kToolMask));
    }

    // Clicks the corners in turn, the last one twice.
    void DrawMask(std::initializer_list<POINT> corners) {
        CCanvasInput input(*scene);
        CToolEvent event;
        for (const POINT& p : corners) {
            event.x = p.x;
            event.y = p.y;
            event.flags = CToolEvent::kLeftButton;
            input.Press(event);
            event.flags = 0;
            input.Release(event);
        }
        // The event still holds the last corner. The double click ends the mask without adding a
        // node: three corners give three nodes.
        input.DoubleClick(event);
    }

    // Counts records, not steps; one step adds two.
    int UndoCount() { return scene->GetUndoManager().GetUndoStack().GetCount(); }

    QWidget dock;
    // Members are destroyed in reverse order, so the page goes before the dock it was created on.
    // A Qt parent that went first would delete its children, which must not happen to a member.
    CToolOptionPage page{*scene};
    std::unique_ptr<CToolSite> site;
    std::unique_ptr<CToolPanelPresenter> presenter;
};

TEST_F(MaskPanel, ASecondMaskIsDrawnAfterTheCreatePenIsChosen) {
    CCurverObject& first = AddCurver(100, 100);
    CCurverObject& second = AddCurver(300, 200);
    scene->SelectOnly(first);
    CMaskOptionPanel* panel = UseMaskTool();
    ASSERT_NE(panel, nullptr) << "the mask tool shows its panel on the page";
    EXPECT_EQ(panel->parentWidget(), &page);
    EXPECT_EQ(panel->GetMode(), 0);

    DrawMask({{70, 80}, {130, 80}, {130, 120}});
    ASSERT_EQ(first.GetMaskPath().GetNodeCount(), 3);
    EXPECT_EQ(MaskTool().GetEditMode(), 1);
    EXPECT_EQ(panel->GetMode(), 1) << "the panel follows the tool into editing";
    EXPECT_TRUE(StripButton(panel->Strip(), CMaskOptionPanel::kModify)->GetCheck());

    scene->SelectOnly(second);
    // Called by hand so that the panel takes in the new selection before its button is pressed.
    panel->OnSceneUpdate();
    // The tool is still in edit mode from the first mask; Create must bring it back to 0 before
    // corners can be drawn on the second figure.
    ClickPanelWidget(StripButton(panel->Strip(), CMaskOptionPanel::kCreate));
    EXPECT_EQ(MaskTool().GetEditMode(), 0);
    DrawMask({{270, 180}, {330, 180}, {330, 220}, {270, 220}});
    EXPECT_EQ(second.GetMaskPath().GetNodeCount(), 4);
    EXPECT_EQ(first.GetMaskPath().GetNodeCount(), 3) << "the first mask stays";
    EXPECT_EQ(panel->GetMode(), 1);

    // Leaving the tool removes the panel.
    scene->GetToolManager().SelectToolById(kToolSelection);
    EXPECT_EQ(presenter->Panel(), nullptr);
}

TEST_F(MaskPanel, DeletionsAndSoftnessAreOneUndoStepEach) {
    CCurverObject& figure = AddCurver(100, 100);
    scene->SelectOnly(figure);
    CMaskOptionPanel* panel = UseMaskTool();
    ASSERT_NE(panel, nullptr);
    DrawMask({{70, 80}, {130, 80}, {130, 120}, {70, 120}});
    ASSERT_EQ(figure.GetMaskPath().GetNodeCount(), 4);
    const int feather = figure.GetObjectAttr().feather;
    // If the softness were 9 from the start, the softness step below would prove nothing.
    ASSERT_NE(feather, 9);

    enum class Action { DeletePoint, Softness, DeleteMask };
    struct Step {
        Action action;
        int nodes;   // mask nodes after the step
        int feather; // the figure's mask softness after the step
    };
    // Each row builds on the one before: four nodes become three, the softness then becomes 9, and
    // deleting the mask removes the nodes but keeps that 9.
    const Step steps[] = {
        {Action::DeletePoint, 3, feather}, {Action::Softness, 3, 9}, {Action::DeleteMask, 0, 9}};
    for (const Step& step : steps) {
        const int undo = UndoCount();
        CGraph& current = *scene->GetCurrentObject();
        switch (step.action) {
        case Action::DeletePoint: {
            CBmpBtn* button = StripButton(panel->Strip(), CMaskOptionPanel::kDeletePoints);
            // The node is selected directly in the editor, so the panel has to be told to update
            // before its delete button can be expected to be enabled.
            SelectNode(current.GetEditState()->maskEditor, 1, false);
            panel->OnSceneUpdate();
            ASSERT_TRUE(button->isEnabled());
            ClickPanelWidget(button);
            break;
        }
        case Action::Softness: {
            auto* edit = FindControlAs<CValueEditCtrl>(panel, CMaskOptionPanel::kSoftnessId);
            ASSERT_NE(edit, nullptr);
            edit->SetValue(step.feather);
            // SetValue only fills the field here; the signal stands for the user finishing the
            // edit.
            emit edit->Command(CMaskOptionPanel::kSoftnessId, kNotifyChangeComplete);
            break;
        }
        case Action::DeleteMask:
            ClickPanelWidget(StripButton(panel->Strip(), CMaskOptionPanel::kDeleteMask));
            break;
        }
        const int at = int(step.action);
        // Fetched anew, so the checks read the figure the scene holds after the step.
        CGraph& after = *scene->GetCurrentObject();
        EXPECT_EQ(after.GetMaskPath().GetNodeCount(), step.nodes) << at;
        EXPECT_EQ(after.GetObjectAttr().feather, step.feather) << at;
        EXPECT_EQ(UndoCount(), undo + 2) << at;
    }

    // Undone in turn, each step gives back what was before it.
    const int before[][2] = {{3, 9}, {3, feather}, {4, feather}};
    for (const auto& [nodes, softness] : before) {
        // The first undo brings back three nodes with softness 9, the second the old softness, the
        // third the fourth node.
        ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
        CGraph& restored = *scene->GetObjectAt(0);
        EXPECT_EQ(restored.GetMaskPath().GetNodeCount(), nodes);
        EXPECT_EQ(restored.GetObjectAttr().feather, softness);
    }
}

} // namespace
