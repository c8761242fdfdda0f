/*
 * Turns mouse events on a Figure Text outline into point edits. HitTest decides what a press
 * touched, and Press then either edits at once through ApplyClickMode or stores a session in drag.
 * Move feeds that session, advancing drag->last at each step, and Release and Cancel share one
 * ending, in which a rubber band becomes the transform box and selects points. Positions pass
 * between object, scene and canvas coordinates, and a session keeps using the view saved at its
 * press, so a view change in mid-drag does not disturb it.
 */
#include "figures/editing/figure_text_point_editor.h"

#include "figures/editing/tool_settings.h"
#include "figures/kinds/scene_services.h"
#include "foundation/geometry/bezier_curve.h"
#include "foundation/geometry/handle_scale.h"
#include "foundation/geometry/int_conversions.h"
#include "foundation/geometry/path_colours.h"
#include "foundation/geometry/transform.h"
#include "foundation/gl/gl_overlay.h"
#include "foundation/io/report.h"
#include "foundation/raster/shape.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

namespace {

// Half the side of a point's hit box and of its drawn box, in pixels.
constexpr int kPointHitReach = 6;
constexpr int kPointDrawReach = 3;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// IsDeletable compares against this, so it limits DeleteSelectedPoints and HasDeletableSelection
// but not DeletePoint.
constexpr int kMinSegmentPoints = 3;

// An id packs two numbers: 200005 is point 5 of segment 2. This holds only while an index stays
// below kFigureTextPointsPerSegment; a larger one would read as a point of a later segment.
int SegmentOf(int id) {
    return id / kFigureTextPointsPerSegment;
}
int IndexOf(int id) {
    return id % kFigureTextPointsPerSegment;
}

// The 0 asks for object to canvas; the 1 in ToObject asks for the way back.
POINT ToCanvas(const CFPoint& pos, const CTransform2D& transform, const CViewTransform& view) {
    POINT out;
    transform.MapFPointToScreenInt(out, pos, 0, view);
    return out;
}

// Drops the fraction, so box drags advance in whole object units. MoveSelectedPoints maps without
// this step and keeps fractions.
POINT ToObject(const POINT& canvas, const CTransform2D& transform, const CViewTransform& view) {
    CFPoint out;
    transform.MapFPointToScreen(out, PointToFPoint(canvas), 1, view);
    return POINT{TruncToInt32(out.x), TruncToInt32(out.y)};
}

POINT Truncated(const CFPoint& p) {
    return POINT{TruncToInt32(p.x), TruncToInt32(p.y)};
}

// A box without width or height counts as absent: it is neither hit nor drawn. Press relies on
// this when it sets an all-zero rectangle to remove the box.
bool HasArea(const CTransformHandles& box) {
    return box.rect.Width() != 0 && box.rect.Height() != 0;
}

// Depends on the segment's current size, so the answer for a point can change after each erase.
bool IsDeletable(const CFigureTextSegment& segment, size_t i) {
    return segment.size() > size_t(kMinSegmentPoints) && segment[i].selected && i > 0 &&
           i + 1 < segment.size();
}

RECT Normalized(const RECT& r) {
    return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                std::max(r.top, r.bottom)};
}

} // namespace

void CFigureTextPointEditor::SetChangeCallback(ChangeCallback callback, int value) {
    changeCallback = std::move(callback);
    callbackValue = value;
}

// Runs the callback before returning, so callers finish their change to the outline first.
void CFigureTextPointEditor::Changed() {
    if (changeCallback)
        changeCallback(callbackValue);
}

// Gives nullptr for an id outside the outline, which the callers use as their range check. The
// pointer leads into outline itself, so it must not be kept across an insertion or deletion.
CFigureTextPoint* CFigureTextPointEditor::Point(int id) {
    if (id < 0)
        return nullptr;
    const size_t s = size_t(SegmentOf(id)), i = size_t(IndexOf(id));
    if (s >= outline.size() || i >= outline[s].size())
        return nullptr;
    return &outline[s][i];
}

