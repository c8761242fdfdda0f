/*
 * Turns mouse events into selection changes and figure edits. A press hit-tests the scene and
 * picks a gesture, moves apply the step since the last point, and release or cancel ends it. In
 * the selection tool m_mode tells which gesture runs, and m_figure is held for path and figure
 * drags alone; in the skirl tool a non-null m_figure is itself the running drag. Undo of a drag or
 * skew comes in halves: the before-half is recorded just ahead of the first real change, the
 * after-half at the end and only if the before-half exists.
 */
#include "tools/selection_tools.h"

#include "figures/animation/key_mode.h"
#include "figures/editing/figure_edit_state.h"
#include "figures/kinds/compound_object.h"
#include "figures/kinds/graph.h"
#include "foundation/geometry/cursor.h"
#include "foundation/geometry/int_conversions.h"
#include "foundation/geometry/transform.h"
#include "foundation/io/report.h"
#include "scene/scene_manager.h"
#include "scene/undo_commands.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Keys the figure's pose at the frame when the frame is inside its span.
void KeyAtFrame(CGraph& figure, int frame) {
    if (figure.IsInSpan(frame))
        figure.ApplyKeys(frame, KeyMode::Record);
}

// Zero counts as positive, so a half step along an axis that did not move goes in the positive
// direction.
int SignedHalf(int half, int sign) {
    return sign < 0 ? -half : half;
}

// The cursor over a part of a selected figure (a FigureHit code): the
// motion path's cursors, the move cursor over the body, the handles' own;
// none for a part that has no cursor of its own.
std::optional<CursorShape> CursorOverSelected(CGraph& figure, int code, const POINT& at,
                                              const CViewTransform& view) {
    switch (code) {
    case kFigureHitMotionAnchor:
        return CursorShape::MotionAnchor;
    case kFigureHitMotionHandle:
        return CursorShape::MotionHandle;
    case kFigureHitBody:
        return CursorShape::SizeAll;
    case kFigureHitHandle:
        break;
    default:
        return std::nullopt;
    }
    // The figure's angle is taken off each handle's own direction, so the arrows turn with the
    // figure: handle 0 at angle 30 asks for 135 - 30 = 105. Opposite handles share one cursor
    // because they pull along the same line.
    const float angle = figure.GetTransform().angle;
    int handle = -1;
    figure.HitTestHandles(at, view, handle);
    switch (handle) {
    case 0:
    case 2:
        return GetSizeCursorForAngle(135 - angle);
    case 1:
    case 3:
        return GetSizeCursorForAngle(45 - angle);
    case CTransformHandles::kRotationHandle:
        return CursorShape::Rotate;
    case 5:
    case 7:
        return GetSizeCursorForAngle(90 - angle);
    case 6:
    case 8:
        return GetSizeCursorForAngle(-angle);
    case kPivotHandle:
        return CursorShape::Pivot;
    default:
        return std::nullopt;
    }
}

} // namespace

// An axis wins only when its distance is more than three times the other: (10, 3) is Horizontal
// since 9 < 10, but (9, 3) is not and becomes Diagonal. A move of (0, 0) would fall through to
// AntiDiagonal, so DragTo does not ask for a decision until the pointer has moved.
AxisLock DecideAxisLock(int dx, int dy) {
    if (std::abs(dy) * 3 < std::abs(dx))
        return AxisLock::Horizontal;
    if (std::abs(dx) * 3 < std::abs(dy))
        return AxisLock::Vertical;
    // If just one distance is zero, a test above has already returned, so here the product's sign
    // tells whether both go the same way.
    if (dx * dy >= 1)
        return AxisLock::Diagonal;
    return AxisLock::AntiDiagonal;
}

