/*
 * Turns mouse events into edits of the inherited Bezier path. Press picks a gesture and stores it
 * in drag, Move feeds later points to it, and EndSession, reached from Release, DoubleClick,
 * Cancel or a raised stopFlag, closes it. Hit testing and node changes are done by the path_hit.h
 * and path_node_edit.h functions; the code here chooses among them by surface, edit mode and shape
 * type. The public drag fields tell MoveDrag what a Move session acts on. Press, Move and
 * EndSession read the bounds before they change anything, so that AddRepaint can join the old area
 * with the new one.
 */
#include "figures/editing/path_editor.h"

#include "figures/editing/path_hit.h"
#include "figures/editing/path_node_edit.h"
#include "figures/editing/tool_settings.h"
#include "figures/kinds/scene_services.h"
#include "foundation/geometry/bezier_curve.h"

#include <algorithm>

namespace {

// A segment bend needs t this far from either end; nearer, the handle
// factors grow without bound.
constexpr float kMinBendParam = 0.001f;

// On these shapes a press sets currentNode instead of the selected flags, and a drag moves one
// node through MoveNode. kShapeMotionPathEdit is not tested here, so it counts as an ordinary
// path.
bool IsArcOrMotion(const CBezierPath& path) {
    return path.shapeType == kShapeArc || path.shapeType == kShapeMotionPath;
}

// A band dragged up or to the left has its corners swapped, and PtInRect would find nothing in it:
// {50, 40, 10, 20} becomes {10, 20, 50, 40}.
RECT Normalized(const RECT& r) {
    return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                std::max(r.top, r.bottom)};
}

RECT Widened(const RECT& r, int by) {
    return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by};
}

} // namespace

CPathEditor::CPathEditor(PathEditSurface s) : surface(s) {}

void CPathEditor::Changed() {
    if (changeCallback)
        changeCallback();
}

void CPathEditor::Notify(PathEditorNotice notice, int value) {
    if (surface == PathEditSurface::Canvas && noticeCallback)
        noticeCallback(notice, value);
}

void CPathEditor::AddRepaint(const RECT& before) {
    if (surface != PathEditSurface::Painter)
        return;
    RECT area;
    UnionRect(area, before, GetInflatedBounds());
    if (!IsNodeMode())
        area = Widened(area, 10);
    // IntersectRect both clips the area and tells whether anything is left, so a change wholly
    // outside the clip rectangle adds nothing. Arcs skip the test and report their full area.
    if (clipRect && shapeType != kShapeArc && !IntersectRect(area, area, *clipRect))
        return;
    UnionRect(repaintArea, repaintArea, area);
}

RECT CPathEditor::TakeRepaintArea() {
    const RECT area = repaintArea;
    repaintArea = RECT{0, 0, 0, 0};
    return area;
}

// A dragSide left over from a handle drag would make MoveDrag treat the next anchor drag as a
// handle drag, because it tests dragSide first.
void CPathEditor::ResetDragFields() {
    moveWhole = 0;
    dragNode = -1;
    dragSide = -1;
    handleNode = -1;
    boxHandle = -1;
}

bool CPathEditor::GetRubberBand(RECT& band) const {
    if (!drag || drag->kind != DragKind::RubberBand)
        return false;
    band = drag->band;
    return true;
}

int CPathEditor::Press(const CEditEvent& event) {
    const RECT before = GetInflatedBounds();
    // Drops a stop request that no Move has acted on yet; otherwise the first Move after this
    // press would end the gesture.
    stopFlag = 0;
    if (drag && drag->kind == DragKind::Drawing) {
        POINT p = event.point;
        const int last = GetNodeCount() - 1;
        if (surface == PathEditSurface::Painter && last >= 0) {
            // The shift keys line the new node up with the previous one.
            const POINT previous = GetNodePoint(*this, last, -1);
            // Left shift gives a horizontal step, right shift a vertical one. With the previous
            // node at (100, 50), a press at (130, 80) with left shift puts the node at (130, 50).
            if (event.keys.leftShift)
                p.y = previous.y;
            if (event.keys.rightShift)
                p.x = previous.x;
        }
        StartDrawingNode(p);
        AddRepaint(before);
        return 1;
    }
    // A session still open here is dropped without EndSession, so no notice goes out for it.
    drag.reset();
    int result = 0;
    if (editMode == 3 && surface == PathEditSurface::Canvas) {
        Changed();
        // If the hit test leaves handle negative, MoveTransform shifts the whole path with its box
        // instead of dragging a handle.
        int handle = -1;
        transformHandles->HitTest(CMatrix3(), event.point, handle, nullptr);
        drag = CDragState{DragKind::Transform, event.point, event.point, 1};
        drag->transformHandle = handle;
        result = 1;
    } else if (!IsNodeMode()) {
        // Both fields are cleared first because a press outside the bounds sets neither: the Move
        // session still starts, but it moves nothing.
        moveWhole = 0;
        boxHandle = -1;
        CPathHit hit;
        const int code = HitTestPath(*this, event.point, hit);
        if (code == kPathHitBoundHandle)
            boxHandle = hit.index;
        else if (code == kPathHitNothing)
            moveWhole = 1;
        drag = CDragState{DragKind::Move, event.point, event.point, 0};
    } else if (editMode == 1 || editMode == 2) {
        result = PressNodeMode(event);
    } else if (editMode == 0) {
        RecomputeBounds();
        StartDrawingNode(event.point);
        drag = CDragState{DragKind::Drawing, event.point, event.point, 1};
        event.cursor = CursorShape::Arrow;
        result = 1;
    }
    // Cancel gets no event, so it ends the session with these keys. For a rubber band they decide
    // whether the selection is extended.
    if (drag)
        drag->pressKeys = event.keys;
    AddRepaint(before);
    return result;
}

