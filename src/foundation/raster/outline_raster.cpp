/*
 * Keeps closed outlines of polylines and quadratic splines as packed byte polygons and derives
 * bounds, start rows, edges and drawn lines from them. FromBytes brings input into a normal form
 * whose last point has the same bits as its start; the builder finishes through it too, and
 * reversing in place relies on it. COutlineRaster owns the polygons, with a row range, middle row
 * and side code per contour beside the common bounds. Adding a contour sets its rows but not those
 * bounds, so SetBounds or RecalcBounds must come before OrientContours. Point maps rewrite the
 * bytes in place, then update bounds and rows.
 */
#include "foundation/raster/outline_raster.h"

#include "foundation/geometry/matrix.h"
#include "foundation/geometry/quad_warp.h"
#include "foundation/geometry/transform.h"
#include "foundation/raster/outline_raster_p.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

using namespace outline;

namespace {

// Bounds nobody has set from points yet.
constexpr int kEmptyLow = 65536;
// The low value is large and the high value small, so a first row of 5 replaces both under
// std::min and std::max.
constexpr int kEmptyHigh = -65536;

// One side still at its marker is enough to count as unset. GetBounds then reports a zero
// rectangle and Offset leaves the markers alone.
bool BoundsUnset(const RECT& r) {
    return r.left == kEmptyLow || r.right == kEmptyHigh || r.top == kEmptyLow ||
           r.bottom == kEmptyHigh;
}

// The sum is taken in 64 bits and held to half the int range, so adding two results cannot
// overflow either. For example, 2000000000 + 2000000000 gives 1073741823.
int SaturatingAdd(int a, int b) {
    return int(std::clamp(int64_t(a) + b, int64_t(INT_MIN / 2), int64_t(INT_MAX / 2)));
}

// Grown in place and written there: inserting a small array made GCC 12 at
// -O3 warn of a bounds overrun that cannot happen.
void AppendU16(std::vector<uint8_t>& bytes, uint16_t v) {
    const size_t at = bytes.size();
    bytes.resize(at + 2);
    // Low byte first: 258 is stored as 2, 1. FromBytes reads the field back with memcpy, so the
    // two agree on a little-endian host.
    bytes[at] = uint8_t(v & 0xff);
    bytes[at + 1] = uint8_t(v >> 8);
}

void AppendPoint(std::vector<uint8_t>& bytes, const CFPoint& p) {
    const size_t at = bytes.size();
    bytes.resize(at + 8);
    // The pointer is taken after the resize, which may have moved the buffer.
    WritePoint(bytes.data() + at, p);
}

// Compares bits, not values: a NaN matches itself, while 0.0 and -0.0 differ. With == a NaN start
// would never count as closed, and another closing record would be added at each pass through
// FromBytes.
bool SameBits(const CFPoint& a, const CFPoint& b) {
    return std::memcmp(&a.x, &b.x, 4) == 0 && std::memcmp(&a.y, &b.y, 4) == 0;
}

} // namespace

// ---------------------------------------------------------------------------
// OutlinePolygon

OutlinePolygon::OutlinePolygon() : m_bytes(12, 0) {
    // The size field reads 12, the start is (0, 0) and there are no records, which is already
    // normal form.
    m_bytes[0] = 12;
}

