// The control maker of the simulated control tool without a window: its
// tool bar tips, the hit test of a control's handles, placing a control with
// the tool, moving and sizing one by its handles, writing the panel's item
// into the figure, and the animation of a control over frames.
#include "app/simctl/sim_control_maker.h"
#include "app/simctl/sim_control_window.h"
#include "builtins/builtins.h"
#include "figure_bytes.h"
#include "scene/scene_manager.h"
#include "scene/undo_manager.h"
#include "simctl/sim_common_kinds.h"
#include "simctl/sim_control_registry.h"
#include "simctl/sim_standard_kinds.h"
#include "tools/sim_control_tool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Each test gets its own scene, tool site and view. Figures added through AddControl leave no undo
// records, so the records counted later come from the maker or the tool alone.
class SimControlMaker : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterBuiltins();
        // Thirty frames match the default end of a figure made by AddControl, so a figure over its
        // default span fits the scene exactly.
        scene.EnsureFrameCount(30);
    }

    // A control figure of the kind over the frames [start, end), selected
    // alone, its picture taken.
    CSimControlObject& AddControl(unsigned kind, const RECT& rect, int start = 0, int end = 30) {
        // The reference is taken before the pointer is moved into the scene; moving a unique_ptr
        // leaves the object at its address, so the reference stays good while the scene keeps that
        // object. The item and its rect are set before the picture is taken. Selecting last makes
        // the figure the one a maker built afterwards picks up.
        auto figure = std::make_unique<CSimControlObject>();
        std::unique_ptr<CSimControlItem> item = GetSimControlRegistry().Create(kind);
        item->rect = rect;
        figure->SetItem(std::move(item));
        figure->SetSpan(start, end);
        CSimControlObject& added = *figure;
        scene.AddObject(std::move(figure));
        CaptureSimControl(added, true);
        scene.SelectOnly(added);
        return added;
    }

    // The event carries the fixture's own view, not the one of the tool site, so a zoom set on
    // site.View() does not change how these points are read. The left button flag is set for moves
    // and releases too.
    CToolEvent At(int x, int y) const {
        CToolEvent event;
        event.x = x;
        event.y = y;
        event.flags = CToolEvent::kLeftButton;
        event.view = view;
        return event;
    }
    // The stop half way checks that a drag is measured from its start: moves that added up
    // wrongly, or wrote an undo record each, would show in the results. A failed ASSERT_TRUE
    // leaves only this function, and the calling test runs on.
    void Drag(CTool& tool, POINT from, POINT to) {
        ASSERT_TRUE(tool.OnButtonDown(At(from.x, from.y)));
        tool.OnMouseMove(At((from.x + to.x) / 2, (from.y + to.y) / 2));
        tool.OnMouseMove(At(to.x, to.y));
        tool.OnButtonUp(At(to.x, to.y));
    }
    // This counts records, not undo steps. A changed figure leaves two records, before and after,
    // which a single Undo() takes back together.
    int UndoRecords() { return scene.GetUndoManager().GetUndoStack().GetCount(); }

    // The site is built from the scene and the services, so both must stay declared before it.
    CSceneManager scene{SceneSettingsFiles::Ignore};
    CToolServices services;
    CToolSite site{scene, services};
    CViewTransform view;
};

} // namespace

TEST_F(SimControlMaker, ToolBarTipsNameTheKinds) {
    // The last two commands belong to no control kind and must give an empty tip.
    const std::pair<int, std::string> cases[] = {
        {174, "Click to Select,drag handles to move and scale simulate control object"},
        {3232, "Progress"},
        {175, "Button"},
        {3240, "Horizontal Scroll"},
        {3246, "Month Calendar"},
        {18, ""},
        {4000, ""},
    };
    for (const auto& [command, tip] : cases)
        EXPECT_EQ(SimControlButtonTip(command), tip) << command;
}

