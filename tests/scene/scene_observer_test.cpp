/*
 * Tests how scene observers are notified and how an observer keeps the state of its pane window in
 * a data file. The first half attaches counting observers to a CSceneObservers and reads from
 * their counts who was reached, also when observers join or are destroyed while a notification
 * runs. The second half uses a fake window that logs what is done to it, with files in a temporary
 * data folder. A stored pane is an int32 length of 20, then four rectangle words and a visible
 * flag.
 */
#include "foundation/io/data_files.h"
#include "scene/scene_observer.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

// Counts its updates and can run a callback from inside one, which lets a test attach or destroy
// observers while a notification is still under way.
class CCountingObserver : public CSceneObserver {
public:
    void OnSceneUpdate() override {
        ++calls;
        if (onUpdate)
            onUpdate();
    }
    int calls = 0;
    std::function<void()> onUpdate;
};

// Records what the pane state does to a window.
class CFakeWindow : public IPaneWindow {
public:
    RECT GetWindowRect() const override { return rect; }
    std::string GetWindowText() const override { return text; }
    bool IsChildWindow() const override { return child; }
    void MoveWindow(const RECT& r) override {
        rect = r;
        log += "move;";
    }
    void SetWindowPos(const RECT& r, bool show) override {
        rect = r;
        shown = show;
        log += show ? "pos+show;" : "pos+hide;";
    }
    void ShowWindow(bool show) override {
        shown = show;
        log += show ? "show;" : "hide;";
    }

    RECT rect{0, 0, 0, 0};
    std::string text;
    bool child = false;
    bool shown = false;
    // Calls are appended in order, so comparing one string checks their kind, number and sequence
    // together.
    std::string log;
};

// The length written is true to the file's size even when it is wrong for a pane, so a reader has
// to refuse the block for its length and not because bytes are missing.
void WritePaneFile(const std::string& name, size_t bytes) {
    std::filesystem::create_directories(GetDataDir());
    std::vector<uint8_t> file(4 + bytes);
    const int32_t length = int32_t(bytes);
    std::memcpy(file.data(), &length, 4);
    const int32_t block[5] = {10, 20, 500, 400, 1};
    // The smaller count guards both ends: 19 bytes cut the flag word short, and 40 bytes take the
    // 20 of the block and leave the rest zero.
    std::memcpy(file.data() + 4, block, std::min(bytes, sizeof block));
    WriteFileBytes(GetDataFilePath(name), file);
}

} // namespace

// The sender is left out as an observer, not per attachment, so its two attachments give 0 calls
// while twice gets 2.
TEST(SceneObservers, TheSenderIsNeverCalledBackAndEveryOtherAttachmentOnce) {
    CSceneObservers scene;
    CCountingObserver sender, once, twice;
    sender.Attach(&scene);
    sender.Attach(&scene);
    once.Attach(&scene);
    twice.Attach(&scene);
    twice.Attach(&scene);

    sender.NotifyChange(kHintProject);
    EXPECT_EQ(sender.calls, 0);
    EXPECT_EQ(once.calls, 1);
    EXPECT_EQ(twice.calls, 2);

    // A null sender excludes nobody: sender goes from 0 to 2, once from 1 to 2 and twice from 2 to
    // 4.
    scene.NotifyObservers(nullptr, kHintPicture);
    EXPECT_EQ(sender.calls, 2);
    EXPECT_EQ(once.calls, 2);
    EXPECT_EQ(twice.calls, 4);
}

// An observer is called when its list holds the hint or kHintAll. A code listed twice, as in {5,
// 5}, still gives one call, and an empty list refuses even kHintAll sent as the hint.
TEST(SceneObservers, AHintListDecidesWhichHintsCallTheUpdate) {
    struct Case {
        std::vector<int32_t> hints;
        int32_t hint;
        int calls;
    };
    const Case cases[] = {
        {{kHintAll}, kHintTimeline, 1},
        {{kHintAll}, kHintCanvasEdit, 1},
        {{5}, 5, 1},
        {{5}, kHintProject, 0},
        {{5, kHintAll}, kHintProject, 1},
        {{5, kHintAll}, 5, 1},
        {{5, 5}, 5, 1},
        {{}, kHintAll, 0},
        {{}, 5, 0},
    };
    for (const Case& c : cases) {
        CSceneObservers scene;
        CCountingObserver observer;
        observer.SetHints(c.hints);
        observer.Attach(&scene);
        scene.NotifyObservers(nullptr, c.hint);
        EXPECT_EQ(observer.calls, c.calls)
            << "hint " << c.hint << ", " << c.hints.size() << " codes";
    }
}

