// A user's gestures on every figure kind: the transform handles' drags, the
// mask outline, and each kind's own editor, replayed without a window.
#include "builtins/builtins.h"
#include "edit_test_scene.h"
#include "figures/editing/figure_edit_state.h"
#include "figures/editing/tool_settings.h"
#include "figures/kinds/compound_object.h"
#include "figures/kinds/curver_object.h"
#include "figures/kinds/elipse_object.h"
#include "figures/kinds/figure_text_object.h"
#include "figures/kinds/scene_services.h"
#include "figures/kinds/star_object.h"
#include "figures/kinds/text_object.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

CBezierNode Corner(float x, float y) {
    return CBezierNode{{x, y}, {x, y}, {x, y}, 0, 0};
}

// Centred on its own origin, so the figure's position is also the middle of its outline.
std::unique_ptr<CGraph> MakeCurver() {
    CBezierPath path;
    path.SetRelativeNodes({Corner(-20, -10), Corner(20, -10), Corner(20, 10), Corner(-20, 10)});
    path.SetClosed(1);
    return std::make_unique<CCurverObject>(path, 1);
}

std::unique_ptr<CGraph> MakeElipse() {
    auto e = std::make_unique<CElipseObject>();
    const RECT r{-20, -10, 20, 10};
    // Gives the ellipse the same 40 x 20 box as the Curver above.
    e->RebuildPath(&r);
    return e;
}

std::unique_ptr<CGraph> MakeStar() {
    auto s = std::make_unique<CStarObject>();
    s->radius = 15;
    s->SetStarParams(0.5f, 5, 0, 0, 1);
    return s;
}

std::unique_ptr<CGraph> MakeText() {
    auto t = std::make_unique<CTextObject>();
    CTextAttrib attrib;
    // Reads the text's present attributes first, so that writing them back changes just the
    // arrangement and the baseline.
    t->GetTextAttrib(attrib);
    attrib.arrangement = kArrangeCurve;
    attrib.baseline = {Corner(-30, 0), Corner(30, 0)};
    t->SetTextAttrib(attrib);
    return t;
}

// Four points, the last repeating the first to close the outline. The spare point matters for the
// deletion test: one can go and three remain.
CFigureTextSegment Triangle() {
    CFigureTextSegment s;
    for (const CFPoint& p :
         {CFPoint{-10, -10}, CFPoint{10, -10}, CFPoint{0, 10}, CFPoint{-10, -10}}) {
        CFigureTextPoint point;
        point.pos = p;
        s.push_back(point);
    }
    return s;
}

std::unique_ptr<CGraph> MakeFigureText() {
    auto f = std::make_unique<CFigureTextObject>();
    f->SetOutline({Triangle()});
    return f;
}

std::unique_ptr<CGraph> MakeCompound() {
    auto g = std::make_unique<CCompoundObject>();
    std::vector<std::unique_ptr<CGraph>> children;
    children.push_back(MakeCurver());
    children.push_back(MakeStar());
    // The children are handed over; the vector is left without them.
    g->SetChildren(std::move(children));
    return g;
}

struct Kind {
    // Must equal the figure's GetTypeName() to the letter, lower-case "star" included, because the
    // gesture test asserts it.
    const char* name;
    std::function<std::unique_ptr<CGraph>()> make;
};

const Kind kKinds[] = {
    {"Curver", MakeCurver}, {"Elipse", MakeElipse},          {"star", MakeStar},
    {"Text", MakeText},     {"Figure Text", MakeFigureText}, {"Compound", MakeCompound},
};

class EveryKind : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltins(); }
    // A new scene for each test, so the undo log starts empty and its size can be checked as an
    // absolute number.
    CEditTestScene scene;
};

// A drag from one canvas point to another through two moves.
void Drag(CFigureEditState& state, FigureDragKind kind, int handle, POINT from, POINT to) {
    // The stop halfway shows that moves are measured from the press and do not add up: from (100,
    // 100) by way of (115, 95) to (130, 90) must shift the figure by (30, -10), not by the sum of
    // both offsets.
    state.BeginFigureDrag(kind, handle, from);
    state.MoveFigureDrag(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2});
    state.MoveFigureDrag(to);
    state.EndFigureDrag();
}

// Rounds toward zero, which puts a press less than one pixel from the handle on either axis.
POINT Truncated(const CFPoint& p) {
    return POINT{int(p.x), int(p.y)};
}

} // namespace

