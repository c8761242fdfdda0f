// What the commands outside the shell ask of the main window: the project,
// the parent of their dialogs, the status bar, playback and the canvas. The
// main frame implements it; the export, import and menu commands take it,
// so that none of them needs the frame's or the canvas window's header.
#pragma once

#include <cstdint>

struct CAppContext;
class CCanvasStatusBar;
class CSceneManager;
class CVornixDoc;
class IClipboard;
class QWidget;
enum class UndoZOrder : int32_t;

class IAppWindow {
public:
    virtual ~IAppWindow() = default;

    virtual CSceneManager& Scene() const = 0;
    virtual CVornixDoc& Document() = 0;
    // The program's services, owned by its main.
    virtual CAppContext& Context() = 0;
    // The parent of the commands' dialogs and message boxes.
    virtual QWidget* Window() = 0;
    virtual CCanvasStatusBar* StatusBar() const = 0;
    // Refreshes the title, the command states and the status panes.
    virtual void UpdateFrame() = 0;
    // Asks whether to save a modified project before it is replaced; false
    // when the user cancels (or a save failed).
    virtual bool SaveModified() = 0;

    // The system clipboard the figure commands copy to and paste from.
    virtual IClipboard& Clipboard() = 0;
    // The keyboard focus is on the timeline's key frames (the timeline pane,
    // away from its list of figures): Copy, Cut, Paste and Delete act on
    // them.
    virtual bool TimelineHasFocus() const = 0;
    virtual void CopyTimelineKeys(bool cut) = 0;
    virtual void PasteTimelineKeys() = 0;
    // Shows the lower pane with the timeline in it.
    virtual void ShowTimelinePane() = 0;
    // Delete: the timeline's keys while it has the focus, else the selected
    // figures visible at the current frame, or the current Painter's
    // selected pixels unless figuresOnly.
    virtual void DeleteSelection(bool figuresOnly) = 0;

    // Playback.
    virtual void Play() = 0;
    virtual void StopPlay() = 0;
    virtual bool IsPlaying() const = 0;

    // The canvas. Attached: it has made its OpenGL context, which the frame
    // renderer shares; output rendered meanwhile must hand it back.
    virtual bool CanvasAttached() const = 0;
    virtual void MakeCanvasCurrent() = 0;
    virtual void DoneCanvasCurrent() = 0;
    virtual void RedrawCanvas() = 0;
    virtual void FocusCanvas() = 0;
    // The scroll bars follow the canvas size; recentre puts the page in the
    // middle of the view again (a new project).
    virtual void UpdateCanvasScrollBars(bool recentre) = 0;
    // The current figure's place and size in the status bar.
    virtual void ShowCurrentBounds() = 0;
    // Moves the current figure in the z-order as one undo step.
    virtual void MoveCurrentInZOrder(UndoZOrder operation) = 0;
};
