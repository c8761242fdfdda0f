// A selected figure's on-canvas editors show the figure as it is: selecting
// it loads them, and so does every way a selected figure comes back (undo,
// redo, opening a project, ungrouping).
#include "builtins/builtins.h"
#include "figures/animation/key_mode.h"
#include "figures/editing/figure_edit_state.h"
#include "figures/editing/path_node_edit.h"
#include "figures/kinds/compound_object.h"
#include "figures/kinds/curver_object.h"
#include "figures/kinds/star_object.h"
#include "figures/kinds/text_object.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/geometry/transform.h"
#include "foundation/io/archive.h"
#include "scene/scene_manager.h"
#include "scene/undo_commands.h"
#include "scene/undo_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

CBezierNode Corner(float x, float y) {
    return CBezierNode{{x, y}, {x, y}, {x, y}, 0, 0};
}

const CBezierNodeArray kSquare = {Corner(-30, -20), Corner(30, -20), Corner(30, 20),
                                  Corner(-30, 20)};
const CBezierNodeArray kMask = {Corner(-10, -10), Corner(10, -10), Corner(0, 10)};

std::unique_ptr<CCurverObject> MakeCurver(float x, float y) {
    CBezierPath path;
    path.SetRelativeNodes(kSquare);
    path.SetClosed(1);
    auto curver = std::make_unique<CCurverObject>(path, 1);
    CTransform2D& t = curver->GetTransform();
    t.position = CFPoint(x, y);
    t.angle = 20;
    t.scale = CFPoint(1.5f, 0.5f);
    CBezierPath mask;
    mask.SetRelativeNodes(kMask);
    curver->SetPath(mask);
    curver->SetSpan(0, 50);
    return curver;
}

// The anchors of nodes, mapped from the figure's object space to the
// canvas as its editors hold them.
std::vector<CFPoint> OnCanvas(CGraph& figure, const CBezierNodeArray& nodes) {
    CMatrix3 screen;
    figure.GetTransform().BuildScreenMatrix(screen, CViewTransform{});
    std::vector<CFPoint> out;
    for (const CBezierNode& node : nodes)
        out.push_back(screen.MapPoint(node.anchor));
    return out;
}

std::vector<CFPoint> Anchors(const CBezierPath& path) {
    std::vector<CFPoint> out;
    for (int i = 0; i < path.GetNodeCount(); ++i)
        out.push_back(path.nodes[size_t(i)].anchor);
    return out;
}

std::string Str(const std::vector<CFPoint>& points) {
    std::string s;
    for (const CFPoint& p : points)
        s += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
    return s;
}

::testing::AssertionResult Near(const std::vector<CFPoint>& got, const std::vector<CFPoint>& want) {
    bool same = got.size() == want.size();
    for (size_t i = 0; same && i < got.size(); ++i)
        same = std::abs(got[i].x - want[i].x) < 1e-2f && std::abs(got[i].y - want[i].y) < 1e-2f;
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << Str(got) << "want " << Str(want);
}

// The outline and mask editors of a Curver hold its first contour and its
// mask under its present transform.
void ExpectCurverEditorsLoaded(CGraph& figure, const std::string& where) {
    ASSERT_TRUE(figure.outline && !figure.outline->contours.empty()) << where;
    CFigureEditState& state = *figure.GetEditState();
    EXPECT_TRUE(Near(Anchors(state.outlineEditor),
                     OnCanvas(figure, figure.outline->contours.front()->nodes)))
        << where;
    EXPECT_TRUE(Near(Anchors(state.maskEditor), OnCanvas(figure, figure.GetMaskPath().nodes)))
        << where;
}

class SelectedEditors : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltins(); }

    CGraph& AddSelectedCurver(float x, float y) {
        auto curver = MakeCurver(x, y);
        CGraph& added = *curver;
        scene.AddObject(std::move(curver));
        scene.SelectOnly(added);
        return added;
    }

    CTempHome home;
    CSceneManager scene{SceneSettingsFiles::Ignore};
};

} // namespace

