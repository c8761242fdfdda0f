// Private helpers of the outline rasteriser: rounding, polygon reading, the
// edge sink the builders write into, and the scan that walks the edge rows.
#pragma once

#include "foundation/geometry/int_conversions.h"
#include "foundation/raster/outline_raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace outline {

// Edge end points are kept within +-2^28 outline units (2^24 pixels): the
// exact row stepping below then stays inside 32-bit state with 64-bit
// set-up products. Pieces reaching further are clipped first.
constexpr double kCoordLimit = 268435456.0;
// Subdivision depth of curves and arcs. Sound input needs 16 levels at the
// coordinate limit; the cap only bounds the work for absurd input.
constexpr int kMaxDepth = 18;
// The largest offset or depth (outline units) a render passes on.
constexpr double kMaxWidth = 16777216.0;

struct DPoint {
    double x;
    double y;
};

inline DPoint operator+(DPoint a, DPoint b) {
    return {a.x + b.x, a.y + b.y};
}
inline DPoint operator-(DPoint a, DPoint b) {
    return {a.x - b.x, a.y - b.y};
}
inline DPoint operator*(DPoint a, double f) {
    return {a.x * f, a.y * f};
}
inline DPoint Mid(DPoint a, DPoint b) {
    return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}
inline double Length(DPoint a) {
    return std::sqrt(a.x * a.x + a.y * a.y);
}
inline DPoint ToD(const CFPoint& p) {
    return {p.x, p.y};
}

// floor without a call into the maths library (baseline x86-64 has no
// rounding instruction); values of 2^52 and more are whole already.
inline double Floor(double v) {
    if (!(std::fabs(v) < 4503599627370496.0))
        return v;
    const double t = double(int64_t(v));
    return t > v ? t - 1 : t;
}

// Edge end points: the truncation of v + 0.5 on the mask (v >= -0.5); left
// of and above the mask it rounds half up as well, so that clipping is a
// plain crop.
inline double RoundHalfUp(double v) {
    return Floor(v + 0.5);
}
inline double RoundEdgeHalfAway(double v) {
    return v > 0 ? Floor(v + 0.5) : -Floor(0.5 - v);
}

