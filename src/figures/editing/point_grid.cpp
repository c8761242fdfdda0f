/*
 * Edits a grid of points held as rows of cells, each with its own selected flag. A press is mapped
 * into grid coordinates and hit-tested; it then stretches a selection rectangle, drags the pivot,
 * or applies the current tool to the selected points. Each of these runs its own event loop inside
 * the press handler, which returns only when the drag is over. Stored points carry the scale, so
 * hits and drags work on scaled values, and GetPoints divides the scale out for callers. The owner
 * hears of changes through its change callback and through OnStateRestored; without an owner both
 * are skipped.
 */
#include "figures/editing/point_grid.h"

#include "effects/core/canvas_window.h"
#include "effects/core/mesh_form_effect.h"
#include "foundation/geometry/handle_scale.h"
#include "foundation/geometry/int_conversions.h"
#include "foundation/geometry/matrix.h"
#include "foundation/geometry/path_colours.h"
#include "foundation/geometry/spline_net.h"
#include "foundation/gl/gl_overlay.h"
#include "foundation/io/archive.h"
#include "foundation/mesh/form_mesh_2d.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr float kDegreesPerRadian = 57.295784f;
// The tracking timer of a drag; nothing steps on it.
constexpr int kTrackPeriodMs = 50;

int32_t ScaleCoordinate(int32_t v, float factor) {
    return RoundToInt32(float(v) * factor);
}

// All four edges count as inside, so a rectangle of zero size still holds the one position it sits
// on. Needs left <= right and top <= bottom, which is why RubberBand sorts its corners first.
bool InRect(const RECT& r, int32_t x, int32_t y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// Within the square of half-width reach around (cx, cy), edges included;
// in 64 bits, since stored points may sit at the ends of int32.
bool InSquare(int32_t cx, int32_t cy, int reach, int32_t x, int32_t y) {
    return std::llabs(int64_t(x) - cx) <= reach && std::llabs(int64_t(y) - cy) <= reach;
}

// The drag loops run until one of these four kinds arrives. None of them undoes anything: what
// earlier moves did to the pivot or the points stays.
bool EndsDrag(ICanvasWindow::ETrackEvent kind) {
    using E = ICanvasWindow::ETrackEvent;
    return kind == E::LeftButtonUp || kind == E::RightButtonDown || kind == E::CaptureLost ||
           kind == E::Quit;
}

// A window position in pixels, held to +-2^30 so that the boxes drawn
// around it stay in range whatever a stored point holds.
POINT WindowPixel(const CFPoint& p) {
    return POINT{SaturateInt(p.x), SaturateInt(p.y)};
}

} // namespace

// Both branches must name the fields in the same order, since the data holds bare values without
// tags. CGridFormGrid::Serialize calls this first, so these six values lead its data.
void CGridEditorBase::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << rect.left << rect.top << rect.right << rect.bottom << offset.x << offset.y;
    else
        ar >> rect.left >> rect.top >> rect.right >> rect.bottom >> offset.x >> offset.y;
}

void CGridFormGrid::SetRect(const RECT& r) {
    // The sums are taken in 64 bits because two int32 edges can add up to more than int32 holds.
    // Edges 30 and 286 give 158, the pivot's initial value.
    if (!(r == rect))
        pivot = POINT{int32_t((int64_t(r.left) + r.right) / 2),
                      int32_t((int64_t(r.top) + r.bottom) / 2)};
    rect = r;
    rect.left = ScaleCoordinate(r.left, scale);
    rect.top = ScaleCoordinate(r.top, scale);
    rect.right = ScaleCoordinate(r.right, scale);
    rect.bottom = ScaleCoordinate(r.bottom, scale);
}

