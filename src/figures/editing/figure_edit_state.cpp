/*
 * Holds working copies of a figure's paths for editing on the canvas and carries edits back into
 * the figure. Loads map the figure's data through its screen matrix under the stored view, and
 * applies map a copy of the editor back through the exact inverse, so both must run under the same
 * view and transform. Transform drags change the figure first and then reload the editor of its
 * kind. The motion path differs: it rests in scene coordinates and is in canvas pixels only during
 * a gesture or while being drawn. DrawHandles picks from the tool and the selection what is
 * painted.
 */
#include "figures/editing/figure_edit_state.h"

#include "effects/core/form_effect.h"
#include "figures/animation/motion_path_track.h"
#include "figures/editing/path_edit_draw.h"
#include "figures/editing/path_node_edit.h"
#include "figures/kinds/figure_text_object.h"
#include "figures/kinds/graph.h"
#include "figures/kinds/object_change_cmd.h"
#include "figures/kinds/scene_services.h"
#include "figures/kinds/text_object.h"
#include "foundation/geometry/handle_scale.h"
#include "foundation/geometry/int_conversions.h"
#include "foundation/geometry/transform.h"
#include "foundation/gl/gl_overlay.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The same points, handles and corners, whatever the selection.
bool SamePathPoints(const CBezierNodeArray& a, const CBezierNodeArray& b) {
    // The sizes are compared first because std::equal with three iterators reads as many nodes
    // from b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](const CBezierNode& x, const CBezierNode& y) {
                          return x.anchor == y.anchor && x.inHandle == y.inHandle &&
                                 x.outHandle == y.outHandle && x.smooth == y.smooth;
                      });
}

// Pixels between the middle of the right edge and the rotation handle.
constexpr float kRotationLever = 15.0f;
// Length of a corner tick.
constexpr float kTickLength = 8.0f;
// Radius of the pivot circle, before handle scaling.
constexpr int kPivotRadius = 8;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Counts the mask's nodes before the deletion, unlike kMinRemainingNodes, which is compared with
// what is left after it: 4 nodes allow a deletion, 3 do not.
constexpr int kMinMaskNodesToDelete = 4;
// Nodes an outline or baseline keeps besides the selected ones.
constexpr int kMinRemainingNodes = 2;

void RedrawCanvas() {
    GetScene().RedrawCanvas();
}

CMatrix3 ScreenMatrix(const CGraph& figure, const CViewTransform& view) {
    CMatrix3 m;
    const_cast<CGraph&>(figure).GetTransform().BuildScreenMatrix(m, view);
    return m;
}

// The exact inverse of the screen matrix, for writing canvas paths back into
// the figure. CMatrix3::Invert bends a small diagonal entry, which a quarter
// turn has as well as a figure shrunk to nothing, and the path would come
// back moved or flattened. False when the matrix has no inverse: a figure
// scaled to 0 on an axis keeps its path, which the canvas copy has lost.
bool InverseScreenMatrix(const CGraph& figure, const CViewTransform& view, CMatrix3& inverse) {
    // The inversion runs in double and is narrowed to float only at the end. On failure inverse
    // keeps what the caller put in it, which ApplyMaskPath relies on for an empty mask.
    const CMatrix3 m = ScreenMatrix(figure, view);
    double in[9], out[9];
    for (int i = 0; i < 9; ++i)
        in[i] = m.m[i];
    if (!InvertMatrix(in, out, 3))
        return false;
    for (int i = 0; i < 9; ++i)
        inverse.m[i] = float(out[i]);
    return true;
}

// The corners of the figure's untransformed outline bounds: left top, right
// top, right bottom, left bottom.
void FrameCorners(const CGraph& figure, CFPoint corners[4]) {
    // A figure without an outline gets all four corners at (0, 0).
    RECT b{0, 0, 0, 0};
    if (CShape* outline = figure.outline.get())
        b = outline->CalcBounds();
    const float l = float(b.left), t = float(b.top), r = float(b.right), btm = float(b.bottom);
    corners[0] = CFPoint(l, t);
    corners[1] = CFPoint(r, t);
    corners[2] = CFPoint(r, btm);
    corners[3] = CFPoint(l, btm);
}

