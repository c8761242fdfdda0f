/*
 * Lays a net of control points over a picture rectangle and turns it into a warp mesh for drawing.
 * The points are in the coordinates of rect, so the two travel together: SetRect maps the points,
 * Serialize stores both, and IsEqual and Interpolate bring grids with different rectangles onto
 * one. RebuildGrid makes the regular net from the counts, and EnsureGrid calls it late, when
 * drawing, storing or a snapshot first needs points. CreateWarpMesh fills a warp through
 * FillWarpMesh and then builds it. SetRect, RebuildGrid, CopyFrom and Interpolate raise modified
 * when they change the net, which makes NeedsRebuild ask for a new mesh.
 */
#include "effects/core/mesh_form_effect.h"

#include "foundation/geometry/bicubic_patch.h"
#include "foundation/geometry/matrix.h"
#include "foundation/io/archive.h"
#include "foundation/mesh/warp_mesh.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Four points are the fewest a cubic segment takes, and ConvertEnds relies on that minimum too.
int ClampCount(int64_t n) {
    return int(std::clamp<int64_t>(n, 4, CControlGrid::kMaxCount));
}

// Counts from a rectangle's side and a spacing, in double: a tiny spacing
// over a wide picture must not overflow int.
int CountForSpacing(int64_t side, float s) {
    // A side of 256 at spacing 10 gives 26.6, cut to 26 points; at spacing 100 it gives 3, which
    // ClampCount raises to 4.
    const double n = std::trunc(double(side) / double(s) + 1.0);
    return ClampCount(n > double(CControlGrid::kMaxCount) ? CControlGrid::kMaxCount : int64_t(n));
}

// The uniform cubic B-spline end conversion of a line of n >= 4 points,
// one step apart: the end points land on the curve's ends and their
// neighbours become its handles. Both ends come from the evenly spread
// points (with 4 points they share two of them).
template <class TAt> void ConvertEnds(int n, TAt at) {
    // All six points are read before any is written: with n = 4, q0 and q1 are p1 and p2, and a
    // converted value must not feed the other end.
    const CFPoint p0 = at(0), p1 = at(1), p2 = at(2);
    const CFPoint q0 = at(n - 3), q1 = at(n - 2), q2 = at(n - 1);
    at(0) = (p0 + p1 * 4.0f + p2) / 6.0f;
    at(1) = (p1 * 2.0f + p2) / 3.0f;
    at(n - 2) = (q0 + q1 * 2.0f) / 3.0f;
    at(n - 1) = (q0 + q1 * 4.0f + q2) / 6.0f;
}

} // namespace

void CControlGrid::CopyPoints(std::vector<CFPoint>& out, int& outCols, int& outRows) const {
    out = points;
    outCols = cols;
    outRows = rows;
}

// Counts below 4 are accepted here, unlike in a rebuilt grid. p must hold c * r points and must
// not point into this grid's own vector, which assign does not allow.
bool CControlGrid::SetPoints(const CFPoint* p, int c, int r) {
    if (c < 1 || r < 1 || c > kMaxCount || r > kMaxCount || p == nullptr)
        return false;
    points.assign(p, p + size_t(c) * size_t(r));
    cols = c;
    rows = r;
    return true;
}

std::vector<CFPoint> RegularControlGrid(const RECT& rect, int c, int r, bool extendFourPoints) {
    c = ClampCount(c);
    r = ClampCount(r);
    // The sides are taken in 64 bits because the difference of two far apart 32-bit edges can
    // overflow.
    const float w = float(int64_t(rect.right) - rect.left);
    const float h = float(int64_t(rect.bottom) - rect.top);
    const float hx = c == 4 && !extendFourPoints ? 0.0f : w / float(c - 3);
    const float hy = r == 4 && !extendFourPoints ? 0.0f : h / float(r - 3);
    const float left = float(rect.left) - hx, top = float(rect.top) - hy;
    // The step comes out equal to hx on an extended axis. For 5 points over 0 to 100, hx is 50 and
    // the points start as -50, 0, 50, 100, 150; ConvertEnds turns them into 0, 16.7, 50, 83.3,
    // 100, so the ends lie on the rectangle.
    const float stepX = (w + 2 * hx) / float(c - 1), stepY = (h + 2 * hy) / float(r - 1);
    std::vector<CFPoint> grid(size_t(c) * size_t(r));
    float y = top;
    for (int j = 0; j < r; ++j, y += stepY) {
        float x = left;
        for (int i = 0; i < c; ++i, x += stepX)
            grid[size_t(j) * size_t(c) + size_t(i)] = CFPoint(x, y);
    }
    // With hx at 0 the points already run from edge to edge, and converting them would pull the
    // ends inward.
    if (hx > 0) {
        for (int j = 0; j < r; ++j)
            ConvertEnds(c,
                        [&](int i) -> CFPoint& { return grid[size_t(j) * size_t(c) + size_t(i)]; });
    }
    if (hy > 0) {
        for (int i = 0; i < c; ++i)
            ConvertEnds(r,
                        [&](int j) -> CFPoint& { return grid[size_t(j) * size_t(c) + size_t(i)]; });
    }
    return grid;
}