inline float ReadFloat(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

inline void WriteFloat(uint8_t* p, float f) {
    std::memcpy(p, &f, 4);
}

inline CFPoint ReadPoint(const uint8_t* p) {
    return CFPoint(ReadFloat(p), ReadFloat(p + 4));
}

inline void WritePoint(uint8_t* p, const CFPoint& v) {
    WriteFloat(p, v.x);
    WriteFloat(p + 4, v.y);
}

// Walks the records of a polygon in normal form.
class CPolygonReader {
public:
    explicit CPolygonReader(const OutlinePolygon& polygon)
        : m_at(polygon.Data() + 12), m_end(polygon.Data() + polygon.Size()),
          m_start(ReadPoint(polygon.Data() + 4)) {}

    CFPoint Start() const { return m_start; }
    // type, count and the first point's bytes of the next record.
    bool Next(int& type, int& count, const uint8_t*& points) {
        if (m_end - m_at < 4)
            return false;
        uint16_t t, n;
        std::memcpy(&t, m_at, 2);
        std::memcpy(&n, m_at + 2, 2);
        type = t;
        count = n;
        points = m_at + 4;
        m_at += 4 + 8 * size_t(n);
        return true;
    }

private:
    const uint8_t* m_at;
    const uint8_t* m_end;
    CFPoint m_start;
};

// Calls visit(point) for the start point and then every point of every
// record, in order.
template <class Visit>
void ForEachPointWithStart(const OutlinePolygon& polygon, const Visit& visit) {
    CPolygonReader reader(polygon);
    visit(reader.Start());
    int type, count;
    const uint8_t* points;
    while (reader.Next(type, count, points))
        for (int i = 0; i < count; ++i)
            visit(ReadPoint(points + 8 * size_t(i)));
}

inline DPoint PointAt(const uint8_t* points, int i) {
    return ToD(ReadPoint(points + 8 * size_t(i)));
}

// Collects the edges of one contour.
// The thread's scratch room of edge sinks: it only grows, so that writing
// an edge needs neither a capacity check nor the construction of a slot.
std::vector<RasterEdge>& EdgeScratch();

// Collects the edges of one contour. They are written through a cursor
// into the thread's scratch room and appended to the table by the
// destructor, so the table is complete once the sink is gone. Only one
// sink per thread is alive at a time.
class CEdgeSink {
public:
    explicit CEdgeSink(RasterEdgeTable& table)
        : m_table(&table), m_edges(EdgeScratch()), m_base(m_edges.data()), m_room(m_edges.size()) {}
    // Keeps the edges in the scratch room only, for Edges() and Count()
    // while the sink lives.
    CEdgeSink() : m_edges(EdgeScratch()), m_base(m_edges.data()), m_room(m_edges.size()) {}
    ~CEdgeSink() {
        if (m_table)
            m_table->edges.insert(m_table->edges.end(), m_edges.begin(),
                                  m_edges.begin() + ptrdiff_t(m_used));
    }
    CEdgeSink(const CEdgeSink&) = delete;
    CEdgeSink& operator=(const CEdgeSink&) = delete;

    // End points rounded as the truncation of v + 0.5.
    void Line(DPoint a, DPoint b, int id) {
        const double x0 = a.x + 0.5, y0 = a.y + 0.5, x1 = b.x + 0.5, y1 = b.y + 0.5;
        // Inside the coordinate limit (NaN fails the test too) the rounding
        // is a truncation and a correction.
        if (std::fabs(x0) < kCoordLimit && std::fabs(y0) < kCoordLimit &&
            std::fabs(x1) < kCoordLimit && std::fabs(y1) < kCoordLimit) {
            PushInt(FloorInt(x0), FloorInt(y0), FloorInt(x1), FloorInt(y1), id);
            return;
        }
        Add(Floor(x0), Floor(y0), Floor(x1), Floor(y1), id);
    }
    // End points rounded half away from zero.
    void LineHalfAway(DPoint a, DPoint b, int id) {
        Add(RoundEdgeHalfAway(a.x), RoundEdgeHalfAway(a.y), RoundEdgeHalfAway(b.x),
            RoundEdgeHalfAway(b.y), id);
    }
    // Quadratic from p0 to p2 with second difference d = p0 + p2 - 2 p1,
    // halved while the curve's midpoint lies more than 0.2 units off the
    // chord on either axis.
    void Quad(DPoint p0, DPoint p2, DPoint d, int id);
    // Integer end points (possibly far outside the coordinate limit).
    void Add(double x0, double y0, double x1, double y1, int id);
    // The edges made so far, in order.
    const RasterEdge* Edges() const { return m_edges.data(); }
    size_t Count() const { return m_used; }

private:
    static int FloorInt(double v) {
        const int i = int(v);
        return i - (double(i) > v);
    }
    // Room for n more edges after the ones made.
    RasterEdge* Room(size_t n) {
        if (m_room - m_used < n)
            Grow(n);
        return m_base + m_used;
    }
    void Grow(size_t n) {
        m_edges.resize(m_used + std::max(n, m_room));
        m_base = m_edges.data();
        m_room = m_edges.size();
    }
    // Writes the edge between the points, upper point first; the caller
    // keeps it only when y0 != y1.
    static void Store(RasterEdge* e, int x0, int y0, int x1, int y1, int id) {
        const bool down = y1 > y0;
        e->id = id;
        e->direction = down;
        e->topRow = down ? y0 : y1;
        e->topX = down ? x0 : x1;
        e->endRow = down ? y1 : y0;
        e->endX = down ? x1 : x0;
    }
    void PushInt(int x0, int y0, int x1, int y1, int id) {
        Store(Room(1), x0, y0, x1, y1, id);
        m_used += y0 != y1;
    }
    void Push(double x0, double y0, double x1, double y1, int direction, int id);
    // Quad's 2^m pieces in whole numbers, when they give the same ends;
    // false when they might not. The points come as separate numbers: taken
    // as pairs, the compiler stored them on the stack and read them back as
    // vectors, which waits on every store.
    bool QuadOnGrid(double p0x, double p0y, double p2x, double p2y, double ddx, double ddy, int m,
                    int id);
    // A quicker check for the usual case of QuadOnGrid, which it leaves to
    // QuadFar when it fails.
    bool QuadNear(double p0x, double p0y, double p2x, double p2y, double ddx, double ddy, int m,
                  int id);
    // The curve in 2^m pieces through QuadOnGrid or in doubles.
    void QuadFar(DPoint p0, DPoint p2, DPoint d, int m, int id);
    // The 2^m pieces of the curve from the whole numbers P, B and D of
    // QuadOnGrid, taken on the grid of 2^-(shift - 2m).
    void GridPieces(int64_t px, int64_t py, int64_t bx, int64_t by, int64_t dx, int64_t dy, int m,
                    int shift, int id);
    RasterEdgeTable* m_table = nullptr;
    std::vector<RasterEdge>& m_edges;
    RasterEdge* m_base; // m_edges' storage and size, kept at hand
    size_t m_room;
    size_t m_used = 0; // edges made, at the start of m_edges
};

// The disc filter of the smooth renderer: weights of the 16 x 16 samples
// around a pixel corner (rows and columns 16 .. 31 weigh nothing), the sum of
// any run of one row, and each row's total. Built once, on first use, by
// whichever thread comes first.
struct DiscTables {
    int weight[32][32];
    int spanSum[32][32][32]; // [row][first][last], 0 when last < first
    int rowTotal[32];
};
const DiscTables& GetDiscTables();

} // namespace outline