TEST_F(SelectedEditors, SelectingAFigureLoadsTheEditorsOfItsKind) {
    struct Case {
        std::string what;
        std::function<std::unique_ptr<CGraph>()> make;
        int flag;
        bool outline;  // the outline editor takes the first contour
        bool baseline; // the baseline editor takes the Text's baseline
    };
    const auto star = [] {
        auto figure = std::make_unique<CStarObject>();
        figure->radius = 20;
        figure->SetStarParams(0.5f, 5, 0.0f, 0.0f, 1);
        figure->GetTransform().position = CFPoint(60, 40);
        CBezierPath mask;
        mask.SetRelativeNodes(kMask);
        figure->SetPath(mask);
        return std::unique_ptr<CGraph>(std::move(figure));
    };
    const auto text = [] {
        auto figure = std::make_unique<CTextObject>();
        CTextAttrib attrib;
        figure->GetTextAttrib(attrib);
        attrib.arrangement = kArrangeCurve;
        attrib.baseline = {Corner(-50, 0), Corner(50, 0)};
        figure->SetTextAttrib(attrib);
        figure->GetTransform().position = CFPoint(120, 90);
        CBezierPath mask;
        mask.SetRelativeNodes(kMask);
        figure->SetPath(mask);
        return std::unique_ptr<CGraph>(std::move(figure));
    };
    const auto curver = [] { return std::unique_ptr<CGraph>(MakeCurver(100, 70)); };
    const std::vector<Case> cases = {
        {"Curver selected", curver, 1, true, false},
        {"Curver deselected", curver, 0, false, false},
        // A Curver's descendant is not edited as an outline.
        {"star selected", star, 1, false, false},
        {"Text selected", text, 1, false, true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CGraph> figure = c.make();
        CFigureEditState& state = *figure->GetEditState();
        // Editors holding nothing of the figure.
        state.outlineEditor.Reset();
        state.maskEditor.Reset();
        state.baselineEditor.Reset();

        figure->SetSelected(c.flag);

        EXPECT_EQ(figure->IsSelected(), c.flag) << c.what;
        if (c.outline)
            EXPECT_TRUE(Near(Anchors(state.outlineEditor),
                             OnCanvas(*figure, figure->outline->contours.front()->nodes)))
                << c.what;
        else
            EXPECT_EQ(state.outlineEditor.GetNodeCount(), 0) << c.what;
        if (c.flag)
            EXPECT_TRUE(Near(Anchors(state.maskEditor), OnCanvas(*figure, kMask))) << c.what;
        else
            EXPECT_EQ(state.maskEditor.GetNodeCount(), 0) << c.what;
        if (c.baseline) {
            const auto* t = dynamic_cast<const CTextObject*>(figure.get());
            ASSERT_NE(t, nullptr);
            EXPECT_TRUE(
                Near(Anchors(state.baselineEditor), OnCanvas(*figure, t->GetTextAttrib().baseline)))
                << c.what;
        } else {
            EXPECT_EQ(state.baselineEditor.GetNodeCount(), 0) << c.what;
        }
    }
}

// A node drag of the curve tool, undone and redone: each time the figure is
// rebuilt from its record, and the editors show the outline it got.
TEST_F(SelectedEditors, UndoAndRedoOfANodeDragShowTheRestoredNodes) {
    CGraph& curver = AddSelectedCurver(100, 70);
    CComandmanger& undo = scene.GetUndoManager();
    undo.ClearAll();
    // As the curve tool's press does: the outline into the editor, a record.
    CFigureEditState& state = *curver.GetEditState();
    state.LoadCurverPath(false);
    scene.RecordObjectChange(curver, 0, 0);
    const CFPoint to = OnCanvas(curver, {Corner(60, 45)}).front();
    MoveNode(state.outlineEditor, 2, to.x, to.y);
    state.ApplyCurverPath();
    scene.RecordObjectChange(curver, 1, 0);
    const CBezierNodeArray moved = curver.outline->contours.front()->nodes;
    ASSERT_EQ(moved.size(), kSquare.size());

    ASSERT_EQ(undo.Undo(), 1);
    CGraph& before = *scene.GetObjectAt(0);
    ASSERT_NE(&before, &curver);
    EXPECT_NEAR(before.outline->contours.front()->nodes[2].anchor.x, 30, 1e-3f);
    ExpectCurverEditorsLoaded(before, "undo");

    ASSERT_EQ(undo.Redo(), 1);
    CGraph& after = *scene.GetObjectAt(0);
    EXPECT_NEAR(after.outline->contours.front()->nodes[2].anchor.x, moved[2].anchor.x, 1e-3f);
    ExpectCurverEditorsLoaded(after, "redo");
}

// Redoing the creation of a curve brings it back selected, with its nodes.
TEST_F(SelectedEditors, RedoOfAnAddedCurveShowsItsNodes) {
    CComandmanger& undo = scene.GetUndoManager();
    undo.ClearAll();
    CGraph& curver = AddSelectedCurver(90, 60);
    CObjectListCmd(scene, curver);
    ASSERT_EQ(undo.Undo(), 1);
    ASSERT_EQ(scene.GetObjectCount(), 0);
    ASSERT_EQ(undo.Redo(), 1);
    ASSERT_EQ(scene.GetObjectCount(), 1);
    CGraph& back = *scene.GetObjectAt(0);
    EXPECT_EQ(back.IsSelected(), 1);
    ExpectCurverEditorsLoaded(back, "redo");
}

TEST_F(SelectedEditors, AnOpenedProjectShowsTheNodesOfItsSelectedCurve) {
    AddSelectedCurver(80, 50);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        std::string error;
        ASSERT_TRUE(scene.SerializeProject(ar, error)) << error;
    }
    const std::vector<uint8_t> bytes = file.Detach();
    CMemFile in(bytes.data(), bytes.size());
    CArchive ar(&in, CArchive::load);
    std::string error;
    ASSERT_TRUE(scene.SerializeProject(ar, error)) << error;
    ASSERT_EQ(scene.GetObjectCount(), 1);
    CGraph& opened = *scene.GetObjectAt(0);
    EXPECT_EQ(opened.IsSelected(), 1);
    ExpectCurverEditorsLoaded(opened, "open");
}

