/*
 * Holds a selection as float polygons in canvas coordinates and derives two things from them: a
 * byte mask for coverage and hit tests, and a merged outline for drawing. The window-space setters
 * run through MapToCanvas and ShowNewRegion, which replace the regions, drop the mask and append
 * the combine base; CombineWithBase can then merge the pile into a true union. GetMask builds a
 * mask only when none exists, so moving the points has to shift the mask or drop it. The outline
 * is refreshed by comparing the regions with a snapshot. A stream is read whole and measured
 * against work limits before the selection changes.
 */
#include "tools/painter/paint_selection.h"

#include "foundation/geometry/ellipse_arc.h"
#include "foundation/geometry/polygon_booleans.h"
#include "foundation/io/archive.h"
#include "foundation/raster/shape.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

// Regions closer than this to the outline's snapshot need no new union.
constexpr float kOutlineTolerance = 0.002f;
// Points within this of the line through their neighbours are dropped
// before a union: they add nothing but work.
constexpr float kCombineSimplifyTolerance = 0.2f;
// Above this mask byte a point is inside the selection for hit tests.
constexpr uint8_t kHitThreshold = 100;

// Cuts toward zero, not down: 2.7 gives 2 and -2.7 gives -2.
float Truncated(float v) {
    return std::trunc(v);
}

// Half away from zero.
int32_t Rounded(float v) {
    // The cast drops the fraction, so the half is added away from zero first: 2.5 becomes 3 and
    // -2.5 becomes -3.
    return int32_t(v > 0 ? v + 0.5f : v - 0.5f);
}

// Empty regions are left out, so an index into the result need not match the index of its region.
CFloatPolygonList ToPolygons(const std::vector<CPaintSelection::Region>& regions) {
    CFloatPolygonList polygons;
    for (const CPaintSelection::Region& region : regions)
        if (!region.empty())
            polygons.emplace_back(region);
    return polygons;
}

std::vector<CPaintSelection::Region> ToRegions(const CFloatPolygonList& polygons) {
    std::vector<CPaintSelection::Region> regions;
    regions.reserve(polygons.size());
    for (const CFloatPolygon& polygon : polygons)
        regions.push_back(polygon.points);
    return regions;
}

// Compares by position, so the same regions in another order count as different. The snapshot is
// replaced only after a difference was found, so small moves add up against it until they pass the
// tolerance.
bool Differs(const std::vector<CPaintSelection::Region>& a,
             const std::vector<CPaintSelection::Region>& b) {
    if (a.size() != b.size())
        return true;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size())
            return true;
        for (size_t k = 0; k < a[i].size(); ++k)
            if (std::hypot(a[i][k].x - b[i][k].x, a[i][k].y - b[i][k].y) > kOutlineTolerance)
                return true;
    }
    return false;
}

// The mask's rectangle cut to the reach; false when nothing is left or it
// would hold more than kMaxSelectionMaskBytes.
bool FitMaskRect(RECT& r) {
    r.left = std::max(r.left, -kSelectionMaskReach);
    r.top = std::max(r.top, -kSelectionMaskReach);
    r.right = std::min(r.right, kSelectionMaskReach);
    r.bottom = std::min(r.bottom, kSelectionMaskReach);
    // A rectangle wholly outside the reach comes out inverted: left 40000 and right 50000 become
    // 40000 and 32768.
    if (r.right <= r.left || r.bottom <= r.top)
        return false;
    // The product needs 64 bits: the full reach is 65536 by 65536, or 2^32 pixels. That is
    // refused, while 8192 by 16384 is exactly 2^27 and still passes.
    return int64_t(r.right - r.left) * int64_t(r.bottom - r.top) <= kMaxSelectionMaskBytes;
}