CMeshFormEffect::CMeshFormEffect(int effectId) : id(effectId) {
    // A rectangle with area from the start gives EnsureGrid something to spread points over before
    // the first SetRect.
    rect = RECT{0, 0, 256, 256};
    modified = 1;
}

CMeshFormEffect::~CMeshFormEffect() = default;

void CMeshFormEffect::EnsureGrid() {
    if (!HasPoints())
        RebuildGrid();
}

void CMeshFormEffect::RebuildGrid() {
    // The clamped counts are written back so that cols * rows matches the number of points, which
    // drawing and storing depend on.
    cols = ClampCount(cols);
    rows = ClampCount(rows);
    points = RegularControlGrid(rect, cols, rows, ExtendsFourPointAxes());
    modified = 1;
}

void CMeshFormEffect::MapBetweenRects(std::vector<CFPoint>& pts, const RECT& from, const RECT& to) {
    // Goes through the unit rectangle, so a point a quarter of the way across the old one lands a
    // quarter of the way across the new one. The old rectangle must have area.
    MapPointsToUnitRect(pts.data(), int(pts.size()), from);
    MapPointsFromUnitRect(pts.data(), int(pts.size()), to);
}

void CMeshFormEffect::SetRect(const RECT& r) {
    // An empty rectangle (a figure not drawn yet) would collapse the grid
    // onto one point: the grid and its rectangle wait for a real one.
    if (IsRectEmpty(r))
        return;
    const RECT old = rect;
    // Set before the rebuild below, which spreads the points over rect; the old value is kept for
    // the mapping.
    rect = r;
    // A grid over an empty rectangle (a stored one) cannot be mapped:
    // every point would land on one edge.
    if (!HasPoints() || IsRectEmpty(old)) {
        RebuildGrid();
        return;
    }
    // Mapping onto the same rectangle would only add rounding errors and force a needless new
    // mesh.
    if (old == r)
        return;
    MapBetweenRects(points, old, r);
    MapOtherPoints(old, r);
    modified = 1;
}

void CMeshFormEffect::SetGridPoints(const CFPoint* p, int c, int r) {
    if (SetPoints(p, c, r))
        modified = 1;
}

void CMeshFormEffect::SaveGridPoints(const CTransform2D& t, const CViewTransform& view) {
    EnsureGrid();
    CMatrix3 m;
    t.BuildScreenMatrix(m, view);
    savedPoints.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        savedPoints[i] = m.MapPoint(points[i]);
}

void CMeshFormEffect::RestoreGridPoints() {
    // A snapshot whose number of points no longer fits the grid is ignored, since cols and rows
    // are not kept with it.
    if (!savedPoints.empty() && savedPoints.size() == points.size())
        points = savedPoints;
}

void CMeshFormEffect::SetGridSpacing(float s) {
    // Written as a negated comparison so that NaN is refused too. An unchanged spacing returns
    // early because the rebuild below discards any points moved by hand.
    if (!(s > 0) || !std::isfinite(s) || s == spacing)
        return;
    spacing = s;
    cols = CountForSpacing(int64_t(rect.right) - rect.left, s);
    rows = CountForSpacing(int64_t(rect.bottom) - rect.top, s);
    RebuildGrid();
}

