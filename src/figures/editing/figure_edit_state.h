// The on-canvas editing state every figure owns: the editors of its motion
// path, its Curver outline, its mask outline, its Text baseline and its
// Figure Text points; the positions of its transform handles; the drags
// that move, turn, scale and re-pivot it; and the load and apply pairs that
// copy each editor from and back into the figure.
//
// Editor paths live in canvas-window coordinates: a load maps the figure's
// data through the figure's screen matrix under the state's view (the view
// of the canvas the figure is edited on, which the canvas input hands in),
// an apply maps it back. The motion path stays in scene coordinates and is
// mapped through the view only while it is drawn or dragged. The editors
// are stale between edits: whoever changes the figure by other means calls
// the matching load.
#pragma once

#include "figures/editing/edit_input.h"
#include "figures/editing/figure_text_point_editor.h"
#include "figures/editing/path_editor.h"
#include "figures/editing/tool_ids.h"
#include "foundation/geometry/geometry.h"
#include "foundation/geometry/transform.h"

#include <array>
#include <optional>

class CGraph;

// Handle points of a figure in canvas-window coordinates: 0 to 3 the
// corners of the outline's bounds (left-top, right-top, right-bottom,
// left-bottom) through the figure's screen matrix, 4 the rotation handle 15
// pixels beyond the middle of edge 1-2, 5 to 8 the middles of the edges
// 0-1, 1-2, 2-3 and 3-0, 9 the pivot (position + pivot) through the view.
constexpr int kHandlePointCount = 10;
constexpr int kPivotHandle = 9;

// What the overlay choice needs to know of the tool and the scene; the
// scene fills it when it draws the current figure.
struct CEditOverlayContext {
    int toolId = kToolSelection;
    int currentToolId = kToolSelection; // a group's current member, else toolId
    bool leftButtonDown = false;
    bool toolDragging = false;    // the Skirl tool's drag flag
    bool isCurrentFigure = false; // the scene's current figure
    bool isBeingEdited = false;   // a Painter figure the scene edits
    bool isTweenStart = false;
    bool isTweenEnd = false;
};

// The scene's figure-local drags through the handles. One drag is one undo
// step: the figure is recorded when the drag starts and when it ends.
enum class FigureDragKind { Move, Pivot, Rotate, Scale };

class CFigureEditState {
public:
    // The motion path is filled from the figure's position keys. Only the
    // figure's base part may be used: the kind is not built yet.
    explicit CFigureEditState(CGraph& figure);
    CFigureEditState(const CFigureEditState&) = delete;
    CFigureEditState& operator=(const CFigureEditState&) = delete;

    // --- Loads and applies ---
    // Rebuilds the motion path from the position keys and the pivot; 1.
    int LoadMotionPath();
    // The first contour of a Curver outline; refresh refits the free-
    // transform box of an editor in edit mode 3.
    void LoadCurverPath(bool refresh);
    void ApplyCurverPath();
    void LoadMaskPath(bool refresh);
    void ApplyMaskPath();
    // A Text figure's baseline: shape type 8 for the circle arrangement,
    // else 10.
    void LoadTextPath(bool refresh);
    void ApplyTextPath();
    void LoadFigureTextPoints();
    // The figure takes the points (and makes its shape anew); the editor is
    // loaded again from it.
    void ApplyFigureTextPoints();

    // --- Drags, each followed by the kind refresh: from and to are points
    // of a canvas window that shows the scene through shown ---
    void MoveObject(const POINT& from, const POINT& to, const CViewTransform& shown);
    void MovePivot(const POINT& from, const POINT& to, const CViewTransform& shown);
    void RotateObject(const POINT& from, const POINT& to, const CViewTransform& shown);
    void ScaleObject(int handle, const POINT& from, const POINT& to, const CViewTransform& shown);
    // A drag session of the above, in the pixels of the state's view.
    void BeginFigureDrag(FigureDragKind kind, int handle, const POINT& at);
    void MoveFigureDrag(const POINT& to);
    void EndFigureDrag();

    // The motion-path drag: the path is mapped to the canvas for the
    // gesture through the press's view, the path editor drags its nodes and
    // handles, and the end maps it back through that same view and writes
    // it into the position track. Recorded as one undo step.
    // Press answers what the path editor answers.
    int PressMotionPath(const CEditEvent& event);
    void MoveMotionPath(const CEditEvent& event);
    void ReleaseMotionPath(const CEditEvent& event);
    void CancelMotionPath();
    bool IsDraggingMotionPath() const { return motionDragging; }

    // --- Deletions ---
    // Curver figures: the active node, when 2 nodes remain besides the
    // selected ones; the outline is applied either way.
    void DeleteCurverPoint();
    void DeleteTextPathPoint();
    // clearAll empties the mask; otherwise the active node goes when the
    // mask has more than 3 nodes.
    void DeleteMaskPoints(bool clearAll);
    int CanDeleteFigureTextPoints() const;
    void DeleteFigureTextPoints();

    // --- Handles ---
    // Points 0 to 4, in the pixels of a canvas that shows the figure
    // through view.
    void GetHandlePoints(CFPoint points[5], const CViewTransform& view) const;
    // All ten points.
    void GetAllHandlePoints(CFPoint points[kHandlePointCount], const CViewTransform& view) const;

    // --- Drawing into the GL canvas (window pixels) ---
    void DrawHandles(const CEditOverlayContext& context);
    void DrawTransformHandles(const CEditOverlayContext& context);
    void DrawCornerTicks();
    void DrawMotionPath();
    void DrawCurverPath();
    void DrawTextPath();
    void DrawFigureTextPoints();
    void DrawMaskPath();

    // The form effect's change callback: redraws the canvas.
    static int NotifyEffectChanged();

    CGraph& figure;
    // Scene coordinates; edit mode 1, shape type 12.
    CPathEditor motionPathEditor;
    CPathEditor outlineEditor;
    CPathEditor maskEditor;
    CPathEditor baselineEditor;
    CFigureTextPointEditor pointEditor; // object coordinates

    // The view of the canvas whose pixels the editors, the handles and the
    // figure drags count in. Setting it loads nothing: the canvas input then
    // finds the editors loaded under another screen and loads them again.
    void SetView(const CViewTransform& shown) { view = shown; }
    const CViewTransform& GetView() const { return view; }

    // The editors hold canvas pixels: the figure notes the screen matrix it
    // loaded them under, and the canvas loads them again when the figure's
    // matrix is another one now (a zoom, a scroll, a keyed figure at another
    // frame).
    void NoteLoadedScreen();
    bool IsLoadedUnderCurrentScreen() const;

private:
    // After a transform drag: the editor of the kind follows the figure.
    void RefreshKind();
    bool IsKind(const char* typeName) const;
    bool IsCurrentFigure() const;
    void DrawTweenMarks(const CEditOverlayContext& context, bool inverting);

    CViewTransform view;
    bool motionDragging = false;
    std::optional<std::array<float, 9>> loadedScreen;
    // The motion path as the press found it, in scene coordinates and
    // mapped to the canvas: a gesture that moved nothing leaves the path
    // and its keys as they were.
    CBezierNodeArray motionNodesAtPress;
    CBezierNodeArray motionNodesOnCanvas;
    // The view the press mapped the path to the canvas with.
    CViewTransform motionView;
    std::optional<FigureDragKind> figureDrag;
    int figureDragHandle = -1;
    POINT figureDragLast{0, 0};
};