// One edge of a monotone chain, ready for stepping. On each of its rows
// x + 0.5 is a fraction of denominator den = 2 x height; the scan carries
// it in 32.32 fixed point rounded up, which the slope, rounded up as well,
// moves on without division. The error grows by less than 2^-32 a row and
// the integer part (the rounded x) stays exact while the error is at most
// 1 / den, the least distance from a fraction below the next integer to
// it: on every row of an edge of up to kSteppedHeight rows. Taller edges
// start afresh from the exact fraction on every row.
struct OutlineChainEdge {
    int32_t topRow;
    int32_t topX;
    int32_t endRow;
    int32_t endX;
    int64_t slope; // x change per row, 32.32, rounded up
};

// h steps of error below 2^-32 stay within 1 / (2 h) while 2 h^2 <= 2^32.
constexpr int32_t kSteppedHeight = 46340;

// Edges of one contour that continue each other in one direction, top to
// bottom: while one of them ends on the row where the next starts at the
// same x, the chain stays in its place in the active list.
struct OutlineChain {
    uint32_t first; // index of its first edge in the contour's chain edges
    uint32_t count;
    int32_t topRow;
    int32_t endRow;
    int32_t id;
    int32_t direction;
};

// The current edge of an active chain.
struct OutlineScanEdge {
    int64_t fx;     // x + 0.5 on the current row, 32.32, rounded up
    int64_t slope;  // as in OutlineChainEdge
    int32_t topRow; // of the current edge
    int32_t topX;
    int32_t dx; // width and height of the current edge
    int32_t dy;
    int32_t endRow;  // of the current edge
    int32_t lastRow; // of the chain
    int32_t id;
    int32_t direction;
    const OutlineChainEdge* next; // the chain's edges still to come
    const OutlineChainEdge* stop;

    // The rounded x on the current row.
    int32_t X() const { return int32_t(fx >> 32); }
    bool Tall() const { return dy > kSteppedHeight; }
    // x + 0.5 on the row times 2 dy, exact: |x| and the rows stay below
    // 2^29, so every product is below 2^60.
    int64_t Numerator(int row) const {
        return 2 * int64_t(topX) * dy + dy + 2 * (int64_t(row) - topRow) * dx;
    }
    // The rounded x on the row without stepping (any edge).
    int32_t XAt(int row) const {
        const int64_t den = 2 * int64_t(dy), n = Numerator(row);
        int64_t q = n / den;
        q -= (n % den) < 0;
        return int32_t(q);
    }
    // fx on the row from the exact fraction: q + ceil(r 2^32 / den) with
    // r < den <= 2^30.
    void Anchor(int row) {
        const int64_t den = 2 * int64_t(dy), n = Numerator(row);
        int64_t q = n / den, r = n % den;
        if (r < 0) {
            r += den;
            --q;
        }
        fx = q * (int64_t(1) << 32) + ((r << 32) + den - 1) / den;
    }
    void Load(const OutlineChainEdge& e) {
        topRow = e.topRow;
        topX = e.topX;
        dx = e.endX - e.topX;
        dy = e.endRow - e.topRow;
        endRow = e.endRow;
        slope = e.slope;
        fx = int64_t(topX) * (int64_t(1) << 32) + (int64_t(1) << 31);
    }
    // Onto row `row` of the current edge from its top row or any later row.
    void SetRow(int row) {
        if (Tall())
            Anchor(row);
        else
            fx = int64_t(topX) * (int64_t(1) << 32) + (int64_t(1) << 31) +
                 (int64_t(row) - topRow) * slope;
    }
    // Steps onto row `row`; true when the chain moved on to its next edge
    // there (a change of edge the pairing has to see).
    bool StepTo(int row) {
        if (row == endRow && next != stop) {
            Load(*next++);
            return true;
        }
        if (Tall())
            Anchor(row);
        else
            fx += slope;
        return false;
    }
    // From row `row` n rows on within the current edge.
    void Advance(int row, int n) {
        if (Tall())
            Anchor(row + n);
        else
            fx += int64_t(n) * slope;
    }
};