// Reads a 4-byte total size, an 8-byte start point, then records of a 2-byte type, a 2-byte count
// and 8 bytes per point. Checked records are copied into a new buffer, leaving out empty ones and
// those of other types. Bytes after the declared size are ignored. On failure out stays untouched,
// and error may be null.
bool OutlinePolygon::FromBytes(const uint8_t* data, size_t size, OutlinePolygon& out,
                               std::string* error) {
    auto fail = [error](const std::string& text) {
        if (error)
            *error = "outline polygon: " + text;
        return false;
    };
    if (!data || size < 12)
        return fail(std::to_string(size) + " bytes, the header needs 12");
    int32_t declared;
    std::memcpy(&declared, data, 4);
    // Room for the closing record that normal form may add.
    if (declared < 12 || size_t(declared) > size || declared > INT32_MAX - 12)
        return fail("byte size " + std::to_string(declared) + " outside 12 .. " +
                    std::to_string(size));

    std::vector<uint8_t> bytes(data, data + 12);
    // A closing record takes 2 + 2 + 8 = 12 bytes and the other changes never add bytes, so the
    // buffer does not have to grow again.
    bytes.reserve(size_t(declared) + 12);
    const CFPoint start = ReadPoint(data + 4);
    CFPoint last = start;
    size_t at = 12;
    while (at < size_t(declared)) {
        const size_t left = size_t(declared) - at;
        if (left < 4)
            return fail(std::to_string(left) + " stray bytes at byte " + std::to_string(at));
        uint16_t type, count;
        std::memcpy(&type, data + at, 2);
        std::memcpy(&count, data + at + 2, 2);
        // Three points need 4 + 24 = 28 bytes. The count is 16 bits wide, so this cannot overflow.
        // The size is checked before the type, so a record that will be dropped must fit as well.
        const size_t need = 4 + 8 * size_t(count);
        if (need > left)
            return fail("record at byte " + std::to_string(at) + " holds " + std::to_string(count) +
                        " points (" + std::to_string(need) + " bytes), " + std::to_string(left) +
                        " bytes left");
        if (count > 0 && (type == kOutlinePolyline || type == kOutlineQuadSpline)) {
            // A one-point spline makes no piece but moves the current point;
            // as a polyline the contour keeps no gap.
            AppendU16(bytes, count == 1 ? uint16_t(kOutlinePolyline) : type);
            AppendU16(bytes, count);
            bytes.insert(bytes.end(), data + at + 4, data + at + need);
            // Tracks where the kept records end, for the closing test below; dropped records do
            // not move it.
            last = ReadPoint(data + at + need - 8);
        }
        at += need;
    }
    // A start (0, 0) with a polyline (10, 0), (0, 10) gets a one-point polyline back to (0, 0). A
    // polygon without records already ends at its start and gets none.
    if (!SameBits(last, start)) {
        AppendU16(bytes, kOutlinePolyline);
        AppendU16(bytes, 1);
        AppendPoint(bytes, start);
    }
    const int32_t total = int32_t(bytes.size());
    // The size may differ from the declared one: the 32 bytes of that open triangle become 44 with
    // the closing record.
    std::memcpy(bytes.data(), &total, 4);
    out.m_bytes = std::move(bytes);
    return true;
}

CFPoint OutlinePolygon::Start() const {
    return ReadPoint(m_bytes.data() + 4);
}

// The start is not counted but the point that returns to it is, so a closed triangle gives 3.
int OutlinePolygon::PointCount() const {
    CPolygonReader reader(*this);
    int type, count, total = 0;
    const uint8_t* points;
    while (reader.Next(type, count, points))
        total += count;
    return total;
}

bool OutlinePolygon::IsFinite() const {
    // A float is finite while its bits without the sign stay below those
    // of infinity. The start and the records are read as one run of words:
    // a record's type and count can only look like such a float, never hide
    // one, so only then are the points read record by record.
    const size_t size = m_bytes.size();
    // The loop reads whole words, so the size must be a multiple of 4 for the last read to end
    // inside the buffer.
    if (size % 4 == 0) {
        uint32_t greatest = 0;
        for (size_t at = 4; at < size; at += 4) {
            uint32_t bits;
            std::memcpy(&bits, m_bytes.data() + at, 4);
            greatest = std::max(greatest, bits & 0x7fffffffu);
        }
        // A record with 32640 points has 0x7f80 in its count, which as the upper half of a word
        // reaches this limit although the points may be finite. The slower pass below settles such
        // cases.
        if (greatest < 0x7f800000u)
            return true;
    }
    const CFPoint start = Start();
    if (!std::isfinite(start.x) || !std::isfinite(start.y))
        return false;
    CPolygonReader reader(*this);
    int type, count;
    const uint8_t* points;
    while (reader.Next(type, count, points))
        for (int i = 0; i < 2 * count; ++i)
            if (!std::isfinite(ReadFloat(points + 4 * size_t(i))))
                return false;
    return true;
}

// ---------------------------------------------------------------------------
// COutlinePolygonBuilder