void CGridFormGrid::SetPoints(const CFPoint* points, int c, int r) {
    if (points == nullptr || c < 1 || r < 1 || c > kMaxCount || r > kMaxCount)
        return;
    // Compared before the resize, which would make the counts equal. When the shape stays the same
    // the selected flags survive, so new coordinates can be set without losing the selection.
    const bool reshaped = r != Rows() || c != Columns();
    cells.resize(size_t(r));
    for (std::vector<GridCell>& row : cells)
        row.resize(size_t(c));
    if (reshaped)
        ClearSelection();
    for (int j = 0; j < r; ++j) {
        for (int i = 0; i < c; ++i) {
            // The source is row by row: with c = 4, the point at row 2, column 1 is points[9].
            const CFPoint& p = points[size_t(j) * size_t(c) + size_t(i)];
            cells[size_t(j)][size_t(i)].x = p.x;
            cells[size_t(j)][size_t(i)].y = p.y;
        }
    }
    if (std::fabs(scale - 1.0f) > 1e-6f) {
        const float old = scale;
        scale = 1.0f;
        SetScale(old);
    }
}

// The result is replaced, not appended to; an empty grid gives no points and both counts 0.
void CGridFormGrid::GetRawPoints(std::vector<CFPoint>& out, int& c, int& r) const {
    c = Columns();
    r = Rows();
    out.clear();
    for (const std::vector<GridCell>& row : cells)
        for (const GridCell& cell : row)
            out.emplace_back(cell.x, cell.y);
}

void CGridFormGrid::GetPoints(std::vector<CFPoint>& out, int& c, int& r) const {
    GetRawPoints(out, c, r);
    for (CFPoint& p : out)
        p = p / scale;
}

void CGridFormGrid::SetScale(float s) {
    // Written as !(s > 0) so that NaN is refused too. A positive, finite scale is what lets
    // GetPoints and the next line divide by it.
    if (!(s > 0) || !std::isfinite(s))
        return;
    // The points already carry the old scale, so only the ratio is applied: going from 2 to 3
    // gives 1.5, and a point stored as 20 (10 without scale) becomes 30.
    const float factor = s / scale;
    for (std::vector<GridCell>& row : cells) {
        for (GridCell& cell : row) {
            cell.x *= factor;
            cell.y *= factor;
        }
    }
    rect.left = ScaleCoordinate(rect.left, factor);
    rect.top = ScaleCoordinate(rect.top, factor);
    rect.right = ScaleCoordinate(rect.right, factor);
    rect.bottom = ScaleCoordinate(rect.bottom, factor);
    scale = s;
}

void CGridFormGrid::ClearSelection() {
    for (std::vector<GridCell>& row : cells)
        for (GridCell& cell : row)
            cell.selected = 0;
}

// Adds to the selection and never clears it. The mode widens the pick: with RowAndColumn in a grid
// of 4 rows by 5 columns, one pick selects 8 cells, the shared one counted once. A position
// outside the grid is ignored.
void CGridFormGrid::Select(int row, int column) {
    if (row < 0 || column < 0 || row >= Rows() || column >= Columns())
        return;
    cells[size_t(row)][size_t(column)].selected = 1;
    const bool wholeRow =
        selectionMode == EGridSelectMode::Row || selectionMode == EGridSelectMode::RowAndColumn;
    const bool wholeColumn =
        selectionMode == EGridSelectMode::Column || selectionMode == EGridSelectMode::RowAndColumn;
    if (wholeRow)
        for (GridCell& cell : cells[size_t(row)])
            cell.selected = 1;
    if (wholeColumn)
        for (std::vector<GridCell>& r : cells)
            r[size_t(column)].selected = 1;
}

CFPoint CGridFormGrid::ToGrid(const POINT& window, const CViewTransform& view) const {
    CFPoint out;
    transform.MapFPointToScreen(out, PointToFPoint(window), 1, view);
    return out + CFPoint(float(offset.x), float(offset.y));
}

CFPoint CGridFormGrid::ToWindow(const CFPoint& grid, const CViewTransform& view) const {
    CFPoint out;
    transform.MapFPointToScreen(out, grid, 0, view);
    return out - CFPoint(float(offset.x), float(offset.y));
}

