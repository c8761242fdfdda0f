/*
 * Builds preset outlines, moves and resizes the nodes of a path, flattens it, compares it and
 * carries it to and from an archive. The nodes hold absolute coordinates and the integer box is
 * derived from them, so code that moves nodes ends in RecomputeBounds, except for the blend in
 * InterpolateFrom. RecomputeBounds also reads the box it is about to replace, because a left edge
 * beyond the right one records that a drag has crossed over; Reset clears that state. Presets go
 * through Reset and AddNode with the shape type already stored, since the type decides how the box
 * is computed.
 */
#include "foundation/geometry/bezier_path.h"

#include "foundation/geometry/bezier_curve.h"
#include "foundation/geometry/bezier_curve_p.h"
#include "foundation/geometry/int_conversions.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"

#include <algorithm>
#include <cmath>

using namespace bezier_detail;

namespace {

// smooth, anchor, inHandle, outHandle, selected.
constexpr size_t kNodeRecordSize = 32;
// The record without selected: 4 bytes for smooth and 3 * 8 for the points.
constexpr size_t kOldNodeRecordSize = 28;

// Which edges a bound handle (1..8, clockwise from the top-left corner)
// drags; the opposite edges stay.
struct CBoundHandleEdges {
    bool left, top, right, bottom;
};

CBoundHandleEdges EdgesOfBoundHandle(int handle) {
    switch (handle) {
    case 2:
        return {false, true, false, false};
    case 3:
        return {false, true, true, false};
    case 4:
        return {false, false, true, false};
    case 5:
        return {false, false, true, true};
    case 6:
        return {false, false, false, true};
    case 7:
        return {true, false, false, true};
    case 8:
        return {true, false, false, false};
    default: // 1 and anything unknown
        return {true, true, false, false};
    }
}

// Moves one edge to v; an edge landing on its opposite goes one unit
// further, away from where it came from.
void MoveEdge(int64_t& edge, int64_t opposite, int64_t v) {
    // With the opposite edge at 50, an edge dragged from 10 to 50 ends at 51 and one dragged from
    // 80 ends at 49. The moved side therefore never has zero extent, which keeps the next resize
    // from dividing by zero.
    const int64_t previous = edge;
    edge = v;
    if (edge == opposite)
        edge = previous < v ? v + 1 : v - 1;
}

// Takes 64-bit edges so that callers can add margins near the int32 limits before the values are
// narrowed.
RECT SaturatedRect(int64_t l, int64_t t, int64_t r, int64_t b) {
    return RECT{SaturateInt32(l), SaturateInt32(t), SaturateInt32(r), SaturateInt32(b)};
}

// f receives each point by reference, so the same walk serves to change points in place and to
// only read them.
void ApplyToPoints(CBezierNodeArray& nodes, auto&& f) {
    for (CBezierNode& n : nodes) {
        f(n.anchor);
        f(n.inHandle);
        f(n.outHandle);
    }
}

} // namespace

RECT GetArcBounds(const CFPoint& p0, const CFPoint& p1, const CFPoint& p2, float* radius,
                  CFPoint* centre) {
    const RECT empty{0, 0, 0, 0};
    // The centre is where the perpendicular bisectors of the two chords meet.
    const CFPoint m0 = (p0 + p1) * 0.5f, d0 = p1 - p0;
    const CFPoint m1 = (p1 + p2) * 0.5f, d1 = p2 - p1;
    CFPoint c;
    // Each bisector runs through a chord's midpoint along the chord turned by a quarter. Collinear
    // points give parallel bisectors and no centre; radius and centre are then left unwritten.
    if (!IntersectLines(m0, m0 + CFPoint(-d0.y, d0.x), m1, m1 + CFPoint(-d1.y, d1.x), c))
        return empty;
    const float r = FPointDistance(c, p0);
    if (centre)
        *centre = c;
    // Written before the size limit is tested, so a circle of radius 1500 still reports its centre
    // and radius although the rectangle returned is empty.
    if (radius)
        *radius = r;
    // Not finite (NaN input) counts as too large.
    if (!(r <= 1000.0f))
        return empty;
    // The points (0, 0), (10, 0), (10, 10) give centre (5, 5) and r = 7.07, hence the box (-2, -2,
    // 12, 12). A radius below 1 truncates to 0 and gives a box without extent.
    const int64_t cx = TruncToInt32(c.x), cy = TruncToInt32(c.y), ri = TruncToInt32(r);
    return SaturatedRect(cx - ri, cy - ri, cx + ri, cy + ri);
}