COutlinePolygonBuilder::COutlinePolygonBuilder(const CFPoint& start) : m_bytes(4, 0) {
    // The four zero bytes in front keep the place of the size, which Finish fills in.
    AppendPoint(m_bytes, start);
}

// The count is cut to 16 bits, so callers must pass at most 65535; AddPolyline and AddQuadSpline
// split longer runs first.
void COutlinePolygonBuilder::AddRecord(uint16_t type, const CFPoint* points, int count) {
    AppendU16(m_bytes, type);
    AppendU16(m_bytes, uint16_t(count));
    for (int i = 0; i < count; ++i)
        AppendPoint(m_bytes, points[i]);
}

// A polyline record goes on from the last point of the one before, so a run can be cut anywhere
// without repeating a point: 70000 points become records of 65535 and 4465. A count of zero or
// less adds nothing.
COutlinePolygonBuilder& COutlinePolygonBuilder::AddPolyline(const CFPoint* points, int count) {
    while (count > 0) {
        const int n = std::min(count, 65535);
        AddRecord(kOutlinePolyline, points, n);
        points += n;
        count -= n;
    }
    return *this;
}

COutlinePolygonBuilder& COutlinePolygonBuilder::AddQuadSpline(const CFPoint* points, int count) {
    // A record holds at most 65535 points; a longer run is cut at an implied
    // on-curve point, which becomes the last point of one record and the
    // current point of the next, so the curve stays the same.
    while (count > 65535) {
        // One place is left for the midpoint, which makes the record full at 65535. Point n is
        // still a control point here, because the loop needs at least 65536 points; in that case
        // two remain, a control point and the end.
        const int n = 65534;
        AddRecord(kOutlineQuadSpline, points, n);
        const CFPoint mid((points[n - 1].x + points[n].x) * 0.5f,
                          (points[n - 1].y + points[n].y) * 0.5f);
        AppendPoint(m_bytes, mid);
        // Patch the count of the record just written to n + 1.
        const size_t countAt = m_bytes.size() - 8 * size_t(n + 1) - 2;
        // The n + 1 points fill the end of the buffer and the count is the two bytes just before
        // them. AddRecord wrote n there, which would leave the midpoint outside the record.
        const uint16_t c = uint16_t(n + 1);
        std::memcpy(&m_bytes[countAt], &c, 2);
        points += n;
        count -= n;
    }
    if (count > 0)
        AddRecord(kOutlineQuadSpline, points, count);
    return *this;
}

// Works on a copy, so the builder can take more points afterwards. Going through FromBytes closes
// the contour and turns one-point splines into polylines; should it fail, the result is the
// default polygon without records.
OutlinePolygon COutlinePolygonBuilder::Finish() const {
    std::vector<uint8_t> bytes = m_bytes;
    const int32_t total = int32_t(bytes.size());
    std::memcpy(bytes.data(), &total, 4);
    OutlinePolygon polygon;
    OutlinePolygon::FromBytes(bytes.data(), bytes.size(), polygon);
    return polygon;
}

// ---------------------------------------------------------------------------
// COutlineRaster: contours, bounds and point mapping

COutlineRaster::COutlineRaster() : m_bounds{kEmptyLow, kEmptyLow, kEmptyHigh, kEmptyHigh} {
    GetDiscTables();
}

COutlineRaster::~COutlineRaster() = default;

// Side codes and the oriented count are copied along with the points, so a copy of an oriented
// raster is not oriented again.
std::unique_ptr<COutlineRaster> COutlineRaster::Clone() const {
    auto copy = std::make_unique<COutlineRaster>();
    copy->m_contours = m_contours;
    copy->m_bounds = m_bounds;
    copy->m_side = m_side;
    copy->m_orientedCount = m_orientedCount;
    return copy;
}