// Points are tried before the pivot and the pivot before the rectangle, so a point lying on the
// pivot wins. Where points overlap, the first in row order is taken. row and column are written
// only for a Point hit. Both sides are truncated first: with a reach of 6, a cell at x = 100 is
// still hit from 106.9.
EGridHit CGridFormGrid::HitTest(const CFPoint& p, int& row, int& column) const {
    const int32_t x = TruncToInt32(p.x), y = TruncToInt32(p.y);
    for (int j = 0; j < Rows(); ++j) {
        for (int i = 0; i < Columns(); ++i) {
            const GridCell& cell = Cell(j, i);
            if (InSquare(TruncToInt32(cell.x), TruncToInt32(cell.y), ScaledHandleSize(6), x, y)) {
                row = j;
                column = i;
                return EGridHit::Point;
            }
        }
    }
    if (InSquare(pivot.x, pivot.y, ScaledHandleSize(3), x, y))
        return EGridHit::Pivot;
    return InRect(rect, x, y) ? EGridHit::Inside : EGridHit::Nothing;
}

void CGridFormGrid::Changed() const {
    if (owner && owner->GetChangeCallback())
        owner->GetChangeCallback()();
}

void CGridFormGrid::StateChanged() const {
    if (owner)
        owner->OnStateRestored();
}

// Clamps x and y separately and discards the excess. With the right edge at 286, a cell at 280
// moved by 20 stops at 286, and moving back by 20 puts it at 266.
void CGridFormGrid::KeepInside(GridCell& cell) const {
    if (freeMovement)
        return;
    if (cell.x < float(rect.left))
        cell.x = float(rect.left);
    else if (cell.x > float(rect.right))
        cell.x = float(rect.right);
    if (cell.y < float(rect.top))
        cell.y = float(rect.top);
    else if (cell.y > float(rect.bottom))
        cell.y = float(rect.bottom);
}

int CGridFormGrid::OnMouseDown(uint32_t flags, ICanvasWindow& window, const POINT& point) {
    const CFPoint at = ToGrid(point, window.GetView());
    int row = -1, column = -1;
    switch (HitTest(at, row, column)) {
    case EGridHit::Nothing:
    case EGridHit::Inside:
        // Without Control the old selection goes before the band is drawn, so a plain click on an
        // empty spot deselects everything.
        if (!(flags & kGridPressControl))
            ClearSelection();
        RubberBand(window, point);
        Changed();
        break;
    case EGridHit::Pivot:
        DragPivot(window);
        break;
    case EGridHit::Point:
        // The earlier selection is kept, so dragging one of several selected points moves them
        // all.
        Select(row, column);
        Changed();
        DragSelected(window, at, EGridHit::Point);
        break;
    }
    // Runs once the drag loop has ended, whichever kind of hit it was.
    StateChanged();
    return 1;
}

void CGridFormGrid::RubberBand(ICanvasWindow& window, const POINT& press) {
    window.BeginTracking(kTrackPeriodMs);
    POINT end = press;
    for (;;) {
        const ICanvasWindow::CTrackEvent event = window.NextTrackEvent();
        // The release carries the final corner. If the drag ends in another way, the last mouse
        // move is used, and the cells in that rectangle are still selected.
        if (event.kind == ICanvasWindow::ETrackEvent::MouseMove ||
            event.kind == ICanvasWindow::ETrackEvent::LeftButtonUp)
            end = event.point;
        if (EndsDrag(event.kind))
            break;
    }
    window.EndTracking();
    const CFPoint a = ToGrid(press, window.GetView()), b = ToGrid(end, window.GetView());
    // The press can be any corner of the band, so the smaller and larger coordinates are sorted
    // out here for InRect.
    const RECT band{TruncToInt32(std::fmin(a.x, b.x)), TruncToInt32(std::fmin(a.y, b.y)),
                    TruncToInt32(std::fmax(a.x, b.x)), TruncToInt32(std::fmax(a.y, b.y))};
    for (std::vector<GridCell>& r : cells)
        for (GridCell& cell : r)
            if (InRect(band, TruncToInt32(cell.x), TruncToInt32(cell.y)))
                cell.selected = 1;
}