CBezierPath::CBezierPath() {
    // Inside a constructor the virtual call reaches this class's Reset, not an override in a
    // derived class.
    Reset();
    transformHandles = std::make_unique<CTransformHandles>();
}

CBezierPath::~CBezierPath() = default;

void CBezierPath::Reset() {
    nodeMode = 1;
    // A box of zeros is not reversed, so the next RecomputeBounds yields left <= right and top <=
    // bottom.
    bounds = RECT{0, 0, 0, 0};
    currentNode = -1;
    origin = POINT{0, 0};
    // Swapping with a temporary also gives the storage back, which clear() need not do.
    CBezierNodeArray().swap(nodes);
    showNodeBoxes = 1;
}

void CBezierPath::AddNode(float x, float y) {
    const CFPoint a(x, y);
    AddNode(x, y, a, a);
}

// The whole box is recomputed on each append, so it is valid after every node; the cost of
// building a path this way grows with the square of its node count.
void CBezierPath::AddNode(float x, float y, const CFPoint& inHandle, const CFPoint& outHandle) {
    nodes.push_back(CBezierNode{CFPoint(x, y), inHandle, outHandle, 0, 0});
    RecomputeBounds();
}

// Setting mode 3 again leaves the transform box as it is instead of refitting it. The test needs
// the old mode, so the assignment comes last.
void CBezierPath::SetEditMode(int mode) {
    if (mode == 3 && mode != editMode)
        transformHandles->SetRect(CFRect(GetInflatedBounds()));
    editMode = mode;
}

void CBezierPath::SetRelativeNodes(const CBezierNodeArray& in) {
    // Saved first because Reset sets currentNode to -1. A remembered -1 passes the count test
    // below and simply stays -1.
    const int32_t remembered = currentNode;
    // in may be this path's own array.
    CBezierNodeArray copy = in;
    Reset();
    nodes = std::move(copy);
    RecomputeBounds();
    if (remembered < GetNodeCount())
        currentNode = remembered;
}

void CBezierPath::GetRelativeNodes(CBezierNodeArray& out) const {
    const CFPoint o = PointToFPoint(origin);
    out = nodes;
    ApplyToPoints(out, [&](CFPoint& p) { p -= o; });
}