int CFigureTextPointEditor::HitTest(const POINT& p, int& hit, const CTransform2D& transform,
                                    const CViewTransform& view) const {
    // The box is tested first and therefore hides the points beneath it.
    if (HasArea(transformHandles)) {
        CMatrix3 toWindow;
        view.BuildMatrix(toWindow);
        int handle = -1;
        if (transformHandles.HitTest(toWindow, p, handle, &view)) {
            hit = handle;
            return kFigureTextHitBox;
        }
    }
    for (size_t s = 0; s < outline.size(); ++s) {
        for (size_t i = 0; i < outline[s].size(); ++i) {
            const POINT c = ToCanvas(outline[s][i].pos, transform, view);
            const int reach = ScaledHandleSize(kPointHitReach);
            // PtInRect leaves out the right and bottom edges, hence the + 1: with a centre at 100
            // and a reach of 6, pixels 94 to 106 hit. Where boxes overlap, the point with the
            // lowest id wins.
            const RECT box{c.x - reach, c.y - reach, c.x + reach + 1, c.y + reach + 1};
            if (PtInRect(box, p)) {
                hit = int(i) + int(s) * kFigureTextPointsPerSegment;
                return kFigureTextHitPoint;
            }
        }
    }
    return kFigureTextHitNothing;
}

// Does not call Changed; that is left to the caller.
void CFigureTextPointEditor::DeselectAll() {
    for (CFigureTextSegment& segment : outline) {
        for (CFigureTextPoint& point : segment)
            point.selected = 0;
    }
}

void CFigureTextPointEditor::SelectPoint(int id) {
    if (CFigureTextPoint* point = Point(id))
        point->selected = 1;
}

void CFigureTextPointEditor::InsertPointAfter(int id) {
    if (!Point(id))
        return;
    CFigureTextSegment& segment = outline[size_t(SegmentOf(id))];
    const size_t a = size_t(IndexOf(id));
    // Wraps at the end: after point 3 of 4 the neighbour is point 0, and the new point is appended
    // as number 4. For points at (0, 0) and (10, 20) it lands at (5, 10). Ids of later points in
    // the segment go up by one.
    const size_t next = (a + 1) % segment.size();
    CFigureTextPoint inserted;
    inserted.pos = (segment[a].pos + segment[next].pos) * 0.5f;
    segment.insert(segment.begin() + std::ptrdiff_t(a + 1), inserted);
}

int CFigureTextPointEditor::DeletePoint(int id) {
    if (!Point(id))
        return 0;
    CFigureTextSegment& segment = outline[size_t(SegmentOf(id))];
    const size_t a = size_t(IndexOf(id));
    // The first test also covers a segment with a single point, which is both first and last.
    if (a == 0 || a + 1 == segment.size())
        return 0;
    segment.erase(segment.begin() + std::ptrdiff_t(a));
    return 1;
}

void CFigureTextPointEditor::TogglePointKind(int id) {
    CFigureTextPoint* point = Point(id);
    if (!point || size_t(IndexOf(id)) + 1 == outline[size_t(SegmentOf(id))].size())
        return;
    point->control = point->control == 0 ? 1 : 0;
}

void CFigureTextPointEditor::DeleteSelectedPoints() {
    for (CFigureTextSegment& segment : outline) {
        // After an erase the next point slides into place i, so i advances only when nothing was
        // removed. With points 0 to 4 and 1, 2 and 3 selected, points 1 and 2 go; then three are
        // left and point 3 stays. Writing the bound as i + 1 keeps an empty segment from
        // underflowing.
        for (size_t i = 1; i + 1 < segment.size();) {
            if (IsDeletable(segment, i))
                segment.erase(segment.begin() + std::ptrdiff_t(i));
            else
                ++i;
        }
    }
}

int CFigureTextPointEditor::HasDeletableSelection() const {
    for (const CFigureTextSegment& segment : outline) {
        for (size_t i = 0; i < segment.size(); ++i) {
            if (IsDeletable(segment, i))
                return 1;
        }
    }
    return 0;
}

void CFigureTextPointEditor::MoveSelectedPoints(const POINT& from, const POINT& to,
                                                const CTransform2D& transform,
                                                const CViewTransform& view) {
    // Both ends are mapped back to object space before subtracting, because the points are stored
    // there and a pixel distance would ignore zoom, scale and rotation.
    CFPoint a, b;
    transform.MapFPointToScreen(a, PointToFPoint(from), 1, view);
    transform.MapFPointToScreen(b, PointToFPoint(to), 1, view);
    const CFPoint d = b - a;
    for (CFigureTextSegment& segment : outline) {
        for (CFigureTextPoint& point : segment) {
            if (point.selected)
                point.pos += d;
        }
    }
}