TEST_F(SimControlMaker, HandlesAreHitWithinFourPixelsThenTheInsideThenNothing) {
    const RECT bounds{10, 20, 110, 70};
    const struct {
        POINT point;
        int code;
        // Handles 0 to 3 are the corners, clockwise from the top left; 4 to 7 are the middles of
        // the top, right, bottom and left sides. Code 13 goes with a handle, 15 with the inside
        // and 10 with a miss, the last two with handle -1. The reach of four pixels is inclusive:
        // (114, 74) is 4 off the corner (110, 70) both ways and hits, while (15, 25) is 5 off (10,
        // 20) and counts as inside.
        int handle;
    } cases[] = {
        {{10, 20}, 13, 0},  {{110, 20}, 13, 1},  {{114, 74}, 13, 2}, {{6, 70}, 13, 3},
        {{60, 16}, 13, 4},  {{110, 45}, 13, 5},  {{60, 70}, 13, 6},  {{10, 45}, 13, 7},
        {{15, 25}, 15, -1}, {{60, 45}, 15, -1},  {{5, 45}, 10, -1},  {{120, 45}, 10, -1},
        {{60, 80}, 10, -1}, {{115, 25}, 10, -1},
    };
    for (const auto& c : cases) {
        const CSimControlHit hit = HitTestControl(bounds, c.point);
        EXPECT_EQ(hit.code, c.code) << c.point.x << "," << c.point.y;
        EXPECT_EQ(hit.handle, c.handle) << c.point.x << "," << c.point.y;
    }
}

TEST_F(SimControlMaker, AControlFigureMadeCurrentIsFollowedInSelectMode) {
    CSimControlMaker maker(scene, nullptr);
    EXPECT_TRUE(maker.IsSelectMode());
    EXPECT_EQ(maker.GetItem(), nullptr) << "no control figure is current";
    CSimControlObject& button = AddControl(kSimButton, RECT{40, 50, 140, 80});
    button.GetItem()->caption = "Press";
    // The caption is set first, because the maker takes a copy of the item at this call and
    // "Press" has to be in it.
    maker.FollowCurrentFigure();
    ASSERT_NE(maker.GetItem(), nullptr);
    EXPECT_EQ(maker.GetItem()->GetKind(), kSimButton);
    EXPECT_EQ(maker.GetItem()->caption, "Press");
    // Since the item is a copy, edits to it reach the figure only through ApplyToFigure().
    EXPECT_NE(maker.GetItem(), button.GetItem()) << "a copy, not the figure's own";
}

// Applying is one undo step: undo gives the figure its bytes back.
TEST_F(SimControlMaker, ApplyingWritesTheItemIntoTheFigureAsOneUndoStep) {
    CSimControlObject& button = AddControl(kSimButton, RECT{40, 50, 140, 80});
    // The maker is built after the figure is selected and so holds its item at once; the edits
    // below need no FollowCurrentFigure().
    CSimControlMaker maker(scene, nullptr);
    const std::vector<uint8_t> before = FigureBytes(button);
    const int width = button.picture ? button.picture->Width() : 0;
    maker.GetItem()->caption = "Go";
    // Moving the right edge from 140 to 240 widens the control from 100 to 200, hence the picture
    // 100 wider than before.
    maker.GetItem()->rect.right = 240;
    ASSERT_TRUE(maker.ApplyToFigure());
    EXPECT_EQ(button.GetItem()->caption, "Go");
    ASSERT_NE(button.picture, nullptr);
    EXPECT_EQ(button.picture->Width(), width + 100) << "the picture taken again at the new size";
    EXPECT_EQ(UndoRecords(), 2) << "one before/after pair";
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    EXPECT_FALSE(scene.GetUndoManager().CanUndo());
    // The figure is fetched from the scene again instead of through the old reference, so the
    // check does not depend on undo keeping the same object.
    EXPECT_EQ(FigureBytes(*scene.GetObjectAt(0)), before);
}

// A kind chosen for placing is not written into the selected figure.
TEST_F(SimControlMaker, AKindChosenForPlacingLeavesTheSelectedFigureAlone) {
    CSimControlObject& button = AddControl(kSimButton, RECT{40, 50, 140, 80});
    CSimControlMaker maker(scene, nullptr);
    const std::vector<uint8_t> before = FigureBytes(button);
    maker.SelectKind(kSimEdit);
    EXPECT_FALSE(maker.IsSelectMode());
    ASSERT_NE(maker.GetItem(), nullptr);
    EXPECT_EQ(maker.GetItem()->GetKind(), kSimEdit);
    // A value is changed first so that the item differs from the figure in more than its kind; the
    // unchanged bytes below then show that nothing was written.
    maker.GetItem()->staticEdge = 1;
    EXPECT_FALSE(maker.ApplyToFigure());
    EXPECT_EQ(button.GetItem()->GetKind(), kSimButton);
    EXPECT_EQ(FigureBytes(button), before);
    EXPECT_EQ(UndoRecords(), 0);
    // The same kind again keeps the values set.
    maker.SelectKind(kSimEdit);
    // A fresh item for the repeated choice would have lost the 1 set above.
    EXPECT_EQ(maker.GetItem()->staticEdge, 1);
}