void CBezierPath::CreateShape(int type, const RECT* rect, float a) {
    if (rect == nullptr)
        return;
    shapeType = type;
    const float L = float(rect->left), T = float(rect->top);
    const float R = float(rect->right), B = float(rect->bottom);
    // Differences in 64 bits: a rectangle across the whole int32 range must
    // not overflow.
    const float W = float(int64_t(rect->right) - rect->left);
    const float H = float(int64_t(rect->bottom) - rect->top);
    const float xm = (L + R) * 0.5f, ym = (T + B) * 0.5f;
    // Halved in integers, so the centre of 0..5 is 2 here while xm is 2.5.
    const int64_t cx = (int64_t(rect->left) + rect->right) / 2;
    const int64_t cy = (int64_t(rect->top) + rect->bottom) / 2;

    // For the types outside the presets the existing nodes stay; the box is still refreshed
    // because the stored type can change how it is computed.
    if (type < kShapeRectangle || type > kShapeEllipse) {
        RecomputeBounds();
        return;
    }
    Reset();
    switch (type) {
    case kShapeRectangle:
        AddNode(L, T);
        AddNode(R, T);
        AddNode(R, B);
        AddNode(L, B);
        break;
    case kShapeTriangleRight:
        AddNode(L, T);
        AddNode(L, B);
        AddNode(R, ym);
        break;
    case kShapeArrowLeft:
    case kShapeArrowRight:
        // Both horizontal arrows start as the left one: tip at the middle of the left edge, head
        // reaching to xm over the full height, shaft over the middle half of the height. The half
        // turn below makes the right one.
        AddNode(L, ym);
        AddNode(xm, B);
        AddNode(xm, T + 0.75f * H);
        AddNode(R, T + 0.75f * H);
        AddNode(R, T + 0.25f * H);
        AddNode(xm, T + 0.25f * H);
        AddNode(xm, T);
        break;
    case kShapeArrowUp:
    case kShapeArrowDown:
        AddNode(xm, T);
        AddNode(R, ym);
        AddNode(L + 0.75f * W, ym);
        AddNode(L + 0.75f * W, B);
        AddNode(L + 0.25f * W, B);
        AddNode(L + 0.25f * W, ym);
        AddNode(L, ym);
        break;
    case kShapeRoundRect: {
        // Each corner takes two nodes, r away from it, whose handles reach halfway to the corner:
        // with L = 0 and r = 20 the anchor lies at x = 20 and its handle at x = 10. Handles facing
        // a straight side lie on their anchors.
        const float r = a;
        AddNode(L + r, T, CFPoint(L + r / 2, T), CFPoint(L + r, T));
        AddNode(R - r, T, CFPoint(R - r, T), CFPoint(R - r / 2, T));
        AddNode(R, T + r, CFPoint(R, T + r / 2), CFPoint(R, T + r));
        AddNode(R, B - r, CFPoint(R, B - r), CFPoint(R, B - r / 2));
        AddNode(R - r, B, CFPoint(R - r / 2, B), CFPoint(R - r, B));
        AddNode(L + r, B, CFPoint(L + r, B), CFPoint(L + r / 2, B));
        AddNode(L, B - r, CFPoint(L, B - r / 2), CFPoint(L, B - r));
        AddNode(L, T + r, CFPoint(L, T + r), CFPoint(L, T + r / 2));
        break;
    }
    case kShapeBar: {
        const CFPoint p1(L, T), p2(R, B);
        // Stays zero when both corners coincide, which avoids dividing by zero and puts all four
        // nodes on one point.
        CFPoint u(0, 0);
        const float length = FPointDistance(p1, p2);
        if (length > 0)
            u = (p2 - p1) / length;
        // The bar runs along the diagonal from (L, T) to (R, B), and n is its half width across.
        // From (0, 0) to (100, 0) with a = 5, n is (0, 5) and the nodes are (0, 5), (0, -5), (100,
        // -5), (100, 5).
        const CFPoint n(-u.y * a, u.x * a);
        for (const CFPoint& p : {p1 + n, p1 - n, p2 - n, p2 + n})
            AddNode(p.x, p.y);
        break;
    }
    case kShapeArc:
        // Three plain anchors; the circle through them appears only in RecomputeBounds, which
        // recognises the stored type together with exactly three nodes.
        AddNode(float(cx), T);
        AddNode(R, B);
        AddNode(L, B);
        break;
    case kShapeEllipse: {
        // Handles 13/24 of the half axis from their anchors.
        const float hw = W * 0.5f, hh = H * 0.5f, qw = hw * 0.5f, qh = hh * 0.5f;
        // One 24th of the half axis. For W = 48, hw = 24, qw = 12 and kw = 1, so the handles lie
        // at L + 11 and L + 37, each 13 from the anchor at L + 24.
        const float kw = hw * 0.041666668f, kh = hh * 0.041666668f;
        AddNode(L + hw, T, CFPoint(L + qw - kw, T), CFPoint(L + kw + qw + hw, T));
        AddNode(R, T + hh, CFPoint(R, T + qh - kh), CFPoint(R, T + kh + qh + hh));
        AddNode(L + hw, B, CFPoint(L + kw + qw + hw, B), CFPoint(L + qw - kw, B));
        AddNode(L, T + hh, CFPoint(L, T + kh + qh + hh), CFPoint(L, T + qh - kh));
        break;
    }
    }
    if (type >= kShapeArrowLeft && type <= kShapeArrowDown) {
        // The right and down arrows are the left and up ones turned half way
        // about the integer centre.
        const float degrees = (type == kShapeArrowRight || type == kShapeArrowDown) ? 180.0f : 0.0f;
        const CFPoint c{float(cx), float(cy)};
        CMatrix3 m, step;
        // The centre has to reach the origin before the turn and go back after it. With L = 0 and
        // R = 100 the left arrow's tip at x = 0 lands at x = 100.
        m.SetTranslation(CFPoint(-c.x, -c.y));
        step.SetRotation(degrees);
        m.Multiply(step);
        step.SetTranslation(c);
        m.Multiply(step);
        Transform(m);
    }
    shapeType = type;
    RecomputeBounds();
}