// Entering edit mode 3 again fits the free-transform box to the new nodes.
void RefitTransformBox(CBezierPath& editor, bool refresh) {
    if (!refresh || editor.GetEditMode() != 3)
        return;
    // The editor is already in mode 3 here, so it has to leave the mode before it can enter it
    // again.
    editor.SetEditMode(1);
    editor.SetEditMode(3);
}

POINT Truncated(const CFPoint& p) {
    return POINT{TruncToInt32(p.x), TruncToInt32(p.y)};
}

// White lines that invert what lies below.
void InvertingLines(std::initializer_list<CFPoint> points, GLenum mode) {
    // With a white source this blend gives 1 - destination, so 0.25 turns into 0.75. Painting the
    // same pixel twice restores it, so pieces of one figure must not overlap. Blending stays
    // enabled afterwards.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
    glColor4ub(255, 255, 255, 255);
    glBegin(mode);
    for (const CFPoint& p : points)
        glVertex2f(p.x, p.y);
    glEnd();
}

} // namespace

// The callbacks let an edit inside an editor repaint the canvas without knowing the figure. The
// motion path is the one path loaded here; the others need a view and are filled by their own
// loads.
CFigureEditState::CFigureEditState(CGraph& owner) : figure(owner) {
    motionPathEditor.SetEditMode(1);
    motionPathEditor.SetShapeType(kShapeMotionPathEdit);
    motionPathEditor.SetChangeCallback(&RedrawCanvas);
    outlineEditor.SetChangeCallback(&RedrawCanvas);
    baselineEditor.SetChangeCallback(&RedrawCanvas);
    pointEditor.SetChangeCallback([](int) { RedrawCanvas(); }, 0);
    LoadMotionPath();
}

bool CFigureEditState::IsKind(const char* typeName) const {
    return figure.GetTypeName() == typeName;
}

bool CFigureEditState::IsCurrentFigure() const {
    return GetScene().GetCurrentObject() == &figure;
}

// Without a position track the editor keeps the nodes it has; DrawMotionPath therefore tests for
// the track again before it draws.
int CFigureEditState::LoadMotionPath() {
    if (const CMotionPathTrack* track = figure.GetKeyTracks().GetPositionTrack())
        RebuildMotionPath(*track, motionPathEditor, figure.GetTransform().pivot);
    return 1;
}

// The box is refitted last because it must enclose the nodes as mapped to the canvas. A figure
// with no contour leaves the editor unchanged.
void CFigureEditState::LoadCurverPath(bool refresh) {
    if (!figure.outline || figure.outline->contours.empty())
        return;
    const CContour& first = *figure.outline->contours.front();
    outlineEditor.SetRelativeNodes(first.nodes);
    outlineEditor.SetClosed(first.closed);
    outlineEditor.Transform(ScreenMatrix(figure, view));
    RefitTransformBox(outlineEditor, refresh);
}

// Maps a copy, so the editor's own nodes stay in canvas pixels and the edit can go on. The outline
// is emptied only once the inverse is known to exist, so a figure scaled to 0 keeps its path.
void CFigureEditState::ApplyCurverPath() {
    if (!figure.outline)
        return;
    CMatrix3 inverse;
    if (!InverseScreenMatrix(figure, view, inverse))
        return;
    CPathEditor path;
    path.Copy(outlineEditor);
    path.Transform(inverse);
    figure.outline->RemoveAllContours();
    figure.outline->AddPath(path, 1);
    figure.outline->contours.front()->closed = outlineEditor.IsClosed();
}

