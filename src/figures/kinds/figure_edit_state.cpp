/*
 * Computes where a figure's transform handles lie on the canvas and keeps its motion path in step
 * with the position keys. Handle points are worked out afresh from the outline and transform at
 * each call, so nothing has to be refreshed when the figure changes. The constructor already reads
 * the owner's key tracks, which is why CGraph builds them before it creates this object.
 */
#include "figures/kinds/figure_edit_state.h"

#include "figures/animation/motion_path_track.h"
#include "figures/kinds/graph.h"
#include "figures/kinds/scene_services.h"
#include "foundation/geometry/transform.h"

namespace {

// Pixels between the middle of the right edge and the rotation handle.
constexpr float kRotationLever = 15.0f;

} // namespace

CFigureEditState::CFigureEditState(CGraph& owner) : figure(owner) {
    motionPathEditor.SetEditMode(1);
    motionPathEditor.SetShapeType(kShapeMotionPathEdit);
    LoadMotionPath();
}

int CFigureEditState::LoadMotionPath() {
    // Without a position track the path stays as it is, and the answer is still 1.
    if (const CMotionPathTrack* track = figure.GetKeyTracks().GetPositionTrack())
        RebuildMotionPath(*track, motionPathEditor, figure.GetTransform().pivot);
    return 1;
}

void CFigureEditState::GetHandlePoints(CFPoint points[5]) const {
    // Without an outline the bounds stay zero, and all four corners fall on the mapped origin.
    RECT b{0, 0, 0, 0};
    if (CShape* outline = figure.outline.get())
        b = outline->CalcBounds();
    CMatrix3 screen;
    figure.GetTransform().BuildScreenMatrix(screen);
    const float l = float(b.left), t = float(b.top), r = float(b.right), btm = float(b.bottom);
    points[0] = screen.MapPoint(CFPoint(l, t));
    points[1] = screen.MapPoint(CFPoint(r, t));
    points[2] = screen.MapPoint(CFPoint(r, btm));
    points[3] = screen.MapPoint(CFPoint(l, btm));
    const CFPoint middle((points[1].x + points[2].x) * 0.5f, (points[1].y + points[2].y) * 0.5f);
    // Measured between mapped corners, so the lever turns with the figure but is not scaled with
    // it. Corners (0,0), (100,0), (100,50), (0,50) put the handle at (115,25).
    CFPoint along = points[1] - points[0];
    along.Normalize();
    points[4] = middle + CFPoint(along.x * kRotationLever, along.y * kRotationLever);
}

void CFigureEditState::GetAllHandlePoints(CFPoint points[kHandlePointCount]) const {
    GetHandlePoints(points);
    for (int i = 0; i < 4; ++i) {
        const CFPoint& a = points[i];
        const CFPoint& b = points[(i + 1) % 4];
        points[5 + i] = CFPoint((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
    }
    const CTransform2D& t = figure.GetTransform();
    CMatrix3 view;
    GetViewTransform().BuildMatrix(view);
    // Position plus pivot is already a scene point, so only the view is applied, not the figure's
    // own rotation or scale.
    points[kPivotHandle] = view.MapPoint(t.position + t.pivot);
}

int CFigureEditState::NotifyEffectChanged() {
    GetScene().RedrawCanvas();
    return 1;
}