// x on the row, ties by slope, both ascending.
inline bool ScanEdgeLess(const OutlineScanEdge& a, const OutlineScanEdge& b, int row) {
    const int32_t xa = a.X(), xb = b.X();
    if (xa != xb)
        return xa < xb;
    // The same rounded x: the fractions r / den decide, r < den <= 2^30.
    const int64_t da = 2 * int64_t(a.dy), db = 2 * int64_t(b.dy);
    const int64_t ra = a.Numerator(row) - int64_t(xa) * da;
    const int64_t rb = b.Numerator(row) - int64_t(xb) * db;
    if (ra * db != rb * da)
        return ra * db < rb * da;
    return int64_t(a.dx) * b.dy < int64_t(b.dx) * a.dy;
}

inline bool ScanEdgeSameX(const OutlineScanEdge& a, const OutlineScanEdge& b, int row) {
    if (a.X() != b.X())
        return false;
    const int64_t da = 2 * int64_t(a.dy), db = 2 * int64_t(b.dy);
    return (a.Numerator(row) - int64_t(a.X()) * da) * db ==
           (b.Numerator(row) - int64_t(b.X()) * db) * da;
}

struct OutlineScanParams {
    int rows = 0;      // edge rows of the target
    int offset = 0;    // outline units, > 0 selects an offset builder
    int depth = 0;     // outline units, > 0 selects an extrusion builder
    int angle = 0;     // whole degrees
    int extentLow = 0; // rows the sweep reaches above / below the outline
    int extentHigh = 0;
    bool orient = false; // flag middle rows and settle directions on them
    bool pair = true;    // renderers pair the active edges; orientation does not
};

// A chain over a stretch of the box renderer (rows within one band during
// which no chain comes or goes).
struct StretchChain {
    int32_t sign;      // -1 left end of a span, 1 right end, 0 neither
    int32_t x0;        // the rounded x of a left end on the first row
    int32_t low;       // least and greatest rounded x of its rows, clamped to
    int32_t high;      // the columns -1 .. W
    const int32_t* xs; // its rows, once listed
    // Where it stood, for a stretch scanned again row by row.
    int64_t fx;
    const OutlineChainEdge* next;
};

// Working storage of a scan, kept per thread so that a render allocates
// nothing once the buffers have grown.
struct OutlineScanStorage {
    struct Contour {
        int contour = 0;
        int endRow = 0;
        size_t cursor = 0;
        RasterEdgeTable table;
        std::vector<OutlineChainEdge> edges;
        std::vector<OutlineChain> chains;
    };
    bool inUse = false;
    std::vector<OutlineStartNode> starts;
    std::vector<std::unique_ptr<Contour>> contours; // active ones first
    size_t activeContours = 0;
    std::vector<OutlineScanEdge> active;
    std::vector<std::pair<int, int>> pairs;
    std::vector<int> order;
    std::vector<int> face;
    std::vector<uint8_t> paired;
    std::vector<uint8_t> flags;
    std::vector<uint64_t> keys;
    std::vector<OutlineChain> chainScratch;
    // Renderer buffers.
    std::vector<int32_t> area;
    std::vector<int32_t> cover;
    std::vector<uint64_t> touched;
    std::vector<uint64_t> touchedWords; // a bit per word of touched that may be nonzero
    std::vector<int32_t> xs;
    std::vector<StretchChain> stretchChains;
    // The pairs as (left, right, x of the left on the first row), in order
    // of that x, and the chains in no pair.
    std::vector<std::array<int32_t, 3>> sides;
    std::vector<int32_t> unpaired;
    std::vector<std::pair<int32_t, int32_t>> spans;
};

// The scan shared by the renderers and the orientation pass. A renderer
// calls PrepareRow for the first row of every stretch, reads the pairs,
// steps the active chains through the stretch (QuietRows rows, during which
// no chain or contour comes or goes), then calls Retire.
class COutlineScan {
public:
    COutlineScan(COutlineRaster& raster, const OutlineScanParams& params);
    ~COutlineScan();
    COutlineScan(const COutlineScan&) = delete;
    COutlineScan& operator=(const COutlineScan&) = delete;