// Pixel rows the regions' edges pass within the mask's reach, counting
// stops past kMaxSelectionRows.
int64_t EdgeRows(const std::vector<CPaintSelection::Region>& regions) {
    int64_t rows = 0;
    // Clamping before the cast keeps far coordinates convertible, and the part of an edge outside
    // the reach adds no rows.
    const auto clampRow = [](float y) {
        return int64_t(
            std::clamp(std::floor(y), -float(kSelectionMaskReach), float(kSelectionMaskReach)));
    };
    for (const CPaintSelection::Region& region : regions) {
        for (size_t i = 0; i < region.size() && rows <= kMaxSelectionRows; ++i) {
            const CFPoint& a = region[i];
            const CFPoint& b = region[(i + 1) % region.size()];
            // The extra 1 makes a level edge count too. An edge from y 2.5 to y 5.1 counts |5 - 2|
            // + 1 = 4 rows.
            rows += std::abs(clampRow(b.y) - clampRow(a.y)) + 1;
        }
    }
    return rows;
}

bool UnionWithinBounds(const CPolygonUnionWork& work) {
    return work.spans <= kMaxSelectionSpans && work.crossings <= kMaxSelectionCrossings;
}

} // namespace

// The plain point count comes first, so an oversized area is refused before its edges are walked
// or its polygons copied for measuring. Only the first limit passed is reported.
std::string SelectionAreaWorkExcess(const std::vector<std::vector<CFPoint>>& regions) {
    int64_t points = 0;
    for (const CPaintSelection::Region& region : regions)
        points += int64_t(region.size());
    if (points > kMaxSelectionPoints)
        return "selection area: " + std::to_string(points) + " points, more than the " +
               std::to_string(kMaxSelectionPoints) + " an area is read with";
    if (EdgeRows(regions) > kMaxSelectionRows)
        return "selection area: its edges pass more than " + std::to_string(kMaxSelectionRows) +
               " pixel rows in all, the most an area is read with";
    const CPolygonUnionWork work =
        MeasureUnionWork(ToPolygons(regions), kMaxSelectionSpans, kMaxSelectionCrossings);
    if (work.spans > kMaxSelectionSpans)
        return "selection area: merging its outline carries its edges through more than " +
               std::to_string(kMaxSelectionSpans) +
               " bands between the heights of its points, the most an area is read with";
    if (work.crossings > kMaxSelectionCrossings)
        return "selection area: its edges cross each other more than " +
               std::to_string(kMaxSelectionCrossings) + " times, the most an area is read with";
    return {};
}

CPaintSelection::CPaintSelection() = default;
CPaintSelection::~CPaintSelection() = default;

// The combine base, the shown flag and the outline's snapshot survive; the setters rely on the
// base still being there to append it afterwards.
void CPaintSelection::Clear() {
    m_mask.reset();
    m_regions.clear();
}

// Regions whose mask is not built yet also count as empty. After SetRect this stays true until
// GetMask or BuildMask has run, since a const test cannot build the mask itself.
bool CPaintSelection::IsEmpty() const {
    return m_regions.empty() || !m_mask;
}

// Can still return null: without regions, or when their box does not fit, BuildMask leaves no mask
// and the next call tries again.
const CByteMask* CPaintSelection::GetMask() {
    if (!m_mask)
        BuildMask(RegionPoints::Keep);
    return m_mask.get();
}