void CFigureEditState::LoadMaskPath(bool refresh) {
    maskEditor.Copy(figure.GetMaskPath());
    maskEditor.Transform(ScreenMatrix(figure, view));
    RefitTransformBox(maskEditor, refresh);
}

void CFigureEditState::ApplyMaskPath() {
    CMatrix3 inverse;
    // An empty mask needs no mapping back.
    if (!InverseScreenMatrix(figure, view, inverse) && maskEditor.GetNodeCount() > 0)
        return;
    CPathEditor path;
    path.Copy(maskEditor);
    path.Transform(inverse);
    figure.SetPath(path);
}

// The baseline is loaded as an open path whatever the arrangement. Figures that are not text
// objects leave the editor as it was.
void CFigureEditState::LoadTextPath(bool refresh) {
    const auto* text = dynamic_cast<const CTextObject*>(&figure);
    if (!text)
        return;
    const CTextAttrib& attrib = text->GetTextAttrib();
    baselineEditor.SetRelativeNodes(attrib.baseline);
    baselineEditor.SetClosed(0);
    baselineEditor.SetShapeType(attrib.arrangement == kArrangeCircle ? kShapeArc : kShapeFreePath);
    baselineEditor.Transform(ScreenMatrix(figure, view));
    RefitTransformBox(baselineEditor, refresh);
}

// The counterpart of LoadTextPath: the text object receives the path in its own coordinates and
// decides what to make of it.
void CFigureEditState::ApplyTextPath() {
    auto* text = dynamic_cast<CTextObject*>(&figure);
    if (!text)
        return;
    CMatrix3 inverse;
    if (!InverseScreenMatrix(figure, view, inverse))
        return;
    CPathEditor path;
    path.Copy(baselineEditor);
    path.Transform(inverse);
    text->ApplyBaselinePath(path);
}

// No screen matrix is applied, since the point editor works in object coordinates and gets the
// transform and view when it draws.
void CFigureEditState::LoadFigureTextPoints() {
    if (const auto* text = dynamic_cast<const CFigureTextObject*>(&figure))
        pointEditor.SetOutline(text->GetOutline());
}

// Call this after the loads, with the same view and transform still in force; otherwise the noted
// matrix would vouch for editors loaded under another one.
void CFigureEditState::NoteLoadedScreen() {
    const CMatrix3 screen = ScreenMatrix(figure, view);
    loadedScreen.emplace();
    std::copy(screen.m, screen.m + 9, loadedScreen->begin());
}

// The nine floats are compared exactly, so the slightest change of view or transform counts as
// another screen. Before the first note the answer is false, which asks for a load.
bool CFigureEditState::IsLoadedUnderCurrentScreen() const {
    const CMatrix3 screen = ScreenMatrix(figure, view);
    return loadedScreen && std::equal(screen.m, screen.m + 9, loadedScreen->begin());
}

void CFigureEditState::ApplyFigureTextPoints() {
    auto* text = dynamic_cast<CFigureTextObject*>(&figure);
    if (!text)
        return;
    text->SetOutline(pointEditor.GetOutline());
    LoadFigureTextPoints();
}

// A changed transform changes the screen matrix, so editor nodes loaded earlier no longer lie on
// the figure. The reload takes them from the figure anew, and the refresh flag moves an open
// free-transform box along.
void CFigureEditState::RefreshKind() {
    if (IsKind("Curver"))
        LoadCurverPath(true);
    else if (IsKind("Text"))
        LoadTextPath(true);
    else if (IsKind("Figure Text") && IsCurrentFigure())
        LoadFigureTextPoints();
    SetSceneModified(1);
}

// Here and in the other transform drags, shown only interprets the two mouse points. The reload
// that follows uses the stored view, which may belong to another canvas.
void CFigureEditState::MoveObject(const POINT& from, const POINT& to, const CViewTransform& shown) {
    figure.GetTransform().TranslateByDrag(from, to, shown);
    RefreshKind();
}

