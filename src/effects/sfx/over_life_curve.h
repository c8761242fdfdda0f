// The curve of every particle channel: a function of one float, straight
// between a list of points (x ascending), held flat beyond its ends,
// with the layout in which the curve editor shows it (value bounds, grid
// steps, a pixel origin and scale). Only the points are stored.
//
// The editing operations take mouse positions relative to the origin in
// window pixels (x right, y down); value y grows upwards. Every float to
// pixel conversion truncates toward zero.
#pragma once

#include "foundation/geometry/geometry.h"

#include <cstdint>
#include <vector>

class CArchive;

class CCurve {
public:
    // A stored curve holds at least one point; more than this is damage
    // (the editor adds points one click at a time).
    static constexpr int32_t kMaxStoredPoints = 4096;

    // One point (0, 10) and the default layout.
    CCurve();

    // The curve at x; the first or last point's y beyond the ends; -1 when
    // no segment holds x (x not a number).
    float ValueAt(float x) const;
    // A copy of points; an empty list leaves the curve as it is.
    void SetPoints(const std::vector<CFPoint>& points);
    const std::vector<CFPoint>& GetPoints() const { return m_points; }
    int GetSelected() const { return m_selected; }

    // int32 count, then x and y as floats per point. Loading selects point 0
    // and keeps the layout; a count below 1 or past kMaxStoredPoints fails
    // the archive and leaves the curve as it was.
    void Serialize(CArchive& ar);

    // x min, y min, x max, y max as left, top, right, bottom.
    void SetBounds(const RECT& bounds);
    RECT GetBounds() const;
    // Steps below 1 become 1: a zoomed grid of step 0 would divide by zero.
    void SetGridStep(int x, int y);
    void GetGridStep(int* xy) const;
    void SetPixelScale(const CFPoint& pixelsPerStep) { m_pixelsPerStep = pixelsPerStep; }
    CFPoint GetPixelScale() const { return m_pixelsPerStep; }
    CFPoint GetOrigin() const { return CFPoint(float(m_originX), float(m_originY)); }
    void SetOrigin(int x, int y) {
        m_originX = x;
        m_originY = y;
    }
    // The zoom commands of the editor: doubling or halving one grid step.
    void ZoomX(bool in) { SetGridStep(in ? m_gridX / 2 : m_gridX * 2, m_gridY); }
    void ZoomY(bool in) { SetGridStep(m_gridX, in ? m_gridY / 2 : m_gridY * 2); }

    // The first point within 3 pixels (edges included) becomes the selected
    // one; its index, or -1 with the selection unchanged.
    int HitTest(int mx, int my);
    // Inserts the mouse's value point when it lies within 2 pixels of the
    // drawn curve or of its flat ends; FALSE when a point was hit (now
    // selected) or the mouse is off the curve.
    bool InsertPointAt(const POINT& m);
    // Whether a click at m would insert a point (a hit point is selected).
    bool IsOverCurve(const POINT& m);
    // Moves the selected point by dy window pixels (down), clamped to the
    // bounds; its new window position.
    POINT DragSelected(int dy);
    // With two points or more: removes the selected one.
    void DeleteSelected();
    // With two points or more: keeps the first and selects it.
    void Reset();
    // Keeps the graph inside the client rectangle with its margins.
    void ClampOrigin(const RECT& client);

private:
    float PixelsPerUnitX() const { return m_pixelsPerStep.x / float(m_gridX); }
    float PixelsPerUnitY() const { return m_pixelsPerStep.y / float(m_gridY); }
    // Which of the insertion cases holds for m: the index the new point
    // takes, or -1.
    int InsertionIndex(const POINT& m) const;

    std::vector<CFPoint> m_points;
    int m_selected = 0;
    int m_gridX = 20;
    int m_gridY = 20;
    int m_xMin = -100;
    int m_yMin = -100;
    int m_xMax = 300;
    int m_yMax = 300;
    int m_originX = 24;
    int m_originY = 126;
    CFPoint m_pixelsPerStep{37.0f, 24.0f};
};