void COutlineRaster::AddContour(OutlinePolygon polygon) {
    OutlineContourEntry entry;
    entry.polygon = std::move(polygon);
    m_contours.push_back(std::move(entry));
    OutlineContourEntry& e = m_contours.back();
    int top = kEmptyLow, bottom = kEmptyHigh;
    auto take = [&](const CFPoint& p) {
        // Looks at y alone, while RecalcBounds also skips a point whose x is NaN, so the rows may
        // differ after a recalculation.
        if (p.y != p.y)
            return;
        const int row = RoundHalfAway(p.y);
        top = std::min(top, row);
        bottom = std::max(bottom, row);
    };
    ForEachPointWithStart(e.polygon, take);
    e.topRow = top;
    e.bottomRow = bottom;
    // Rows 10 and 21 give 15, as the integer division drops the half.
    e.middleRow = (top + bottom) / 2;
}

RECT COutlineRaster::GetBounds(RECT& out) const {
    out = BoundsUnset(m_bounds) ? RECT{0, 0, 0, 0} : m_bounds;
    return out;
}

// Stores the rectangle as given, without ordering its sides, and leaves the contours' rows alone.
// Transform, ApplyPerspective and ApplyWarp replace it with bounds taken from the points.
void COutlineRaster::SetBounds(int left, int top, int right, int bottom) {
    m_bounds = RECT{left, top, right, bottom};
}

// Any code but 0 makes OrientContours return at once; 0 clears the earlier result so that it can
// run again. Contours added later are not reached.
void COutlineRaster::SetOuterSide(int code) {
    m_side = code;
    for (OutlineContourEntry& e : m_contours)
        e.side = code;
}

// Replaces coordinates but not types, counts or sizes, so the reader can walk the same bytes while
// they are written. The start and the closing point have equal bits and go through the same map,
// so the map must give equal results for equal input or the contour comes open.
template <class Map> void COutlineRaster::MapAllPoints(const Map& map) {
    for (OutlineContourEntry& e : m_contours) {
        uint8_t* bytes = e.polygon.m_bytes.data();
        WritePoint(bytes + 4, map(ReadPoint(bytes + 4)));
        CPolygonReader reader(e.polygon);
        int type, count;
        const uint8_t* points;
        while (reader.Next(type, count, points)) {
            // The reader hands out const pointers into this polygon's bytes; the distance from
            // their beginning gives the writable place.
            uint8_t* p = bytes + (points - e.polygon.m_bytes.data());
            for (int i = 0; i < count; ++i, p += 8)
                WritePoint(p, map(ReadPoint(p)));
        }
    }
}

// Computes the common bounds and each contour's top and bottom row in one pass. A contour with no
// usable point keeps the empty markers, which change nothing when merged into the bounds. The
// middle row is not set here.
void COutlineRaster::RecalcBounds() {
    RECT b{kEmptyLow, kEmptyLow, kEmptyHigh, kEmptyHigh};
    for (OutlineContourEntry& e : m_contours) {
        int top = kEmptyLow, bottom = kEmptyHigh;
        auto take = [&](const CFPoint& p) {
            // A NaN has no place; infinities saturate.
            if (p.x != p.x || p.y != p.y)
                return;
            const int x = RoundHalfAway(p.x), y = RoundHalfAway(p.y);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
        };
        ForEachPointWithStart(e.polygon, take);
        e.topRow = top;
        e.bottomRow = bottom;
        b.top = std::min(b.top, top);
        b.bottom = std::max(b.bottom, bottom);
    }
    m_bounds = b;
}

void COutlineRaster::Offset(float dx, float dy) {
    // A zero move also leaves the row ranges as they are, instead of widening them below.
    if (dx == 0 && dy == 0)
        return;
    MapAllPoints([&](const CFPoint& p) { return CFPoint(p.x + dx, p.y + dy); });
    const int ix = SaturateInt(dx), iy = SaturateInt(dy);
    // Unset bounds stay unset rather than turning into a bogus rectangle.
    if (!BoundsUnset(m_bounds)) {
        m_bounds.left = SaturatingAdd(m_bounds.left, ix);
        m_bounds.right = SaturatingAdd(m_bounds.right, ix);
        m_bounds.top = SaturatingAdd(m_bounds.top, iy);
        m_bounds.bottom = SaturatingAdd(m_bounds.bottom, iy);
    }
    // The fractions of the move can carry a point into the next row.
    for (OutlineContourEntry& e : m_contours) {
        // A move of 0.6 takes y from 10.4 to 11.0, that is from row 10 to row 11, though the whole
        // part of the move is 0. One row is therefore added at each end. The slack adds up over
        // repeated moves until RecalcBounds takes the rows from the points again.
        e.bottomRow = SaturatingAdd(e.bottomRow, iy + 1);
        e.topRow = SaturatingAdd(e.topRow, iy - 1);
        e.middleRow = SaturatingAdd(e.middleRow, iy);
    }
}