void CFigureEditState::MovePivot(const POINT& from, const POINT& to, const CViewTransform& shown) {
    figure.GetTransform().MovePivotByDrag(from, to, shown);
    RefreshKind();
}

void CFigureEditState::RotateObject(const POINT& from, const POINT& to,
                                    const CViewTransform& shown) {
    figure.GetTransform().RotateByDrag(from, to, shown);
    RefreshKind();
}

void CFigureEditState::ScaleObject(int handle, const POINT& from, const POINT& to,
                                   const CViewTransform& shown) {
    // The handle points are taken through shown so that they count in the same pixels as from and
    // to. They and the untransformed corners are gathered before the resize, which needs the frame
    // as it stood.
    CFPoint points[5];
    GetHandlePoints(points, shown);
    CFPoint corners[4];
    FrameCorners(figure, corners);
    figure.GetTransform().ResizeByHandle(points, handle, from, to, shown, corners);
    RefreshKind();
}

void CFigureEditState::BeginFigureDrag(FigureDragKind kind, int handle, const POINT& at) {
    // Recorded before any movement, so that undo returns to the pose at the press.
    CObjectChangeCmd before(figure, 0, 0);
    figureDrag = kind;
    figureDragHandle = handle;
    figureDragLast = at;
}

// A drag is applied in steps, each from the last point to the new one: a press at x = 10 followed
// by moves to 14 and 19 hands on 10 to 14, then 14 to 19. Without a drag in progress nothing
// happens.
void CFigureEditState::MoveFigureDrag(const POINT& to) {
    if (!figureDrag)
        return;
    switch (*figureDrag) {
    case FigureDragKind::Move:
        MoveObject(figureDragLast, to, view);
        break;
    case FigureDragKind::Pivot:
        MovePivot(figureDragLast, to, view);
        break;
    case FigureDragKind::Rotate:
        RotateObject(figureDragLast, to, view);
        break;
    case FigureDragKind::Scale:
        ScaleObject(figureDragHandle, figureDragLast, to, view);
        break;
    }
    // Must follow the step above; moved ahead of it, each step would start and end at the same
    // point.
    figureDragLast = to;
    figure.SetModified(1);
}

void CFigureEditState::EndFigureDrag() {
    if (!figureDrag)
        return;
    // Cleared first, so a second end without a new begin returns early and records nothing.
    figureDrag.reset();
    // Keys at the current frame, so that the pose stays where it was put.
    figure.GetKeyTracks().ApplyTransform(GetScene().GetCurrentFrame(), KeyMode::Record);
    // Taken after the keys are written, so that redo brings back the keys along with the pose.
    CObjectChangeCmd after(figure, 1, 0);
}

// The order of the two node copies matters: the first is taken in scene coordinates, the second
// after the mapping but before the editor can change anything. The view is kept too, because the
// canvas may be scrolled or zoomed before the gesture ends and the path must go back the way it
// came.
int CFigureEditState::PressMotionPath(const CEditEvent& event) {
    figure.motionPathEditing = 1;
    motionDragging = true;
    motionNodesAtPress = motionPathEditor.nodes;
    motionView = event.view;
    CMatrix3 toWindow;
    motionView.BuildMatrix(toWindow);
    motionPathEditor.Transform(toWindow);
    motionNodesOnCanvas = motionPathEditor.nodes;
    const int result = motionPathEditor.Press(event);
    // A press that starts no drag ends the session at once, which returns the path to scene
    // coordinates. Without this it would stay in canvas pixels.
    if (!motionPathEditor.IsDragging())
        CancelMotionPath();
    return result;
}

void CFigureEditState::MoveMotionPath(const CEditEvent& event) {
    if (motionDragging)
        motionPathEditor.Move(event);
}

void CFigureEditState::ReleaseMotionPath(const CEditEvent& event) {
    if (!motionDragging)
        return;
    motionPathEditor.Release(event);
    CancelMotionPath();
}