TEST_F(SimControlMaker, TheToolWorksAtZoomOneAboutTheCanvasCentre) {
    CSimControlTool tool(site);
    // The zoom starts away from 1 so that the reset by Activate() can be seen. No maker is
    // attached in this test, and the press further down is still taken.
    site.View().SetZoom(2.0f);
    tool.Activate();
    EXPECT_EQ(site.View().GetZoom(), 1.0f);
    const POINT canvas = scene.GetCanvasSize();
    EXPECT_EQ(site.View().GetZoomCenter().x, float(canvas.x) * 0.5f);
    EXPECT_EQ(site.View().GetZoomCenter().y, float(canvas.y) * 0.5f);
    site.View().SetZoom(0.5f);
    EXPECT_TRUE(tool.OnButtonDown(At(5, 5)));
    EXPECT_EQ(site.View().GetZoom(), 1.0f) << "a press resets the zoom first";
    tool.OnButtonUp(At(5, 5));
}

// A drag with a kind chosen places the control: its picture taken, one
// undo step, selected; the maker is back in select mode on it.
TEST_F(SimControlMaker, ADragPlacesTheChosenControl) {
    CSimControlTool tool(site);
    CSimControlMaker maker(scene, &tool);
    EXPECT_EQ(tool.GetMaker(), &maker);
    // Choosing the kind comes before setting the caption, because the choice is what gives the
    // maker the item that is edited and then placed.
    maker.SelectKind(kSimCheckBox);
    maker.GetItem()->caption = "Agree";
    // The drag runs from the lower right to the upper left, so the corners must be put in order:
    // (130, 90) to (30, 60) gives left 30, top 60, right 130, bottom 90, and a picture of 100 by
    // 30.
    Drag(tool, POINT{130, 90}, POINT{30, 60});
    ASSERT_EQ(scene.GetObjectCount(), 1);
    auto* placed = dynamic_cast<CSimControlObject*>(scene.GetObjectAt(0));
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(placed->IsSelected());
    ASSERT_NE(placed->GetItem(), nullptr);
    EXPECT_EQ(placed->GetItem()->GetKind(), kSimCheckBox);
    EXPECT_EQ(placed->GetItem()->caption, "Agree");
    const RECT r = placed->GetItem()->rect;
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right, 130);
    EXPECT_EQ(r.bottom, 90);
    ASSERT_NE(placed->picture, nullptr);
    EXPECT_EQ(placed->picture->Width(), 100);
    EXPECT_EQ(placed->picture->Height(), 30);
    EXPECT_TRUE(maker.IsSelectMode()) << "the next press edits what was placed";
    EXPECT_EQ(maker.GetItem()->caption, "Agree");
    // Undo takes the placed figure out of the scene, so the pointer to it is not used from here
    // on.
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    EXPECT_EQ(scene.GetObjectCount(), 0);
    EXPECT_FALSE(scene.GetUndoManager().CanUndo());
}