// The lock bends the step from p to c, not the whole drag. It relies on the caller passing the
// previous locked point as p, which is how a horizontal drag keeps its first y.
POINT ApplyAxisLock(AxisLock lock, const POINT& p, const POINT& c) {
    const int dx = c.x - p.x, dy = c.y - p.y;
    switch (lock) {
    case AxisLock::None:
        return c;
    case AxisLock::Horizontal:
        return POINT{c.x, p.y};
    case AxisLock::Vertical:
        return POINT{p.x, c.y};
    case AxisLock::Diagonal: {
        // The signed mean lets opposite parts cancel: a step of (10, 6) becomes (8, 8), while (10,
        // -6) becomes only (2, 2).
        const int g = (dx + dy) / 2;
        return POINT{p.x + g, p.y + g};
    }
    case AxisLock::AntiDiagonal: {
        // The mean of the lengths is used here because the signed parts would cancel: a step of
        // (10, -6) gives h = 8 and moves by (8, -8).
        const int h = (std::abs(dx) + std::abs(dy)) / 2;
        return POINT{p.x + SignedHalf(h, dx), p.y + SignedHalf(h, dy)};
    }
    }
    return c;
}

CArrowTool::CArrowTool(CToolSite& site, int32_t id, std::string picture)
    : CTool(id, std::move(picture)), m_site(site) {
    m_selectionTool = true;
}

// Chooses the gesture: empty canvas starts a band, the motion path of a selected figure starts a
// path drag, and other hits go to BeginDrag.
bool CArrowTool::OnButtonDown(const CToolEvent& event) {
    // A gesture still open at a new press is ended first, so that its undo step is completed and
    // its key scope released before new state overwrites them.
    if (m_mode != Mode::None)
        OnCancel();
    CSceneManager& scene = m_site.Scene();
    const POINT at{event.x, event.y};
    m_view = event.view;
    int code = kFigureHitOutside;
    CGraph* figure = scene.ObjectFromPoint(at, m_view, &code);
    if (!figure) {
        scene.DeselectAll();
        m_band.Begin(m_site, at);
        m_mode = Mode::Band;
        m_site.Redraw();
        return true;
    }
    int handle = -1;
    figure->HitTestHandles(at, m_view, handle);
    const bool onPath = code == kFigureHitMotionAnchor || code == kFigureHitMotionHandle;
    if (onPath && figure->IsSelected()) {
        CFigureEditState* state = figure->GetEditState();
        // The scope is opened before the press reaches the path. If no path drag comes of it,
        // scope and figure are dropped again and m_mode stays None, so the following moves are
        // ignored.
        m_scope.emplace(scene);
        m_figure = figure;
        state->PressMotionPath(ToEditEvent(event));
        if (!state->IsDraggingMotionPath()) {
            m_scope.reset();
            m_figure = nullptr;
        } else {
            m_mode = Mode::MotionPath;
        }
        m_site.Redraw();
        return true;
    }
    // A press on a figure already selected leaves the selection alone, which is what lets several
    // figures be dragged together. On an unselected one, Control adds it to the selection;
    // otherwise it replaces the selection.
    if (!figure->IsSelected()) {
        if (!(event.flags & CToolEvent::kControl))
            scene.DeselectAll();
        figure->SetSelected(1);
        scene.NotifyObservers(kHintProject);
        // Its handles and path were not shown: the press took the figure.
        code = kFigureHitBody;
        handle = -1;
    }
    m_scope.emplace(scene);
    BeginDrag(*figure, at, code, handle);
    m_site.Redraw();
    return true;
}

// Must run after the press has settled the selection: the index list taken here serves the move,
// the keys and both undo halves until the drag ends.
void CArrowTool::BeginDrag(CGraph& figure, const POINT& at, int code, int handle) {
    CSceneManager& scene = m_site.Scene();
    m_indices = scene.GetSelectedIndices();
    m_recorded = false;
    // No drag starts, so the scope opened by the caller is closed here, and m_mode remains None.
    if (code == kFigureHitOutside) {
        m_scope.reset();
        return;
    }
    ShowBounds(figure);
    m_figure = &figure;
    m_code = code;
    m_handle = handle;
    m_last = at;
    m_lock = AxisLock::None;
    m_moved = false;
    m_mode = Mode::Drag;
}

// The flag makes this safe to call on every move. EndDrag builds the same command with true over
// the same indices, which completes the pair.
void CArrowTool::RecordBeforeChange() {
    if (m_recorded)
        return;
    CTransformKeysCmd(m_site.Scene(), m_indices, false);
    m_recorded = true;
}