// The common end of a gesture, reached from a release as well as from a press that grabbed
// nothing. Whether the track is written depends only on whether the nodes now differ from the copy
// made at the press. A call with no gesture running does nothing.
void CFigureEditState::CancelMotionPath() {
    if (!motionDragging)
        return;
    motionPathEditor.Cancel();
    motionDragging = false;
    motionPathEditor.SetShapeType(kShapeMotionPathEdit);
    figure.motionPathEditing = 0;
    if (SamePathPoints(motionPathEditor.nodes, motionNodesOnCanvas)) {
        // Nothing moved: the path goes back exactly, keeping the nodes the
        // press selected, rather than through the canvas and back, and
        // there is nothing to undo.
        for (size_t i = 0; i < motionNodesAtPress.size(); ++i) {
            // The selection is saved around the copy, since assigning the whole node would bring
            // back the one from before the press.
            const int32_t selected = motionPathEditor.nodes[i].selected;
            motionPathEditor.nodes[i] = motionNodesAtPress[i];
            motionPathEditor.nodes[i].selected = selected;
        }
        motionPathEditor.RecomputeBounds();
        GetScene().NotifyObservers(7);
        return;
    }
    // The figure is as the press found it until the path is written back.
    CObjectChangeCmd before(figure, 0, 0);
    CMatrix3 inverse;
    // Uses the view kept at the press, not the current one.
    motionView.BuildInverseMatrix(inverse);
    motionPathEditor.Transform(inverse);
    if (CMotionPathTrack* track = figure.GetKeyTracks().GetPositionTrack())
        ApplyMotionPath(*track, motionPathEditor, figure.GetTransform().pivot);
    // Here the keys are the new truth and the pose follows them, hence Evaluate where
    // EndFigureDrag has Record. It has to run before the second snapshot so that this holds the
    // new pose.
    figure.GetKeyTracks().ApplyTransform(GetScene().GetCurrentFrame(), KeyMode::Evaluate);
    figure.SetModified(1);
    GetScene().NotifyObservers(7);
    CObjectChangeCmd after(figure, 0, 0);
    SetSceneModified(1);
}

void CFigureEditState::DeleteCurverPoint() {
    if (!IsKind("Curver"))
        return;
    const int active = GetActiveNode(outlineEditor);
    // All selected nodes are assumed to go: of 5 nodes with 3 selected 2 remain and the deletion
    // runs, with 4 selected only 1 would remain and it is refused. A negative active node means
    // there is none.
    const bool deletes =
        active >= 0 &&
        outlineEditor.GetNodeCount() - GetSelectedNodeCount(outlineEditor) >= kMinRemainingNodes;
    if (deletes) {
        CObjectChangeCmd before(figure, 0, 0);
        DeleteNodes(outlineEditor, active);
    }
    ApplyCurverPath();
    figure.SetModified(1);
    // The after snapshot must hold the outline written back without the node.
    if (deletes)
        CObjectChangeCmd after(figure, 1, 0);
}

// Follows the same remaining-nodes rule as DeleteCurverPoint. The kind is not tested here;
// ApplyTextPath returns without effect for a figure that is not a text object.
void CFigureEditState::DeleteTextPathPoint() {
    const int active = GetActiveNode(baselineEditor);
    if (active >= 0 &&
        baselineEditor.GetNodeCount() - GetSelectedNodeCount(baselineEditor) >= kMinRemainingNodes)
        DeleteNodes(baselineEditor, active);
    ApplyTextPath();
    figure.SetModified(1);
}

void CFigureEditState::DeleteMaskPoints(bool clearAll) {
    if (clearAll) {
        // An empty editor is enough to clear the figure's mask, because ApplyMaskPath lets an
        // empty path through even without an inverse.
        maskEditor.SetRelativeNodes(CBezierNodeArray());
    } else {
        const int active = GetActiveNode(maskEditor);
        if (active >= 0 && maskEditor.GetNodeCount() >= kMinMaskNodesToDelete)
            DeleteNodes(maskEditor, active);
    }
    ApplyMaskPath();
    figure.SetModified(1);
    SetSceneModified(1);
}

