/*
 * Holds outlines as contours of Bezier nodes and turns them into pixel masks, segment grids and
 * stored records. On the way to a mask the cubics are flattened to lines and quadratics, scaled to
 * sixteenths of a pixel, packed into polygons and handed to an outline raster, which is built anew
 * rather than reused. rasterScale ties the raster to the nodes: 1 for a text outline, 1/16 after
 * BuildRaster, and 0 once the raster has been shifted to a mask's or grid's origin, after which
 * transforms and bounds leave it out.
 */
#include "foundation/raster/shape.h"

#include "foundation/geometry/bezier_curve.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/geometry/int_conversions.h"
#include "foundation/geometry/segment_grid.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "foundation/raster/byte_mask.h"
#include "foundation/raster/outline_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Outline units per pixel of the rasters a shape builds.
constexpr float kSubUnits = 16.0f;
// Stored bytes of a node, before and from that version, and of a contour
// without nodes.
constexpr size_t kNodeBytes = 32;
constexpr size_t kOldNodeBytes = 28;
constexpr size_t kContourHeaderBytes = 12;
// Flatness of a cubic: its midpoint within this of the chord's on each axis.
constexpr float kFlatTolerance = 0.1f;
// A quadratic stands in for a cubic when their midpoints lie this close.
constexpr float kQuadraticTolerance = 0.5f;
// Halvings of one cubic; 2^20 pieces lie far below any tolerance, so only
// non-finite input reaches it.
constexpr int kMaxFlattenDepth = 20;
// Passes of a soft stroke: beyond this the outer passes add nothing visible,
// and a stored strength or width cannot make the loop endless.
constexpr int kMaxSoftPasses = 1024;

void Widen(RECT& r, int32_t x, int32_t y) {
    r.left = std::min(r.left, x);
    r.right = std::max(r.right, x);
    r.top = std::min(r.top, y);
    r.bottom = std::max(r.bottom, y);
}

// The taper of a raster kept in sixteenths: the same taper in pixels.
class CSubUnitWarp : public CPerspectiveWarp {
public:
    explicit CSubUnitWarp(const CPerspectiveWarp& warp) : m_warp(warp) {}
    void MapPoint(CFPoint& out, const CFPoint& in) const override {
        m_warp.MapPoint(out, in * (1.0f / kSubUnits));
        out *= kSubUnits;
    }

private:
    const CPerspectiveWarp& m_warp;
};

// Appends the curve's pieces in path order and returns their number. A straight piece is one point
// of type 1, a quadratic piece two points of type 2: its control point, then its end. The start
// point is not appended.
int Flatten(const CFPoint* p, std::vector<COutlinePoint>& out, int depth) {
    // An eighth of this is the gap between the chord's midpoint and the curve's: for y values 0,
    // 4, 4, 0 it is -24, so 3 units off and not flat.
    const float dx = 3 * (p[0].x - 2 * p[1].x + p[2].x) + 3 * (p[1].x - 2 * p[2].x + p[3].x);
    const float dy = 3 * (p[0].y - 2 * p[1].y + p[2].y) + 3 * (p[1].y - 2 * p[2].y + p[3].y);
    const bool flat =
        std::fabs(dx) * 0.125f < kFlatTolerance && std::fabs(dy) * 0.125f < kFlatTolerance;
    if (flat || depth >= kMaxFlattenDepth) {
        if (p[3] == p[0])
            return 0;
        out.push_back({p[3], 1});
        return 1;
    }
    CFPoint q;
    // If the cubic is close to a quadratic, its two end tangents meet near that quadratic's
    // control point, so q is the candidate.
    if (IntersectLines(p[0], p[1], p[3], p[2], q)) {
        const CFPoint quadMid = (p[0] + q * 2.0f + p[3]) * 0.25f;
        const CFPoint cubicMid = (p[0] + p[1] * 3.0f + p[2] * 3.0f + p[3]) * 0.125f;
        if (FPointDistance(quadMid, cubicMid) < kQuadraticTolerance) {
            out.push_back({q, 2});
            out.push_back({p[3], 2});
            return 1;
        }
    }
    CFPoint first[4], second[4];
    SplitCubicBezier(p, first, second, 0.5f);
    return Flatten(first, out, depth + 1) + Flatten(second, out, depth + 1);
}

} // namespace