// Ungrouping places the children as the group showed them; the selected
// ones show their nodes at their new places.
TEST_F(SelectedEditors, UngroupedCurvesShowTheirNodesWhereTheyNowStand) {
    scene.SetCanvasSize(POINT{320, 240});
    CGraph& a = AddSelectedCurver(80, 60);
    CGraph& b = AddSelectedCurver(200, 120);
    a.SetSelected(1);
    scene.GroupSelection();
    ASSERT_EQ(scene.GetObjectCount(), 1);
    CGraph* group = scene.GetObjectAt(0);
    group->GetTransform().position.x += 40;
    group->GetTransform().angle = 15;
    scene.SelectOnly(*group);
    scene.UngroupCurrentObject();
    ASSERT_EQ(scene.GetObjectCount(), 2);
    for (CGraph* child : {&a, &b}) {
        ASSERT_EQ(child->IsSelected(), 1);
        ExpectCurverEditorsLoaded(*child, "ungroup");
    }
}

// Keys stored from a figure that moved: its mask editor moves with it.
TEST_F(SelectedEditors, StoringKeysBringsTheMaskEditorToTheFigure) {
    CGraph& curver = AddSelectedCurver(100, 70);
    curver.GetTransform().position = CFPoint(140, 90);
    curver.GetTransform().angle = 45;
    curver.ApplyKeys(scene.GetCurrentFrame(), KeyMode::Record);
    EXPECT_TRUE(Near(Anchors(curver.GetEditState()->maskEditor),
                     OnCanvas(curver, curver.GetMaskPath().nodes)));
}

// A move recorded as the arrow keys record it (the transforms before and
// after), undone and redone: the editors follow the figure each time.
TEST_F(SelectedEditors, UndoAndRedoOfAMoveTakeTheEditorsAlong) {
    CGraph& curver = AddSelectedCurver(100, 70);
    CComandmanger& undo = scene.GetUndoManager();
    undo.ClearAll();
    const int frame = scene.GetCurrentFrame();
    CAlignCmd(scene, {0}, false);
    curver.GetTransform().position.x += 30;
    curver.ApplyKeys(frame, KeyMode::Record);
    CAlignCmd(scene, {0}, true);
    // Shown where it went.
    curver.SetSelected(1);

    ASSERT_EQ(undo.Undo(), 1);
    EXPECT_FLOAT_EQ(curver.GetTransform().position.x, 100);
    ExpectCurverEditorsLoaded(curver, "undo");
    ASSERT_EQ(undo.Redo(), 1);
    EXPECT_FLOAT_EQ(curver.GetTransform().position.x, 130);
    ExpectCurverEditorsLoaded(curver, "redo");
}