// Adapts maps that write their result through a reference. Bounds are taken anew from the mapped
// points, since the map of a rectangle need not be a rectangle.
template <class Map> void COutlineRaster::MapPointsAndBounds(const Map& map) {
    MapAllPoints([&](const CFPoint& p) {
        CFPoint out;
        map(out, p);
        return out;
    });
    RecalcBounds();
}

void COutlineRaster::Transform(const CMatrix3& m) {
    MapPointsAndBounds([&](CFPoint& out, const CFPoint& p) { m.TransformPoint(p, out); });
}

// Control points are mapped like the others, so a spline stays a quadratic one. It equals the
// mapped curve exactly where the map is affine and approximates it elsewhere.
void COutlineRaster::ApplyPerspective(const CPerspectiveWarp& warp) {
    MapPointsAndBounds([&](CFPoint& out, const CFPoint& p) { warp.MapPoint(out, p); });
}

void COutlineRaster::ApplyWarp(const CQuadWarp& warp) {
    MapPointsAndBounds([&](CFPoint& out, const CFPoint& p) { warp.Map(out, p); });
}

// Turns the direction of one contour while keeping its start point and its size in bytes. Side
// codes are not touched, and an index out of range is ignored.
void COutlineRaster::ReverseContour(int contour) {
    if (contour < 0 || contour >= ContourCount())
        return;
    OutlinePolygon& polygon = m_contours[size_t(contour)].polygon;
    struct Record {
        uint16_t type;
        uint16_t count;
    };
    std::vector<Record> records;
    std::vector<CFPoint> points;
    CPolygonReader reader(polygon);
    int type, count;
    const uint8_t* at;
    while (reader.Next(type, count, at)) {
        records.push_back({uint16_t(type), uint16_t(count)});
        for (int i = 0; i < count; ++i)
            points.push_back(ReadPoint(at + 8 * size_t(i)));
    }
    // Without points there is nothing to turn, and points.size() - 1 below would wrap around.
    if (points.empty())
        return;
    // The run after the start, backwards: p(n-1) .. p(1), then the start.
    // The last point equals the start, so the start needs no rewrite.
    std::vector<CFPoint> reversed;
    reversed.reserve(points.size());
    for (size_t i = points.size() - 1; i-- > 0;)
        reversed.push_back(points[i]);
    reversed.push_back(polygon.Start());
    uint8_t* out = polygon.m_bytes.data() + 12;
    size_t next = 0;
    // Records go in reverse order with their counts, so each curve gets its own control points
    // back. From start A, a line to B, a spline c, D and a line to A become a line to D, a spline
    // c, B and a line to A.
    for (size_t r = records.size(); r-- > 0;) {
        std::memcpy(out, &records[r].type, 2);
        std::memcpy(out + 2, &records[r].count, 2);
        out += 4;
        for (int i = 0; i < records[r].count; ++i, out += 8)
            WritePoint(out, reversed[next++]);
    }
}

void COutlineRaster::ReverseAllContours() {
    for (int c = 0; c < ContourCount(); ++c)
        ReverseContour(c);
}

// Passes one extent as both low and high: 5 extends the range downwards by 5 rows, -5 extends it
// upwards by 5.
std::vector<OutlineStartNode> COutlineRaster::BuildStartTable(int offset, int depthExtent) const {
    std::vector<OutlineStartNode> nodes;
    BuildStartTable(offset, depthExtent, depthExtent, nodes);
    return nodes;
}

