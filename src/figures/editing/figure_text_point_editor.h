// The editor of a Figure Text outline's points: it holds a working copy of
// the outline (object coordinates), hit-tests, selects, moves, inserts and
// deletes points, switches them between curve and line points, and drags a
// free-transform box around a rubber-band selection. A press starts a drag
// session that the following moves feed and a release or cancel ends; the
// figure edit state loads it from the figure and applies it back.
//
// A point is named by segment index x 100000 + point index.
#pragma once

#include "figures/editing/edit_input.h"
#include "foundation/geometry/transform.h"
#include "foundation/geometry/transform_handles.h"
#include "foundation/raster/figure_text_outline.h"

#include <functional>
#include <optional>

class CTransform2D;

constexpr int kFigureTextPointsPerSegment = 100000;

// Values of the Figure Text edit mode the tool panel sets
// (CToolSettings::figureTextEditMode).
enum : int {
    kFigureTextModify = 0,       // select the point, drag the selection
    kFigureTextInsert = 1,       // insert a point after the pressed one
    kFigureTextDelete = 2,       // delete the pressed point
    kFigureTextToggle = 3,       // curve point <-> line point
    kFigureTextWholeSegment = 4, // select the pressed point's segment, drag it
};

// Refused deletions of a segment's first or last point.
inline constexpr const char* kFigureTextEndPointText =
    "The start and end Point can not be deleted!";

// Codes of CFigureTextPointEditor::HitTest.
enum : int {
    kFigureTextHitNothing = 0,
    kFigureTextHitBox = 1, // the transform box or one of its handles
    kFigureTextHitPoint = 2,
};

class CFigureTextPointEditor {
public:
    using ChangeCallback = std::function<void(int)>;

    void SetOutline(const CFigureTextOutline& o) { outline = o; }
    void GetOutline(CFigureTextOutline& out) const { out = outline; }
    const CFigureTextOutline& GetOutline() const { return outline; }
    void SetChangeCallback(ChangeCallback callback, int value);

    // p in pixels of the canvas window that shows the figure through view.
    // The box (when it has an area) first: 1 with hit the handle, -1
    // inside. Then the points' 13 x 13 pixel boxes: 2 with hit the point id.
    // Else 0.
    int HitTest(const POINT& p, int& hit, const CTransform2D& transform,
                const CViewTransform& view) const;
    void DeselectAll();
    // Ids the outline does not hold change nothing.
    void SelectPoint(int id);
    // A point half way between the point and the next (the first after the
    // last), after the point.
    void InsertPointAfter(int id);
    // 0 for a segment's first or last point (nothing is deleted), else 1.
    int DeletePoint(int id);
    // Curve point <-> line point, except the last point of a segment.
    void TogglePointKind(int id);
    // Removes, per segment, selected points that are neither first nor
    // last while the segment keeps more than 3 points.
    void DeleteSelectedPoints();
    int HasDeletableSelection() const;
    // Moves the selected points by the drag from -> to (pixels of the
    // canvas that shows the figure through view).
    void MoveSelectedPoints(const POINT& from, const POINT& to, const CTransform2D& transform,
                            const CViewTransform& view);
    // Selects the points inside the scene rectangle.
    void SelectInRect(const RECT& sceneRect, const CTransform2D& transform);

    // A left-button press under the current edit mode (keys: Shift selects
    // the whole segment, Control keeps the selection). Modes 1 to 3 edit at
    // once; the others start a session, which maps its points through the
    // press's view until it ends.
    void Press(const CEditEvent& event, const CTransform2D& transform);
    // The mode is read again at every move: a change to 1, 2 or 3 applies
    // to the pressed point and ends the session.
    void Move(const CEditEvent& event, const CTransform2D& transform);
    void Release(const CEditEvent& event, const CTransform2D& transform);
    // A right-button press: a rubber band still selects what it holds.
    void Cancel(const CTransform2D& transform);
    bool IsDragging() const { return drag.has_value(); }
    // The rubber band being dragged, canvas pixels, unnormalised.
    bool GetRubberBand(RECT& band) const;
    // The cursor the point wants: the box's cursors over the box, the point
    // cursor over a point; none elsewhere.
    std::optional<CursorShape> CursorAt(const POINT& p, const CTransform2D& transform,
                                        const CViewTransform& view) const;
    // Into the current GL canvas frame, drawn through its view: the box, the
    // point boxes (selected ones filled) and the outline.
    void Draw(const CTransform2D& transform, const CViewTransform& view) const;

    CTransformHandles transformHandles; // scene coordinates; empty until a rubber band

private:
    enum class DragKind { Points, Box, RubberBand };
    struct CDragState {
        DragKind kind;
        int point = -1;  // the pressed point
        int handle = -1; // the box handle, -1 inside
        POINT last{0, 0};
        RECT band{0, 0, 0, 0};
        CViewTransform view{}; // the press's
    };

    CFigureTextPoint* Point(int id);
    // Applies insert, delete or toggle to the point; false for other modes.
    bool ApplyClickMode(int mode, int id);
    void MoveBox(const POINT& to, const CTransform2D& transform);
    void Changed();

    CFigureTextOutline outline;
    ChangeCallback changeCallback;
    int callbackValue = 0;
    std::optional<CDragState> drag;
};