int FlattenCubicToOutline(const CFPoint* p, std::vector<COutlinePoint>& out) {
    // A coordinate that is not a number is never flat, and one far beyond
    // any picture stays curved at the tolerance: every split would go to the
    // depth limit, a million pieces for one damaged stored curve.
    for (int i = 0; i < 4; ++i) {
        // A negated <= rather than a > because a NaN fails both comparisons; this form rejects it.
        if (!(std::fabs(p[i].x) <= kMaxFlattenCoordinate) ||
            !(std::fabs(p[i].y) <= kMaxFlattenCoordinate))
            return 0;
    }
    return Flatten(p, out, 0);
}

// --- CContour ----------------------------------------------------------------

void CContour::Interpolate(const CContour& from, const CContour& to, float t) {
    if (from.nodes.size() != to.nodes.size())
        return;
    const size_t n = std::min(nodes.size(), from.nodes.size());
    for (size_t i = 0; i < n; ++i)
        BlendNodePoints(nodes[i], from.nodes[i], to.nodes[i], t);
}

void CContour::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // The field order is the stored format and has to match the reading below, where older
        // documents end a node before the selected flag.
        ar << closed << lineWidth << int32_t(nodes.size());
        for (const CBezierNode& n : nodes)
            ar << n.smooth << n.anchor << n.inHandle << n.outHandle << n.selected;
        return;
    }
    int32_t count = 0;
    ar >> closed >> lineWidth >> count;
    const bool withSelected = GetDocumentVersion() >= kNodeSelectedSince;
    if (!ar.CheckCount(count, withSelected ? kNodeBytes : kOldNodeBytes, "contour nodes"))
        return;
    nodes.assign(size_t(count), CBezierNode{});
    for (CBezierNode& n : nodes) {
        ar >> n.smooth >> n.anchor >> n.inHandle >> n.outHandle;
        if (withSelected)
            ar >> n.selected;
    }
}

// --- CShape ------------------------------------------------------------------

CShape::CShape() = default;
CShape::~CShape() = default;

// Takes ownership; a null r sets the scale to 0. pixelsPerUnit is the size of one raster unit in
// the shape's units.
void CShape::SetRaster(std::unique_ptr<COutlineRaster> r, float pixelsPerUnit) {
    raster = std::move(r);
    rasterScale = raster ? pixelsPerUnit : 0;
}

void CShape::AddPath(const CBezierPath& path, int closed) {
    auto contour = std::make_unique<CContour>();
    contour->closed = closed;
    path.GetRelativeNodes(contour->nodes);
    contours.push_back(std::move(contour));
}

void CShape::RemoveAllContours() {
    contours.clear();
}

// Deep copy of the contours and bounds; this shape's raster and transform stay as they are.
// Without the self test, clearing would empty the source too.
CShape& CShape::Copy(const CShape& other) {
    if (this == &other)
        return *this;
    RemoveAllContours();
    for (const auto& c : other.contours)
        contours.push_back(std::make_unique<CContour>(*c));
    bounds = other.bounds;
    return *this;
}

void CShape::AppendContoursTo(CShape& target) const {
    if (&target == this) {
        const size_t n = contours.size();
        for (size_t i = 0; i < n; ++i)
            target.contours.push_back(std::make_unique<CContour>(*contours[i]));
        return;
    }
    for (const auto& c : contours)
        target.contours.push_back(std::make_unique<CContour>(*c));
}

