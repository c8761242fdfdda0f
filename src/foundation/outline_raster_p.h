// Private helpers of the outline rasteriser: rounding, polygon reading, the
// edge sink the builders write into, and the scan that walks the edge rows.
#pragma once

#include "outline_raster.h"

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

// Float to int that saturates at +-2^30 and maps NaN to 0, so that no
// conversion of outside data is undefined.
inline int SaturateInt(double v) {
    if (!(v == v))
        return 0;
    if (v > 1073741824.0)
        return 1073741824;
    if (v < -1073741824.0)
        return -1073741824;
    return int(v);
}

// Rows and bounds: half away from zero.
inline int RoundHalfAway(double v) {
    return SaturateInt(v > 0 ? v + 0.5 : v - 0.5);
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
class CEdgeSink {
public:
    explicit CEdgeSink(RasterEdgeTable& table) : m_table(table) {}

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

private:
    static int FloorInt(double v) {
        const int i = int(v);
        return i - (double(i) > v);
    }
    void PushInt(int x0, int y0, int x1, int y1, int id) {
        if (y0 == y1)
            return;
        RasterEdge e;
        e.id = id;
        if (y0 < y1) {
            e.direction = 1;
            e.topRow = y0;
            e.topX = x0;
            e.endRow = y1;
            e.endX = x1;
        } else {
            e.direction = 0;
            e.topRow = y1;
            e.topX = x1;
            e.endRow = y0;
            e.endX = x0;
        }
        m_table.edges.push_back(e);
    }
    void Push(double x0, double y0, double x1, double y1, int direction, int id);
    RasterEdgeTable& m_table;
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

// One edge of a monotone chain, ready for stepping: x + 0.5 = q + r / den
// on a row, with den = 2 x the edge's height, so the rounded x of every row
// is q with no drift however tall the edge.
struct OutlineChainEdge {
    int32_t topRow;
    int32_t topX;
    int32_t endRow;
    int32_t endX;
    int32_t den;
    int32_t qStep;
    int32_t rStep;
    double inverse; // 1 / den
};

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
    int32_t q;
    int32_t r;
    int32_t den;
    int32_t qStep;
    int32_t rStep;
    int32_t endRow;  // of the current edge
    int32_t lastRow; // of the chain
    int32_t id;
    int32_t direction;
    int32_t dx; // width and height of the current edge, for the slope order
    int32_t dy;
    double inverse;
    const OutlineChainEdge* next; // the chain's edges still to come
    const OutlineChainEdge* stop;

    void Load(const OutlineChainEdge& e) {
        q = e.topX;
        r = e.den / 2;
        den = e.den;
        qStep = e.qStep;
        rStep = e.rStep;
        endRow = e.endRow;
        inverse = e.inverse;
        dx = e.endX - e.topX;
        dy = e.endRow - e.topRow;
    }
    // Steps onto row `row`; true when the chain moved on to its next edge
    // there (a change of edge the pairing has to see).
    bool StepTo(int row) {
        q += qStep;
        r += rStep;
        if (r >= den) {
            r -= den;
            ++q;
        }
        if (row != endRow || next == stop)
            return false;
        Load(*next++);
        return true;
    }
    // n rows at once within the current edge.
    void Advance(int n) {
        const int64_t rr = int64_t(r) + int64_t(n) * rStep;
        const int64_t carry = rr / den;
        q = int32_t(q + int64_t(n) * qStep + carry);
        r = int32_t(rr - carry * den);
    }
};

// x, ties by slope, both ascending.
inline bool ScanEdgeLess(const OutlineScanEdge& a, const OutlineScanEdge& b) {
    if (a.q != b.q)
        return a.q < b.q;
    const int64_t ra = int64_t(a.r) * b.den, rb = int64_t(b.r) * a.den;
    if (ra != rb)
        return ra < rb;
    return int64_t(a.dx) * b.dy < int64_t(b.dx) * a.dy;
}

inline bool ScanEdgeSameX(const OutlineScanEdge& a, const OutlineScanEdge& b) {
    return a.q == b.q && int64_t(a.r) * b.den == int64_t(b.r) * a.den;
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

// One chain's rounded x over the rows of a stretch of the box renderer,
// with their smallest and largest value and the sum of their sample
// offsets within the pixel (x & 15).
struct ChainRows {
    const int32_t* x;
    int32_t low;
    int32_t high;
    int32_t fractions;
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
    std::vector<OutlineScanEdge> saved;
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
    std::vector<uint32_t> touchedWords;
    std::vector<int32_t> xs;
    std::vector<ChainRows> rows;
    std::vector<std::pair<const ChainRows*, const ChainRows*>> sides;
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
    void PrepareRow(int y);
    // Rows from y, at least 1 and at most limit, before the next chain or
    // contour comes or goes.
    int QuietRows(int y, int limit) const;
    // Rows y .. y + n - 1 one at a time, re-pairing where a chain moves on
    // to its next edge, as the pairing rules ask; fn(row) reads Active() and
    // Pairs() of each row.
    template <class RowFn> void ScanRows(int y, int n, const RowFn& fn) {
        for (int j = 0; j < n; ++j) {
            if (j > 0 && m_switched)
                Repair();
            fn(y + j);
            StepAll(y + j + 1);
        }
    }
    // Every active chain onto row `row`.
    void StepAll(int row) {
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
    void Retire(int y);
    // Stops the orientation pass once every contour is settled.
    bool AllOriented() const;
    void Repair();

    std::vector<OutlineScanEdge>& Active() { return m_s->active; }
    // Index pairs into Active(), each bounding one span: fill pairs, then
    // face pairs.
    const std::vector<std::pair<int, int>>& Pairs() const { return m_s->pairs; }
    // True when every pair is two neighbours of opposite direction in the
    // sorted list and no edge is left over: then a later re-sort that keeps
    // the pairs apart gives the same pairs.
    bool PairsAreNeighbours() const { return m_neighbours; }
    OutlineScanStorage& Storage() { return *m_s; }

private:
    void Activate(const OutlineStartNode& node, int y);
    void BuildChains(OutlineScanStorage::Contour& c);
    void AddChain(const OutlineScanStorage::Contour& c, const OutlineChain& chain, int y);
    void PairFill(const std::vector<int>& order);
    void SortActive();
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
};