// Feather 0 fills the truncated polygons directly; any other value rasterises them as closed
// contours and may blur the result. Every early return leaves the mask null, so callers must
// expect that.
void CPaintSelection::BuildMask(RegionPoints points) {
    // No region: no mask. A mask left from earlier regions would still
    // select their pixels.
    m_mask.reset();
    if (m_regions.empty())
        return;

    if (m_feather == 0) {
        // Truncation works on a copy, so that with Keep the stored points retain their fractions.
        std::vector<Region> whole = m_regions;
        bool any = false;
        RECT box{0, 0, 0, 0};
        for (Region& region : whole) {
            for (CFPoint& p : region) {
                p = CFPoint{Truncated(p.x), Truncated(p.y)};
                // A point that is not finite must not reach the integer casts below, so it takes
                // no part in the box.
                if (!std::isfinite(p.x) || !std::isfinite(p.y))
                    continue;
                const auto x =
                    int32_t(std::clamp(p.x, -kMaxSelectionCoordinate, kMaxSelectionCoordinate));
                const auto y =
                    int32_t(std::clamp(p.y, -kMaxSelectionCoordinate, kMaxSelectionCoordinate));
                // The first usable point seeds the box; starting from the zero rectangle would
                // stretch every box to the canvas origin.
                box = any ? RECT{std::min(box.left, x), std::min(box.top, y),
                                 std::max(box.right, x), std::max(box.bottom, y)}
                          : RECT{x, y, x, y};
                any = true;
            }
        }
        // This happens before the size checks, so the stored points are truncated even when no
        // mask can be built.
        if (points == RegionPoints::TruncateWithHardEdges)
            m_regions = whole;
        if (!any)
            return;
        // Points all on one column or row would give an empty box, which FitMaskRect refuses. A
        // lone point (5, 7) gets the box 5, 7, 6, 8, one pixel.
        box.right = std::max(box.right, box.left + 1);
        box.bottom = std::max(box.bottom, box.top + 1);
        if (!FitMaskRect(box))
            return;
        m_mask = std::make_unique<CByteMask>(box.left, box.top, box.right, box.bottom);
        FillRegionsHard(whole, *m_mask);
        // HitTest subtracts this origin, so it must change whenever the mask's left or top does.
        m_maskOrigin = CFPoint{float(m_mask->left), float(m_mask->top)};
        return;
    }

    CShape shape;
    for (const Region& region : m_regions) {
        if (region.empty())
            continue;
        auto contour = std::make_unique<CContour>();
        contour->closed = 1;
        // The node's three points coincide, which keeps the edges between nodes straight.
        for (const CFPoint& p : region)
            contour->nodes.push_back(CBezierNode{p, p, p, 0, 0});
        shape.contours.push_back(std::move(contour));
    }
    if (shape.contours.empty())
        return;
    RECT box = shape.CalcBounds();
    if (!FitMaskRect(box))
        return;
    auto mask = std::make_unique<CByteMask>(box.left, box.top, box.right, box.bottom);
    shape.RasterizeToMask(*mask, 1, 0.0f, 0.0f, 0.0f);
    // Feather 1 stops at the anti-aliased mask; the blur starts at 2.
    if (m_feather > 1) {
        // The blur needs room outside the shape: with feather 3, a box from 10 to 20 grows to 7 to
        // 23. If the grown box does not fit, the mask stays unblurred.
        RECT grown{box.left - m_feather, box.top - m_feather, box.right + m_feather,
                   box.bottom + m_feather};
        if (FitMaskRect(grown)) {
            auto feathered =
                std::make_unique<CByteMask>(grown.left, grown.top, grown.right, grown.bottom);
            // The offsets come from the real corners, not from the feather, because FitMaskRect
            // may have cut the grown box at the reach. A mask starting at -32768 is then pasted at
            // offset 0.
            mask->PasteInto(mask->left - grown.left, mask->top - grown.top, *feathered);
            GaussianBlurMask(feathered->Data(), CByteSize{feathered->width, feathered->height},
                             m_feather);
            mask = std::move(feathered);
        }
    }
    m_mask = std::move(mask);
    m_maskOrigin = CFPoint{float(m_mask->left), float(m_mask->top)};
}

// The feather in force now decides the truncation; changing it later does not touch points already
// stored.
CPaintSelection::Region CPaintSelection::MapToCanvas(const std::vector<CFPoint>& window,
                                                     const CViewTransform& view) const {
    CMatrix3 inverse;
    view.BuildInverseMatrix(inverse);
    Region region;
    region.reserve(window.size());
    for (const CFPoint& p : window) {
        CFPoint q = inverse.MapPoint(p);
        // Hard edges lie on whole pixels: the stored points say so too.
        if (m_feather == 0)
            q = CFPoint{Truncated(q.x), Truncated(q.y)};
        region.push_back(q);
    }
    return region;
}

