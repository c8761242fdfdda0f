// The scan of the outline rasteriser and its three renderers.
#include "foundation/raster/outline_raster.h"
#include "foundation/raster/outline_raster_p.h"
#include "foundation/raster/outline_scan_work.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

using namespace outline;

// ---------------------------------------------------------------------------
// Shared disc tables

namespace outline {

const DiscTables& GetDiscTables() {
    // A function-local static is built exactly once even when two threads
    // construct their first raster at the same time.
    static const DiscTables tables = [] {
        DiscTables t{};
        // A disc of weight 2 with an inner 8 x 8 square of weight 3: rows 0
        // and 15 cover columns 4-11, rows 1 and 14 columns 2-13, rows 2, 3,
        // 12 and 13 columns 1-14, rows 4-11 all 16.
        static const int firstColumn[16] = {4, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 4};
        for (int row = 0; row < 16; ++row)
            for (int col = firstColumn[row]; col <= 15 - firstColumn[row]; ++col)
                t.weight[row][col] = (row >= 4 && row <= 11 && col >= 4 && col <= 11) ? 3 : 2;
        for (int row = 0; row < 32; ++row) {
            for (int first = 0; first < 32; ++first) {
                int sum = 0;
                for (int last = first; last < 32; ++last) {
                    sum += t.weight[row][last];
                    t.spanSum[row][first][last] = sum;
                }
            }
            t.rowTotal[row] = t.spanSum[row][0][31];
        }
        return t;
    }();
    return tables;
}

} // namespace outline

// ---------------------------------------------------------------------------
// COutlineScan

namespace {

thread_local uint64_t t_scanComparisons = 0;
thread_local std::unique_ptr<OutlineScanStorage> t_storage;

} // namespace

uint64_t GetOutlineScanComparisons() {
    return t_scanComparisons;
}

void AddOutlineScanComparisons(uint64_t count) {
    t_scanComparisons += count;
}

COutlineScan::COutlineScan(COutlineRaster& raster, const OutlineScanParams& params)
    : m_raster(raster), m_params(params) {
    if (!t_storage)
        t_storage = std::make_unique<OutlineScanStorage>();
    if (t_storage->inUse) {
        m_own = std::make_unique<OutlineScanStorage>();
        m_s = m_own.get();
    } else {
        m_s = t_storage.get();
    }
    m_s->inUse = true;
    m_s->activeContours = 0;
    m_s->active.clear();
    m_s->pairs.clear();
    m_s->flags.clear();
    raster.BuildStartTable(params.offset, params.extentLow, params.extentHigh, m_s->starts);
    if (params.orient && !m_s->starts.empty()) {
        int low = INT_MAX, high = INT_MIN;
        for (const OutlineStartNode& node : m_s->starts) {
            low = std::min(low, node.startRow);
            high = std::max(high, node.endRow);
        }
        // Middle rows lie inside the contours' own rows.
        if (int64_t(high) - low < (int64_t(1) << 28)) {
            m_flagBase = low;
            m_s->flags.assign(size_t(high - low) + 2, 0);
        }
    }
}

COutlineScan::~COutlineScan() {
    m_s->inUse = false;
}

int COutlineScan::FirstRow() const {
    return m_s->starts.empty() ? INT_MAX : m_s->starts[0].startRow;
}

int COutlineScan::NextStartRow() const {
    return m_nextStart < m_s->starts.size() ? m_s->starts[m_nextStart].startRow : INT_MAX;
}

bool COutlineScan::AllOriented() const {
    return m_raster.m_orientedCount >= m_raster.ContourCount();
}

void COutlineScan::FlagRow(int row) {
    const int64_t i = int64_t(row) - m_flagBase;
    if (i >= 0 && i < int64_t(m_s->flags.size()))
        m_s->flags[size_t(i)] = 1;
}

bool COutlineScan::Flagged(int row) const {
    const int64_t i = int64_t(row) - m_flagBase;
    return i >= 0 && i < int64_t(m_s->flags.size()) && m_s->flags[size_t(i)];
}