// Adds a node and makes its out handle the one the mouse pulls. With smooth set to 1, the Drawing
// case of Move mirrors the in handle until control is pressed.
void CPathEditor::StartDrawingNode(const POINT& p) {
    RecomputeBounds();
    AddNode(float(p.x), float(p.y));
    const int node = GetNodeCount() - 1;
    currentNode = node;
    dragNode = node;
    handleNode = node;
    dragSide = 1;
    nodes[size_t(node)].smooth = 1;
    Changed();
}

// The toggle lives in the tool settings, one per surface, so it carries over from one node to the
// next. Going from 0 to 1 sets smooth if both handles have a length and lays the other handle
// opposite this one; going from 1 to 0 clears smooth and leaves the handles where they are. A
// corner node first gets default handles, as it has no direction to align.
void CPathEditor::ToggleHandleSmoothing(int node, int side) {
    if (IsCornerNode(*this, node))
        MakeDefaultHandles(*this, node);
    CToolSettings& settings = GetScene().GetToolSettings();
    int& toggle = surface == PathEditSurface::Canvas ? settings.canvasSmoothToggle
                                                     : settings.painterSmoothToggle;
    const int wasSet = toggle;
    toggle = !toggle;
    if (wasSet)
        SetSmooth(*this, node, 0);
    else if (GetHandleLength(*this, node, 0) > 1e-6f && GetHandleLength(*this, node, 1) > 1e-6f)
        SetSmooth(*this, node, 1);
    if (toggle)
        AlignOppositeHandle(*this, node, side);
}

int CPathEditor::PressNodeMode(const CEditEvent& event) {
    const bool canvas = surface == PathEditSurface::Canvas;
    const bool ownSelection = !IsArcOrMotion(*this);
    CPathHit hit;
    const int code = HitTestPath(*this, event.point, hit);
    if (code == kPathHitAnchor) {
        if (ownSelection)
            SelectNode(*this, hit.index, event.keys.Extends());
        else
            SetCurrentNode(*this, hit.index);
        Notify(PathEditorNotice::CurrentNodeChanged, hit.index);
        // On the canvas an arc's anchors can be dragged in edit mode 2 as well as in mode 1.
        const bool drags = canvas ? editMode == 1 || shapeType == kShapeArc : editMode == 1;
        if (drags) {
            dragNode = hit.index;
            Changed();
            drag = CDragState{DragKind::Move, event.point, event.point, 1};
        } else if (editMode == 2) {
            // In edit mode 2 a click on an anchor switches the node between a corner and a curve.
            if (IsCornerNode(*this, hit.index))
                MakeDefaultHandles(*this, hit.index);
            else
                CollapseHandles(*this, hit.index);
            Changed();
        }
        return 1;
    }
    if (code == kPathHitHandle) {
        handleNode = hit.index;
        dragSide = hit.side;
        const bool toggles =
            editMode == 2 || (!canvas && editMode == 1 && shapeType == kShapeMotionPath);
        // Done before the drag starts, so that MoveHandle already sees the new smooth flag on the
        // first move.
        if (toggles)
            ToggleHandleSmoothing(hit.index, hit.side);
        Changed();
        drag = CDragState{DragKind::Move, event.point, event.point, 1};
        return 1;
    }
    if (code == kPathHitSegment && editMode == 2 && !rangeLimited) {
        // Read before the insertion, so that inserted matches the index InsertNodeAt uses: in a
        // closed path of 4 nodes, segment 3 gives (3 + 1) % 4 = 0 and the new node becomes node 0.
        const int n = GetNodeCount();
        InsertNodeAt(*this, hit.index, hit.t);
        const int inserted = (hit.index + 1) % n;
        if (canvas)
            SelectNode(*this, inserted, event.keys.Extends());
        else
            SetCurrentNode(*this, inserted);
        Changed();
        Notify(PathEditorNotice::CurrentNodeChanged, inserted);
        Notify(PathEditorNotice::NodeInserted, hit.index);
        return 0;
    }
    if (code == kPathHitSegment && editMode == 1 && ownSelection) {
        if (!canvas)
            return 0;
        drag = CDragState{DragKind::Segment, event.point, event.point, 1};
        // The control points found now stay in the session, and DragSegment works from them on
        // each move. When no segment is found, segment is -1 and the session runs without bending
        // anything.
        if (FindPathSegmentAtPoint(nodes, closed, PointToFPoint(event.point), drag->segmentPoints,
                                   drag->segment, drag->t)) {
            if (!event.keys.Extends())
                ClearSelection(*this);
            SelectNode(*this, drag->segment, true);
            Changed();
        } else {
            drag->segment = -1;
        }
        return 0;
    }
    if (editMode == 1 && ownSelection && canvas) {
        Changed();
        drag = CDragState{DragKind::RubberBand, event.point, event.point, 0};
        // A click without a move leaves this band empty. It holds no anchor, so EndSession then
        // just clears the selection, unless the keys extend it.
        drag->band = RECT{event.point.x, event.point.y, event.point.x, event.point.y};
        return 0;
    }
    dragNode = -1;
    SetCurrentNode(*this, -1);
    Notify(PathEditorNotice::CurrentNodeChanged, -1);
    Changed();
    return 0;
}