// In select mode a handle dragged sizes the control and a drag inside moves
// it; the upper of two overlapping controls is taken; each drag is one undo
// step; a press on empty canvas changes nothing.
TEST_F(SimControlMaker, SelectModeMovesAndSizesTheTopmostControl) {
    CSimControlObject& lower = AddControl(kSimButton, RECT{40, 40, 140, 70});
    CSimControlObject& upper = AddControl(kSimButton, RECT{40, 40, 140, 70});
    CSimControlTool tool(site);
    CSimControlMaker maker(scene, &tool);
    // The lower control is made current on purpose: the press must still go to the upper one,
    // which lies over it at the same place.
    scene.SelectOnly(lower);
    maker.SelectMode();
    const RECT bounds = upper.GetHandleBounds(view);
    EXPECT_EQ(bounds.right, 144) << "the handle rectangle is 4 wider on each side";
    // The press is on the lower right handle at (144, 74). Dragging it by 30 and 10 takes the size
    // from 100 by 30 to 130 by 40 and leaves the upper left corner at (40, 40).
    Drag(tool, POINT{bounds.right, bounds.bottom}, POINT{bounds.right + 30, bounds.bottom + 10});
    EXPECT_TRUE(upper.IsSelected());
    EXPECT_FALSE(lower.IsSelected());
    RECT r = upper.GetItem()->rect;
    EXPECT_EQ(r.right - r.left, 130);
    EXPECT_EQ(r.bottom - r.top, 40);
    EXPECT_EQ(lower.GetItem()->rect.right, 140);
    ASSERT_NE(upper.picture, nullptr);
    EXPECT_EQ(upper.picture->Width(), 130);
    EXPECT_EQ(UndoRecords(), 2);

    // The press is inside, away from the handles, so the whole rect shifts by +20 and -10: the
    // corner goes from (40, 40) to (60, 30) and the width stays 130.
    Drag(tool, POINT{80, 55}, POINT{100, 45});
    r = upper.GetItem()->rect;
    EXPECT_EQ(r.left, 60);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right - r.left, 130);
    EXPECT_EQ(UndoRecords(), 4);

    EXPECT_TRUE(tool.OnButtonDown(At(400, 400)));
    tool.OnButtonUp(At(400, 400));
    EXPECT_TRUE(upper.IsSelected()) << "a press on empty canvas deselects nothing";
    EXPECT_EQ(UndoRecords(), 4);
    // A single undo takes back the move but not the sizing: left returns to 40 and right to 170,
    // which is 40 plus the sized width of 130.
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    auto* undone = dynamic_cast<CSimControlObject*>(scene.GetObjectAt(1));
    ASSERT_NE(undone, nullptr);
    EXPECT_EQ(undone->GetItem()->rect.left, 40);
    EXPECT_EQ(undone->GetItem()->rect.right, 170);
}

TEST_F(SimControlMaker, HandlesOfTheCurrentControlShowSizingCursors) {
    CSimControlObject& button = AddControl(kSimButton, RECT{40, 40, 140, 70});
    CSimControlTool tool(site);
    CSimControlMaker maker(scene, &tool);
    const RECT b = button.GetHandleBounds(view);
    const struct {
        POINT point;
        bool taken;
        // The Arrow of the two rows that are not taken is never compared; there only the false
        // answer counts.
        CursorShape cursor;
    } cases[] = {
        {{b.left, b.top}, true, CursorShape::SizeNorthWestSouthEast},
        {{b.right, b.top}, true, CursorShape::SizeNorthEastSouthWest},
        {{(b.left + b.right) / 2, b.bottom}, true, CursorShape::SizeNorthSouth},
        {{b.left, (b.top + b.bottom) / 2}, true, CursorShape::SizeWestEast},
        {{90, 55}, false, CursorShape::Arrow},
        {{300, 300}, false, CursorShape::Arrow},
    };
    for (const auto& c : cases) {
        // The tool hands the cursor back through the event, even though the event is const here.
        const CToolEvent event = At(c.point.x, c.point.y);
        EXPECT_EQ(tool.OnSetCursor(event), c.taken) << c.point.x << "," << c.point.y;
        if (c.taken) {
            EXPECT_EQ(event.cursor, c.cursor) << c.point.x << "," << c.point.y;
        }
    }
}