// Gives the rows each contour can reach once grown by offset and shifted by the extents, with one
// spare row at both ends. Rows 10 to 20 with offset 2 and extents 0 and 5 give 7 to 28. A negative
// offset counts as 0.
void COutlineRaster::BuildStartTable(int offset, int extentLow, int extentHigh,
                                     std::vector<OutlineStartNode>& nodes) const {
    const int64_t a = std::max(offset, 0);
    const int64_t up = std::max(extentHigh, 0), down = std::min(extentLow, 0);
    // Clearing keeps the capacity, so a caller that reuses the vector saves the allocation.
    nodes.clear();
    for (int c = 0; c < ContourCount(); ++c) {
        const OutlineContourEntry& e = m_contours[size_t(c)];
        const int64_t start = int64_t(e.topRow) - a + down - 1;
        const int64_t end = int64_t(e.bottomRow) + up + a + 1;
        // The empty markers put the top far below the bottom, so a contour without usable rows is
        // normally left out here.
        if (end <= start)
            continue;
        nodes.push_back({c, int(std::clamp<int64_t>(start, INT_MIN / 2, INT_MAX / 2)),
                         int(std::clamp<int64_t>(end, INT_MIN / 2, INT_MAX / 2))});
    }
    // By start row, keeping the contour order within a row. A glyph's few
    // contours go by insertion, without the buffer stable_sort takes from
    // the heap on every render.
    auto earlier = [](const OutlineStartNode& x, const OutlineStartNode& y) {
        return x.startRow < y.startRow;
    };
    if (nodes.size() > 32) {
        std::stable_sort(nodes.begin(), nodes.end(), earlier);
        return;
    }
    for (size_t i = 1; i < nodes.size(); ++i) {
        const OutlineStartNode node = nodes[i];
        size_t at = i;
        // The comparison is strict, so a node stops behind another with the same start row, as
        // stable_sort would leave it.
        for (; at > 0 && earlier(node, nodes[at - 1]); --at)
            nodes[at] = nodes[at - 1];
        nodes[at] = node;
    }
}

// ---------------------------------------------------------------------------
// Plain edges

void COutlineRaster::BuildEdges(int contour, int rows, RasterEdgeTable& table) {
    // Reset comes before the index check, so a bad index leaves the table as Reset made it, not
    // with the edges of an earlier contour.
    table.Reset(rows);
    if (contour < 0 || contour >= ContourCount())
        return;
    CEdgeSink sink(table);
    BuildPlainEdges(contour, sink);
}

void COutlineRaster::BuildPlainEdges(int contour, CEdgeSink& sink) {
    // The index is not checked here; the caller must pass a valid one. Besides sending edges to
    // the sink, this sets the contour's middle row from the curve ends, given or implied, but not
    // from control points.
    OutlineContourEntry& e = m_contours[size_t(contour)];
    CPolygonReader reader(e.polygon);
    DPoint current = ToD(reader.Start());
    // The middle row from the least and greatest y, rounded once at the
    // end (the rounding keeps the order); a NaN's row would be 0.
    double least = HUGE_VAL, greatest = -HUGE_VAL;
    bool nan = false;
    auto takeRow = [&](double y) {
        // Comparisons with a NaN are false, so it leaves both values alone and is noted in the
        // flag instead.
        least = y < least ? y : least;
        greatest = y > greatest ? y : greatest;
        nan |= y != y;
    };
    takeRow(current.y);
    int type, count;
    const uint8_t* points;
    while (reader.Next(type, count, points)) {
        if (type == kOutlinePolyline) {
            for (int i = 0; i < count; ++i) {
                const DPoint p = PointAt(points, i);
                sink.Line(current, p, contour);
                takeRow(p.y);
                current = p;
            }
            continue;
        }
        // Points c0, c1, c2, end make three pieces: c0 to the middle of c0 and c1, c1 to the
        // middle of c1 and c2, and c2 to the end. A one-point spline would not enter the loop or
        // move the current point, which is why FromBytes turns it into a polyline.
        for (int i = 0; i + 1 < count; ++i) {
            const DPoint control = PointAt(points, i);
            const DPoint end =
                i + 2 < count ? Mid(control, PointAt(points, i + 1)) : PointAt(points, count - 1);
            // The third argument is the second difference. Ends at 0 with the control at 10 give
            // -20, and a control halfway between the ends gives 0, a straight piece.
            sink.Quad(current, end, current + end - control * 2.0, contour);
            takeRow(end.y);
            current = end;
        }
    }
    int top = RoundHalfAway(least), bottom = RoundHalfAway(greatest);
    // Brings row 0 into the range for the NaN. If no y was a number, both rows become 0.
    if (nan) {
        top = std::min(top, 0);
        bottom = std::max(bottom, 0);
    }
    e.middleRow = (top + bottom) / 2;
}