void CPathEditor::Move(const CEditEvent& event, bool leftButton) {
    if (!drag)
        return;
    if (stopFlag) {
        EndSession(event.keys, false);
        return;
    }
    const RECT before = GetInflatedBounds();
    switch (drag->kind) {
    case DragKind::Move:
        MoveDrag(event.point, event.keys);
        break;
    case DragKind::Transform:
        MoveTransform(event.point);
        break;
    case DragKind::Segment:
        if (drag->segment >= 0) {
            DragSegment(drag->segment, drag->t, drag->segmentPoints, drag->anchor, event.point);
            RecomputeBounds();
            Changed();
        }
        break;
    case DragKind::RubberBand:
        drag->band.right = event.point.x;
        drag->band.bottom = event.point.y;
        break;
    case DragKind::Drawing: {
        const int last = GetNodeCount() - 1;
        if (!leftButton || last < 0)
            break;
        CBezierNode& node = nodes[size_t(last)];
        node.outHandle = PointToFPoint(event.point);
        // Control turns the node into a corner for good: letting go of the key does not set smooth
        // again, and the in handle stays where it last was. While smooth, an anchor at (10, 10)
        // with the mouse at (14, 12) puts the in handle at (6, 8).
        if (event.keys.control)
            node.smooth = 0;
        else if (node.smooth)
            node.inHandle = node.anchor * 2.0f - node.outHandle;
        Changed();
        break;
    }
    }
    // MoveTransform works in steps from this point, so it is updated only after the gesture has
    // used the old value.
    drag->last = event.point;
    AddRepaint(before);
}

void CPathEditor::MoveDrag(const POINT& point, const CEditKeys& keys) {
    POINT q = point;
    if (surface == PathEditSurface::Canvas) {
        if (keys.leftShift)
            q.y = drag->anchor.y;
        if (keys.rightShift)
            q.x = drag->anchor.x;
    }
    const float x = float(q.x), y = float(q.y);
    if (IsNodeMode()) {
        if (dragSide >= 0)
            MoveHandle(*this, handleNode, dragSide, x, y);
        else if (dragNode >= 0 && (IsArcOrMotion(*this) || surface == PathEditSurface::Painter))
            MoveNode(*this, dragNode, x, y);
        else if (dragNode >= 0)
            MoveSelectedNodes(*this, dragNode, x, y);
    } else if (!(q == drag->anchor)) {
        if (moveWhole)
            OffsetNodes(q.x - drag->anchor.x, q.y - drag->anchor.y);
        else if (boxHandle >= 0)
            ResizeByHandle(boxHandle, q.x, q.y);
        // Box mode offsets by steps, so the reference follows the mouse. Moves to 5 and then 8
        // from a press at 0 offset the path by 5 and 3; a fixed reference would add 5 and 8.
        drag->anchor = q;
    }
    Changed();
}

