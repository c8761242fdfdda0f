// The project menus' commands (app/commands) run against any main window
// interface: a window that only records what it is asked shows where each
// command goes (the timeline's keys, the canvas, playback) and that the
// commands changing the project stop playback first.
#include "app/commands/menu_commands.h"
#include "app/core/app_window.h"
#include "app/core/command_ids.h"
#include "app/core/document.h"
#include "app_fixture.h"
#include "figures/kinds/compound_object.h"
#include "figures/kinds/elipse_object.h"
#include "scene/clipboard.h"
#include "scene/settings_records.h"
#include "scene/undo_commands.h"

#include <QAction>

#include <string>
#include <vector>

namespace {

// Takes the main window's place so that the real menu commands can run without one. The fixture
// registers the commands in a table against this window, a test runs one by its id, and the window
// answers questions from plain fields and notes requests as texts in one list. The tests compare
// that list, order included, and then look at the scene for what happened to the project. The
// window keeps only a reference to the fixture's scene, so it has to be destroyed before the scene
// is.
class CRecordingWindow final : public IAppWindow {
public:
    explicit CRecordingWindow(CSceneManager& scene) : m_scene(scene), m_doc(scene) {}

    CSceneManager& Scene() const override { return m_scene; }
    CVornixDoc& Document() override { return m_doc; }
    CAppContext& Context() override { return context; }
    QWidget* Window() override { return nullptr; }
    CCanvasStatusBar* StatusBar() const override { return nullptr; }
    void UpdateFrame() override {}
    bool SaveModified() override { return true; }
    IClipboard& Clipboard() override { return clipboard; }
    bool TimelineHasFocus() const override { return timelineFocus; }
    void CopyTimelineKeys(bool cut) override { calls.push_back(cut ? "cut keys" : "copy keys"); }
    void PasteTimelineKeys() override { calls.push_back("paste keys"); }
    void ShowTimelinePane() override { calls.push_back("show timeline"); }
    // Only notes the request and removes nothing, which is why the delete rows below still expect
    // one figure afterwards.
    void DeleteSelection(bool figuresOnly) override {
        calls.push_back(figuresOnly ? "delete figures" : "delete");
    }
    void Play() override {
        playing = true;
        calls.push_back("play");
    }
    // Noted even when nothing is playing, so a "stop" in a list shows that the command asked for
    // it, not that playback was running.
    void StopPlay() override {
        playing = false;
        calls.push_back("stop");
    }
    bool IsPlaying() const override { return playing; }
    // Reports no canvas, and the canvas calls below do nothing and leave no entry, so a command
    // that makes them does not change the expected lists.
    bool CanvasAttached() const override { return false; }
    void MakeCanvasCurrent() override {}
    void DoneCanvasCurrent() override {}
    void RedrawCanvas() override {}
    void FocusCanvas() override { calls.push_back("focus canvas"); }
    void UpdateCanvasScrollBars(bool recentre) override {
        calls.push_back(recentre ? "recentre" : "scroll bars");
    }
    void ShowCurrentBounds() override { calls.push_back("bounds"); }
    // The text carries the enumerator's number, so renumbering UndoZOrder breaks the expected
    // "z-order 2" and "z-order 1".
    void MoveCurrentInZOrder(UndoZOrder operation) override {
        calls.push_back("z-order " + std::to_string(int(operation)));
    }

    CMemoryClipboard clipboard;
    CAppContext context;
    bool timelineFocus = false;
    bool playing = false;
    std::vector<std::string> calls;

private:
    CSceneManager& m_scene;
    CVornixDoc m_doc;
};

class MenuCommandsTest : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        // The base set-up has to run first because it supplies the scene, and the window has to
        // exist before the Add calls, which are given a reference to it.
        window = std::make_unique<CRecordingWindow>(*scene);
        AddEditCommands(table, *window);
        AddPaintCommands(table, *window);
        AddEffectCommands(table, *window);
        AddToolCommands(table, *window);
        AddCaptureCommands(table, *window);
        AddAnimationCommands(table, *window);
        AddAudioCommands(table, *window);
    }
    void TearDown() override {
        window.reset();
        CAppTest::TearDown();
    }
    // An ellipse 96 x 56 at (300, 200), shown over frames 0 to 20, current.
    CGraph& AddCurrentFigure() {
        auto figure = std::make_unique<CElipseObject>();
        const RECT rect{0, 0, 96, 56};
        figure->RebuildPath(&rect);
        figure->GetTransform().position = CFPoint(300, 200);
        figure->SetSpan(0, 20);
        scene->AddObject(std::move(figure));
        // The local pointer is empty after the move, so the figure is fetched back from the scene;
        // this relies on AddObject putting it at the end.
        CGraph& added = *scene->GetObjectAt(scene->GetObjectCount() - 1);
        added.SetSelected(1);
        return added;
    }

    CCommandTable table;
    std::unique_ptr<CRecordingWindow> window;
};