// Runs each contour forwards, over its closing segment, and then back the same way, so that the
// closed result follows the line and encloses no area. Anchors A, B, C become A, B, C, A, C, B.
std::unique_ptr<CShape> CShape::CreateStrokeShape() const {
    auto stroke = std::make_unique<CShape>();
    for (const auto& source : contours) {
        auto c = std::make_unique<CContour>();
        c->closed = 1;
        c->lineWidth = source->lineWidth;
        const CBezierNodeArray& n = source->nodes;
        if (!n.empty()) {
            c->nodes.reserve(2 * n.size());
            c->nodes = n;
            // The way back arrives at the first anchor along the segment that left it, so its in
            // handle is the old out handle.
            c->nodes[0].inHandle = n[0].outHandle;
            c->nodes[0].smooth = 0;
            // Turning at the first anchor after the closing segment.
            c->nodes.push_back({n[0].anchor, n[0].inHandle, n[0].inHandle, 0, 0});
            // In and out handles swap because the direction is reversed. Node 0 is left out: the
            // turning node above and the first node already stand for it.
            for (size_t i = n.size() - 1; i >= 1; --i)
                c->nodes.push_back({n[i].anchor, n[i].outHandle, n[i].inHandle, n[i].smooth, 0});
        }
        stroke->contours.push_back(std::move(c));
    }
    return stroke;
}

// Without a raster, a lone point at 5, 5 gives 5, 5, 5, 5, is widened to 4, 4, 6, 6 so as not to
// be empty, and padded to 2, 2, 8, 8. A shape without nodes gives -2, -2, 3, 3.
RECT CShape::CalcBounds() {
    bounds = RECT{0, 0, 1, 1};
    bool first = true;
    for (const auto& c : contours) {
        for (const CBezierNode& n : c->nodes) {
            if (first) {
                const int32_t x = TruncToFloatInt32(n.anchor.x), y = TruncToFloatInt32(n.anchor.y);
                bounds = RECT{x, y, x, y};
                first = false;
            } else {
                Widen(bounds, RoundToFloatInt32(n.anchor.x), RoundToFloatInt32(n.anchor.y));
            }
            Widen(bounds, RoundToFloatInt32(n.inHandle.x), RoundToFloatInt32(n.inHandle.y));
            Widen(bounds, RoundToFloatInt32(n.outHandle.x), RoundToFloatInt32(n.outHandle.y));
        }
    }
    if (bounds.right == bounds.left) {
        --bounds.left;
        ++bounds.right;
    }
    if (bounds.bottom == bounds.top) {
        --bounds.top;
        ++bounds.bottom;
    }
    if (raster && rasterScale > 0) {
        RECT r;
        raster->GetBounds(r);
        ScaleRect(r, rasterScale);
        UnionRect(bounds, bounds, r);
    }
    bounds.left -= 2;
    bounds.top -= 2;
    bounds.right += 2;
    bounds.bottom += 2;
    return bounds;
}

// Unrounded, unpadded and not stored. A Bezier curve stays within the hull of its control points,
// so the rect holds the whole curve.
CFRect CShape::GetControlBounds() const {
    CFRect r;
    r.SetRect(0, 0, 0, 0);
    bool first = true;
    for (const auto& c : contours) {
        for (const CBezierNode& n : c->nodes) {
            for (const CFPoint* p : {&n.anchor, &n.inHandle, &n.outHandle}) {
                if (first) {
                    r.SetRect(p->x, p->y, p->x, p->y);
                    first = false;
                    continue;
                }
                r.left = std::min(r.left, p->x);
                r.right = std::max(r.right, p->x);
                r.top = std::min(r.top, p->y);
                r.bottom = std::max(r.bottom, p->y);
            }
        }
    }
    return r;
}

