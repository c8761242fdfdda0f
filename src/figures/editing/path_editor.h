// The path editor: a Bezier path that the mouse edits. A press classifies
// the point (path_hit.h) and either edits at once (inserting a node,
// toggling a node's handles) or starts a drag session that the following
// moves feed and a release or cancel ends: node, handle and box drags,
// segment bending, rubber-band node selection, the free-transform box of
// edit mode 3 and the drawing of new nodes in edit mode 0. The editor keeps
// the session's state between events; keys come with each event.
//
// Points are in the coordinates of the window the events come from: the
// owner maps the path there before a gesture and back afterwards.
#pragma once

#include "figures/editing/edit_input.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/geometry/cursor.h"

#include <functional>
#include <optional>

// Where the path is shown. The canvas draws it through OpenGL every frame;
// a painter surface (a panel's preview) is painted by the window layer,
// which repaints the area the editor reports after each change.
enum class PathEditSurface { Canvas, Painter };

// What the editor tells its window (the canvas surface only).
enum class PathEditorNotice {
    LoopEnded,          // a drawing or segment-bending session ended
    NodeInserted,       // value: the segment that received the node
    CurrentNodeChanged, // value: the node, or -1
};

class CPathEditor : public CBezierPath {
public:
    using ChangeCallback = std::function<void()>;
    using NoticeCallback = std::function<void(PathEditorNotice, int)>;

    explicit CPathEditor(PathEditSurface surface = PathEditSurface::Canvas);

    // Called after every change a gesture makes.
    void SetChangeCallback(ChangeCallback callback) { changeCallback = std::move(callback); }
    void SetNoticeCallback(NoticeCallback callback) { noticeCallback = std::move(callback); }
    PathEditSurface GetSurface() const { return surface; }

    // A left-button press. Answers 1 when the press was handled as a node,
    // handle, transform or drawing gesture, 0 for a box-mode drag, a node
    // insertion or a press on nothing. A press while drawing adds a node;
    // the press that starts drawing (edit mode 0) asks for the arrow cursor.
    int Press(const CEditEvent& event);
    // A mouse move. Drawing follows the mouse only with the left button down.
    void Move(const CEditEvent& event, bool leftButton = true);
    // A left-button release: ends every session but drawing. Answers the
    // gesture's result (a segment bend answers 1).
    int Release(const CEditEvent& event);
    // Ends drawing (and, like a release, any other session).
    int DoubleClick(const CEditEvent& event);
    // A right-button press or a lost capture: the session ends where it
    // stands (a segment bend answers 0 and tells nothing).
    int Cancel();
    bool IsDragging() const { return drag.has_value(); }
    // The rubber band of a node selection being dragged, unnormalised.
    bool GetRubberBand(RECT& band) const;

    // The cursor the point wants; 1 when the editor decided one. cursor gets
    // the shape unless it is the one this editor asked for last time, so a
    // still pointer does not set the same cursor again and again.
    int UpdateCursor(const POINT& point, std::optional<CursorShape>& cursor);
    // Bends segment s so that its point at t, which was at "from" when the
    // drag began with the control points start[0..3], follows to "to". At
    // t = 0.5 each handle moves by 4/3 of the mouse movement. A t within
    // 0.001 of either end bends nothing: an anchor cannot be moved through
    // its handles.
    void DragSegment(int segment, float t, const CFPoint* start, const POINT& from,
                     const POINT& to);

    // The painter surface's area to repaint since the last call (empty when
    // nothing changed): the path's widened bounds before and after each
    // change, 10 more in box mode, clipped by the clip rectangle.
    RECT TakeRepaintArea();

    int32_t dragNode = -1;
    int32_t boxHandle = -1;
    int32_t dragSide = -1;
    int32_t handleNode = -1;
    int32_t moveWhole = 0;
    // Set by an owner to end the running session at its next event.
    int32_t stopFlag = 0;

private:
    enum class DragKind { Move, Transform, Segment, RubberBand, Drawing };
    struct CDragState {
        DragKind kind;
        POINT anchor; // where the press was (the shift locks' reference)
        POINT last;   // the previous point
        int result;   // what a release answers
        int transformHandle = -1;
        int segment = -1;
        float t = 0;
        CFPoint segmentPoints[4]{};
        RECT band{0, 0, 0, 0};
        CEditKeys pressKeys{};
    };

    int PressNodeMode(const CEditEvent& event);
    void StartDrawingNode(const POINT& point);
    void ToggleHandleSmoothing(int node, int side);
    void MoveDrag(const POINT& point, const CEditKeys& keys);
    void MoveTransform(const POINT& point);
    int EndSession(const CEditKeys& keys, bool released);
    void ResetDragFields();
    void Changed();
    void Notify(PathEditorNotice notice, int value);
    void AddRepaint(const RECT& before);

    PathEditSurface surface;
    ChangeCallback changeCallback;
    NoticeCallback noticeCallback;
    std::optional<CDragState> drag;
    std::optional<CursorShape> shownCursor;
    RECT repaintArea{0, 0, 0, 0};
};
