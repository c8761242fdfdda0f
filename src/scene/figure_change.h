// The one way a panel changes a figure: the figure's "before" snapshot, the
// edit, its "after" snapshot, one undo step in all, then the project is
// marked modified and every observer hears kHintProject once.
//
// Most edits are a single call (ChangeFigure). An edit that spans several
// user events (a slider dragged, a run of keys typed) holds a CFigureChange
// from its first event to its last: the step is taken back whole, and the
// observers hear of it when it ends.
#pragma once

#include <utility>

class CGraph;
class ISceneServices;

// Who tells the observers that the figure changed: the change itself
// (kHintProject), or its caller, a page whose owner announces the change
// with a hint of its own.
enum class FigureChangeNotice { Observers, Caller };

class CFigureChange {
public:
    // Records the figure's "before" snapshot; the redo stack is emptied.
    CFigureChange(ISceneServices& scene, CGraph& figure,
                  FigureChangeNotice notice = FigureChangeNotice::Observers);
    // Commits when not yet committed.
    ~CFigureChange();
    CFigureChange(const CFigureChange&) = delete;
    CFigureChange& operator=(const CFigureChange&) = delete;

    CGraph& Figure() const { return m_figure; }
    // Records the "after" snapshot, marks the project modified and, unless
    // the caller tells them, tells every observer (kHintProject); once,
    // later calls do nothing. A figure the scene no longer holds (deleted,
    // or replaced by an undo) has no "after" state: nothing is recorded and
    // nobody is told. True when the "after" snapshot was recorded.
    bool Commit();

private:
    ISceneServices& m_scene;
    CGraph& m_figure;
    FigureChangeNotice m_notice;
    bool m_committed = false;
    bool m_recorded = false;
};

// Runs edit on the figure as one undo step (CFigureChange).
template <class Edit> void ChangeFigure(ISceneServices& scene, CGraph& figure, Edit&& edit) {
    CFigureChange change(scene, figure);
    std::forward<Edit>(edit)();
    change.Commit();
}