void CMeshFormEffect::SetGridSize(int c, int r) {
    if (c == cols && r == rows)
        return;
    cols = CountForSpacing(int64_t(rect.right) - rect.left, spacing);
    rows = CountForSpacing(int64_t(rect.bottom) - rect.top, spacing);
    RebuildGrid();
}

bool CMeshFormEffect::NeedsRebuild() const {
    // While editing, a new mesh is asked for every time. A frame with another split tolerance also
    // needs one, even if the grid is untouched.
    return modified != 0 || editing != 0 || frame.tolerances.split != builtTolerance;
}

void CMeshFormEffect::Render(int alpha, const CFrameRequest& drawing) {
    RenderMeshList(alpha, drawing);
}

std::unique_ptr<CFormMesh> CMeshFormEffect::CreateWarpMesh() {
    auto warp = std::make_unique<CWarpMesh>();
    FillWarpMesh(*warp);
    // Build comes last because the net, knots, texture range and tolerance must be in place first.
    warp->Build();
    return warp;
}

void CMeshFormEffect::FillWarpMesh(CWarpMesh& warp) {
    EnsureGrid();
    // At another scale the grid, kept over the picture's rectangle, is
    // drawn over its canvas-size rectangle, so that a bend keeps its canvas
    // lengths. The kept grid is unchanged.
    const std::optional<CLaidRect> laid = LaidOverCanvasRect();
    std::vector<CFPoint> drawn;
    if (laid) {
        const float w = float(rect.right - rect.left), h = float(rect.bottom - rect.top);
        drawn = points;
        for (CFPoint& p : drawn) {
            // With the picture over 0 to 400 and the canvas rectangle over 0 to 200, a point at
            // 100 is a quarter across and is drawn at 50. Points outside the rectangle follow the
            // same line.
            p.x = laid->left + (p.x - float(rect.left)) / w * (laid->right - laid->left);
            p.y = laid->top + (p.y - float(rect.top)) / h * (laid->bottom - laid->top);
        }
    }
    warp.SetNet(laid ? drawn.data() : points.data(), cols, rows);
    warp.knotsU = knotsU;
    warp.knotsV = knotsV;
    if (laid)
        warp.SetTexCoordRange(laid->texU0, laid->texU1, laid->texV0, laid->texV1);
    else
        warp.SetTexCoordRange(texU0, texU1, texV0, texV1);
    // Remembered for NeedsRebuild, which compares it with the tolerance of the current frame.
    builtTolerance = frame.tolerances.split;
    warp.SetSplitTolerance(builtTolerance);
}

CEffectParamDlg* CMeshFormEffect::CreateParamDialog(void* parent) {
    CEffectParamDlg* dlg = CreateEffectDialog(EEffectKind::Form, GetId(), parent);
    if (dlg)
        paramDlg.Bind(*dlg, this, nullptr, GetId());
    return dlg;
}

void CMeshFormEffect::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // A grid not built yet is built now, so that the counts written match the points that
        // follow.
        EnsureGrid();
        ar << spacing << rect.left << rect.top << rect.right << rect.bottom << cols << rows;
        for (const CFPoint& p : points)
            ar << p.x << p.y;
        return;
    }
    // Everything is read into locals and taken over only after the last check, so a bad stream
    // leaves the effect's grid as it was.
    int32_t c = 0, r = 0;
    RECT stored{0, 0, 0, 0};
    float storedSpacing = 0;
    ar >> storedSpacing >> stored.left >> stored.top >> stored.right >> stored.bottom >> c >> r;
    if (ar.IsBad())
        return;
    if (c < 1 || r < 1 || c > kMaxCount || r > kMaxCount) {
        ar.Fail("mesh effect grid: " + std::to_string(c) + " x " + std::to_string(r) +
                " points, each count must be 1 to " + std::to_string(kMaxCount));
        return;
    }
    // A point is two floats, 8 bytes. The check comes before the vector is sized, as the largest
    // counts, 1024 x 1024, would take 8 MiB.
    if (!ar.CheckCount(int64_t(c) * r, 8, "mesh effect grid points"))
        return;
    std::vector<CFPoint> stream(size_t(c) * size_t(r));
    for (CFPoint& p : stream)
        ar >> p.x >> p.y;
    if (ar.IsBad())
        return;
    spacing = storedSpacing;
    rect = stored;
    cols = c;
    rows = r;
    points = std::move(stream);
    modified = 1;
}