TEST(SceneObservers, ANewObserverAcceptsEveryHint) {
    CCountingObserver observer;
    EXPECT_EQ(observer.GetHints(), std::vector<int32_t>{kHintAll});
}

// The attachments of a lie on both sides of b, so removal must carry on past the first match
// without dropping b.
TEST(SceneObservers, RemovingTakesEveryAttachmentAway) {
    CSceneObservers scene;
    CCountingObserver a, b;
    a.Attach(&scene);
    b.Attach(&scene);
    a.Attach(&scene);
    scene.RemoveObserver(&a);
    scene.NotifyObservers(nullptr, kHintProject);
    EXPECT_EQ(a.calls, 0);
    EXPECT_EQ(b.calls, 1);
}

TEST(SceneObservers, AnObserverDestroyedByAnUpdateIsNotCalled) {
    CSceneObservers scene;
    CCountingObserver first;
    auto victim = std::make_unique<CCountingObserver>();
    first.Attach(&scene);
    victim->Attach(&scene);
    // The reset runs the victim's destructor in the middle of NotifyObservers, so the walk must
    // cope with an entry vanishing from the list; calling it afterwards would use freed memory.
    first.onUpdate = [&] { victim.reset(); };
    scene.NotifyObservers(nullptr, kHintProject);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(scene.GetObservers().size(), 1u);
}

TEST(SceneObservers, AnObserverAddedByAnUpdateJoinsFromTheNextNotification) {
    CSceneObservers scene;
    CCountingObserver first, late, after;
    first.Attach(&scene);
    after.Attach(&scene);
    first.onUpdate = [&] {
        // The callback runs again in the second notification, where attaching once more would give
        // late a second entry.
        if (late.GetScene() == nullptr)
            late.Attach(&scene);
    };
    scene.NotifyObservers(nullptr, kHintProject);
    EXPECT_EQ(late.calls, 0);
    EXPECT_EQ(after.calls, 1);
    scene.NotifyObservers(nullptr, kHintProject);
    EXPECT_EQ(late.calls, 1);
    EXPECT_EQ(after.calls, 2);
}

TEST(SceneObservers, AnObserverOutlivingItsSceneLeavesNothingBehind) {
    CCountingObserver observer;
    {
        CSceneObservers scene;
        observer.Attach(&scene);
        EXPECT_EQ(observer.GetScene(), &scene);
    }
    EXPECT_EQ(observer.GetScene(), nullptr);
    observer.NotifyChange(kHintProject);
    // Destroyed at the end of the test: must not touch the scene.
}

// There is no explicit removal here: destruction must take both attachments out, or the scene
// would keep dangling pointers.
TEST(SceneObservers, ADestroyedObserverLeavesItsScene) {
    CSceneObservers scene;
    CCountingObserver stays;
    stays.Attach(&scene);
    {
        CCountingObserver goes;
        goes.Attach(&scene);
        goes.Attach(&scene);
    }
    ASSERT_EQ(scene.GetObservers().size(), 1u);
    EXPECT_EQ(scene.GetObservers()[0], &stays);
}

TEST(SceneObservers, TheHookRunsBeforeAnyObserverIsCalled) {
    class CScene : public CSceneObservers {
    public:
        int hooks = 0;
        // Starts at -1 so that a hook which never ran cannot pass for one that saw 0 calls.
        int callsAtHook = -1;
        CCountingObserver* watched = nullptr;

    protected:
        void OnBeforeNotify() override {
            ++hooks;
            callsAtHook = watched->calls;
        }
    };
    CScene scene;
    CCountingObserver observer;
    scene.watched = &observer;
    observer.Attach(&scene);
    scene.NotifyObservers(nullptr, kHintProject);
    EXPECT_EQ(scene.hooks, 1);
    EXPECT_EQ(scene.callsAtHook, 0);
    EXPECT_EQ(observer.calls, 1);
}

// --- pane state ---------------------------------------------------------------