// Only adds to the selection, so points kept by a Control press stay selected. Points are taken
// from object to scene space for the test, and the callback runs even if none was inside.
void CFigureTextPointEditor::SelectInRect(const RECT& sceneRect, const CTransform2D& transform) {
    CMatrix3 m;
    transform.BuildMatrix(m);
    for (CFigureTextSegment& segment : outline) {
        for (CFigureTextPoint& point : segment) {
            if (PtInRect(sceneRect, Truncated(m.MapPoint(point.pos))))
                point.selected = 1;
        }
    }
    Changed();
}

// True means the click was used up, and the caller must not start or continue a drag. A refused
// deletion also returns true: it shows the warning but changes nothing.
bool CFigureTextPointEditor::ApplyClickMode(int mode, int id) {
    switch (mode) {
    case kFigureTextInsert:
        InsertPointAfter(id);
        Changed();
        return true;
    case kFigureTextDelete:
        if (DeletePoint(id))
            Changed();
        else
            ReportMessage(kFigureTextEndPointText, ReportKind::Warning);
        return true;
    case kFigureTextToggle:
        TogglePointKind(id);
        Changed();
        return true;
    default:
        return false;
    }
}

void CFigureTextPointEditor::Press(const CEditEvent& event, const CTransform2D& transform) {
    // Drops a session that was never ended, without letting its rubber band select.
    drag.reset();
    int hit = -1;
    const int code = HitTest(event.point, hit, transform, event.view);
    const int mode = GetScene().GetToolSettings().figureTextEditMode;
    if (code == kFigureTextHitPoint) {
        // Without Control the old box goes together with the old selection, since it was drawn
        // around those points.
        if (!event.keys.control) {
            transformHandles.SetRect(CFRect(RECT{0, 0, 0, 0}));
            DeselectAll();
        }
        if (event.keys.Shift() || mode == kFigureTextWholeSegment) {
            for (CFigureTextPoint& point : outline[size_t(SegmentOf(hit))])
                point.selected = 1;
        } else {
            SelectPoint(hit);
        }
        // Reports the new selection; an insertion, deletion or toggle that follows reports itself
        // again.
        Changed();
        if (ApplyClickMode(mode, hit))
            return;
        drag = CDragState{DragKind::Points, hit, -1, event.point};
        drag->view = event.view;
        return;
    }
    if (code == kFigureTextHitBox) {
        // For a box drag, last holds object coordinates, while the point drag above stores canvas
        // pixels. Move and MoveBox each read it in that form.
        drag = CDragState{DragKind::Box, -1, hit, ToObject(event.point, transform, event.view)};
        drag->view = event.view;
        return;
    }
    if (!event.keys.control)
        DeselectAll();
    drag = CDragState{DragKind::RubberBand, -1, -1, event.point};
    drag->band = RECT{event.point.x, event.point.y, event.point.x, event.point.y};
    drag->view = event.view;
}

void CFigureTextPointEditor::Move(const CEditEvent& event, const CTransform2D& transform) {
    if (!drag)
        return;
    switch (drag->kind) {
    case DragKind::Points:
        // Press starts no session in these modes, so this is true only when the mode changed
        // during the drag. The session must end here, or every further move would repeat the edit.
        if (ApplyClickMode(GetScene().GetToolSettings().figureTextEditMode, drag->point)) {
            drag.reset();
            return;
        }
        MoveSelectedPoints(drag->last, event.point, transform, drag->view);
        drag->last = event.point;
        Changed();
        return;
    case DragKind::Box:
        MoveBox(event.point, transform);
        return;
    case DragKind::RubberBand:
        drag->band.right = event.point.x;
        drag->band.bottom = event.point.y;
        return;
    }
}