// The new region goes in front and the base behind it. Clear must run first, or the regions of the
// previous drag step would pile up.
void CPaintSelection::ShowNewRegion(Region region) {
    m_shown = true;
    Clear();
    m_regions.push_back(std::move(region));
    AppendCombineBase();
}

void CPaintSelection::SetRect(const RECT& window, const CViewTransform& view) {
    const auto l = float(window.left), t = float(window.top), r = float(window.right),
               b = float(window.bottom);
    // Each corner is mapped on its own, so a view that turns the canvas yields a turned rectangle,
    // not its bounding box.
    ShowNewRegion(MapToCanvas({{l, t}, {l, b}, {r, b}, {r, t}}, view));
}

void CPaintSelection::SetEllipse(const RECT& window, const CViewTransform& view) {
    std::vector<CFPoint> points;
    // The ellipse is turned into points in window space and mapped afterwards, so the selected
    // shape is the one seen on screen.
    BuildEllipsePolygon(window, points);
    ShowNewRegion(MapToCanvas(points, view));
}

void CPaintSelection::SetPolygon(const std::vector<CFPoint>& window, const CViewTransform& view) {
    ShowNewRegion(MapToCanvas(window, view));
}

void CPaintSelection::SetPolygonInt(const std::vector<POINT>& window, const CViewTransform& view) {
    std::vector<CFPoint> points;
    points.reserve(window.size());
    for (const POINT& p : window)
        points.push_back(CFPoint{float(p.x), float(p.y)});
    ShowNewRegion(MapToCanvas(points, view));
}

// Fractions are stored even with hard edges; BuildMask truncates its own copy for the fill.
void CPaintSelection::SetRegions(const std::vector<Region>& regions) {
    m_shown = true;
    Clear();
    m_regions = regions;
    AppendCombineBase();
}

void CPaintSelection::SetFromContours(const CIntPolygonList& contours, const CFPoint& offset) {
    m_shown = true;
    Clear();
    for (const CIntPolygon& contour : contours) {
        Region region;
        region.reserve(contour.size());
        for (const POINT& p : contour)
            region.push_back(CFPoint{float(p.x) + offset.x, float(p.y) + offset.y});
        m_regions.push_back(std::move(region));
    }
    if (!m_regions.empty()) {
        const CFloatPolygon outer(m_regions.front());
        // This list is both input and output: it goes in with every contour after the first, and
        // the regions are read back from it when the subtraction succeeds.
        CFloatPolygonList holes;
        for (size_t i = 1; i < m_regions.size(); ++i) {
            holes.emplace_back(m_regions[i]);
            holes.back().Reverse();
        }
        // When the booleans cannot run, the regions stay as traced: the
        // even-odd fill still shows the holes.
        if (SubtractPolygonList(holes, outer))
            m_regions = ToRegions(holes);
    }
    // The base joins only after the subtraction, otherwise its regions would be taken for holes in
    // the first contour.
    AppendCombineBase();
}

void CPaintSelection::KeepForCombine() {
    m_base = m_regions;
}

void CPaintSelection::DropCombineBase() {
    m_base.clear();
}

// The base itself stays, so each step of a drag can append it again. Regions that already contain
// it would then hold it twice.
void CPaintSelection::AppendCombineBase() {
    m_regions.insert(m_regions.end(), m_base.begin(), m_base.end());
}