// Without nodes the previous box is kept.
void CBezierPath::RecomputeBounds() {
    if (nodes.empty())
        return;
    if (shapeType == kShapeArc && nodes.size() == 3) {
        const RECT arc = GetArcBounds(nodes[0].anchor, nodes[1].anchor, nodes[2].anchor);
        // Equal sides mean that no usable circle was found (collinear points, radius above 1000 or
        // below 1); the box then comes from the nodes as for other shapes. The circle's own box
        // gets no margin of 2.
        if (arc.left != arc.right) {
            bounds = arc;
            return;
        }
    }
    const CFPoint& first = nodes[0].anchor;
    int32_t minX = TruncToInt32(first.x), maxX = minX;
    int32_t minY = TruncToInt32(first.y), maxY = minY;
    // Each value that widens the box is truncated as it comes.
    ApplyToPoints(nodes, [&](const CFPoint& p) {
        // Anchors at x = 10.7 and 3.9 give minX = 3 and maxX = 10, hence edges 1 and 12 after
        // widening. A NaN fails these comparisons and widens nothing.
        if (p.x < float(minX))
            minX = TruncToInt32(p.x);
        if (p.x > float(maxX))
            maxX = TruncToInt32(p.x);
        if (p.y < float(minY))
            minY = TruncToInt32(p.y);
        if (p.y > float(maxY))
            maxY = TruncToInt32(p.y);
    });
    // Read before bounds is overwritten. If the old box had left > right, nodes spanning 0..50
    // give left = 48 and right = 2.
    const bool reversedX = bounds.left > bounds.right;
    const bool reversedY = bounds.top > bounds.bottom;
    const int64_t left = reversedX ? maxX : minX, right = reversedX ? minX : maxX;
    const int64_t top = reversedY ? maxY : minY, bottom = reversedY ? minY : maxY;
    // Widened as the platform inflates rectangles: a reversed box narrows.
    bounds = SaturatedRect(left - 2, top - 2, right + 2, bottom + 2);
}

RECT CBezierPath::GetInflatedBounds() const {
    // Ordering the edges first makes the margin widen a reversed box too: left 48 and right 2
    // become -6 and 56.
    const int64_t left = std::min(bounds.left, bounds.right);
    const int64_t right = std::max(bounds.left, bounds.right);
    const int64_t top = std::min(bounds.top, bounds.bottom);
    const int64_t bottom = std::max(bounds.top, bounds.bottom);
    return SaturatedRect(left - 8, top - 8, right + 8, bottom + 8);
}

// The origin does not move along, so the nodes that GetRelativeNodes returns shift by the same
// amount.
void CBezierPath::OffsetNodes(int dx, int dy) {
    const CFPoint d{float(dx), float(dy)};
    ApplyToPoints(nodes, [&](CFPoint& p) { p += d; });
    RecomputeBounds();
}

void CBezierPath::Transform(const CMatrix3& m) {
    ApplyToPoints(nodes, [&](CFPoint& p) { m.TransformPoint(p, p); });
    RecomputeBounds();
}

void CBezierPath::ResizeByHandle(int handle, int x, int y) {
    const CBoundHandleEdges e = EdgesOfBoundHandle(handle);
    int64_t left = bounds.left, top = bounds.top, right = bounds.right, bottom = bounds.bottom;
    if (e.left)
        MoveEdge(left, right, x);
    if (e.right)
        MoveEdge(right, left, x);
    if (e.top)
        MoveEdge(top, bottom, y);
    if (e.bottom)
        MoveEdge(bottom, top, y);
    // The ratio compares the new box with the old one, margins included. Dragging the right edge
    // of 0..100 to 150 gives kx = 1.5, and a point at x = 50 moves to 75. When the box is already
    // reversed, both differences are negative and the ratio is positive again, so scaling resumes
    // after a crossing.
    const float kx = float(right - left) / float(int64_t(bounds.right) - bounds.left);
    const float ky = float(bottom - top) / float(int64_t(bounds.bottom) - bounds.top);
    // A ratio of zero or below (the drag crossed the opposite edge) scales
    // nothing on that axis, and neither does one from a box of no extent.
    const bool scaleX = (e.left || e.right) && kx > 0 && std::isfinite(kx);
    const bool scaleY = (e.top || e.bottom) && ky > 0 && std::isfinite(ky);
    // The fixed point of the scaling is the edge opposite the dragged one, taken from the box
    // before the drag.
    const float fx = float(e.left ? bounds.right : bounds.left);
    const float fy = float(e.top ? bounds.bottom : bounds.top);
    ApplyToPoints(nodes, [&](CFPoint& p) {
        if (scaleX)
            p.x = fx + kx * (p.x - fx);
        if (scaleY)
            p.y = fy + ky * (p.y - fy);
    });
    // Stored first so that RecomputeBounds sees whether the drag reversed the box; with nodes
    // present it then replaces the values and keeps only the orientation.
    bounds = SaturatedRect(left, top, right, bottom);
    RecomputeBounds();
}

