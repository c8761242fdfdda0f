// The on-canvas editing state every figure owns. For now it holds the
// figure's motion path (the path the position track keeps in step with its
// keys) and gives the positions of the figure's transform handles; the
// editors of outlines, masks, baselines and points join it later.
#pragma once

#include "foundation/geometry/bezier_path.h"
#include "foundation/geometry/geometry.h"

class CGraph;

// Handle points of a figure in canvas-window coordinates: 0 to 3 the
// corners of the outline's bounds (left-top, right-top, right-bottom,
// left-bottom) through the figure's screen matrix, 4 the rotation handle 15
// pixels beyond the middle of edge 1-2, 5 to 8 the middles of the edges
// 0-1, 1-2, 2-3 and 3-0, 9 the pivot (position + pivot) through the view.
constexpr int kHandlePointCount = 10;
constexpr int kPivotHandle = 9;

class CFigureEditState {
public:
    // The motion path is filled from the figure's position keys.
    explicit CFigureEditState(CGraph& figure);
    CFigureEditState(const CFigureEditState&) = delete;
    CFigureEditState& operator=(const CFigureEditState&) = delete;

    // Rebuilds the motion path from the position keys and the pivot.
    int LoadMotionPath();
    // Points 0 to 4.
    void GetHandlePoints(CFPoint points[5]) const;
    // All ten points.
    void GetAllHandlePoints(CFPoint points[kHandlePointCount]) const;

    // The form effect's change callback: redraws the canvas.
    static int NotifyEffectChanged();

    CGraph& figure;
    // Scene coordinates; edit mode 1, shape type 12.
    CBezierPath motionPathEditor;
};
