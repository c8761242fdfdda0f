// The on-canvas editor of a rectangular grid of points (Grid Form's): it
// keeps the points row by row with a selected flag each, selects them by
// clicking or by a rubber band, moves, scales or rotates the selected ones
// about a pivot while the mouse is dragged, keeps them inside a bounding
// rectangle when asked, draws the points, the smooth lines through them
// and the pivot, and stores itself. Every change is reported to the owner
// effect, which copies the points into its control grid.
#pragma once

#include "foundation/geometry/transform.h"

#include <cstdint>
#include <vector>

class CArchive;
class CMeshFormEffect;
class ICanvasWindow;

// The Control key in the flags of a press: the rubber band adds to the
// selection instead of replacing it.
constexpr uint32_t kGridPressControl = 0x0008;

class CGridEditorBase {
public:
    virtual ~CGridEditorBase() = default;

    void SetOwner(CMeshFormEffect* effect) { owner = effect; }
    void SetOffset(const POINT& p) { offset = p; }
    virtual void SetRect(const RECT& r) { rect = r; }
    // A copy of the owner's transform: grid coordinates to window pixels.
    virtual void SetTransform(const CTransform2D& t) { transform = t; }
    // The press at point (canvas-window pixels); returns after the drag.
    virtual int OnMouseDown(uint32_t flags, ICanvasWindow& window, const POINT& point) = 0;
    // Onto a canvas that shows the scene through view.
    virtual void Draw(const CViewTransform& view) const = 0;
    // The rectangle (16 bytes), then the offset (8 bytes).
    virtual void Serialize(CArchive& ar);

    const RECT& GetRect() const { return rect; }

protected:
    CMeshFormEffect* owner = nullptr;
    RECT rect{30, 30, 286, 286};
    POINT offset{0, 0};
    CTransform2D transform;
};

enum class EGridSelectMode : int32_t { Point = 0, Row = 1, Column = 2, RowAndColumn = 3 };
enum class EGridTool : int32_t { Move = 0, Scale = 1, Rotate = 2 };
// What a grid position hits.
enum class EGridHit : int32_t { Nothing = 0, Pivot = 1, Inside = 2, Point = 4 };

struct GridCell {
    int32_t selected = 0;
    float x = 0;
    float y = 0;
};

class CGridFormGrid : public CGridEditorBase {
public:
    // Stored counts are held to this per axis.
    static constexpr int32_t kMaxCount = 1024;

    void SetSelectionMode(EGridSelectMode mode) { selectionMode = mode; }
    void SetTool(EGridTool t) { tool = t; }
    void SetFreeMovement(int flag) { freeMovement = flag; }
    void SetBorderLock(int flag) { borderLock = flag; }
    EGridTool GetTool() const { return tool; }

    // A changed rectangle moves the pivot to its centre; the stored
    // rectangle carries the scale.
    void SetRect(const RECT& r) override;
    // Resizes to c x r cells (clearing the selection when a count changed)
    // and copies the points in; the stored points carry the scale again.
    // Counts outside 1..kMaxCount change nothing.
    void SetPoints(const CFPoint* points, int c, int r);
    // The points divided by the scale (GetRawPoints: as stored), row by row.
    void GetPoints(std::vector<CFPoint>& out, int& c, int& r) const;
    void GetRawPoints(std::vector<CFPoint>& out, int& c, int& r) const;
    // Multiplies the points and the rectangle by scale / the old scale.
    // Scales that are not positive numbers are ignored.
    virtual void SetScale(float scale);
    float GetScale() const { return scale; }

    int OnMouseDown(uint32_t flags, ICanvasWindow& window, const POINT& point) override;
    void Draw(const CViewTransform& view) const override;
    // Rectangle, offset, selection mode, tool, free movement, border lock,
    // scale, row count, cells per row (when there are rows), the cells.
    void Serialize(CArchive& ar) override;

    // Maps every selected point, then keeps it inside unless free movement.
    virtual void TransformSelected(const CMatrix3& m);
    // The drag of the selected points from the press (grid coordinates)
    // until the button is released, the right one pressed or the mouse lost.
    virtual void DragSelected(ICanvasWindow& window, const CFPoint& press, EGridHit hit);
    // Moves the selected points by to - from, under the border lock.
    virtual void MoveSelected(const CFPoint& from, const CFPoint& to);
    // Applies the tool to a drag step from a to b and reports it.
    void ApplyTool(const CFPoint& a, const CFPoint& b);

    // Everything but the pivot, the transform and the owner.
    void CopyFrom(const CGridFormGrid& other);
    // Same shape, every point within 0.001.
    int IsEqual(const CGridFormGrid& other) const;
    // a, then every point a + (b - a) t; grids of different shapes give a.
    void Interpolate(const CGridFormGrid& a, const CGridFormGrid& b, float t);
    void ClearSelection();

    // p in grid coordinates: the first point within 6 units (code Point,
    // with its row and column), else the pivot within 3, else inside the
    // rectangle or nothing. Both reaches grow with the handle scale.
    EGridHit HitTest(const CFPoint& p, int& row, int& column) const;
    // A point of a window that shows the scene through view in grid
    // coordinates (through the transform, plus the offset), and back.
    CFPoint ToGrid(const POINT& window, const CViewTransform& view) const;
    CFPoint ToWindow(const CFPoint& grid, const CViewTransform& view) const;

    int Columns() const { return cells.empty() ? 0 : int(cells.front().size()); }
    int Rows() const { return int(cells.size()); }
    const GridCell& Cell(int row, int column) const { return cells[size_t(row)][size_t(column)]; }
    void Select(int row, int column);
    POINT pivot{158, 158};

private:
    void Changed() const;
    void StateChanged() const;
    void KeepInside(GridCell& cell) const;
    void DragPivot(ICanvasWindow& window);
    void RubberBand(ICanvasWindow& window, const POINT& press);

    EGridSelectMode selectionMode = EGridSelectMode::Point;
    EGridTool tool = EGridTool::Move;
    int32_t freeMovement = 1;
    int32_t borderLock = 1;
    std::vector<std::vector<GridCell>> cells;
    float scale = 1.0f;
};