void CFigureTextPointEditor::MoveBox(const POINT& to, const CTransform2D& transform) {
    const POINT cur = ToObject(to, transform, drag->view);
    const POINT last = drag->last;
    CMatrix3 m;
    transform.BuildMatrix(m);
    // Both positions go on from object to scene space, where the box lives.
    const CFPoint sceneLast = m.MapPoint(PointToFPoint(last));
    const CFPoint sceneCur = m.MapPoint(PointToFPoint(cur));
    if (drag->handle < 0) {
        // The points live in object coordinates, the box in the scene's:
        // each moves by the drag measured in its own space.
        const CFPoint d = PointToFPoint(cur) - PointToFPoint(last);
        for (CFigureTextSegment& segment : outline) {
            for (CFigureTextPoint& point : segment) {
                if (point.selected)
                    point.pos += d;
            }
        }
        // With an m that doubles sizes, a drag from (10, 10) to (15, 10) moves the points by 5 and
        // the box by 10.
        transformHandles.Offset(Truncated(sceneCur - sceneLast));
    } else {
        // The box turns or resizes in scene coordinates; conjugated by m its
        // matrix maps object points.
        if (drag->handle == CTransformHandles::kRotationHandle)
            transformHandles.RotateByDrag(Truncated(sceneLast), Truncated(sceneCur), POINT{0, 0},
                                          m);
        else
            transformHandles.DragHandle(drag->handle, Truncated(sceneLast), Truncated(sceneCur), m);
        // The handle must be dragged before this loop, as the points are mapped by the box's
        // updated state. Each pass covers only the step since the last move and starts from the
        // positions the previous one left.
        for (CFigureTextSegment& segment : outline) {
            for (CFigureTextPoint& point : segment) {
                if (point.selected)
                    transformHandles.MapPoint(point.pos, point.pos);
            }
        }
    }
    drag->last = cur;
    Changed();
}

// Only a rubber band takes the release position; point and box drags end where the last move left
// them.
void CFigureTextPointEditor::Release(const CEditEvent& event, const CTransform2D& transform) {
    if (drag && drag->kind == DragKind::RubberBand) {
        drag->band.right = event.point.x;
        drag->band.bottom = event.point.y;
    }
    Cancel(transform);
}

void CFigureTextPointEditor::Cancel(const CTransform2D& transform) {
    if (!drag)
        return;
    // The session is copied and cleared first, so a callback run from SelectInRect already finds
    // IsDragging false.
    const CDragState ended = *drag;
    drag.reset();
    if (ended.kind != DragKind::RubberBand)
        return;
    RECT scene;
    ended.view.MapRectToScene(scene, ended.band);
    // A band dragged up or to the left has its edges swapped, and PtInRect would find nothing in
    // it: (50, 40, 10, 20) becomes (10, 20, 50, 40).
    scene = Normalized(scene);
    // The box takes the band's own rectangle, not the bounds of the points found, and is set even
    // when none is inside.
    transformHandles.SetRect(CFRect(scene));
    SelectInRect(scene, transform);
}

// Leaves band untouched when it returns false.
bool CFigureTextPointEditor::GetRubberBand(RECT& band) const {
    if (!drag || drag->kind != DragKind::RubberBand)
        return false;
    band = drag->band;
    return true;
}

// Uses the same HitTest as Press, so the cursor shows what a press there would grab.
std::optional<CursorShape> CFigureTextPointEditor::CursorAt(const POINT& p,
                                                            const CTransform2D& transform,
                                                            const CViewTransform& view) const {
    int hit = -1;
    const int code = HitTest(p, hit, transform, view);
    if (code == kFigureTextHitBox)
        return transformHandles.HandleCursor(1, hit);
    if (code == kFigureTextHitPoint)
        return CursorShape::EditPoint;
    return std::nullopt;
}

void CFigureTextPointEditor::Draw(const CTransform2D& transform, const CViewTransform& view) const {
    CMatrix3 toWindow;
    view.BuildMatrix(toWindow);
    if (HasArea(transformHandles))
        GLDrawTransformHandles(transformHandles, toWindow, POINT{0, 0}, &view);
    // Joins object to scene and scene to window in one matrix, used for both the point boxes and
    // the curve.
    CMatrix3 screen;
    transform.BuildScreenMatrix(screen, view);
    glEnable(GL_BLEND);
    for (const CFigureTextSegment& segment : outline) {
        for (const CFigureTextPoint& point : segment) {
            const POINT c = Truncated(screen.MapPoint(point.pos));
            const int reach = ScaledHandleSize(kPointDrawReach);
            const RECT box{c.x - reach, c.y - reach, c.x + reach, c.y + reach};
            if (point.selected)
                GLFillRect(box, kWhite, 1);
            else
                GLFrameRect(box, kWhite, 1);
        }
    }
    CShape shape;
    shape.CreateFromOutline(outline);
    // The shape is a temporary copy, so moving it into pixels leaves the outline alone. This comes
    // before the control polygon is built, so rounding to whole points happens at screen scale.
    shape.Transform(screen);
    for (const auto& contour : shape.contours) {
        std::vector<POINT> points;
        for (const CFPoint& p : BuildControlPolygon(contour->nodes, contour->closed))
            points.push_back(Truncated(p));
        GLDrawBezierStrip(points.data(), int(points.size()), GetPathLineColor(), 0);
    }
}