// Asks the same two questions as DeleteFigureTextPoints, so a nonzero answer means that call will
// reach the point editor.
int CFigureEditState::CanDeleteFigureTextPoints() const {
    if (!IsKind("Figure Text") || !IsCurrentFigure())
        return 0;
    return pointEditor.HasDeletableSelection();
}

void CFigureEditState::DeleteFigureTextPoints() {
    if (!IsKind("Figure Text") || !IsCurrentFigure())
        return;
    pointEditor.DeleteSelectedPoints();
    // Writes the remaining points into the figure and loads the editor again from the result, so
    // both agree before the next edit.
    ApplyFigureTextPoints();
    figure.SetModified(1);
}

void CFigureEditState::GetHandlePoints(CFPoint points[5], const CViewTransform& shown) const {
    CFPoint corners[4];
    FrameCorners(figure, corners);
    const CMatrix3 screen = ScreenMatrix(figure, shown);
    for (int i = 0; i < 4; ++i)
        points[i] = screen.MapPoint(corners[i]);
    const CFPoint middle((points[1].x + points[2].x) * 0.5f, (points[1].y + points[2].y) * 0.5f);
    // The lever follows the direction of the top edge, so it turns with the figure. With corners
    // (0, 0), (100, 0) and (100, 40) the middle is (100, 20), and an unscaled lever of 15 puts the
    // handle at (115, 20).
    CFPoint along = points[1] - points[0];
    along.Normalize();
    const float lever = ScaledHandleSize(kRotationLever);
    points[4] = middle + CFPoint(along.x * lever, along.y * lever);
}

