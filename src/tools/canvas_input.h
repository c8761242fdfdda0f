// The canvas's input routing: every press, move, release, double click, key
// and cursor query of the canvas window goes to the current tool here. A
// press that a tool takes makes it the drag's tool: the moves and the
// release go to it alone, whatever becomes current meanwhile. The window
// layer turns its events into CToolEvents, each with the view of the canvas
// it happened on, and calls this; tests replay gestures through it without a
// window.
#pragma once

#include "scene/tool_manager.h"

class CSceneManager;

enum class PenButton { Tip, Eraser, Barrel };
// Which selected figures load their editors again as the view is followed:
// those whose view changed, or also those whose screen matrix is no longer
// the one their editors were loaded under (a keyed figure at another frame).
enum class EditorReload { ViewChanged, ScreenChanged };

class CCanvasInput {
public:
    explicit CCanvasInput(CSceneManager& scene) : m_scene(scene) {}

    // Each returns whether a tool took the event.
    bool Press(const CToolEvent& event);
    // The eraser end goes to the eraser, which leaves its cursor in the
    // event, the barrel button to the pan tool, the tip to the current tool
    // with its pressure.
    bool PenPress(const CToolEvent& event, PenButton button);
    bool Move(const CToolEvent& event);
    bool Release(const CToolEvent& event);
    // The current tool first; one that does not take it lets the double
    // click switch tools by the current figure's kind.
    bool DoubleClick(const CToolEvent& event);
    bool Key(const CToolEvent& event);
    // Ends a drag without its release (Escape, lost capture).
    bool Cancel();
    // A tick of the timer the drag's tool asked for, at the cursor's point.
    bool Timer(const CToolEvent& event);
    // With no button down: the current tool leaves the cursor for the point
    // in event.cursor; false lets the window's own cursor stand.
    bool SetCursor(const CToolEvent& event);
    bool IsDragging() const { return m_dragTool != nullptr; }
    // The tick period the drag's tool asks for, 0 for none or no drag; Tick
    // hands the drag's tool one tick (false without a drag).
    int DragTickPeriod() const { return m_dragTool ? m_dragTool->DragTickPeriod() : 0; }
    bool Tick();
    // The figures' editors count in the pixels of the view the events come
    // through: every edit state takes the view, and the selected figures
    // the reload names load their editors again. A drag, and a mask being
    // drawn, keep the editors they started with. Every event but a drag's
    // moves and release does this first; the canvas does before it draws
    // the handles.
    void FollowView(const CViewTransform& view, EditorReload reload = EditorReload::ViewChanged);

private:
    // The double-click tool switch; true when it switched.
    bool SwitchToolByFigure(const CToolEvent& event);

    CSceneManager& m_scene;
    CTool* m_dragTool = nullptr;
};