// After a setter the regions already include a copy of the base, and the union absorbs it. With
// one base region and one new one, the list starts with 1 polygon, gains 2, and added is 2.
void CPaintSelection::CombineWithBase(bool shiftHeld) {
    if (!shiftHeld || m_base.empty())
        return;
    CFloatPolygonList list = ToPolygons(m_base);
    int added = 0;
    for (const Region& region : m_regions) {
        CFloatPolygon polygon(region);
        if (polygon.GetOrientation() == 2)
            polygon.Reverse();
        polygon.RemoveDuplicatePoints(0.0f);
        polygon.Simplify(kCombineSimplifyTolerance);
        // A polygon reduced to nothing is neither pushed nor counted, because added must equal the
        // number of polygons at the end of the list.
        if (polygon.points.empty())
            continue;
        list.push_back(std::move(polygon));
        ++added;
    }
    // The union keeps the regions as they were when it cannot run.
    if (UnitePolygonGroups(list, added))
        m_regions = ToRegions(list);
}

// The regions must be copied before Clear deletes them. The copy replaces any earlier base, and
// with no regions it would leave an empty one, which CanCancel lets callers rule out.
void CPaintSelection::Cancel() {
    m_shown = false;
    KeepForCombine();
    Clear();
}

// Expects the regions to be empty, as Cancel leaves them, and must append the base before dropping
// it. The mask is built at once because IsEmpty would otherwise still report nothing.
void CPaintSelection::Restore() {
    m_shown = true;
    AppendCombineBase();
    DropCombineBase();
    BuildMask(RegionPoints::Keep);
}

// Only the points are stored; feather, base and shown flag are not part of the stream. One region
// of four points takes 4 + 4 + 4 * 8 = 40 bytes.
void CPaintSelection::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << int32_t(m_regions.size());
        for (const Region& region : m_regions) {
            ar << int32_t(region.size());
            for (const CFPoint& p : region)
                ar << p.x << p.y;
        }
        return;
    }
    // Read whole before anything changes: a damaged stream leaves the
    // selection as it was.
    int32_t count = 0;
    ar >> count;
    // Every region needs at least its own 4-byte count, so a count the remaining bytes cannot hold
    // is refused before anything is allocated for it.
    if (!ar.CheckCount(count, sizeof(int32_t), "selection area regions"))
        return;
    std::vector<Region> regions(static_cast<size_t>(count));
    for (int32_t i = 0; i < count && ar.IsOk(); ++i) {
        int32_t points = 0;
        ar >> points;
        if (!ar.CheckCount(points, 2 * sizeof(float), "selection area points"))
            return;
        Region& region = regions[size_t(i)];
        region.resize(size_t(points));
        for (int32_t k = 0; k < points && ar.IsOk(); ++k) {
            CFPoint& p = region[size_t(k)];
            ar >> p.x >> p.y;
            // The test is written as a negated "within" because comparisons with NaN are false: a
            // NaN coordinate fails it, where a plain "greater than" would let it through.
            if (ar.IsOk() && !(std::fabs(p.x) <= kMaxSelectionCoordinate &&
                               std::fabs(p.y) <= kMaxSelectionCoordinate)) {
                ar.Fail("selection area: region " + std::to_string(i) + " point " +
                        std::to_string(k) + " is (" + std::to_string(p.x) + ", " +
                        std::to_string(p.y) + "), not a finite canvas point within " +
                        std::to_string(kMaxSelectionCoordinate));
            }
        }
    }
    if (ar.IsBad())
        return;
    // Only finite points get here, which the row counting needs for its conversion to integers.
    if (const std::string excess = SelectionAreaWorkExcess(regions); !excess.empty()) {
        ar.Fail(excess);
        return;
    }
    // Unlike the setters, a read does not append the combine base: the loaded regions stand alone.
    m_shown = true;
    Clear();
    m_regions = std::move(regions);
    BuildMask(RegionPoints::Keep);
}

// The snapshot and the outline move along with the regions, so GetOutline finds no difference and
// needs no new union. The combine base stays where it was, and the mask is left to the caller.
void CPaintSelection::MovePoints(const CFPoint& delta) {
    for (Region& region : m_regions)
        for (CFPoint& p : region)
            p = p + delta;
    for (Region& region : m_outlineSnapshot)
        for (CFPoint& p : region)
            p = p + delta;
    for (CFloatPolygon& polygon : m_outline)
        for (CFPoint& p : polygon.points)
            p = p + delta;
}

