// The selection tool ("ARROW"), the audio tool that behaves like it on the
// canvas, and the skirl tool that skews a figure. The selection tool
// selects figures by click and rubber band, moves them (Shift locks the
// move to an axis), turns, scales and re-pivots them by their handles and
// drags their motion path; each drag is one undo step.
#pragma once

#include "tools/tool.h"

#include <optional>
#include <string>
#include <vector>

// The axis a Shift-drag keeps to, decided by its first move.
enum class AxisLock { None, Horizontal, Vertical, Diagonal, AntiDiagonal };

// The lock a move of (dx, dy) decides: mostly sideways, mostly up or down,
// else along the diagonal its signs give.
AxisLock DecideAxisLock(int dx, int dy);
// The point the move from p to c reaches under the lock.
POINT ApplyAxisLock(AxisLock lock, const POINT& p, const POINT& c);

// The status bar's readout of a figure's place: its bounds on the canvas,
// "X:left Y:top W:width H:height".
std::string BoundsStatusText(CGraph& figure);
// The status bar's readout of the pointer over the figure being edited:
// the point of a canvas that shows the scene through view taken back
// through the figure's transform into its picture, "Position:(x,y)"; empty
// when the scene edits no figure or the figure has no picture yet.
std::string PicturePositionText(CSceneManager& scene, const CViewTransform& view,
                                const CFPoint& canvasPoint);

class CArrowTool : public CTool {
public:
    explicit CArrowTool(CToolSite& site, int32_t id = kToolSelection,
                        std::string picture = "ARROW");

    bool OnButtonDown(const CToolEvent& event) override;
    bool OnSetCursor(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;
    bool OnButtonUp(const CToolEvent& event) override;
    bool OnCancel() override;

private:
    enum class Mode { None, Band, MotionPath, Drag };

    // Starts moving, turning, scaling or re-pivoting the selected figures
    // by the hit.
    void BeginDrag(CGraph& figure, const POINT& at, int code, int handle);
    // Records the selected figures for undo before the drag's first change;
    // a press that changes nothing leaves the history as it was.
    void RecordBeforeChange();
    void DragTo(const CToolEvent& event);
    void EndDrag();
    // The band's figures become the selection.
    void EndBand();
    // The motion path's edit is over, kept or not.
    void EndMotionPath();
    void ShowBounds(CGraph& figure) const;

    CToolSite& m_site;
    Mode m_mode = Mode::None;
    CRubberBand m_band;
    std::optional<CKeyRecordScope> m_scope;
    CGraph* m_figure = nullptr;
    int m_code = 0;
    int m_handle = -1;
    std::vector<int> m_indices;
    POINT m_last{0, 0};
    // The view of the press: the gesture's points are that canvas's.
    CViewTransform m_view;
    AxisLock m_lock = AxisLock::None;
    bool m_moved = false;
    // The undo step's before-half is recorded: the drag changed something.
    bool m_recorded = false;
};

// "AUDIO": the selection tool under its own button; choosing it shows the
// audio page.
class CAudioTool : public CArrowTool {
public:
    explicit CAudioTool(CToolSite& site) : CArrowTool(site, kToolAudio, "AUDIO") {}
};

// The kinds whose picture the skirl tool cannot skew.
bool CanSkirl(const CGraph& figure);

// "Skirl": a drag skews the figure by its skirl point, with Shift by its
// trapezia point, both in percent of the figure's size.
class CSkirlTool : public CTool {
public:
    static constexpr float kTrapeziaLimit = 100.0f;
    static constexpr float kSkirlLimit = 200.0f;

    explicit CSkirlTool(CToolSite& site);

    bool OnButtonDown(const CToolEvent& event) override;
    bool OnSetCursor(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;
    bool OnButtonUp(const CToolEvent& event) override;
    bool OnCancel() override;
    // The skew frame shows while a skew drag runs.
    bool IsDragging() const { return m_figure != nullptr; }

private:
    void End();

    CToolSite& m_site;
    CGraph* m_figure = nullptr;
    // Whether this drag recorded the figure's "before" yet.
    bool m_recorded = false;
    POINT m_last{0, 0};
};