// Applies one step from m_last to the event's point, through the view kept from the press. Shift
// is read on each event, so letting it go frees the drag at once, and pressing it again decides a
// new lock from the next step.
void CArrowTool::DragTo(const CToolEvent& event) {
    CSceneManager& scene = m_site.Scene();
    const POINT p = m_last;
    POINT c{event.x, event.y};
    const int dx = c.x - p.x, dy = c.y - p.y;
    if (!(event.flags & CToolEvent::kShift) || (dx == 0 && dy == 0))
        m_lock = AxisLock::None;
    else if (m_lock == AxisLock::None)
        m_lock = DecideAxisLock(dx, dy);

    CFigureEditState* state = m_figure->GetEditState();
    if (m_code == kFigureHitHandle && state) {
        // The record has to come before the edit call below, or the before-half would already hold
        // the changed pose.
        if (dx != 0 || dy != 0)
            RecordBeforeChange();
        if (m_handle == CTransformHandles::kRotationHandle)
            state->RotateObject(p, c, m_view);
        else if (m_handle == kPivotHandle)
            state->MovePivot(p, c, m_view);
        else
            state->ScaleObject(m_handle, p, c, m_view);
        m_figure->SetModified(1);
    } else if (m_code == kFigureHitBody) {
        // Only a body move is locked; the handle edits above take the pointer's own position. A
        // locked step can come to nothing, as with (0, 5) under a horizontal lock, and then
        // nothing is recorded.
        c = ApplyAxisLock(m_lock, p, c);
        if (c.x != p.x || c.y != p.y)
            RecordBeforeChange();
        for (int index : m_indices) {
            CGraph* figure = scene.GetObjectAt(index);
            if (!figure || !figure->GetEditState())
                continue;
            figure->GetEditState()->MoveObject(p, c, m_view);
            figure->SetModified(1);
        }
        // Tells EndDrag that the whole selection was moved, so it must key each of those figures.
        m_moved = true;
    }
    m_site.Redraw();
    ShowBounds(*m_figure);
    // After a body move this is the locked point, not the pointer, so the next step starts on the
    // lock's line.
    m_last = c;
}

void CArrowTool::EndBand() {
    m_mode = Mode::None;
    // A band may be drawn in any direction, so its corners are put in order before the selection
    // test, which uses the view of the press.
    m_site.Scene().SelectObjectsInRect(NormalizedRect(m_band.End(m_site)), m_view);
    m_site.Notify(kHintProject);
}

// Clears m_figure, so whatever still needs the figure, such as releasing the path or keying it,
// has to happen before this call.
void CArrowTool::EndMotionPath() {
    m_site.Notify(kHintPicture);
    m_scope.reset();
    m_figure = nullptr;
    m_mode = Mode::None;
}

// The order matters: the keys are set first so that the after-half contains them, and the scope is
// released only once that half is recorded.
void CArrowTool::EndDrag() {
    CSceneManager& scene = m_site.Scene();
    const int frame = scene.GetCurrentFrame();
    if (m_moved) {
        for (int index : m_indices) {
            if (CGraph* figure = scene.GetObjectAt(index))
                KeyAtFrame(*figure, frame);
        }
    } else {
        // A handle drag edits the pressed figure alone, so no other selected figure is keyed.
        KeyAtFrame(*m_figure, frame);
    }
    m_site.Notify(kHintCanvasEdit);
    // Without a before-half there is nothing to pair with, so a plain click adds no undo step.
    if (m_recorded)
        CTransformKeysCmd(scene, m_indices, true);
    m_recorded = false;
    m_scope.reset();
    m_figure = nullptr;
    m_mode = Mode::None;
}

bool CArrowTool::OnMouseMove(const CToolEvent& event) {
    switch (m_mode) {
    case Mode::None:
        return false;
    case Mode::Band:
        m_band.Move(m_site, POINT{event.x, event.y});
        return true;
    case Mode::MotionPath:
        m_figure->GetEditState()->MoveMotionPath(ToEditEvent(event));
        m_site.Redraw();
        return true;
    case Mode::Drag:
        DragTo(event);
        return true;
    }
    return false;
}