// Moves nodes and raster together so that the two keep matching. bounds is not recomputed here;
// CalcBounds does that.
void CShape::Transform(const CMatrix3& m) {
    ForEachNodePoint([&m](CFPoint& p) { p = m.MapPoint(p); });
    if (!raster || rasterScale <= 0)
        return;
    if (rasterScale == 1.0f) {
        raster->Transform(m);
        return;
    }
    // The same map in the raster's sixteenths.
    CMatrix3 sub = ScaleMatrix(CFPoint(rasterScale, rasterScale));
    // In order of application: to pixels, m, back to sixteenths. A shift of 3 pixels takes raster
    // x 32 to 2, then 5, then 80, which is 48 sixteenths on.
    sub.Multiply(m);
    sub.Multiply(ScaleMatrix(CFPoint(1 / rasterScale, 1 / rasterScale)));
    raster->Transform(sub);
}

void CShape::Offset(float dx, float dy) {
    Transform(TranslationMatrix(CFPoint(dx, dy)));
}

void CShape::ApplyPerspective(const CFPoint& factors) {
    CPerspectiveWarp warp;
    // The warp is laid out over bounds, so these must be current before the call.
    warp.Init(factors.x, factors.y, bounds);
    ForEachNodePoint([&warp](CFPoint& p) { warp.MapPoint(p, CFPoint(p)); });
    if (!raster || rasterScale <= 0)
        return;
    if (rasterScale == 1.0f) {
        raster->ApplyPerspective(warp);
        return;
    }
    raster->ApplyPerspective(CSubUnitWarp(warp));
}

void CShape::Interpolate(const CShape& from, const CShape& to, float t) {
    if (from.contours.size() != to.contours.size())
        return;
    const size_t n = std::min(contours.size(), from.contours.size());
    for (size_t i = 0; i < n; ++i)
        contours[i]->Interpolate(*from.contours[i], *to.contours[i], t);
}

RECT CShape::CreateFromOutline(const CFigureTextOutline& outline) {
    RemoveAllContours();
    auto r = std::make_unique<COutlineRaster>();
    r->FromFigureTextOutline(outline);
    for (int i = 0; i < r->ContourCount(); ++i) {
        const OutlinePolygon& polygon = r->Contour(i).polygon;
        auto c = std::make_unique<CContour>();
        ContourFromPolygon(polygon.Data(), polygon.Size(), *c);
        contours.push_back(std::move(c));
    }
    // The outline's raster is in the shape's own units.
    SetRaster(std::move(r), 1.0f);
    return CalcBounds();
}

// Reads a polygon record: a 4-byte size, the start point at byte 4, and from byte 12 runs of a
// 2-byte type, a 2-byte count and count points of 8 bytes. memcpy is used since a byte buffer
// promises no alignment.
void CShape::ContourFromPolygon(const uint8_t* polygon, size_t size, CContour& contour) {
    contour.nodes.clear();
    if (size < 12)
        return;
    int32_t declared;
    std::memcpy(&declared, polygon, 4);
    // The declared size cannot reach beyond the buffer: 40 declared in 36 bytes reads 36, and a
    // negative one leaves only the start point.
    const size_t end = std::clamp<size_t>(size_t(std::max(declared, 0)), 12, size);
    auto point = [polygon](size_t at) {
        CFPoint p;
        std::memcpy(&p, polygon + at, 8);
        return p;
    };
    auto corner = [](const CFPoint& p) { return CBezierNode{p, p, p, 1, 0}; };
    CFPoint current = point(4);
    CBezierNodeArray& nodes = contour.nodes;
    nodes.push_back(corner(current));
    for (size_t at = 12; at + 4 <= end;) {
        uint16_t type, count;
        std::memcpy(&type, polygon + at, 2);
        std::memcpy(&count, polygon + at + 2, 2);
        const size_t first = at + 4;
        at = first + 8 * size_t(count);
        if (at > end)
            break;
        if (type == 1) {
            for (size_t i = 0; i < count; ++i) {
                current = point(first + 8 * i);
                nodes.push_back(corner(current));
            }
            continue;
        }
        if (type != 2)
            continue;
        // All but the last point are control points, with a curve point implied halfway between
        // neighbours: Q1, Q2, P gives one piece to the middle of Q1 and Q2 and one to P.
        for (size_t k = 0; k + 1 < count; ++k) {
            const CFPoint q = point(first + 8 * k);
            const CFPoint next = point(first + 8 * (k + 1));
            const CFPoint e = k + 2 < count ? (q + next) * 0.5f : next;
            // The cubic equal to a quadratic has its handles two thirds of the way from each end
            // to q.
            nodes.back().outHandle = current * (1.0f / 3) + q * (2.0f / 3);
            nodes.push_back({e, e * (1.0f / 3) + q * (2.0f / 3), e, 1, 0});
            current = e;
        }
        if (count > 0)
            current = point(first + 8 * (size_t(count) - 1));
    }
    // The polygon ends on its start: the last node repeats the first.
    if (nodes.size() >= 2) {
        // The in handle moves over first, or the closing segment would lose its curve with the
        // dropped node.
        nodes.front().inHandle = nodes.back().inHandle;
        nodes.pop_back();
    }
}