void COutlineScan::BuildChains(OutlineScanStorage::Contour& c, const RasterEdge* edges, size_t n) {
    // The chain edges are written in place; the vector only grows.
    if (c.edges.size() < n)
        c.edges.resize(n);
    OutlineChainEdge* out = c.edges.data();
    c.chains.clear();
    // Builders emit a contour's edges in order along it: a run that keeps
    // its direction, id and joins end to start is one chain. Each edge is
    // converted as the run is found; upward runs come bottom first and are
    // turned round once they end, so that every chain is stored top first.
    size_t i = 0;
    while (i < n) {
        const int id = edges[i].id, direction = edges[i].direction;
        size_t j = i;
        while (true) {
            const RasterEdge& e = edges[j];
            OutlineChainEdge& ce = out[j];
            ce.topRow = e.topRow;
            ce.topX = e.topX;
            ce.endRow = e.endRow;
            ce.endX = e.endX;
            // ceil(dx 2^32 / dy): the quotient truncates toward zero, which
            // is up already for a negative one. (Two double quotients with
            // an integer correction were slower than this 64-bit division
            // on a current core.)
            const int64_t dx = int64_t(e.endX - e.topX) * (int64_t(1) << 32);
            const int64_t dy = e.endRow - e.topRow;
            ce.slope = dx / dy + (dx % dy > 0);
            if (++j == n)
                break;
            // The point where this edge hands over to the next one.
            const RasterEdge& f = edges[j];
            if (f.id != id || f.direction != direction)
                break;
            if (direction == 1 ? f.topRow != e.endRow || f.topX != e.endX
                               : f.endRow != e.topRow || f.endX != e.topX)
                break;
        }
        if (direction != 1)
            std::reverse(out + i, out + j);
        OutlineChain chain;
        chain.first = uint32_t(i);
        chain.count = uint32_t(j - i);
        chain.id = id;
        chain.direction = direction;
        chain.topRow = out[i].topRow;
        chain.endRow = out[j - 1].endRow;
        c.chains.push_back(chain);
        i = j;
    }
    // By top row, keeping the builder's order within a row.
    std::vector<OutlineChain>& chains = c.chains;
    bool sorted = true;
    for (size_t k = 1; k < chains.size() && sorted; ++k)
        sorted = chains[k - 1].topRow <= chains[k].topRow;
    if (sorted)
        return;
    // A glyph contour's few chains go by insertion, which keeps the order
    // within a row as well.
    if (chains.size() <= 32) {
        for (size_t k = 1; k < chains.size(); ++k) {
            const OutlineChain chain = chains[k];
            size_t at = k;
            for (; at > 0 && chain.topRow < chains[at - 1].topRow; --at)
                chains[at] = chains[at - 1];
            chains[at] = chain;
        }
        return;
    }
    int low = INT_MAX;
    for (const OutlineChain& ch : chains)
        low = std::min(low, ch.topRow);
    std::vector<uint64_t>& keys = m_s->keys;
    keys.resize(chains.size());
    for (size_t k = 0; k < chains.size(); ++k)
        keys[k] = (uint64_t(uint32_t(chains[k].topRow - low)) << 32) | k;
    std::sort(keys.begin(), keys.end());
    std::vector<OutlineChain>& scratch = m_s->chainScratch;
    scratch.resize(chains.size());
    for (size_t k = 0; k < chains.size(); ++k)
        scratch[k] = chains[size_t(keys[k] & 0xffffffffu)];
    chains.swap(scratch);
}

void COutlineScan::Activate(const OutlineStartNode& node, int y) {
    OutlineContourEntry& entry = m_raster.m_contours[size_t(node.contour)];
    if (!entry.polygon.IsFinite())
        return;
    std::vector<std::unique_ptr<OutlineScanStorage::Contour>>& pool = m_s->contours;
    if (m_s->activeContours == pool.size())
        pool.push_back(std::make_unique<OutlineScanStorage::Contour>());
    OutlineScanStorage::Contour& c = *pool[m_s->activeContours];
    const OutlineScanParams& p = m_params;
    if (p.offset <= 0 && p.depth <= 0) {
        // Plain edges are read where the sink wrote them, without a table.
        {
            CEdgeSink sink;
            m_raster.BuildPlainEdges(node.contour, sink);
            BuildChains(c, sink.Edges(), sink.Count());
        }
        if (p.orient)
            FlagRow(std::max(entry.middleRow, y));
    } else {
        if (p.offset > 0 && p.depth > 0)
            m_raster.BuildOffsetExtrudedEdges(node.contour, p.rows, p.offset, p.depth, p.angle,
                                              m_faceId, c.table);
        else if (p.offset > 0)
            m_raster.BuildOffsetEdges(node.contour, p.rows, p.offset, c.table);
        else
            m_raster.BuildExtrudedEdges(node.contour, p.rows, p.depth, p.angle, m_faceId, c.table);
        BuildChains(c, c.table.edges.data(), c.table.edges.size());
    }
    c.contour = node.contour;
    c.endRow = node.endRow;
    c.cursor = 0;
    // The chains' edges live with the contour: it stays until the last ends.
    for (const OutlineChain& chain : c.chains)
        c.endRow = std::max(c.endRow, chain.endRow);
    ++m_s->activeContours;
}