bool CArrowTool::OnButtonUp(const CToolEvent& event) {
    CSceneManager& scene = m_site.Scene();
    switch (m_mode) {
    case Mode::None:
        return false;
    case Mode::Band:
        // The release point is the band's final corner, even when no move event came before it.
        m_band.Move(m_site, POINT{event.x, event.y});
        EndBand();
        return true;
    case Mode::MotionPath:
        m_figure->GetEditState()->ReleaseMotionPath(ToEditEvent(event));
        KeyAtFrame(*m_figure, scene.GetCurrentFrame());
        EndMotionPath();
        return true;
    case Mode::Drag:
        // The release ends the drag where the last move left it.
        EndDrag();
        return true;
    }
    return false;
}

bool CArrowTool::OnCancel() {
    // A drag cut short ends where it got to, as a release there would.
    switch (m_mode) {
    case Mode::None:
        return false;
    case Mode::Band:
        EndBand();
        return true;
    case Mode::MotionPath:
        // Unlike a release, a cancelled path edit sets no key at the current frame.
        m_figure->GetEditState()->CancelMotionPath();
        EndMotionPath();
        return true;
    case Mode::Drag:
        EndDrag();
        return true;
    }
    return false;
}

// Offers a cursor only over selected figures, whose handles and path are shown. It uses the
// event's view, since no press need have stored one.
bool CArrowTool::OnSetCursor(const CToolEvent& event) {
    const POINT at{event.x, event.y};
    int code = kFigureHitOutside;
    CGraph* figure = m_site.Scene().ObjectFromPoint(at, event.view, &code);
    if (!figure || !figure->IsSelected() || code == kFigureHitOutside)
        return false;
    event.cursor = CursorOverSelected(*figure, code, at, event.view);
    return event.cursor.has_value();
}

// Width and height are differences of the edges: bounds from (10, 20) to (110, 70) read "X:10 Y:20
// W:100 H:50".
std::string BoundsStatusText(CGraph& figure) {
    const RECT r = GetSceneBounds(figure);
    return "X:" + std::to_string(r.left) + " Y:" + std::to_string(r.top) +
           " W:" + std::to_string(r.right - r.left) + " H:" + std::to_string(r.bottom - r.top);
}

std::string PicturePositionText(CSceneManager& scene, const CViewTransform& view,
                                const CFPoint& canvasPoint) {
    CGraph* figure = scene.GetCurrentObject();
    if (!figure || !scene.IsEditingObject(figure) || !figure->picture)
        return {};
    CFPoint p;
    figure->GetTransform().MapFPointToScreen(p, canvasPoint, 1, view);
    // The picture's own corner is subtracted, so the readout counts from its top left: x 120.7
    // with left 100 gives 20.
    const RECT& r = figure->picture->rect;
    return "Position:(" + std::to_string(TruncToInt32(p.x - float(r.left))) + "," +
           std::to_string(TruncToInt32(p.y - float(r.top))) + ")";
}

void CArrowTool::ShowBounds(CGraph& figure) const {
    m_site.ShowStatusText(BoundsStatusText(figure));
}

// The test is an exact match on the type name, so a kind missing from the list counts as skewable,
// and a renamed kind needs its entry changed too.
bool CanSkirl(const CGraph& figure) {
    static const char* const kRigid[] = {"Movie", "Simulate Control", "Compound", "Painter",
                                         "Image"};
    const std::string kind = figure.GetTypeName();
    return std::none_of(std::begin(kRigid), std::end(kRigid),
                        [&kind](const char* rigid) { return kind == rigid; });
}

CSkirlTool::CSkirlTool(CToolSite& site) : CTool(kToolSkirl, "Skirl"), m_site(site) {
    m_selectionTool = true;
}