TEST(PaneState, TheBlockIsTwentyBytesAndRoundTrips) {
    CTempHome home;
    CFakeWindow window;
    window.text = "Timeline";
    window.rect = RECT{5, 6, 105, 206};
    {
        CSceneObserver observer;
        observer.RestorePane(window, nullptr, "unused");
        observer.StoreWindowRect(window);
        observer.SetPaneVisible(true);
    }
    const std::vector<uint8_t> file = ReadFileBytes(GetDataFilePath("Timeline"));
    // Four bytes of length and twenty of block. The copy below reads all 24, so a shorter file has
    // to stop the test here.
    ASSERT_EQ(file.size(), 24u);
    int32_t words[6];
    std::memcpy(words, file.data(), 24);
    EXPECT_EQ(std::vector<int32_t>(words, words + 6),
              (std::vector<int32_t>{20, 5, 6, 105, 206, 1}));

    CFakeWindow reopened;
    reopened.text = "Timeline";
    CSceneObserver observer;
    observer.RestorePane(reopened, nullptr, "unused");
    EXPECT_EQ(reopened.rect, (RECT{5, 6, 105, 206}));
    EXPECT_TRUE(reopened.shown);
}

TEST(PaneState, BlocksOfAnyOtherLengthAreIgnored) {
    CTempHome home;
    for (size_t bytes : {size_t(0), size_t(19), size_t(21), size_t(40)}) {
        WritePaneFile("Pane", bytes);
        CFakeWindow window;
        window.rect = RECT{1, 2, 3, 4};
        CSceneObserver observer;
        observer.RestorePane(window, nullptr, "Pane");
        EXPECT_EQ(window.log, "") << bytes << " bytes";
        EXPECT_EQ(window.rect, (RECT{1, 2, 3, 4})) << bytes << " bytes";

        const RECT fallback{7, 8, 70, 80};
        // With no stored state the fallback rectangle is used, and the window is placed and shown
        // in a single call.
        observer.ApplyPaneState(window, &fallback);
        EXPECT_EQ(window.log, "pos+show;") << bytes << " bytes";
        EXPECT_EQ(window.rect, fallback) << bytes << " bytes";
    }
}

TEST(PaneState, KeepSizeTakesOnlyTheStoredPosition) {
    CTempHome home;
    WritePaneFile("Kept", 20);
    CFakeWindow window;
    window.rect = RECT{0, 0, 300, 200};
    CSceneObserver observer;
    // Must come before RestorePane, which places the window at once. The width 300 and height 200
    // stay, so right is 10 + 300 and bottom is 20 + 200.
    observer.SetKeepSize(true);
    observer.RestorePane(window, nullptr, "Kept");
    EXPECT_EQ(window.rect, (RECT{10, 20, 310, 220}));
    EXPECT_EQ(window.log, "pos+hide;show;");
}

TEST(PaneState, ChildWindowsAreMovedOtherWindowsPlacedHiddenThenShownByTheFlag) {
    CTempHome home;
    struct Case {
        bool child;
        int32_t visible;
        const char* log;
    };
    const Case cases[] = {{true, 1, "move;show;"},
                          {true, 0, "move;hide;"},
                          {false, 1, "pos+hide;show;"},
                          {false, 0, "pos+hide;hide;"}};
    for (const Case& c : cases) {
        const int32_t block[5] = {10, 20, 500, 400, c.visible};
        SaveDataFile("Placed", block, sizeof block);
        CFakeWindow window;
        window.child = c.child;
        CSceneObserver observer;
        observer.RestorePane(window, nullptr, "Placed");
        EXPECT_EQ(window.log, c.log);
        EXPECT_EQ(window.rect, (RECT{10, 20, 500, 400}));
    }
}

TEST(PaneState, AnUnnamedPaneReadsAndWritesNoFile) {
    CTempHome home;
    CFakeWindow window;
    {
        CSceneObserver observer;
        observer.RestorePane(window, nullptr, "");
        EXPECT_FALSE(observer.LoadPaneState());
        observer.SetPaneVisible(true);
    }
    EXPECT_EQ(window.log, "");
    std::error_code ec;
    // A data folder that was never created sets ec, which counts as no file written.
    EXPECT_TRUE(std::filesystem::is_empty(GetDataDir(), ec) || ec) << "a file was written";
}

TEST(PaneState, TheWindowTextNamesThePaneBeforeTheGivenName) {
    CTempHome home;
    // Both files exist, so the name that wins is a matter of precedence and not of which file
    // could be found.
    WritePaneFile("Titled", 20);
    WritePaneFile("Fallback", 20);
    CFakeWindow titled;
    titled.text = "Titled";
    CSceneObserver a;
    a.RestorePane(titled, nullptr, "Fallback");
    EXPECT_EQ(a.GetPaneState().name, "Titled");

    CFakeWindow untitled;
    CSceneObserver b;
    b.RestorePane(untitled, nullptr, "Fallback");
    EXPECT_EQ(b.GetPaneState().name, "Fallback");
    EXPECT_EQ(untitled.rect, (RECT{10, 20, 500, 400}));
}