void COutlineScan::AddChain(const OutlineScanStorage::Contour& c, const OutlineChain& chain,
                            int y) {
    const OutlineChainEdge* e = &c.edges[chain.first];
    const OutlineChainEdge* stop = e + chain.count;
    while (e != stop && e->endRow <= y)
        ++e;
    if (e == stop)
        return;
    OutlineScanEdge s;
    s.Load(*e);
    s.lastRow = chain.endRow;
    s.id = chain.id;
    s.direction = chain.direction;
    s.next = e + 1;
    s.stop = stop;
    if (y > e->topRow)
        s.SetRow(y); // started above the scan
    m_s->active.push_back(s);
}

void COutlineScan::PrepareChangedRow(int y) {
    const size_t before = m_s->active.size();
    if (y >= m_nextEvent) {
        std::vector<OutlineStartNode>& starts = m_s->starts;
        while (m_nextStart < starts.size() && starts[m_nextStart].startRow <= y) {
            const OutlineStartNode& node = starts[m_nextStart++];
            if (node.endRow > y)
                Activate(node, y);
        }
        for (size_t i = 0; i < m_s->activeContours; ++i) {
            OutlineScanStorage::Contour& c = *m_s->contours[i];
            while (c.cursor < c.chains.size() && c.chains[c.cursor].topRow <= y)
                AddChain(c, c.chains[c.cursor++], y);
        }
        FindNextEvent();
    }
    const bool changed = m_first || m_changed || m_s->active.size() != before;
    const bool switched = m_switched;
    m_first = m_changed = m_switched = false;
    m_row = y;
    m_appendedFrom = before;
    if (changed)
        Repair();
    else if (switched)
        RepairIfMoved();
    m_appendedFrom = SIZE_MAX;
    if (m_params.orient && Flagged(y) && !AllOriented()) {
        if (!m_raster.CheckOrientation(m_s->active, y))
            FlagRow(y + 1);
    }
}

void COutlineScan::FindNextEvent() {
    int64_t next = INT64_MAX;
    for (const OutlineScanEdge& e : m_s->active)
        next = std::min<int64_t>(next, e.lastRow);
    for (size_t i = 0; i < m_s->activeContours; ++i) {
        const OutlineScanStorage::Contour& c = *m_s->contours[i];
        next = std::min<int64_t>(next, c.endRow);
        if (c.cursor < c.chains.size())
            next = std::min<int64_t>(next, c.chains[c.cursor].topRow);
    }
    if (m_nextStart < m_s->starts.size())
        next = std::min<int64_t>(next, m_s->starts[m_nextStart].startRow);
    m_nextEvent = next;
}

bool COutlineScan::SortActive() {
    // Insertion sort: stable, and linear on the nearly ordered list that
    // one row leaves for the next. Many chains coming on one row (a long
    // line of text reaching its tops) are sorted apart and merged in,
    // which gives the same order without walking the list once for each.
    std::vector<OutlineScanEdge>& a = m_s->active;
    uint64_t comparisons = 0;
    const auto less = [&](const OutlineScanEdge& x, const OutlineScanEdge& y) {
        ++comparisons;
        return ScanEdgeLess(x, y, m_row);
    };
    constexpr size_t kMergeFrom = 16;
    const size_t appended = std::min(m_appendedFrom, a.size());
    const size_t insertEnd = a.size() - appended >= kMergeFrom ? appended : a.size();
    bool moved = false;
    for (size_t i = 1; i < insertEnd; ++i) {
        if (!less(a[i], a[i - 1]))
            continue;
        moved = true;
        const OutlineScanEdge e = a[i];
        size_t j = i;
        do {
            a[j] = a[j - 1];
            --j;
        } while (j > 0 && less(e, a[j - 1]));
        a[j] = e;
    }
    if (insertEnd < a.size()) {
        const auto middle = a.begin() + std::ptrdiff_t(insertEnd);
        if (!std::is_sorted(middle, a.end(), less)) {
            moved = true;
            std::stable_sort(middle, a.end(), less);
        }
        if (insertEnd > 0 && less(*middle, *(middle - 1))) {
            moved = true;
            std::inplace_merge(a.begin(), middle, a.end(), less);
        }
    }
    AddOutlineScanComparisons(comparisons);
    return moved;
}