// Selection happens before the kind is checked, so a figure that cannot be skewed is still
// selected by the press. A press on empty canvas keeps the selection, unlike the selection tool.
bool CSkirlTool::OnButtonDown(const CToolEvent& event) {
    if (m_figure)
        End();
    CSceneManager& scene = m_site.Scene();
    int code = kFigureHitOutside;
    CGraph* figure = scene.ObjectFromPoint(POINT{event.x, event.y}, event.view, &code);
    if (!figure)
        return true;
    if (!figure->IsSelected()) {
        if (!(event.flags & CToolEvent::kControl))
            scene.DeselectAll();
        figure->SetSelected(1);
        m_site.Notify(kHintProject);
    }
    if (!CanSkirl(*figure)) {
        ReportMessage("The object can not be skirled!");
        return true;
    }
    // The figure's "before" is recorded at the first move that skews it, so
    // that a click, or a drag against the limit, leaves the history alone.
    m_figure = figure;
    m_recorded = false;
    m_last = POINT{event.x, event.y};
    return true;
}

bool CSkirlTool::OnMouseMove(const CToolEvent& event) {
    if (!m_figure)
        return false;
    const float zoom = event.view.GetZoom();
    // The step is last minus current, so dragging left or up raises the value. Dividing by the
    // zoom gives scene units: 20 pixels left at zoom 2 is 10, which is 5 percent of a figure 200
    // wide.
    CFPoint v{float(m_last.x - event.x) / zoom, float(m_last.y - event.y) / zoom};
    // The size the percentages refer to is the undistorted one.
    const CFPoint perspective = m_figure->perspective, shear = m_figure->shear;
    // Both distortions are zeroed just for the measurement and put back right after; otherwise
    // each step would be scaled by a size that the skew itself had changed.
    m_figure->perspective = m_figure->shear = CFPoint{0, 0};
    RECT bounds;
    m_figure->GetDecoratedBounds(bounds);
    m_figure->perspective = perspective;
    m_figure->shear = shear;
    // A figure without width (or height) has no percentage of it to skew.
    const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    v.x = width > 0 ? v.x * 100.0f / float(width) : 0.0f;
    v.y = height > 0 ? v.y * 100.0f / float(height) : 0.0f;
    const bool trapezia = (event.flags & CToolEvent::kShift) != 0;
    CFPoint& point = trapezia ? m_figure->perspective : m_figure->shear;
    const float limit = trapezia ? kTrapeziaLimit : kSkirlLimit;
    const CFPoint skewed{std::clamp(point.x + v.x, -limit, limit),
                         std::clamp(point.y + v.y, -limit, limit)};
    // The point advances even when the limit swallows the step, so turning back at the limit takes
    // effect at once, without first retracing the overshoot.
    m_last = POINT{event.x, event.y};
    if (skewed.x == point.x && skewed.y == point.y)
        return true;
    if (!m_recorded) {
        // Recorded while the figure still holds its old value; the matching call with 1 is in End.
        m_site.Scene().RecordObjectChange(*m_figure, 0, 0);
        m_recorded = true;
    }
    point = skewed;
    m_figure->SetModified(1);
    m_site.Redraw();
    return true;
}

bool CSkirlTool::OnButtonUp(const CToolEvent& event) {
    (void)event;
    if (!m_figure)
        return false;
    End();
    return true;
}

bool CSkirlTool::OnCancel() {
    if (!m_figure)
        return false;
    End();
    return true;
}

// Shared by release, cancel and a press during an open drag, so a cancelled skew is kept. If no
// before-half was recorded, only the drag state is cleared.
void CSkirlTool::End() {
    CGraph& figure = *m_figure;
    m_figure = nullptr;
    if (!m_recorded)
        return;
    m_recorded = false;
    figure.SetModified(1);
    m_site.Redraw();
    m_site.Scene().RecordObjectChange(figure, 1, 0);
    m_site.Notify(kHintProject);
}

bool CSkirlTool::OnSetCursor(const CToolEvent& event) {
    int code = kFigureHitOutside;
    CGraph* figure = m_site.Scene().ObjectFromPoint(POINT{event.x, event.y}, event.view, &code);
    if (!figure || !figure->IsSelected() || code == kFigureHitOutside)
        return false;
    event.cursor = (event.flags & CToolEvent::kShift) ? CursorShape::Trapezia : CursorShape::Skirl;
    return true;
}