void CPaintSelection::MoveByScreenDelta(const CFPoint& from, const CFPoint& to,
                                        const CViewTransform& view) {
    CMatrix3 inverse;
    view.BuildInverseMatrix(inverse);
    // Mapping both ends and subtracting cancels the view's scroll position. At double zoom, a drag
    // of 10 window pixels becomes 5 canvas units.
    const CFPoint a = inverse.MapPoint(from), b = inverse.MapPoint(to);
    MovePoints(CFPoint{b.x - a.x, b.y - a.y});
    m_mask.reset();
}

void CPaintSelection::Offset(const CFPoint& delta) {
    MovePoints(delta);
    if (!m_mask)
        return;
    // A whole-pixel move carries the mask along; any other would leave it
    // covering the old place, so it is rebuilt on demand.
    if (delta.x == std::trunc(delta.x) && delta.y == std::trunc(delta.y) &&
        std::fabs(delta.x) <= kMaxSelectionCoordinate &&
        std::fabs(delta.y) <= kMaxSelectionCoordinate) {
        // Only the position changes, not the bytes. The limit on delta matters for these casts: an
        // infinite delta equals its own truncation and would pass the whole-pixel test alone.
        m_mask->left += int32_t(delta.x);
        m_mask->top += int32_t(delta.y);
        m_maskOrigin = CFPoint{float(m_mask->left), float(m_mask->top)};
    } else {
        m_mask.reset();
    }
}

// Uses the exact points, without the rounding and margin of GetBounds. With no points the handles
// get the zero rectangle.
void CPaintSelection::FitHandles() {
    bool any = false;
    CFRect box;
    box.SetRect(0, 0, 0, 0);
    for (const Region& region : m_regions) {
        for (const CFPoint& p : region) {
            if (!any) {
                box.SetRect(p.x, p.y, p.x, p.y);
                any = true;
                continue;
            }
            box.SetRect(std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x),
                        std::max(box.bottom, p.y));
        }
    }
    m_handles.SetRect(box);
}

// Snapshot and outline take the same mapping as the regions, so the drawn outline follows a drag
// without a new union each time.
void CPaintSelection::TransformByHandles() {
    const auto map = [this](CFPoint& p) {
        CFPoint out;
        m_handles.MapPoint(p, out);
        p = out;
    };
    for (Region& region : m_regions)
        std::for_each(region.begin(), region.end(), map);
    for (Region& region : m_outlineSnapshot)
        std::for_each(region.begin(), region.end(), map);
    for (CFloatPolygon& polygon : m_outline)
        std::for_each(polygon.points.begin(), polygon.points.end(), map);
    m_mask.reset();
}

int CPaintSelection::HitTestHandles(const POINT& window, const CViewTransform& view,
                                    int& handle) const {
    // Unlike HitTest, which maps the window point back to the canvas, this passes the forward
    // matrix and leaves the point in window pixels.
    CMatrix3 toWindow;
    view.BuildMatrix(toWindow);
    return m_handles.HitTest(toWindow, window, handle, &view);
}

// Points (10.6, 5.2) and (20.5, 8) give 10, 5, 21, 8 and, once grown, 8, 3, 23, 10. Without points
// the zero rectangle is returned ungrown.
RECT CPaintSelection::GetBounds() const {
    bool any = false;
    RECT box{0, 0, 0, 0};
    for (const Region& region : m_regions) {
        for (const CFPoint& p : region) {
            if (!any) {
                const auto x = int32_t(p.x), y = int32_t(p.y);
                box = RECT{x, y, x, y};
                any = true;
                continue;
            }
            const int32_t x = Rounded(p.x), y = Rounded(p.y);
            box = RECT{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                       std::max(box.bottom, y)};
        }
    }
    if (!any)
        return box;
    return RECT{box.left - 2, box.top - 2, box.right + 2, box.bottom + 2};
}