bool CShape::ContourToPolygon(const CContour& contour, OutlinePolygon& polygon) {
    const CBezierNodeArray& nodes = contour.nodes;
    if (nodes.empty())
        return false;
    std::vector<COutlinePoint> work{{nodes[0].anchor, 1}};
    const std::vector<CFPoint> control = BuildControlPolygon(nodes, contour.closed);
    for (size_t i = 0; i + 3 < control.size(); i += 3)
        FlattenCubicToOutline(&control[i], work);
    // Scaled only after flattening, so that the flatness tolerances count in pixels, not
    // sixteenths.
    for (COutlinePoint& p : work)
        p.point *= kSubUnits;

    // One record per straight piece and per quadratic piece.
    COutlinePolygonBuilder builder(work[0].point);
    for (size_t k = 1; k < work.size(); ++k) {
        if (work[k].type == 2 && k + 1 < work.size()) {
            const CFPoint pair[2] = {work[k].point, work[k + 1].point};
            builder.AddQuadSpline(pair, 2);
            ++k;
            continue;
        }
        builder.AddPolyline(&work[k].point, 1);
    }
    if (!contour.closed) {
        // Back along the same curve to the start.
        for (size_t k = work.size() - 1; k >= 1;) {
            // k stands on a piece's end, so its control point is at k - 1 and its start at k - 2.
            // For P0, Q, P1, P2 the way back is a line to P1, then the curve Q, P0.
            if (work[k].type == 2 && k >= 2) {
                const CFPoint pair[2] = {work[k - 1].point, work[k - 2].point};
                builder.AddQuadSpline(pair, 2);
                k -= 2;
                continue;
            }
            builder.AddPolyline(&work[k - 1].point, 1);
            k -= 1;
        }
    }
    polygon = builder.Finish();
    return true;
}

// The returned pointer still belongs to the shape and is valid until the raster is next replaced.
COutlineRaster* CShape::BuildRaster() {
    auto r = std::make_unique<COutlineRaster>();
    for (const auto& c : contours) {
        OutlinePolygon polygon;
        if (ContourToPolygon(*c, polygon))
            r->AddContour(std::move(polygon));
    }
    r->RecalcBounds();
    SetRaster(std::move(r), 1.0f / kSubUnits);
    return raster.get();
}

// Renders at whole pixels: x 5.7 with mask.left 2 shifts the raster by 5 * 16 - 2 * 16 + 8 = 56
// sixteenths. Without contours it returns 0 and leaves the mask untouched.
int CShape::RasterizeToMask(CByteMask& mask, int mode, float width, float x, float y, int) {
    if (contours.empty())
        return 0;
    // The first contour decides for the whole shape. An open one with line width 4 gives 2 for a
    // width of -1 and 3 for a width of 1.
    if (!contours[0]->closed)
        width = contours[0]->lineWidth * 0.5f + (width > 0 ? width : 0.0f);
    BuildRaster();
    raster->SetBounds(mask.left, mask.top, mask.left + mask.width, mask.top + mask.height);
    // Whole pixels of the position, the mask's origin at 0, samples on
    // pixel centres.
    raster->Offset(float(TruncToFloatInt32(x)) * kSubUnits - float(mask.left) * kSubUnits + 8,
                   float(TruncToFloatInt32(y)) * kSubUnits - float(mask.top) * kSubUnits + 8);
    rasterScale = 0;
    raster->RenderAntialiased(mask, mode, width, 0, 0, 0);
    return 1;
}