// Only mouse moves place the pivot; the position of the release itself is not read. The pivot is
// truncated to whole units and is not held inside the rectangle.
void CGridFormGrid::DragPivot(ICanvasWindow& window) {
    window.BeginTracking(kTrackPeriodMs);
    for (;;) {
        const ICanvasWindow::CTrackEvent event = window.NextTrackEvent();
        if (event.kind == ICanvasWindow::ETrackEvent::MouseMove) {
            const CFPoint p = ToGrid(event.point, window.GetView());
            pivot = POINT{TruncToInt32(p.x), TruncToInt32(p.y)};
            Changed();
        }
        if (EndsDrag(event.kind))
            break;
    }
    window.EndTracking();
}

void CGridFormGrid::DragSelected(ICanvasWindow& window, const CFPoint& press, EGridHit hit) {
    window.BeginTracking(kTrackPeriodMs);
    // Each move is applied as a step from the previous position, not from the press, because the
    // cells already hold the result of the earlier steps.
    CFPoint previous = press;
    for (;;) {
        const ICanvasWindow::CTrackEvent event = window.NextTrackEvent();
        if (event.kind == ICanvasWindow::ETrackEvent::MouseMove) {
            const CFPoint p = ToGrid(event.point, window.GetView());
            // Any other hit code only follows the mouse and changes no points.
            if (hit == EGridHit::Point) {
                ApplyTool(previous, p);
                Changed();
            }
            previous = p;
        }
        if (EndsDrag(event.kind))
            break;
    }
    window.EndTracking();
}

void CGridFormGrid::ApplyTool(const CFPoint& a, const CFPoint& b) {
    const CFPoint centre(float(pivot.x), float(pivot.y));
    switch (tool) {
    case EGridTool::Move:
        MoveSelected(a, b);
        break;
    case EGridTool::Scale: {
        // A step starting at the pivot would divide by zero. One ending there would give factor 0
        // and collapse the selected points onto the pivot, where no later scaling could part them.
        if (a == centre || b == centre)
            break;
        // The factor is the ratio of the distances to the pivot: from 10 to 15 units away scales
        // by 1.5. Shifting the pivot to the origin and back keeps it in place.
        const float factor = FPointDistance(b, centre) / FPointDistance(a, centre);
        CMatrix3 m = TranslationMatrix(CFPoint(0, 0) - centre);
        m.Multiply(ScaleMatrix(CFPoint(factor, factor)));
        m.Multiply(TranslationMatrix(centre));
        TransformSelected(m);
        break;
    }
    case EGridTool::Rotate: {
        if (a == centre || b == centre)
            break;
        const CFPoint u = a - centre, v = b - centre;
        // The cross product over the product of the lengths is the sine of the step's angle. From
        // (10, 0) to (0, 10) relative to the pivot it is 100 / 100 = 1, so 90 degrees; the
        // opposite direction gives a negative angle. Both lengths are nonzero because of the check
        // above.
        const float sine =
            (v.y * u.x - v.x * u.y) / (FPointDistance(a, centre) * FPointDistance(b, centre));
        // Rounding can carry the ratio just past 1.
        const float angle = std::asin(std::fmax(-1.0f, std::fmin(1.0f, sine))) * kDegreesPerRadian;
        CMatrix3 m = TranslationMatrix(CFPoint(0, 0) - centre);
        m.Multiply(RotationMatrix(angle));
        m.Multiply(TranslationMatrix(centre));
        TransformSelected(m);
        break;
    }
    }
    StateChanged();
}