void CBezierPath::InterpolateFrom(const CBezierPath& a, const CBezierPath& b, float t) {
    // Both key paths are copied before anything is written, so either of them may be this path
    // itself.
    CBezierNodeArray na, nb;
    a.GetRelativeNodes(na);
    b.GetRelativeNodes(nb);
    if (na.size() != nb.size())
        return;
    // Nodes beyond the keys' count have nothing to blend and stay.
    const size_t n = std::min(nodes.size(), na.size());
    for (size_t i = 0; i < n; ++i)
        BlendNodePoints(nodes[i], na[i], nb[i], t);
}

void CBezierPath::FlattenOpenPath(std::vector<CFPoint>& out) const {
    if (nodes.empty())
        return;
    // Adding 1 to i instead of subtracting from the unsigned size leaves out the closing segment
    // without wrapping below zero.
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        CFPoint p[4];
        SegmentControlPoints(nodes, i, p);
        // A segment adds its start and interior points only, since its end is the next one's
        // start; the last anchor follows after the loop. Two nodes joined by a straight line thus
        // give three points, the midpoint included.
        out.push_back(p[0]);
        FlattenBezierSegment(p, out);
    }
    out.push_back(nodes.back().anchor);
}

void CBezierPath::Copy(const CBezierPath& other) {
    if (&other == this)
        return;
    bounds = other.bounds;
    nodes = other.nodes;
    currentNode = other.currentNode;
    nodeMode = other.nodeMode;
    editMode = other.editMode;
    origin = other.origin;
    shapeType = other.shapeType;
    closed = other.closed;
    ownerFlag = other.ownerFlag;
    rangeLimited = other.rangeLimited;
    rangeMin = other.rangeMin;
    rangeMax = other.rangeMax;
    showNodeBoxes = other.showNodeBoxes;
    if (other.clipRect)
        clipRect = other.clipRect;
    segmentTimes = other.segmentTimes;
}

// The display flag showNodeBoxes and the transform handles take no part in the comparison.
bool CBezierPath::operator==(const CBezierPath& o) const {
    if (!(bounds == o.bounds) || currentNode != o.currentNode || nodeMode != o.nodeMode ||
        editMode != o.editMode || !(origin == o.origin) || shapeType != o.shapeType ||
        closed != o.closed || ownerFlag != o.ownerFlag || nodes.size() != o.nodes.size())
        return false;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const CBezierNode& a = nodes[i];
        const CBezierNode& b = o.nodes[i];
        if (!(a.anchor == b.anchor) || !(a.inHandle == b.inHandle) ||
            !(a.outHandle == b.outHandle) || a.smooth != b.smooth || a.selected != b.selected)
            return false;
    }
    if (rangeLimited != o.rangeLimited || clipRect.has_value() != o.clipRect.has_value())
        return false;
    if (clipRect && !(*clipRect == *o.clipRect))
        return false;
    // Range limits and segment times count only for range-limited paths; testing one side is
    // enough because the flags were found equal above.
    if (!rangeLimited)
        return true;
    if (rangeMin != o.rangeMin || rangeMax != o.rangeMax ||
        segmentTimes.size() != o.segmentTimes.size())
        return false;
    for (size_t i = 0; i < segmentTimes.size(); ++i) {
        const CSegmentTiming& a = segmentTimes[i];
        const CSegmentTiming& b = o.segmentTimes[i];
        if (!std::equal(a.values, a.values + 4, b.values) || a.frames != b.frames)
            return false;
    }
    return true;
}

void CBezierPath::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << shapeType << int32_t(nodes.size());
        // The reading loop below has to take the fields in this same order.
        for (const CBezierNode& n : nodes)
            ar << n.smooth << n.anchor << n.inHandle << n.outHandle << n.selected;
        ar << origin.x << origin.y << closed;
        return;
    }
    // Read into locals, so that a rejected count returns with the path unchanged. The count is
    // checked before it sizes the node array.
    int32_t type = 0, count = 0;
    ar >> type >> count;
    const bool withSelected = GetDocumentVersion() >= kNodeSelectedSince;
    if (!ar.CheckCount(count, withSelected ? kNodeRecordSize : kOldNodeRecordSize, "path nodes"))
        return;
    shapeType = type;
    // Fresh zeroed nodes leave selected at 0 for documents whose records lack it.
    nodes.assign(size_t(count), CBezierNode{});
    for (CBezierNode& n : nodes) {
        ar >> n.smooth >> n.anchor >> n.inHandle >> n.outHandle;
        if (withSelected)
            ar >> n.selected;
    }
    ar >> origin.x >> origin.y >> closed;
    // The editor's current node must name a node that is still there.
    if (currentNode >= GetNodeCount())
        currentNode = -1;
    RecomputeBounds();
}