// The retraced copy is closed, so width reaches the renderer unchanged, and this shape's own
// raster is not replaced.
void CShape::StrokeToMask(CByteMask& mask, const int* mode, float width, float x, float y) {
    CreateStrokeShape()->RasterizeToMask(mask, *mode, width, x, y);
}

// Adds up strokes whose width falls by 1 each pass. Strength 50 and width 8 give t 4: four passes
// at 8, 7, 6 and 5, each weighing a quarter.
void CShape::SoftStrokeToMask(CByteMask& mask, const int* mode, int strength, float width, float x,
                              float y) {
    mask.Fill(0);
    const float t = float(strength) * width * 0.01f;
    if (!(t > 0))
        return;
    const int passes = int(std::min(std::ceil(double(t)), double(kMaxSoftPasses)));
    const float weight = 1.0f / float(passes);
    CByteMask pass(mask.width, mask.height);
    pass.left = mask.left;
    pass.top = mask.top;
    const size_t bytes = mask.ByteCount();
    float current = width;
    for (int i = 0; i < passes; ++i, current -= 1) {
        std::unique_ptr<CShape> stroke = CreateStrokeShape();
        pass.Fill(0);
        stroke->RasterizeToMask(pass, *mode, current, x, y);
        uint8_t* out = mask.Data();
        const uint8_t* in = pass.Data();
        // Each share is truncated, so the sum cannot pass 255: four full passes add 63 each, 252.
        for (size_t k = 0; k < bytes; ++k)
            out[k] = uint8_t(out[k] + int(float(in[k]) * weight));
    }
}

void CShape::BuildSegmentGrid(CSegmentGrid& grid, int margin, float x, float y) {
    BuildRaster();
    // Pixels relative to the grid's top-left corner. The grid's own fill
    // clips to its rectangle, so the strokes of segments just outside it
    // still reach the pixels within margin.
    const float dx = float(TruncToFloatInt32(x)) * kSubUnits - float(grid.left) * kSubUnits;
    const float dy = float(TruncToFloatInt32(y)) * kSubUnits - float(grid.top) * kSubUnits;
    raster->SetBounds(grid.left, grid.top, grid.right, grid.bottom);
    // Shifted before it is scaled, as dx and dy are in sixteenths: x 5.7 with grid.left 2 gives
    // 48, which the scaling turns into 3 pixels.
    raster->Offset(dx, dy);
    raster->Transform(ScaleMatrix(CFPoint(1 / kSubUnits, 1 / kSubUnits)));
    rasterScale = 0;
    raster->FillSegmentGrid(grid, margin);
    raster->BuildSegmentLists();
}

// Raster and bounds are not stored, and loading does not rebuild them.
void CShape::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << int32_t(contours.size());
        for (const auto& c : contours)
            c->Serialize(ar);
        transform.Serialize(ar);
        return;
    }
    int32_t count = 0;
    ar >> count;
    RemoveAllContours();
    // A refused count leaves the shape without contours and the transform unread.
    if (!ar.CheckCount(count, kContourHeaderBytes, "shape contours"))
        return;
    for (int32_t i = 0; i < count && ar.IsOk(); ++i) {
        auto c = std::make_unique<CContour>();
        c->Serialize(ar);
        contours.push_back(std::move(c));
    }
    transform.Serialize(ar);
    // A damaged record leaves no half-read outline behind.
    if (ar.IsBad())
        RemoveAllContours();
}