void CGridFormGrid::MoveSelected(const CFPoint& from, const CFPoint& to) {
    const CFPoint d = to - from;
    const int lastRow = Rows() - 1, lastColumn = Columns() - 1;
    for (int j = 0; j <= lastRow; ++j) {
        for (int i = 0; i <= lastColumn; ++i) {
            GridCell& cell = cells[size_t(j)][size_t(i)];
            if (!cell.selected)
                continue;
            // Under the border lock corner cells stay put, cells of the first and last column move
            // only in y, and those of the first and last row only in x. The outline of a
            // rectangular grid thus keeps its shape while points slide along it.
            const bool edgeRow = j == 0 || j == lastRow, edgeColumn = i == 0 || i == lastColumn;
            if (borderLock && edgeRow && edgeColumn)
                continue;
            if (!borderLock || !edgeColumn)
                cell.x += d.x;
            if (!borderLock || !edgeRow)
                cell.y += d.y;
            KeepInside(cell);
        }
    }
}

// Works in place on the stored, scaled coordinates. The border lock is not consulted here, only
// the bounding rectangle through KeepInside.
void CGridFormGrid::TransformSelected(const CMatrix3& m) {
    for (std::vector<GridCell>& row : cells) {
        for (GridCell& cell : row) {
            if (!cell.selected)
                continue;
            const CFPoint p = m.MapPoint(CFPoint(cell.x, cell.y));
            cell.x = p.x;
            cell.y = p.y;
            KeepInside(cell);
        }
    }
}

// The cells are copied with their selected flags, and the scale comes along because the copied
// coordinates already carry it.
void CGridFormGrid::CopyFrom(const CGridFormGrid& other) {
    if (&other == this)
        return;
    rect = other.rect;
    offset = other.offset;
    selectionMode = other.selectionMode;
    tool = other.tool;
    freeMovement = other.freeMovement;
    borderLock = other.borderLock;
    scale = other.scale;
    cells = other.cells;
}

// Compares stored coordinates only; selection, scale, rectangle and tool play no part. The negated
// tests make a NaN coordinate count as different.
int CGridFormGrid::IsEqual(const CGridFormGrid& other) const {
    if (other.Rows() != Rows())
        return 0;
    for (int j = 0; j < Rows(); ++j) {
        if (other.cells[size_t(j)].size() != cells[size_t(j)].size())
            return 0;
        for (size_t i = 0; i < cells[size_t(j)].size(); ++i) {
            const GridCell &a = cells[size_t(j)][i], &b = other.cells[size_t(j)][i];
            if (!(std::fabs(a.x - b.x) <= 0.001f) || !(std::fabs(a.y - b.y) <= 0.001f))
                return 0;
        }
    }
    return 1;
}

void CGridFormGrid::Interpolate(const CGridFormGrid& a, const CGridFormGrid& b, float t) {
    const bool sameShape = a.Rows() == b.Rows() && a.Columns() == b.Columns();
    // Copied before CopyFrom overwrites this grid, otherwise the end points would be lost in that
    // case.
    const CGridFormGrid to = b; // b may be this grid
    CopyFrom(a);
    if (!sameShape)
        return;
    for (int j = 0; j < Rows(); ++j) {
        for (int i = 0; i < Columns(); ++i) {
            GridCell& cell = cells[size_t(j)][size_t(i)];
            const GridCell& end = to.cells[size_t(j)][size_t(i)];
            // The cell holds a's value at this point: from 10 to 20 with t = 0.25 gives 12.5. t is
            // not clamped, so values outside 0..1 extrapolate. Selection and settings stay those
            // of a.
            cell.x += (end.x - cell.x) * t;
            cell.y += (end.y - cell.y) * t;
        }
    }
}