// ---------------------------------------------------------------------------
// Orientation

int COutlineRaster::CheckOrientation(const std::vector<OutlineScanEdge>& active, int row) {
    // Tries to settle the direction of contours crossing this row and returns 0 where the row does
    // not allow it. Contours settled before such a return keep their result.
    const size_t n = active.size();
    if (n == 0)
        return 1;
    // Closed contours cross a row an even number of times, so an odd number of edges cannot be
    // paired.
    if (n % 2 != 0)
        return 0;
    std::vector<const OutlineScanEdge*> sorted;
    sorted.reserve(n);
    for (const OutlineScanEdge& e : active)
        sorted.push_back(&e);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [row](const OutlineScanEdge* a, const OutlineScanEdge* b) {
                         return ScanEdgeLess(*a, *b, row);
                     });
    auto contourOf = [this](const OutlineScanEdge* e) {
        return e->id >= 0 && e->id < ContourCount() ? e->id : -1;
    };
    // The rightmost active edge of every contour on this row.
    std::vector<std::pair<int, size_t>> rightmost;
    for (size_t i = 0; i < n; ++i) {
        const int c = contourOf(sorted[i]);
        auto it = std::find_if(rightmost.begin(), rightmost.end(),
                               [c](const std::pair<int, size_t>& r) { return r.first == c; });
        if (it == rightmost.end())
            rightmost.push_back({c, i});
        else
            it->second = i;
    }
    int winding = 0;
    for (size_t i = 0; i < n; ++i) {
        const OutlineScanEdge& e = *sorted[i];
        const bool upward = e.direction == 0;
        winding += upward ? 1 : -1;
        const int c = contourOf(sorted[i]);
        if (c < 0 || m_contours[size_t(c)].side != 0)
            continue;
        const size_t last =
            std::find_if(rightmost.begin(), rightmost.end(), [c](const std::pair<int, size_t>& r) {
                return r.first == c;
            })->second;
        // The contour's outermost edges on this row must run in opposite directions; otherwise the
        // row does not tell which side is inside.
        if (sorted[last]->direction == e.direction)
            return 0;
        // Edges at the same x have no certain order, and the winding number would depend on how
        // the tie fell.
        if ((i > 0 && ScanEdgeSameX(*sorted[i - 1], e, row)) ||
            (i + 1 < n && ScanEdgeSameX(*sorted[i + 1], e, row)))
            return 0;
        const bool entering = winding != 0;
        // The first contour settled fixes the common code. If it starts upward, the winding is 1
        // and the code 2. A separate contour to its right that starts downward gives -1 and code
        // 1, so it is reversed. A downward edge that brings the winding from 1 back to 0, as at a
        // hole, gives 2 and stays.
        const int expected = entering == upward ? 2 : 1;
        if (m_side == 0)
            m_side = expected;
        if (m_side != expected)
            ReverseContour(c);
        m_contours[size_t(c)].side = m_side;
        ++m_orientedCount;
    }
    return 1;
}

void COutlineRaster::OrientContours() {
    // Unset bounds have right below left, so nothing happens until they are set. A side already
    // chosen also ends the call.
    if (m_side != 0 || m_bounds.right < m_bounds.left || m_bounds.bottom < m_bounds.top)
        return;
    m_orientedCount = 0;
    if (m_contours.empty())
        return;
    // The scan runs over the contours' own rows, wherever they lie, so no
    // move of the points (and no float round trip) is needed.
    OutlineScanParams params;
    params.orient = true;
    params.pair = false;
    COutlineScan scan(*this, params);
    int y = scan.FirstRow();
    // Ends when the scan reports that all contours are oriented or when no start row is left. An
    // idle scan jumps to the next start row, so gaps between contours cost no steps, and std::max
    // keeps y from going back.
    while (true) {
        if (scan.Idle()) {
            const int next = scan.NextStartRow();
            if (next == INT_MAX)
                break;
            y = std::max(y, next);
        }
        scan.PrepareRow(y);
        if (scan.AllOriented())
            break;
        const int n = scan.QuietRows(y, 1 << 24);
        scan.Skip(y, n);
        y += n;
        scan.Retire(y);
    }
}