void CPathEditor::MoveTransform(const POINT& q) {
    const POINT p = drag->last;
    const int k = drag->transformHandle;
    if (k < 0) {
        const CFPoint d(float(q.x - p.x), float(q.y - p.y));
        for (CBezierNode& node : nodes) {
            node.anchor += d;
            node.inHandle += d;
            node.outHandle += d;
        }
        transformHandles->Offset(POINT{q.x - p.x, q.y - p.y});
    } else {
        // The box takes the step first; MapPoint then carries each anchor and handle along in
        // place.
        if (k == CTransformHandles::kRotationHandle)
            transformHandles->RotateByDrag(p, q, POINT{0, 0}, CMatrix3());
        else
            transformHandles->DragHandle(k, p, q, CMatrix3());
        for (CBezierNode& node : nodes) {
            for (CFPoint* point : {&node.anchor, &node.inHandle, &node.outHandle})
                transformHandles->MapPoint(*point, *point);
        }
    }
    Changed();
}

int CPathEditor::Release(const CEditEvent& event) {
    // Drawing goes on between button presses, so a release leaves the session open.
    if (!drag || drag->kind == DragKind::Drawing)
        return drag ? 1 : 0;
    return EndSession(event.keys, true);
}

int CPathEditor::DoubleClick(const CEditEvent& event) {
    if (!drag)
        return 0;
    return EndSession(event.keys, true);
}

int CPathEditor::Cancel() {
    if (!drag)
        return 0;
    return EndSession(drag->pressKeys, false);
}

// Needs an open session; the callers check that. The state is copied and drag cleared before any
// callback runs, so a callback that asks IsDragging gets false.
int CPathEditor::EndSession(const CEditKeys& keys, bool released) {
    const RECT before = GetInflatedBounds();
    const CDragState ended = *drag;
    drag.reset();
    int result = ended.result;
    switch (ended.kind) {
    case DragKind::Transform:
        // MoveTransform does not recompute the bounds, so it is done once here.
        RecomputeBounds();
        Changed();
        break;
    case DragKind::RubberBand:
        // Runs for a cancelled band too, which therefore still selects the nodes it covers.
        SelectNodesInRect(*this, Normalized(ended.band), keys.Extends());
        Changed();
        break;
    case DragKind::Segment:
        ResetDragFields();
        if (!released)
            return 0;
        Notify(PathEditorNotice::LoopEnded, 0);
        break;
    case DragKind::Drawing:
        ResetDragFields();
        Notify(PathEditorNotice::LoopEnded, 0);
        break;
    case DragKind::Move:
        ResetDragFields();
        break;
    }
    AddRepaint(before);
    return result;
}

void CPathEditor::DragSegment(int s, float t, const CFPoint* start, const POINT& from,
                              const POINT& to) {
    const int n = GetNodeCount();
    // Written as a negated range test so that a NaN t is refused as well.
    if (s < 0 || s >= n || !(t > kMinBendParam && t < 1.0f - kMinBendParam))
        return;
    const float g = t, h = 1.0f - t;
    const float k = g / h;
    // Moving the out handle by d * m and the in handle by d * m * k shifts the curve at t by
    // exactly d, since their Bernstein weights are 3gh² and 3hg². At t = 0.25, k is 1/3 and m
    // about 2.13: the handles move by 2.13 and 0.71 of d, which gives 0.9 + 0.1 = 1.
    const float m = 1.0f / (k * 3.0f * h * g * g + 3.0f * g * h * h);
    const CFPoint d(float(to.x - from.x), float(to.y - from.y));
    const CFPoint out = start[1] + d * m;
    const CFPoint in = start[2] + d * (m * k);
    MoveHandle(*this, s, 1, out.x, out.y);
    MoveHandle(*this, (s + 1) % n, 0, in.x, in.y);
}

int CPathEditor::UpdateCursor(const POINT& point, std::optional<CursorShape>& cursor) {
    std::optional<CursorShape> wanted;
    if (editMode == 3) {
        int handle = -1;
        const int hit = transformHandles->HitTest(CMatrix3(), point, handle, nullptr);
        const std::optional<CursorShape> shape = transformHandles->HandleCursor(hit, handle);
        if (!shape)
            return 0;
        // This path bypasses shownCursor, so the shape is written on each call.
        cursor = shape;
        return 1;
    }
    CPathHit hit;
    switch (HitTestPath(*this, point, hit)) {
    case kPathHitOutside:
    case kPathHitNothing:
    case kPathHitAnchor:
    case kPathHitHandle:
        wanted = CursorShape::Arrow;
        break;
    case kPathHitSegment:
        if (editMode == 2)
            wanted = CursorShape::AddNode;
        else if (editMode == 1 && !IsArcOrMotion(*this))
            wanted = CursorShape::Arrow;
        break;
    // A bound handle of box mode ends here: no shape is chosen and the answer is 0.
    default:
        break;
    }
    if (!wanted)
        return 0;
    if (shownCursor != wanted) {
        cursor = wanted;
        shownCursor = wanted;
    }
    return 1;
}