// Progress at frame 10 over 5 frames: the figure shows 0, copies above it
// show 25, 50, 75 and 100 at frames 11 to 14; undo takes the copies away
// one by one, then gives the figure its value back.
TEST_F(SimControlMaker, AnimationMakesTheFigureTheFirstFrameAndCopiesTheNext) {
    CSimControlObject& bar = AddControl(kSimProgress, RECT{20, 20, 220, 40});
    // The current frame is where the animation begins, so it is set before Animate().
    scene.SetCurrentFrame(10, true);
    const int frames = scene.GetFrameCount();
    CSimControlMaker maker(scene, nullptr);
    ASSERT_EQ(maker.Animate(5), 5);
    ASSERT_EQ(scene.GetObjectCount(), 5);
    EXPECT_EQ(static_cast<CSimProgressItem*>(bar.GetItem())->position, 0);
    EXPECT_EQ(bar.GetStartFrame(), 0);
    EXPECT_EQ(bar.GetEndFrame(), 30) << "the figure keeps its span";
    // Five frames make four steps from 0 to 100, which is 25 a step. The figure itself takes the
    // 0, and copy b sits at index b of the scene.
    const int positions[] = {25, 50, 75, 100};
    for (int b = 1; b <= 4; ++b) {
        auto* copy = dynamic_cast<CSimControlObject*>(scene.GetObjectAt(b));
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy->GetItem(), nullptr);
        EXPECT_EQ(copy->GetItem()->GetKind(), kSimProgress);
        EXPECT_EQ(static_cast<CSimProgressItem*>(copy->GetItem())->position, positions[b - 1]);
        EXPECT_EQ(copy->GetStartFrame(), 10 + b);
        EXPECT_EQ(copy->GetEndFrame(), 11 + b) << "one frame each";
        EXPECT_FALSE(copy->IsSelected());
    }
    EXPECT_EQ(scene.GetFrameCount(), frames);
    // With left copies still there, the undo leaves left - 1 of them plus the figure. For left = 4
    // that is 4 objects, the top one at index 3 and starting at frame 13. In the last round only
    // the figure remains, so there is no copy to look at.
    for (int left = 4; left >= 1; --left) {
        ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
        ASSERT_EQ(scene.GetObjectCount(), 1 + left - 1);
        if (left > 1) {
            auto* top = dynamic_cast<CSimControlObject*>(scene.GetObjectAt(left - 1));
            ASSERT_NE(top, nullptr);
            EXPECT_EQ(top->GetStartFrame(), 10 + left - 1) << "the last copy goes first";
        }
    }
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    auto* restored = dynamic_cast<CSimControlObject*>(scene.GetObjectAt(0));
    ASSERT_NE(restored, nullptr);
    // The 50 is the position the progress item was created with, as the test never sets one. Four
    // undos for the copies and one for the figure empty the stack.
    EXPECT_EQ(static_cast<CSimProgressItem*>(restored->GetItem())->position, 50);
    EXPECT_FALSE(scene.GetUndoManager().CanUndo());
}

TEST_F(SimControlMaker, AnimationCountsBelowTwoMakeTwoFrames) {
    for (const int count : {1, 0, -3}) {
        // Each count gets a scene of its own, since the copies made for one count would spoil the
        // object count of the next.
        CSceneManager fresh(SceneSettingsFiles::Ignore);
        fresh.EnsureFrameCount(30);
        auto figure = std::make_unique<CSimControlObject>();
        figure->SetItem(GetSimControlRegistry().Create(kSimButton));
        figure->SetSpan(0, 30);
        CSimControlObject& button = *figure;
        fresh.AddObject(std::move(figure));
        fresh.SelectOnly(button);
        CSimControlMaker maker(fresh, nullptr);
        EXPECT_EQ(maker.Animate(count), 2) << count;
        ASSERT_EQ(fresh.GetObjectCount(), 2) << count;
        // A button is pushed on every other frame.
        EXPECT_EQ(static_cast<CSimButtonItem*>(button.GetItem())->pushed, 0);
        EXPECT_EQ(static_cast<CSimButtonItem*>(
                      static_cast<CSimControlObject*>(fresh.GetObjectAt(1))->GetItem())
                      ->pushed,
                  1);
    }
}

// The copies stay within the frames the figure itself shows on.
TEST_F(SimControlMaker, AnimationCopiesStopAtTheEndOfTheFiguresSpan) {
    AddControl(kSimProgress, RECT{20, 20, 220, 40}, 0, 13);
    scene.SetCurrentFrame(10, true);
    const int frames = scene.GetFrameCount();
    CSimControlMaker maker(scene, nullptr);
    // The span ends before frame 13, so from frame 10 there is room for 10, 11 and 12: the figure
    // and two copies. The return value is the number of frames made, not the number asked for.
    EXPECT_EQ(maker.Animate(5), 3);
    ASSERT_EQ(scene.GetObjectCount(), 3);
    for (int i = 1; i < 3; ++i) {
        auto* copy = static_cast<CSimControlObject*>(scene.GetObjectAt(i));
        EXPECT_LT(copy->GetStartFrame(), 13);
        // The steps still follow the five frames asked for, giving 25 and 50. Spreading the range
        // over the three frames made would give 50 and 100.
        EXPECT_EQ(static_cast<CSimProgressItem*>(copy->GetItem())->position, i * 25);
    }
    EXPECT_EQ(scene.GetFrameCount(), frames);
}