// ---------------------------------------------------------------------------
// Drawing and sharpening

void COutlineRaster::DrawOutline(COutlineDrawTarget& target, POINT origin, float scale) const {
    // Scale counts in sixteenths: 16 keeps the size, and 32 puts a coordinate of 10 with origin 5
    // at 25.
    const double f = double(scale) / 16.0;
    auto place = [&](DPoint p) { return DPoint{origin.x + p.x * f, origin.y + p.y * f}; };
    auto truncated = [&](DPoint p, int& x, int& y) {
        x = SaturateInt(origin.x + SaturateInt(p.x * f));
        y = SaturateInt(origin.y + SaturateInt(p.y * f));
    };
    auto rounded = [](double v) { return SaturateInt(std::floor(v + 0.5)); };
    // Halves a quadratic (p0, p2 with second difference d) until flat.
    auto drawQuad = [&](auto& self, DPoint p0, DPoint p2, DPoint d, int depth) -> void {
        // A quarter of the second difference is how far the curve's middle lies from the chord,
        // and also the second difference of each half. With d = -20 it goes -5, -1.25, -0.3125,
        // -0.078, so three halvings give 8 lines.
        const DPoint q = d * 0.25;
        if ((std::fabs(q.x) > 0.2 || std::fabs(q.y) > 0.2) && depth < kMaxDepth) {
            const DPoint m = Mid(p0, p2) - q;
            self(self, p0, m, q, depth + 1);
            self(self, m, p2, q, depth + 1);
            return;
        }
        target.MoveTo(rounded(p0.x), rounded(p0.y));
        target.LineTo(rounded(p2.x), rounded(p2.y));
    };
    for (const OutlineContourEntry& e : m_contours) {
        // An infinite coordinate would never look flat and would drive the halving to kMaxDepth on
        // both branches.
        if (!e.polygon.IsFinite())
            continue;
        CPolygonReader reader(e.polygon);
        DPoint current = ToD(reader.Start());
        int x, y;
        truncated(current, x, y);
        // No closing line is needed at the end, as the last point equals the start.
        target.MoveTo(x, y);
        int type, count;
        const uint8_t* points;
        while (reader.Next(type, count, points)) {
            if (type == kOutlinePolyline) {
                for (int i = 0; i < count; ++i) {
                    current = PointAt(points, i);
                    truncated(current, x, y);
                    target.LineTo(x, y);
                }
                continue;
            }
            for (int i = 0; i + 1 < count; ++i) {
                const DPoint control = PointAt(points, i);
                const DPoint end = i + 2 < count ? Mid(control, PointAt(points, i + 1))
                                                 : PointAt(points, count - 1);
                const DPoint p0 = place(current), p1 = place(control), p2 = place(end);
                drawQuad(drawQuad, p0, p2, p0 + p2 - p1 * 2.0, 0);
                current = end;
            }
        }
    }
}

// Expects one byte per pixel and rows of exactly width bytes without padding. Pixels outside the
// mask count as 0.
void COutlineRaster::SharpenMask(uint8_t* bytes, int width, int height) {
    if (!bytes || width <= 0 || height <= 0)
        return;
    auto at = [&](int x, int y) -> int {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        return bytes[size_t(y) * size_t(width) + size_t(x)];
    };
    // In place and in row order: the pixels already sharpened above and to
    // the left take part with their new values.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The weights add up to 15 - 8 = 7, so dividing by 7 leaves an even area unchanged. A
            // lone 100 among zeros gives 1500 / 7 = 214, and an empty pixel next to it goes below
            // 0 and is held at 0.
            int sum = 15 * at(x, y);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx != 0 || dy != 0)
                        sum -= at(x + dx, y + dy);
            bytes[size_t(y) * size_t(width) + size_t(x)] = uint8_t(std::clamp(sum / 7, 0, 255));
        }
}