    // First row with a contour, or INT_MAX.
    int FirstRow() const;
    // No contour and no chain left.
    bool Idle() const { return m_s->active.empty() && m_s->activeContours == 0; }
    int NextStartRow() const;
    // Adds the contours and chains of row y, re-pairs when an edge came,
    // went or followed another on this row (or on the first row), and runs
    // the orientation check on a flagged row.
    void PrepareRow(int y) {
        // Most rows come between events with the pairs as they were.
        if (y < m_nextEvent && !(m_first | m_changed | m_switched) && !m_params.orient) {
            m_row = y;
            return;
        }
        PrepareChangedRow(y);
    }
    // Rows from y, at least 1 and at most limit, before the next chain or
    // contour comes or goes.
    int QuietRows(int y, int limit) const {
        if (!m_s->flags.empty())
            return QuietFlaggedRows(y, limit);
        return int(std::max<int64_t>(std::min<int64_t>(limit, m_nextEvent - y), 1));
    }
    // Rows y .. y + n - 1 one at a time, re-pairing where a chain moves on
    // to its next edge, as the pairing rules ask; fn(row) reads Active() and
    // Pairs() of each row.
    template <class RowFn> void ScanRows(int y, int n, const RowFn& fn) {
        for (int j = 0; j < n; ++j) {
            if (j > 0 && m_switched)
                RepairIfMoved();
            fn(y + j);
            StepAll(y + j + 1);
        }
    }
    // Every active chain onto row `row`.
    void StepAll(int row) {
        m_row = row;
        bool switched = false;
        for (OutlineScanEdge& e : m_s->active)
            switched |= e.StepTo(row);
        m_switched = switched;
    }
    // Every active chain from row y onto row y + n, edge by edge.
    void Skip(int y, int n);
    // Tells the scan that the renderer stepped the chains itself and
    // whether one of them moved on to its next edge on the last row.
    void SetSwitched(bool switched) { m_switched = switched; }
    // Drops what ends at row y (called with the first row not yet scanned).
    void Retire(int y) {
        // Nothing ends before the next event.
        if (y >= m_nextEvent)
            RetireEnded(y);
    }
    // Stops the orientation pass once every contour is settled.
    bool AllOriented() const;
    // Sorts the active chains and pairs them.
    void Repair();
    // The same after chains moved on to their next edges: the pairs stay
    // when the order does.
    void RepairIfMoved();

    std::vector<OutlineScanEdge>& Active() { return m_s->active; }
    // Index pairs into Active(), each bounding one span: fill pairs, then
    // face pairs.
    const std::vector<std::pair<int, int>>& Pairs() const { return m_s->pairs; }
    // True when every pair is two neighbours of opposite direction in the
    // sorted list and no edge is left over: then a later re-sort that keeps
    // the pairs apart gives the same pairs.
    bool PairsAreNeighbours() const { return m_neighbours; }
    // Changes whenever the active list is paired anew.
    uint32_t Pairing() const { return m_pairing; }
    OutlineScanStorage& Storage() { return *m_s; }

private:
    void PrepareChangedRow(int y);
    int QuietFlaggedRows(int y, int limit) const;
    void RetireEnded(int y);
    void Activate(const OutlineStartNode& node, int y);
    // The chains of the contour's n edges, in the order a builder made them.
    void BuildChains(OutlineScanStorage::Contour& c, const RasterEdge* edges, size_t n);
    void AddChain(const OutlineScanStorage::Contour& c, const OutlineChain& chain, int y);
    void PairFill(const std::vector<int>& order);
    void PairSorted();
    // True when it moved a chain. The chains from m_appendedFrom on came
    // on this row, in no particular order.
    bool SortActive();
    // The first row from which a contour or chain comes or goes.
    void FindNextEvent();
    void FlagRow(int row);
    bool Flagged(int row) const;

    COutlineRaster& m_raster;
    OutlineScanParams m_params;
    OutlineScanStorage* m_s;
    std::unique_ptr<OutlineScanStorage> m_own; // when the thread's storage is busy
    int m_faceId = 0;
    size_t m_nextStart = 0;
    bool m_first = true;
    bool m_changed = false;
    bool m_switched = false;
    bool m_neighbours = false;
    int m_flagBase = 0;
    int m_row = 0;                   // the row the active chains stand on
    int64_t m_nextEvent = INT64_MIN; // see FindNextEvent
    uint32_t m_pairing = 0;
    size_t m_appendedFrom = SIZE_MAX;
};