void CMeshFormEffect::CopyFrom(const CEffectParam& other) {
    const auto* o = dynamic_cast<const CMeshFormEffect*>(&other);
    if (!o || o->GetId() != GetId() || o == this)
        return;
    // The points are in their rectangle's coordinates, so the rectangle
    // comes with them; drawing maps both to the picture's (SetRect).
    if (!IsRectEmpty(o->rect))
        rect = o->rect;
    cols = o->cols;
    rows = o->rows;
    // Only the rectangle, counts and points are taken; spacing and the snapshot stay this effect's
    // own. Without points to copy, the rebuild uses the counts and rectangle just set.
    if (o->HasPoints())
        points = o->points;
    else
        RebuildGrid();
    modified = 1;
}

int CMeshFormEffect::IsEqual(const CEffectParam& other) const {
    const auto* o = dynamic_cast<const CMeshFormEffect*>(&other);
    if (!o || o->GetId() != GetId())
        return 0;
    if (IsRectEmpty(rect) || IsRectEmpty(o->rect) || rect == o->rect)
        return IsSameGrid(*o);
    // Either one mapped onto the other's rectangle: one of the two ways
    // repeats the very mapping that drawing made, exactly.
    const auto sameOver = [](const CMeshFormEffect& moved, const CMeshFormEffect& fixed) {
        // The mapping is done on a fresh copy, so neither key changes by being compared.
        const std::unique_ptr<CEffectParam> copy = moved.CreateNew();
        auto* mesh = dynamic_cast<CMeshFormEffect*>(copy.get());
        if (!mesh)
            return 0;
        mesh->CopyFrom(moved);
        // The copy did not take the rectangle, so mapping it would start from the wrong one.
        if (!(mesh->rect == moved.rect))
            return 0;
        mesh->SetRect(fixed.rect);
        return mesh->IsSameGrid(fixed);
    };
    return sameOver(*o, *this) || sameOver(*this, *o) ? 1 : 0;
}

int CMeshFormEffect::IsSameGrid(const CMeshFormEffect& other) const {
    const CMeshFormEffect* o = &other;
    if (o->GetId() != GetId() || !HasPoints() || !o->HasPoints() || o->cols != cols ||
        o->rows != rows || o->points.size() != points.size())
        return 0;
    for (size_t i = 0; i < points.size(); ++i) {
        // The negated test makes a NaN coordinate count as different.
        if (!(std::fabs(points[i].x - o->points[i].x) <= 0.0001f) ||
            !(std::fabs(points[i].y - o->points[i].y) <= 0.0001f))
            return 0;
    }
    return 1;
}

void CMeshFormEffect::Interpolate(const CEffectParam& a, const CEffectParam& b, float t) {
    const auto* x = dynamic_cast<const CMeshFormEffect*>(&a);
    const auto* y = dynamic_cast<const CMeshFormEffect*>(&b);
    if (!x || !y || x->GetId() != GetId() || y->GetId() != GetId())
        return;
    const bool blend = x->HasPoints() && y->HasPoints() && x->points.size() == y->points.size() &&
                       x->cols == y->cols && x->rows == y->rows;
    if (!blend) {
        // Grids that do not match point for point cannot be blended, so the second key is taken
        // whole at any t. The qualified call runs this class's copy even where a derived class
        // overrides it.
        CMeshFormEffect::CopyFrom(*y);
        return;
    }
    // Keys taken over different rectangles blend in the second one's.
    std::vector<CFPoint> from = x->points;
    if (!IsRectEmpty(x->rect) && !IsRectEmpty(y->rect) && !(x->rect == y->rect))
        MapBetweenRects(from, x->rect, y->rect);
    // The result is built aside before any member is written, so a or b may be this effect itself.
    // Coordinates 10 and 20 at t = 0.25 give 12.5.
    std::vector<CFPoint> mixed(y->points.size());
    for (size_t i = 0; i < mixed.size(); ++i)
        mixed[i] = from[i] + (y->points[i] - from[i]) * t;
    if (!IsRectEmpty(y->rect))
        rect = y->rect;
    cols = y->cols;
    rows = y->rows;
    points = std::move(mixed);
    modified = 1;
}