TEST_F(EveryKind, TheTransformHandlesMoveTurnAndScaleIt) {
    for (const Kind& kind : kKinds) {
        std::unique_ptr<CGraph> figure = kind.make();
        ASSERT_EQ(figure->GetTypeName(), kind.name);
        figure->GetTransform().position = CFPoint(100, 100);
        CFigureEditState& state = *figure->GetEditState();

        Drag(state, FigureDragKind::Move, -1, POINT{100, 100}, POINT{130, 90});
        EXPECT_FLOAT_EQ(figure->GetTransform().position.x, 130) << kind.name;
        EXPECT_FLOAT_EQ(figure->GetTransform().position.y, 90) << kind.name;

        CFPoint handles[kHandlePointCount];
        state.GetAllHandlePoints(handles, CViewTransform{});
        const float width = handles[1].x - handles[0].x;
        // Handle 2 is the bottom right corner. It is pulled 20 pixels to the right at the same
        // height, and the width must grow by more than 5, a loose bound that suits kinds with
        // quite different outlines.
        Drag(state, FigureDragKind::Scale, 2, Truncated(handles[2]),
             POINT{int(handles[2].x) + 20, int(handles[2].y)});
        state.GetAllHandlePoints(handles, CViewTransform{});
        EXPECT_GT(handles[1].x - handles[0].x, width + 5) << kind.name;

        // Read after the scale drag, which may have moved the figure. The mouse then goes from 40
        // right of this point to 40 right and 40 below, an eighth of a turn. The check takes the
        // absolute angle, so it does not fix the sign.
        const CFPoint centre = figure->GetTransform().position + figure->GetTransform().pivot;
        Drag(state, FigureDragKind::Rotate, 4, POINT{int(centre.x) + 40, int(centre.y)},
             POINT{int(centre.x) + 40, int(centre.y) + 40});
        EXPECT_GT(std::abs(figure->GetTransform().angle), 10.0f) << kind.name;
        EXPECT_EQ(scene.undo.size() % 2, 0u) << kind.name;
    }
    // Three drags per kind, each logging one "before" and one "after", make 6. A compound must not
    // add entries for its children, or the total would be higher.
    EXPECT_EQ(scene.undo.size(), 6u * std::size(kKinds));
}

TEST_F(EveryKind, ItsMaskOutlineIsEditedOnTheCanvas) {
    for (const Kind& kind : kKinds) {
        std::unique_ptr<CGraph> figure = kind.make();
        figure->GetTransform().position = CFPoint(50, 50);
        CBezierPath mask;
        mask.SetRelativeNodes({Corner(-10, -10), Corner(10, -10), Corner(0, 10)});
        mask.SetClosed(1);
        figure->SetPath(mask);
        CFigureEditState& state = *figure->GetEditState();
        // Copies the mask into the editor in canvas coordinates. Until ApplyMaskPath runs, the
        // edits below are made to this copy.
        state.LoadMaskPath(false);
        state.maskEditor.SetEditMode(1);
        // The node at (10, -10) sits at (60, 40) on the canvas.
        state.maskEditor.Press({{60, 40}, {}});
        state.maskEditor.Move({{70, 35}, {}});
        state.maskEditor.Release({{70, 35}, {}});
        state.ApplyMaskPath();
        // The canvas drag of (10, -5) arrives unchanged in object space because the figure is
        // neither turned nor scaled: (10, -10) becomes (20, -15).
        const CBezierNode& node = figure->GetMaskPath().nodes[1];
        EXPECT_NEAR(node.anchor.x, 20, 1e-3f) << kind.name;
        EXPECT_NEAR(node.anchor.y, -15, 1e-3f) << kind.name;
    }
}

TEST_F(EveryKind, ATextBaselineDragLaysTheTextOutAgain) {
    std::unique_ptr<CGraph> figure = MakeText();
    // A cast to a reference throws if the factory made another type, so no null check is needed.
    auto& text = dynamic_cast<CTextObject&>(*figure);
    text.GetTransform().position = CFPoint(100, 100);
    CFigureEditState& state = *text.GetEditState();
    state.LoadTextPath(false);
    state.baselineEditor.SetEditMode(1);
    // The baseline's second node (30, 0) is at (130, 100) on the canvas. Dragging it up by 20 must
    // give an anchor y of -20 in the text's attributes.
    state.baselineEditor.Press({{130, 100}, {}});
    state.baselineEditor.Move({{130, 80}, {}});
    state.baselineEditor.Release({{130, 80}, {}});
    state.ApplyTextPath();
    // Stops here if a node was lost, before the next line indexes the second one.
    ASSERT_EQ(text.GetTextAttrib().baseline.size(), 2u);
    EXPECT_NEAR(text.GetTextAttrib().baseline[1].anchor.y, -20, 1e-3f);
}

TEST_F(EveryKind, FigureTextPointsAreDraggedAndDeletedThroughTheState) {
    std::unique_ptr<CGraph> figure = MakeFigureText();
    auto& text = dynamic_cast<CFigureTextObject&>(*figure);
    text.GetTransform().position = CFPoint(100, 100);
    CFigureEditState& state = *text.GetEditState();
    state.LoadFigureTextPoints();
    // The edit mode lives in the scene's tool settings, not in the point editor, so it is chosen
    // before the press.
    GetScene().GetToolSettings().figureTextEditMode = kFigureTextModify;
    // Point 1 (10, -10) is at (110, 90) on the canvas.
    state.pointEditor.Press({{110, 90}, {}}, text.GetTransform());
    state.pointEditor.Move({{120, 95}, {}}, text.GetTransform());
    state.pointEditor.Release({{120, 95}, {}}, text.GetTransform());
    state.ApplyFigureTextPoints();
    EXPECT_EQ(text.GetOutline()[0][1].pos, (CFPoint{20, -5}));
    // The dragged point stays selected after the release, and this selection is what the deletion
    // below acts on.
    EXPECT_EQ(text.GetOutline()[0][1].selected, 1);
    // Deleting asks for the scene's current figure; the segment keeps 3.
    EXPECT_EQ(state.CanDeleteFigureTextPoints(), 0);
    scene.current = &text;
    EXPECT_EQ(state.CanDeleteFigureTextPoints(), 1);
    // The segment goes from four points to three, after which no further deletion is offered.
    state.DeleteFigureTextPoints();
    EXPECT_EQ(text.GetOutline()[0].size(), 3u);
    EXPECT_EQ(state.CanDeleteFigureTextPoints(), 0);
}