bool CPaintSelection::HitTest(const CFPoint& window, const CViewTransform& view) const {
    // Does not build a missing mask, so nothing is hit until GetMask or BuildMask has run.
    if (!m_mask || !m_mask->HasData())
        return false;
    CMatrix3 inverse;
    view.BuildInverseMatrix(inverse);
    const CFPoint p = inverse.MapPoint(window);
    // The pixel under the point: floor, so that points just left of or
    // above the mask's origin do not count as its first column or row.
    const double x = std::floor(double(p.x) - m_maskOrigin.x);
    const double y = std::floor(double(p.y) - m_maskOrigin.y);
    // The negated form also turns away NaN, which must not reach the index below.
    if (!(x >= 0 && y >= 0 && x < m_mask->width && y < m_mask->height))
        return false;
    // Rows follow each other without padding. With the origin at (10, 20) and a width of 8, canvas
    // point (12.7, 21.3) is column 2 of row 1, byte 10. A byte of exactly 100 is a miss.
    return m_mask->Data()[size_t(y) * size_t(m_mask->width) + size_t(x)] > kHitThreshold;
}

const CFloatPolygonList& CPaintSelection::GetOutline() {
    if (!Differs(m_regions, m_outlineSnapshot))
        return m_outline;
    // Taken even if the union is then skipped, so an area too costly to merge is not measured
    // again at every redraw.
    m_outlineSnapshot = m_regions;
    m_outline = ToPolygons(m_regions);
    const RECT bounds = GetBounds();
    // GetBounds adds 2 on every side, so a size of 4 means the points span no whole pixel. Such
    // slivers skip the union, and the cheap tests spare them the measuring.
    if (!m_outline.empty() && bounds.right - bounds.left > 4 && bounds.bottom - bounds.top > 4 &&
        UnionWithinBounds(MeasureUnionWork(m_outline, kMaxSelectionSpans, kMaxSelectionCrossings)))
        UnionPolygonList(m_outline);
    return m_outline;
}

bool SaveSelectionAreaFile(CPaintSelection& selection, const std::string& path,
                           std::string& error) {
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::AtomicWrite)) {
        error = path + ": cannot be written";
        return false;
    }
    CArchive ar(&file, CArchive::store);
    selection.Serialize(ar);
    if (ar.IsBad()) {
        // Abandoning instead of closing keeps a partly written stream from replacing the existing
        // file.
        file.Abandon();
        error = path + ": " + ar.Error();
        return false;
    }
    // The write can still fail at this last step, so success is reported only after it.
    if (!file.Close()) {
        error = path + ": write failed";
        return false;
    }
    return true;
}

bool LoadSelectionAreaFile(CPaintSelection& selection, const std::string& path,
                           std::string& error) {
    std::error_code ignored;
    // The error_code form does not throw. A directory, or a path whose state cannot be read, is
    // treated like a missing file.
    if (!std::filesystem::is_regular_file(path, ignored))
        return true;
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::Read)) {
        error = path + ": cannot be read";
        return false;
    }
    CArchive ar(&file, CArchive::load);
    selection.Serialize(ar);
    // Serialize returns nothing; the archive's state is the only sign of a refused stream.
    if (ar.IsBad()) {
        error = path + ": " + ar.Error();
        return false;
    }
    return true;
}

bool FuzzSelectionArea(const uint8_t* data, size_t size) {
    CMemFile memory(data, size);
    CArchive ar(&memory, CArchive::load);
    CPaintSelection selection;
    // The input's size picks the feather, 0 to 3, so hard, anti-aliased and blurred masks are all
    // reachable: 18 bytes give 2. It must be set first, because a successful read builds the mask.
    selection.SetFeather(int(size % 4));
    selection.Serialize(ar);
    if (ar.IsBad())
        return false;
    selection.GetOutline();
    selection.GetBounds();
    return true;
}
