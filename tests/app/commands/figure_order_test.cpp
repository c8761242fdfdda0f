// The order commands through the main frame (not shown) and the Objects
// list: every move in the z-order is one undo step that puts the order
// back, and the steps made before it still find their own figures.
#include "app/canvas/canvas_window.h"
#include "app/core/status_bar.h"
#include "app/shell/main_frame.h"
#include "app/timeline/frame_edit_bar.h"
#include "app/timeline/timeline_pane.h"
#include "app/timeline/timeline_strip_window.h"
#include "figures/kinds/graph.h"
#include "main_frame_fixture.h"
#include "scene/sample_project.h"
#include "scene/undo_manager.h"
#include "tools/selection_tools.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class FigureOrderTest : public CMainFrameTest {
protected:
    void SetUp() override {
        CMainFrameTest::SetUp();
        OpenSample();
    }
    std::vector<std::string> ZOrder() const {
        std::vector<std::string> order;
        for (int i = 0; i < scene->GetObjectCount(); ++i)
            order.push_back(scene->GetObjectAt(i)->GetTypeName());
        return order;
    }
    CGraph& Figure(const std::string& type) const {
        for (int i = 0; i < scene->GetObjectCount(); ++i) {
            if (scene->GetObjectAt(i)->GetTypeName() == type)
                return *scene->GetObjectAt(i);
        }
        ADD_FAILURE() << "no " << type;
        return *scene->GetObjectAt(0);
    }
    std::vector<CFPoint> Positions() const {
        std::vector<CFPoint> positions;
        for (const char* type : {"Elipse", "star", "Text"})
            positions.push_back(Figure(type).GetTransform().position);
        return positions;
    }
    void Undo() { frame->Commands().Run(kCmdEditUndo); }
    void Redo() { frame->Commands().Run(kCmdEditRedo); }
};

void ExpectSamePositions(const std::vector<CFPoint>& a, const std::vector<CFPoint>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_FLOAT_EQ(a[i].x, b[i].x) << i;
        EXPECT_FLOAT_EQ(a[i].y, b[i].y) << i;
    }
}

using Names = std::vector<std::string>;

TEST_F(FigureOrderTest, EveryOrderCommandIsOneStepThatUndoesExactly) {
    const Names start{"Elipse", "star", "Text"};
    ASSERT_EQ(ZOrder(), start);
    struct Case {
        int id;
        const char* figure;
        Names moved;
    };
    const Case cases[] = {
        {kCmdBringForward, "star", {"Elipse", "Text", "star"}},
        {kCmdSendBackward, "star", {"star", "Elipse", "Text"}},
        {kCmdBringToFront, "Elipse", {"star", "Text", "Elipse"}},
        {kCmdSendToBack, "Text", {"Text", "Elipse", "star"}},
    };
    // Through the Tool menu and the canvas menu, then through the Objects
    // list's menu.
    CTimelineWnd* list = frame->FrameEditBar()->TimelinePane()->StripWindow();
    for (bool fromList : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.id << (fromList ? " in the list" : ""));
            scene->SelectOnly(Figure(c.figure));
            EXPECT_TRUE(Enabled(c.id));
            if (fromList)
                list->RunCommand(c.id);
            else
                frame->Commands().Run(c.id);
            EXPECT_EQ(ZOrder(), c.moved);
            EXPECT_TRUE(Enabled(kCmdEditUndo));
            Undo();
            EXPECT_EQ(ZOrder(), start);
            EXPECT_FALSE(Enabled(kCmdEditUndo));
            Redo();
            EXPECT_EQ(ZOrder(), c.moved);
            Undo();
            EXPECT_EQ(ZOrder(), start);
        }
    }
    scene->DeselectAll();
    EXPECT_FALSE(Enabled(kCmdBringForward));
    EXPECT_FALSE(Enabled(kCmdSendBackward));
}