void CFigureEditState::GetAllHandlePoints(CFPoint points[kHandlePointCount],
                                          const CViewTransform& shown) const {
    GetHandlePoints(points, shown);
    for (int i = 0; i < 4; ++i) {
        const CFPoint& a = points[i];
        // The remainder closes the ring: for i = 3 the edge runs from corner 3 back to corner 0.
        const CFPoint& b = points[(i + 1) % 4];
        points[5 + i] = CFPoint((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
    }
    const CTransform2D& t = figure.GetTransform();
    CMatrix3 toWindow;
    shown.BuildMatrix(toWindow);
    // Position plus pivot is already a scene point, so it goes through the view alone; the
    // figure's screen matrix would apply its transform a second time.
    points[kPivotHandle] = toWindow.MapPoint(t.position + t.pivot);
}

void CFigureEditState::DrawTransformHandles(const CEditOverlayContext& context) {
    CFPoint p[kHandlePointCount];
    GetAllHandlePoints(p, view);
    glEnable(GL_BLEND);
    const int half = ScaledHandleSize(2);
    std::vector<RECT> boxes;
    // The pivot has the last index, so kPivotHandle is also the number of points drawn as boxes;
    // the pivot itself becomes a circle.
    boxes.reserve(kPivotHandle);
    for (int i = 0; i < kPivotHandle; ++i) {
        const POINT c = Truncated(p[i]);
        boxes.push_back(RECT{c.x - half, c.y - half, c.x + half, c.y + half});
    }
    GLFrameRects(boxes, kWhite, 1);
    GLDrawCircle(p[kPivotHandle], ScaledHandleSize(kPivotRadius), kWhite, 1);
    InvertingLines({p[1], p[2], p[3], p[0], p[1]}, GL_LINE_STRIP);
    // Point 6 is the middle of the right edge, so this is the stem of the rotation handle.
    InvertingLines({p[6], p[4]}, GL_LINES);
    DrawTweenMarks(context, false);
}

// A triangle pointing at the right edge marks the tween's start figure, one
// pointing at the left edge its end figure; drawn opaque red and green with
// the transform handles, white and inverting otherwise.
void CFigureEditState::DrawTweenMarks(const CEditOverlayContext& context, bool inverting) {
    if (!context.isTweenStart && !context.isTweenEnd)
        return;
    CFPoint p[5];
    GetHandlePoints(p, view);
    // A point of the frame at fractions (u, v) of its width and height.
    const auto at = [&](float u, float v) {
        // Interpolates along the top and bottom edges and then between them, so the marks turn and
        // slant with the frame. In an upright 100 x 40 frame at the origin, (0.25, 0.5) is the
        // point (25, 20).
        const CFPoint top = p[0] + (p[1] - p[0]) * u;
        const CFPoint bottom = p[3] + (p[2] - p[3]) * u;
        return top + (bottom - top) * v;
    };
    const auto triangle = [&](bool pointsRight, uint32_t colour) {
        const float base = pointsRight ? 0.25f : 0.75f;
        const float tip = pointsRight ? 0.75f : 0.25f;
        // The colour is not used here. If a figure is both start and end of a tween, the two
        // triangles overlap in the middle, and the shared area is inverted twice and shows the
        // picture unchanged.
        if (inverting) {
            InvertingLines({at(base, 0.25f), at(base, 0.75f), at(tip, 0.5f)}, GL_TRIANGLES);
            return;
        }
        glDisable(GL_BLEND);
        // The casts keep the low eight bits of each shift, giving red, green and blue; the top
        // byte of the colour is dropped and alpha is fixed at 255.
        glColor4ub(GLubyte(colour >> 16), GLubyte(colour >> 8), GLubyte(colour), 255);
        glBegin(GL_TRIANGLES);
        for (const CFPoint& q : {at(base, 0.25f), at(base, 0.75f), at(tip, 0.5f)})
            glVertex2f(q.x, q.y);
        glEnd();
    };
    if (context.isTweenStart)
        triangle(true, 0xFFFF0000u);
    if (context.isTweenEnd)
        triangle(false, 0xFF00FF00u);
}

void CFigureEditState::DrawCornerTicks() {
    CFPoint p[5];
    GetHandlePoints(p, view);
    for (int i = 0; i < 4; ++i) {
        const CFPoint& a = p[i];
        const CFPoint& b = p[(i + 1) % 4];
        const float d = FPointDistance(a, b);
        CFPoint u = b - a;
        // An edge of length 0 skips the division and leaves u at zero.
        if (d > 0)
            u = u / d;
        const float tick = ScaledHandleSize(kTickLength);
        const float first = std::min(tick, d);
        // Keeps the two ticks from overlapping, where inverting twice would erase them. With a
        // tick of 8, an edge of 100 gets 0 to 8 and 92 to 100, an edge of 10 gets 0 to 8 and 8 to
        // 10, and an edge of 5 is covered once.
        const float second = std::max(std::min(d, tick), d - tick);
        InvertingLines({a, a + u * first, a + u * second, b}, GL_LINES);
    }
}

void CFigureEditState::DrawMotionPath() {
    const CMotionPathTrack* track = figure.GetKeyTracks().GetPositionTrack();
    if (!track || motionPathEditor.GetNodeCount() == 0)
        return;
    CMatrix3 toWindow, inverse;
    view.BuildMatrix(toWindow);
    view.BuildInverseMatrix(inverse);
    // The editor itself is mapped and then mapped back, so nothing may return between the two
    // transforms or the path would stay in window pixels.
    motionPathEditor.Transform(toWindow);
    DrawPathEditGL(motionPathEditor, true);
    motionPathEditor.Transform(inverse);
}

void CFigureEditState::DrawCurverPath() {
    if (IsKind("Curver"))
        DrawPathEditGL(outlineEditor, true);
}

void CFigureEditState::DrawTextPath() {
    const auto* text = dynamic_cast<const CTextObject*>(&figure);
    // The baseline is shown only for arrangements other than the normal one.
    if (text && text->GetTextAttrib().arrangement != kArrangeNormal)
        DrawPathEditGL(baselineEditor, true);
}

void CFigureEditState::DrawFigureTextPoints() {
    if (IsKind("Figure Text"))
        pointEditor.Draw(figure.GetTransform(), view);
}

void CFigureEditState::DrawMaskPath() {
    // The mask is drawn as a closed shape whatever flag the copied path came with.
    maskEditor.SetClosed(1);
    DrawPathEditGL(maskEditor, true);
}

// The tool picks the branch, and currentToolId narrows it where a tool has several modes. An
// unselected figure gets no handles, though under the selection tool it can still show tween
// marks.
void CFigureEditState::DrawHandles(const CEditOverlayContext& context) {
    const bool selected = figure.IsSelected() != 0;
    const bool motionDrag = figure.motionPathEditing != 0;
    const int current = context.currentToolId;
    switch (context.toolId) {
    case kToolCurve:
        if (current == kToolCurve && selected && !motionDrag) {
            if (IsKind("Curver"))
                DrawCurverPath();
            else
                DrawCornerTicks();
        }
        return;
    case kToolSelection:
        if (selected) {
            // An empty context suppresses the opaque tween marks here, because the inverting ones
            // are drawn below for selected and unselected figures alike.
            DrawTransformHandles(CEditOverlayContext{});
            // During the gesture the nodes are already in canvas pixels and are drawn as they are;
            // DrawMotionPath would map them a second time.
            if (motionDrag)
                DrawPathEditGL(motionPathEditor, true);
            else
                DrawMotionPath();
        }
        DrawTweenMarks(context, true);
        return;
    case kToolText:
        // A selected figure that fits neither text mode falls through to plain corner ticks.
        if (current == kToolTextArrange && selected && !motionDrag && IsKind("Text"))
            DrawTextPath();
        else if (current == kToolFigureTextEdit && selected && !motionDrag &&
                 IsKind("Figure Text") && context.isCurrentFigure)
            DrawFigureTextPoints();
        else if (selected)
            DrawCornerTicks();
        return;
    case kToolSimControl:
        // The simulated control draws its own selection with its kind.
        if (selected && !figure.DrawSelection(view))
            DrawCornerTicks();
        return;
    case kToolNoOverlay:
        return;
    case kToolSkirl:
        // The outline appears only while the button is down and the tool is dragging; the ticks
        // stay throughout.
        if (selected && context.leftButtonDown && context.toolDragging)
            figure.DrawOutline(view);
        if (selected)
            DrawCornerTicks();
        return;
    case kToolImage:
    case kToolRect:
        if (selected)
            DrawCornerTicks();
        return;
    case kToolFormEffectEdit:
        // The form effect's own handles under its edit tool, then the frame.
        if (!selected)
            return;
        if (CFormEffect* effect = figure.GetFormEffect())
            effect->DrawOverlay(view);
        DrawCornerTicks();
        return;
    case kToolMask:
        if (!selected)
            return;
        DrawCornerTicks();
        // The ticks remain during a motion-path gesture, but the mask path is held back until it
        // ends.
        if (current == kToolMask && !motionDrag)
            DrawMaskPath();
        return;
    default:
        if (!selected)
            return;
        // A Painter figure being edited shows only its ticks, without transform handles or motion
        // path.
        if (IsKind("Painter") && context.isBeingEdited) {
            DrawCornerTicks();
            return;
        }
        DrawTransformHandles(context);
        DrawMotionPath();
        return;
    }
}

// Static, so it can serve as a plain callback with no figure at hand; it returns 1 whatever
// happens.
int CFigureEditState::NotifyEffectChanged() {
    GetScene().RedrawCanvas();
    return 1;
}