void CGridFormGrid::Serialize(CArchive& ar) {
    CGridEditorBase::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(selectionMode) << int32_t(tool) << freeMovement << borderLock << scale
           << int32_t(Rows());
        // An empty grid ends here without a column count; the loading branch matches this by
        // reading one only when the row count is not 0.
        if (Rows() == 0)
            return;
        ar << int32_t(Columns());
        for (const std::vector<GridCell>& row : cells)
            for (const GridCell& cell : row)
                ar << cell.selected << cell.x << cell.y;
        return;
    }
    int32_t mode = 0, storedTool = 0, r = 0, c = 0;
    ar >> mode >> storedTool >> freeMovement >> borderLock >> scale >> r;
    selectionMode = EGridSelectMode(mode);
    tool = EGridTool(storedTool);
    // A stored scale of zero, below zero or not finite would break the divisions by it, so it
    // falls back to 1.
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1.0f;
    if (ar.IsBad())
        return;
    if (r != 0)
        ar >> c;
    if (ar.IsBad())
        return;
    // The counts are checked before any cell is allocated. On failure the old cells stay, though
    // the settings read above have already been replaced.
    if (r < 0 || r > kMaxCount || (r > 0 && (c < 1 || c > kMaxCount))) {
        ar.Fail("point grid: " + std::to_string(r) + " rows of " + std::to_string(c) +
                " points, each count must be 1 to " + std::to_string(kMaxCount));
        return;
    }
    // A cell takes 12 bytes: the int32 flag and two floats.
    if (!ar.CheckCount(int64_t(r) * c, 12, "point grid cells"))
        return;
    cells.assign(size_t(r), std::vector<GridCell>(size_t(c)));
    for (std::vector<GridCell>& row : cells)
        for (GridCell& cell : row)
            ar >> cell.selected >> cell.x >> cell.y;
}

void CGridFormGrid::Draw(const CViewTransform& view) const {
    if (cells.empty())
        return;
    glEnable(GL_BLEND);
    const uint32_t line = GetPathLineColor(), selected = GetPathSelectedColor();
    // Half the reach HitTest uses, so a point can be grabbed somewhat outside its drawn box.
    const int half = ScaledHandleSize(3);
    for (const std::vector<GridCell>& row : cells) {
        for (const GridCell& cell : row) {
            const POINT p = WindowPixel(ToWindow(CFPoint(cell.x, cell.y), view));
            const RECT box{p.x - half, p.y - half, p.x + half, p.y + half};
            if (cell.selected)
                GLFillRect(box, selected, 0);
            else
                GLFrameRect(box, line, 0);
        }
    }
    CSplineNet net;
    int c = 0, r = 0;
    GetRawPoints(net.points, c, r);
    net.columns = c;
    net.rows = r;
    std::vector<CFPoint> smooth;
    int width = 0, height = 0;
    // If the conversion fails, the lines are left out and the boxes and the pivot cross are still
    // drawn.
    if (net.ConvertToInterpolatingNet(smooth, width, height)) {
        std::vector<POINT> strip;
        // Walks count points of the net from first, step apart. In a net 7 wide, the row j = 3 is
        // points 21 to 27, and the column i = 3 is 3, 10, 17 and so on.
        const auto draw = [&](int first, int count, int step) {
            strip.clear();
            for (int k = 0; k < count; ++k)
                strip.push_back(WindowPixel(ToWindow(smooth[size_t(first + k * step)], view)));
            GLDrawBezierStrip(strip.data(), int(strip.size()), line, 0);
        };
        for (int j = 0; j < height; j += 3)
            draw(j * width, width, 1);
        for (int i = 0; i < width; i += 3)
            draw(i, height, width);
    }
    const POINT centre = WindowPixel(ToWindow(CFPoint(float(pivot.x), float(pivot.y)), view));
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    SetGLColor(selected);
    glBegin(GL_LINES);
    const int arm = ScaledHandleSize(6);
    glVertex2i(centre.x - arm, centre.y - arm);
    glVertex2i(centre.x + arm, centre.y + arm);
    glVertex2i(centre.x - arm, centre.y + arm);
    glVertex2i(centre.x + arm, centre.y - arm);
    glEnd();
}