// The tester's steps: the star is aligned, then sent to the back; Undo
// puts it back in the order, and the next Undo takes the star's alignment
// back, not the ellipse's place.
TEST_F(FigureOrderTest, AStepBeforeAMoveInTheOrderStillFindsItsFigure) {
    const std::vector<CFPoint> start = Positions();
    scene->SelectOnly(Figure("star"));
    frame->Commands().Run(kCmdAlignLeft);
    const std::vector<CFPoint> aligned = Positions();
    ASSERT_NE(aligned[1].x, start[1].x);
    frame->Commands().Run(kCmdSendToBack);
    ASSERT_EQ(ZOrder(), (Names{"star", "Elipse", "Text"}));

    Undo();
    EXPECT_EQ(ZOrder(), (Names{"Elipse", "star", "Text"}));
    ExpectSamePositions(Positions(), aligned);
    Undo();
    ExpectSamePositions(Positions(), start);
    EXPECT_FALSE(Enabled(kCmdEditUndo));
    Redo();
    Redo();
    EXPECT_EQ(ZOrder(), (Names{"star", "Elipse", "Text"}));
    ExpectSamePositions(Positions(), aligned);
}

// Undo and Redo show the current figure's place in the status bar, as a
// drag does.
TEST_F(FigureOrderTest, UndoAndRedoShowTheCurrentFiguresPlace) {
    CGraph& star = Figure("star");
    scene->SelectOnly(star);
    const QString before = QString::fromStdString(BoundsStatusText(star));
    frame->Commands().Run(kCmdAlignLeft);
    const QString aligned = QString::fromStdString(BoundsStatusText(star));
    ASSERT_NE(aligned, before);
    frame->StatusBar()->SetStatusText(aligned);
    Undo();
    EXPECT_EQ(frame->StatusBar()->StatusText(), before);
    Redo();
    EXPECT_EQ(frame->StatusBar()->StatusText(), aligned);
}

// The figure place the status bar shows follows the current figure through
// changes made away from the canvas, and goes with a pasted figure undone;
// a text put there by something else stays.
TEST_F(FigureOrderTest, TheShownPlaceFollowsTheCurrentFigure) {
    CGraph& star = Figure("star");
    scene->SelectOnly(star);
    frame->CanvasArea()->ShowCurrentBounds();
    const QString before = frame->StatusBar()->StatusText();
    ASSERT_EQ(before.toStdString(), BoundsStatusText(star));
    // As the text panel's typing changes a text's size.
    star.GetTransform().scale.x *= 2;
    star.SetModified(1);
    scene->NotifyObservers(kHintProject);
    EXPECT_NE(frame->StatusBar()->StatusText(), before);
    EXPECT_EQ(frame->StatusBar()->StatusText().toStdString(), BoundsStatusText(star));

    frame->Commands().Run(kCmdEditCopy);
    frame->Commands().Run(kCmdEditPaste);
    CGraph* pasted = scene->GetCurrentObject();
    ASSERT_NE(pasted, nullptr);
    ASSERT_NE(pasted, &star);
    pasted->GetTransform().position.x += 40;
    frame->CanvasArea()->ShowCurrentBounds();
    const QString pastedPlace = frame->StatusBar()->StatusText();
    ASSERT_EQ(pastedPlace.toStdString(), BoundsStatusText(*pasted));
    Undo();
    CGraph* current = scene->GetCurrentObject();
    EXPECT_NE(frame->StatusBar()->StatusText(), pastedPlace);
    EXPECT_EQ(frame->StatusBar()->StatusText().toStdString(),
              current ? BoundsStatusText(*current) : std::string());

    frame->StatusBar()->SetStatusText(QStringLiteral("Play objects!"));
    star.GetTransform().scale.y *= 2;
    scene->NotifyObservers(kHintProject);
    EXPECT_EQ(frame->StatusBar()->StatusText(), QStringLiteral("Play objects!"));
}

} // namespace