void COutlineScan::PairFill(const std::vector<int>& order) {
    // Each edge not yet paired takes the first later unpaired edge of the
    // other direction, else the next later unpaired edge. One cursor per
    // direction makes this one pass.
    const std::vector<OutlineScanEdge>& a = m_s->active;
    std::vector<uint8_t>& paired = m_s->paired;
    const size_t n = order.size();
    paired.assign(n, 0);
    size_t cursor[2] = {0, 0};
    auto next = [&](int direction, size_t after) -> size_t {
        size_t& c = cursor[direction];
        while (c < n && (c <= after || paired[c] || a[size_t(order[c])].direction != direction))
            ++c;
        return c;
    };
    for (size_t i = 0; i < n; ++i) {
        if (paired[i])
            continue;
        const int direction = a[size_t(order[i])].direction;
        size_t j = next(1 - direction, i);
        if (j >= n)
            j = next(direction, i);
        if (j >= n) {
            m_neighbours = false;
            break;
        }
        paired[i] = paired[j] = 1;
        m_neighbours &= j == i + 1 && a[size_t(order[j])].direction != direction;
        m_s->pairs.push_back({order[i], order[j]});
    }
}

void COutlineScan::Repair() {
    m_s->pairs.clear();
    ++m_pairing;
    if (!m_params.pair)
        return;
    SortActive();
    PairSorted();
}

void COutlineScan::RepairIfMoved() {
    // The same chains in the same order pair the same way.
    if (m_params.pair && SortActive())
        PairSorted();
}

void COutlineScan::PairSorted() {
    m_s->pairs.clear();
    ++m_pairing;
    const std::vector<OutlineScanEdge>& a = m_s->active;
    const bool faces = m_params.depth > 0;
    if (!faces && a.size() % 2 == 0) {
        // Mostly every two neighbours run in opposite directions: then the
        // fill pairing takes each edge with the next, and needs no order.
        bool alternate = true;
        for (size_t i = 0; i < a.size() && alternate; i += 2)
            alternate = a[i].direction != a[i + 1].direction;
        if (alternate) {
            m_neighbours = true;
            for (size_t i = 0; i < a.size(); i += 2)
                m_s->pairs.push_back({int(i), int(i + 1)});
            return;
        }
    }
    std::vector<int>& order = m_s->order;
    std::vector<int>& face = m_s->face;
    order.clear();
    face.clear();
    for (size_t i = 0; i < a.size(); ++i) {
        if (faces && a[i].id >= 0)
            face.push_back(int(i));
        else
            order.push_back(int(i));
    }
    m_neighbours = face.empty();
    PairFill(order);
    if (face.empty())
        return;
    // Face edges pair within their id, in x order; a face that crosses the
    // row an odd number of times leaves its last edge out.
    std::stable_sort(face.begin(), face.end(),
                     [&a](int x, int y) { return a[size_t(x)].id < a[size_t(y)].id; });
    for (size_t i = 0; i + 1 < face.size();) {
        if (a[size_t(face[i])].id == a[size_t(face[i + 1])].id) {
            m_s->pairs.push_back({face[i], face[i + 1]});
            i += 2;
        } else {
            ++i;
        }
    }
}

int COutlineScan::QuietFlaggedRows(int y, int limit) const {
    int64_t n = std::min<int64_t>(limit, m_nextEvent - y);
    for (int64_t k = 1; k < n; ++k)
        if (Flagged(int(y + k))) {
            n = k;
            break;
        }
    return int(std::max<int64_t>(n, 1));
}

void COutlineScan::Skip(int y, int n) {
    const int target = y + n;
    m_row = target;
    for (OutlineScanEdge& e : m_s->active) {
        int row = y;
        while (row < target) {
            const int k = std::min(target, e.endRow) - row;
            e.Advance(row, k);
            row += k;
            if (row == e.endRow && e.next != e.stop)
                e.Load(*e.next++);
            else if (row == e.endRow)
                break;
        }
    }
}

void COutlineScan::RetireEnded(int y) {
    std::vector<OutlineScanEdge>& a = m_s->active;
    size_t w = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].lastRow > y)
            a[w++] = a[i];
    if (w != a.size()) {
        a.resize(w);
        m_changed = true;
    }
    std::vector<std::unique_ptr<OutlineScanStorage::Contour>>& pool = m_s->contours;
    for (size_t i = 0; i < m_s->activeContours;) {
        if (pool[i]->endRow <= y) {
            std::swap(pool[i], pool[m_s->activeContours - 1]);
            --m_s->activeContours;
        } else {
            ++i;
        }
    }
}
