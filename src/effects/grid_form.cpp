/*
 * Keeps three sets of points in step: the control grid the warp mesh is built from, a base grid,
 * and the modify grid the mouse edits. A rebuild gives the control points to both point grids, and
 * a press gives them to the modify grid again before its drag starts. OnStateRestored goes the
 * other way and makes the modify grid's points the control grid. Copying and blending let the base
 * class replace the control grid and rectangle first, then bring the modify grid along and map the
 * base grid from the rectangle held before.
 */
#include "effects/grid_form.h"

#include "effects/core/canvas_window.h"
#include "effects/core/effect_ids.h"
#include "foundation/io/archive.h"

#include <algorithm>

CGridFormEffect::CGridFormEffect() : CMeshFormEffect(kGridFormEffectId) {
    baseGrid.SetOwner(this);
    baseGrid.SetFreeMovement(0);
    baseGrid.SetBorderLock(1);
    modifyGrid.SetOwner(this);
    modifyGrid.SetFreeMovement(1);
    modifyGrid.SetBorderLock(0);
}

void CGridFormEffect::HandGridToEditors() {
    baseGrid.SetPoints(points.data(), cols, rows);
    modifyGrid.SetPoints(points.data(), cols, rows);
}

// An empty rectangle is ignored, since points squeezed to zero width or height could not be spread
// out again.
void CGridFormEffect::SetRect(const RECT& r) {
    if (IsRectEmpty(r))
        return;
    baseGrid.SetRect(r);
    modifyGrid.SetRect(r);
    CMeshFormEffect::SetRect(r);
}

void CGridFormEffect::MapOtherPoints(const RECT& from, const RECT& to) {
    for (CGridFormGrid* grid : {&baseGrid, &modifyGrid}) {
        std::vector<CFPoint> p;
        int c = 0, r = 0;
        grid->GetPoints(p, c, r);
        MapBetweenRects(p, from, to);
        grid->SetPoints(p.data(), c, r);
    }
}

void CGridFormEffect::SetTransform(const CTransform2D& t) {
    transform = t;
    baseGrid.SetTransform(t);
    modifyGrid.SetTransform(t);
}

int CGridFormEffect::TrackMouse(uint32_t flags, ICanvasWindow& window, const POINT& point) {
    EnsureGrid();
    modifyGrid.SetSelectionMode(selectionMode);
    modifyGrid.SetTool(tool);
    modifyGrid.SetPoints(points.data(), cols, rows);
    modifyGrid.OnMouseDown(flags, window, point);
    return 1;
}

int CGridFormEffect::OnSetCursor(ICanvasWindow& window, const POINT& point) {
    int row = 0, column = 0;
    const EGridHit hit =
        modifyGrid.HitTest(modifyGrid.ToGrid(point, window.GetView()), row, column);
    return hit == EGridHit::Point || hit == EGridHit::Pivot ? 1 : 0;
}

void CGridFormEffect::DrawOverlay(const CViewTransform& view) {
    EnsureGrid();
    modifyGrid.Draw(view);
}

// The reverse of HandGridToEditors, for the modify grid alone; the base grid plays no part.
void CGridFormEffect::OnStateRestored() {
    std::vector<CFPoint> p;
    int c = 0, r = 0;
    modifyGrid.GetPoints(p, c, r);
    SetGridPoints(p.data(), c, r);
}

void CGridFormEffect::SaveGridPoints(const CTransform2D& t, const CViewTransform& view) {
    if (!HasPoints())
        RebuildGrid();
    CMeshFormEffect::SaveGridPoints(t, view);
}

// A request for 2 x 12 becomes 4 x 10. Asking for the present size returns early, so point edits
// survive, unless there are no points yet.
void CGridFormEffect::SetGridSize(int c, int r) {
    c = std::clamp(c, kMinCount, kMaxCount);
    r = std::clamp(r, kMinCount, kMaxCount);
    if (c == cols && r == rows && HasPoints())
        return;
    cols = c;
    rows = r;
    RebuildGrid();
}

void CGridFormEffect::GetGridSize(int& c, int& r) const {
    c = cols;
    r = rows;
}

// The base class has to lay the points first, or the editors would be handed the previous grid.
void CGridFormEffect::RebuildGrid() {
    CMeshFormEffect::RebuildGrid();
    HandGridToEditors();
}

void CGridFormEffect::Serialize(CArchive& ar) {
    CMeshFormEffect::Serialize(ar);
    baseGrid.Serialize(ar);
    modifyGrid.Serialize(ar);
}

std::unique_ptr<CEffectParam> CGridFormEffect::CreateNew() const {
    return std::make_unique<CGridFormEffect>();
}

// The old rectangle is saved before the base class copies, because MapBaseGrid needs it to work
// out the proportions.
void CGridFormEffect::CopyFrom(const CEffectParam& other) {
    const auto* o = dynamic_cast<const CGridFormEffect*>(&other);
    if (!o || o == this)
        return;
    const RECT old = rect;
    CMeshFormEffect::CopyFrom(other);
    modifyGrid.CopyFrom(o->modifyGrid);
    MapBaseGrid(old);
}

void CGridFormEffect::MapBaseGrid(const RECT& old) {
    // The base grid is not part of a key: it follows the rectangle a key
    // brought along, as it follows the picture's in SetRect.
    if (old == rect || IsRectEmpty(old))
        return;
    std::vector<CFPoint> p;
    int c = 0, r = 0;
    baseGrid.GetPoints(p, c, r);
    MapBetweenRects(p, old, rect);
    baseGrid.SetPoints(p.data(), c, r);
    baseGrid.SetRect(rect);
}

int CGridFormEffect::IsSameGrid(const CMeshFormEffect& other) const {
    const auto* o = dynamic_cast<const CGridFormEffect*>(&other);
    return o && CMeshFormEffect::IsSameGrid(other) && modifyGrid.IsEqual(o->modifyGrid) ? 1 : 0;
}

void CGridFormEffect::Interpolate(const CEffectParam& a, const CEffectParam& b, float t) {
    const auto* x = dynamic_cast<const CGridFormEffect*>(&a);
    const auto* y = dynamic_cast<const CGridFormEffect*>(&b);
    if (!x || !y)
        return;
    // Both the rectangle and the first key's grid are taken before the base class blends, so they
    // stay intact even when this object is itself one of the keys.
    const RECT old = rect;
    // The grid the mouse edits follows the drawn one: blended in the second
    // key's rectangle, and taken from the second key whole when the two
    // grids' shapes differ.
    CGridFormGrid from = x->modifyGrid;
    // Points are blended pair by pair, which needs equal row and column counts.
    const bool sameShape =
        from.Rows() == y->modifyGrid.Rows() && from.Columns() == y->modifyGrid.Columns();
    if (sameShape && !IsRectEmpty(x->rect) && !IsRectEmpty(y->rect) && !(x->rect == y->rect)) {
        std::vector<CFPoint> p;
        int c = 0, r = 0;
        from.GetPoints(p, c, r);
        // With rectangles 100 and 200 wide, both starting at 0, a point at x 50 becomes 100 before
        // it is blended.
        MapBetweenRects(p, x->rect, y->rect);
        from.SetPoints(p.data(), c, r);
    }
    CMeshFormEffect::Interpolate(a, b, t);
    if (sameShape)
        modifyGrid.Interpolate(from, y->modifyGrid, t);
    else
        modifyGrid.CopyFrom(y->modifyGrid);
    MapBaseGrid(old);
}