// Each row starts with one current figure and an empty clipboard, so a count of 0 afterwards means
// that the command removed the figure.
TEST_F(MenuCommandsTest, EachCommandAsksTheWindowForWhatItNeeds) {
    struct Case {
        const char* name;
        int id;
        bool timelineFocus;
        std::vector<std::string> calls;
        int figuresAfter;
        bool clipboardHoldsFigures;
    };
    const Case cases[] = {
        // The timeline has the focus: its keys, the figures untouched.
        {"cut in the timeline", kCmdEditCut, true, {"stop", "cut keys"}, 1, false},
        {"copy in the timeline", kCmdEditCopy, true, {"stop", "copy keys"}, 1, false},
        {"paste in the timeline", kCmdEditPaste, true, {"stop", "paste keys"}, 1, false},
        // Else the figures, with the canvas focused first.
        {"cut on the canvas", kCmdEditCut, false, {"stop", "focus canvas"}, 0, true},
        {"copy on the canvas", kCmdEditCopy, false, {"stop", "focus canvas"}, 1, true},
        // The figure commands never take the timeline's keys.
        {"cut figures", kCmdCutFigures, true, {"stop", "focus canvas"}, 0, true},
        {"delete", kCmdDelete, false, {"delete"}, 1, false},
        {"delete figures", kCmdDeleteFigures, true, {"delete figures"}, 1, false},
        {"view tool bar delete", kCmdDeleteButton, false, {"delete"}, 1, false},
        {"bring to front", kCmdBringToFront, false, {"stop", "z-order 2"}, 1, false},
        {"send backward", kCmdSendBackward, false, {"stop", "z-order 1"}, 1, false},
        {"canvas to figure", kCmdCanvasToFigureSize, false, {"stop", "scroll bars"}, 1, false},
        {"frame editor", kCmdToggleFrameEditor, false, {"show timeline"}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->ClearProject();
        AddCurrentFigure();
        window->clipboard = CMemoryClipboard{};
        window->timelineFocus = c.timelineFocus;
        // Cleared after the set-up steps and just before the run, so the list holds this command's
        // requests alone.
        window->calls.clear();
        ASSERT_TRUE(table.Run(c.id));
        EXPECT_EQ(window->calls, c.calls);
        EXPECT_EQ(scene->GetObjectCount(), c.figuresAfter);
        // What the clipboard holds, seen by pasting it.
        PasteObjects(*scene, window->clipboard);
        // Pasting raises the count only if figures were on the clipboard. After a cut on the
        // canvas the count goes from 0 to 1, so the comparison is true; after a copy in the
        // timeline it stays at 1, and 1 > 1 is false.
        EXPECT_EQ(scene->GetObjectCount() > c.figuresAfter, c.clipboardHoldsFigures);
    }
}

TEST_F(MenuCommandsTest, UndoOfACutPutsTheFigureBackAndShowsItsBounds) {
    AddCurrentFigure();
    ASSERT_TRUE(table.Run(kCmdEditCut));
    ASSERT_EQ(scene->GetObjectCount(), 0);
    // Drops what the cut itself asked for, so the comparison below sees only the requests of the
    // undo.
    window->calls.clear();
    ASSERT_TRUE(table.Run(kCmdEditUndo));
    EXPECT_EQ(scene->GetObjectCount(), 1);
    EXPECT_EQ(window->calls, (std::vector<std::string>{"stop", "bounds"}));
}

TEST_F(MenuCommandsTest, CanvasTakesTheCurrentFiguresSize) {
    AddCurrentFigure();
    ASSERT_TRUE(table.Run(kCmdCanvasToFigureSize));
    const POINT canvas = scene->GetCanvasSize();
    // The size is taken from the scene bounds instead of the 96 x 56 given to the path. They are
    // read after the command, so the test relies on the command leaving the figure itself alone.
    const RECT bounds = GetSceneBounds(*scene->GetCurrentObject());
    EXPECT_EQ(canvas.x, bounds.right - bounds.left);
    EXPECT_EQ(canvas.y, bounds.bottom - bounds.top);
    EXPECT_TRUE(scene->IsModified());
}

TEST_F(MenuCommandsTest, PlayStopFollowsTheWindowsPlayback) {
    QAction* action = table.Action(kCmdPlayStop);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(table.Run(kCmdPlayStop));
    // The check mark is read from the action, which is brought up to date with the window's
    // playing state here, so this call has to come between the run and the check.
    table.UpdateActions();
    EXPECT_TRUE(action->isChecked());
    // While playing, the wizard waits and the Pause key stops.
    EXPECT_FALSE(table.RuleEnables(kCmdAnimationWizard));
    ASSERT_TRUE(table.Run(kCmdPlayStop));
    table.UpdateActions();
    EXPECT_FALSE(action->isChecked());
    EXPECT_EQ(window->calls, (std::vector<std::string>{"play", "stop"}));
}

TEST_F(MenuCommandsTest, FigureCommandsWaitForACurrentFigure) {
    const int ids[] = {kCmdEditCut,        kCmdEditCopy,        kCmdBringToFront,
                       kCmdSendToBack,     kCmdMakePainter,     kCmdCanvasToFigureSize,
                       kCmdKeyFrameEffect, kCmdTweenStartFigure};
    for (int id : ids) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(table.RuleEnables(id));
    }
    // The same ids are asked again with only the figure added, so the refusals above can be put
    // down to the lack of a figure and not to another condition.
    AddCurrentFigure();
    for (int id : ids) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(table.RuleEnables(id));
    }
}

} // namespace
