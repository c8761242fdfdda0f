// Scene observers: the small object each window that shows the project
// embeds to stay in step with the scene, and the pane state (where the
// window was and whether it was shown) that the same object remembers in a
// data file named after the pane.
//
// The scene manager derives from CSceneObservers. A part that changes the
// project calls NotifyObservers (sender, hint) and every other observer whose
// hint list takes the hint gets OnSceneUpdate.
#pragma once

#include "foundation/geometry/geometry.h"

#include <cstdint>
#include <string>
#include <vector>

class CSceneObserver;

// Hint codes: what kind of change a notification announces.
enum SceneHint : int32_t {
    // Spans or keys edited in the timeline; frame edit bar steps.
    kHintTimeline = 0,
    // A figure's picture changed without a change of the figure list.
    kHintPicture = 1,
    // The current tool or its option panel changed.
    kHintTool = 2,
    // Settings or view changed, playback stopped. In a hint list it accepts
    // every hint.
    kHintAll = 3,
    // The figure list or the project changed as a whole.
    kHintProject = 4,
    // The project setup (canvas size) changed; always sent right after 3.
    kHintSetup = 6,
    // A figure was edited on the canvas (handles, motion path).
    kHintCanvasEdit = 7,
};

// The list of observers and the dispatch of notifications.
class CSceneObservers {
public:
    CSceneObservers() = default;
    // Detaches the observers still attached, so that they never reach a
    // scene that is gone.
    virtual ~CSceneObservers();
    CSceneObservers(const CSceneObservers&) = delete;
    CSceneObservers& operator=(const CSceneObservers&) = delete;

    // Appends, without a duplicate check: an observer added twice is called
    // twice per notification.
    void AddObserver(CSceneObserver* observer);
    // Removes every occurrence.
    void RemoveObserver(CSceneObserver* observer);
    // Dispatches the hint to every observer in list order except the sender
    // (which may be null). Observers removed by an update before their turn
    // are not called; observers added by an update are called from the next
    // notification on.
    void NotifyObservers(CSceneObserver* sender, int32_t hint);

    const std::vector<CSceneObserver*>& GetObservers() const { return m_observers; }

protected:
    // Runs at the start of every notification.
    virtual void OnBeforeNotify() {}

private:
    std::vector<CSceneObserver*> m_observers;
};

// The window an observer's pane state places; the window layer implements
// it over its own window class.
class IPaneWindow {
public:
    virtual ~IPaneWindow() = default;
    // In the coordinates MoveWindow and SetWindowPos take: the parent's
    // client area for a child window, the screen for any other.
    virtual RECT GetWindowRect() const = 0;
    virtual std::string GetWindowText() const = 0;
    virtual bool IsChildWindow() const = 0;
    // Moves and sizes a child window and repaints it.
    virtual void MoveWindow(const RECT& rect) = 0;
    // Moves and sizes the window, then shows or hides it.
    virtual void SetWindowPos(const RECT& rect, bool show) = 0;
    virtual void ShowWindow(bool show) = 0;
};

// Pane state. The data file holds 20 bytes: left, top, right, bottom and the
// visible flag, int32 little-endian each.
struct CPaneState {
    // No file is read or written for an empty name.
    std::string name;
    // When set, restoring keeps the window's present size and takes only the
    // stored position.
    int32_t keepSize = 0;
    RECT rect{0, 0, 0, 0};
    int32_t visible = 0;
};

class CSceneObserver {
public:
    CSceneObserver() = default;
    // Leaves its scene and writes its pane state.
    virtual ~CSceneObserver();
    CSceneObserver(const CSceneObserver&) = delete;
    CSceneObserver& operator=(const CSceneObserver&) = delete;

    // The owner refreshes from the scene; the base does nothing.
    virtual void OnSceneUpdate() {}

    // Stores the scene and adds this observer to it.
    void Attach(CSceneObservers* scene);
    CSceneObservers* GetScene() const { return m_scene; }
    // Tells every other observer of the scene; this one is not called back.
    void NotifyChange(int32_t hint);
    // Calls OnSceneUpdate once when the hint list holds the hint or
    // kHintAll; an empty list never calls.
    void Dispatch(int32_t hint);

    // Starts as {kHintAll}.
    const std::vector<int32_t>& GetHints() const { return m_hints; }
    void SetHints(std::vector<int32_t> hints) { m_hints = std::move(hints); }

    const CPaneState& GetPaneState() const { return m_pane; }
    void SetKeepSize(bool keep) { m_pane.keepSize = keep ? 1 : 0; }
    void SetPaneVisible(bool visible) { m_pane.visible = visible ? 1 : 0; }
    void StoreWindowRect(const IPaneWindow& window) { m_pane.rect = window.GetWindowRect(); }
    // Names the pane after the window's text, or name when the text is
    // empty, then applies the stored state.
    void RestorePane(IPaneWindow& window, const RECT* defaultRect, const std::string& name);
    // Places the window from the stored state; without one, at the default
    // rectangle (shown) when there is one, else leaves it.
    void ApplyPaneState(IPaneWindow& window, const RECT* defaultRect);
    // Nothing for an unnamed pane; a failed write is not an error here.
    void SavePaneState() const;
    // True when the named block exists and holds exactly 20 bytes.
    bool LoadPaneState();

private:
    friend class CSceneObservers;

    CSceneObservers* m_scene = nullptr;
    std::vector<int32_t> m_hints{kHintAll};
    CPaneState m_pane;
};
