// The three renderers of the outline rasteriser over the shared scan.
//
// Box renderer. On one edge row a span F .. G (rounded sample columns)
// gives pixel a = F / 16 the samples F .. min(G, 16a + 15) counted as
// last - first, pixel b = G / 16 the samples max(F, 16b) .. G counted the
// same way, and every pixel strictly between them 16; spans that share a
// sample unite first. So a pixel's count is the length of the union of the
// spans inside it, read as a closed interval of length 15, except that a
// pixel lying strictly inside one span counts 16.
//
// The counts are kept per column as (area, cover): a column's value is its
// area plus the sum of the covers of all columns up to and including it.
// A span that crosses pixel borders then adds -(f + 1) to the area and 16
// to the cover of its first column (f = F & 15), and g to the area and -16
// to the cover of its last column (g = G & 15); inside one pixel it adds
// G - F. Each end of a span is one independent update, which lets a
// stretch of rows without events be summed per edge.
#include "outline_raster.h"
#include "outline_raster_p.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

using namespace outline;

namespace {

// Largest mask side the renderers take: 16 samples per pixel must stay
// inside the coordinate limit.
constexpr int kMaxMaskSide = 1 << 24;

bool MaskUsable(const CByteMask& mask) {
    return mask.HasData() && mask.width > 0 && mask.height > 0 && mask.width <= kMaxMaskSide &&
           mask.height <= kMaxMaskSide;
}

using Span = std::pair<int32_t, int32_t>; // first and last sample column

void SortSpans(std::vector<Span>& spans) {
    for (size_t i = 1; i < spans.size(); ++i) {
        const Span s = spans[i];
        size_t j = i;
        while (j > 0 && spans[j - 1].first > s.first) {
            spans[j] = spans[j - 1];
            --j;
        }
        spans[j] = s;
    }
}

// Calls fn(first, last, begin, end) for every group of spans that share
// samples, in order of their first sample: the union runs first .. last
// and holds spans[begin .. end).
template <class Fn> void ForEachCluster(std::vector<Span>& spans, const Fn& fn) {
    SortSpans(spans);
    const size_t n = spans.size();
    for (size_t i = 0; i < n;) {
        int32_t last = spans[i].second;
        size_t j = i + 1;
        while (j < n && spans[j].first <= last) {
            last = std::max(last, spans[j].second);
            ++j;
        }
        fn(spans[i].first, last, i, j);
        i = j;
    }
}

// Area and cover of one band of 16 edge rows, columns -1 .. W (the two
// outer columns take what lies left and right of the mask).
class CBoxBand {
public:
    // The arrays are all zero between bands; they only grow.
    CBoxBand(int width, OutlineScanStorage& s)
        : m_width(width), m_area(s.area), m_cover(s.cover), m_touched(s.touched),
          m_words(s.touchedWords) {
        m_words.clear();
        const size_t columns = size_t(width) + 2;
        if (m_area.size() < columns) {
            m_area.resize(columns, 0);
            m_cover.resize(columns, 0);
        }
        if (m_touched.size() < (columns + 63) / 64)
            m_touched.resize((columns + 63) / 64, 0);
    }

    // The left or right ends of a pair's spans over n rows.
    void SpanEnd(const ChainRows& c, int n, bool left);
    // A span inside one pixel counts G - F, one more than its two ends add.
    void SamePixel(const ChainRows& l, const ChainRows& r, int n);
    // One row of spans that may overlap or cross.
    void Row(std::vector<Span>& spans);
    // Writes the band's columns from the smallest first to the largest last
    // pixel of its spans, then clears it.
    void Flush(uint8_t* row);

private:
    int32_t& Area(int c) { return m_area[size_t(c + 1)]; }
    int32_t& Cover(int c) { return m_cover[size_t(c + 1)]; }
    void Touch(int c) {
        const unsigned i = unsigned(c + 1);
        uint64_t& word = m_touched[i >> 6];
        if (word == 0)
            m_words.push_back(i >> 6);
        word |= uint64_t(1) << (i & 63);
    }
    void TouchRange(int c0, int c1) {
        for (int c = c0; c <= c1; ++c)
            Touch(c);
    }
    void Range(int a, int b) {
        m_min = std::min(m_min, a);
        m_max = std::max(m_max, b);
    }
    // Short gaps are cheaper written in place than through memset.
    static void Fill(uint8_t* at, uint8_t v, int count) {
        if (count > 16) {
            std::memset(at, v, size_t(count));
            return;
        }
        for (int i = 0; i < count; ++i)
            at[i] = v;
    }
    static uint8_t Value(int v) {
        v = std::clamp(v, 0, 256);
        return uint8_t(v > 127 ? v - 1 : v);
    }

    int m_width;
    std::vector<int32_t>& m_area;
    std::vector<int32_t>& m_cover;
    std::vector<uint64_t>& m_touched;
    // The words of m_touched that have a bit set, in the order first set.
    std::vector<uint32_t>& m_words;
    int m_min = INT_MAX;
    int m_max = INT_MIN;
};

void CBoxBand::SpanEnd(const ChainRows& c, int n, bool left) {
    // Per row a left end adds -(f + 1) to its column's area and 16 to its
    // cover, a right end f and -16.
    const int sign = left ? -1 : 1, extra = left ? -1 : 0;
    auto add = [&](int col, int fractions, int rows) {
        Area(col) += sign * fractions + extra * rows;
        Cover(col) -= sign * 16 * rows;
    };
    const int c0 = c.low >> 4, c1 = c.high >> 4;
    Range(left ? c0 : INT_MAX, left ? INT_MIN : c1);
    if (c0 == c1) {
        add(c0, c.fractions, n);
        Touch(c0);
        return;
    }
    // Rows in one column are summed first: adding to the same cell row by
    // row would wait on the store before.
    int col = c.x[0] >> 4, fractions = 0, rows = 0;
    for (int j = 0; j < n; ++j) {
        const int here = c.x[j] >> 4;
        if (here != col) {
            add(col, fractions, rows);
            col = here;
            fractions = rows = 0;
        }
        fractions += c.x[j] & 15;
        ++rows;
    }
    add(col, fractions, rows);
    TouchRange(c0, c1);
}

void CBoxBand::SamePixel(const ChainRows& l, const ChainRows& r, int n) {
    const int l0 = l.low >> 4, l1 = l.high >> 4, r0 = r.low >> 4, r1 = r.high >> 4;
    if (l1 < r0)
        return;
    if (l0 == l1 && r0 == r1) {
        Area(l0) += n;
        return;
    }
    for (int j = 0; j < n; ++j) {
        const int c = l.x[j] >> 4;
        if (c == r.x[j] >> 4)
            Area(c) += 1;
    }
}

void CBoxBand::Row(std::vector<Span>& spans) {
    ForEachCluster(spans, [&](int32_t fc, int32_t gc, size_t i, size_t j) {
        const int a = fc >> 4, b = gc >> 4;
        Range(a, b);
        if (a == b) {
            Area(a) += gc - fc;
            Touch(a);
            return;
        }
        Area(a) += 15 - (fc & 15);
        Area(b) += gc & 15;
        Touch(a);
        Touch(a + 1);
        Touch(b);
        if (j == i + 1) {
            Cover(a + 1) += 16;
            Cover(b) -= 16;
            return;
        }
        // Several spans sharing samples: the pixels between the cluster's
        // ends count 15, and 16 where one span alone runs past both borders.
        Cover(a + 1) += 15;
        Cover(b) -= 15;
        int low = INT_MIN, high = INT_MIN;
        auto flush = [&] {
            if (low == INT_MIN)
                return;
            Cover(low) += 1;
            Cover(high + 1) -= 1;
            Touch(low);
            Touch(high + 1);
        };
        for (size_t k = i; k < j; ++k) {
            const int l = (spans[k].first >> 4) + 1, r = (spans[k].second >> 4) - 1;
            if (l > r)
                continue;
            if (low != INT_MIN && l <= high + 1) {
                high = std::max(high, r);
                continue;
            }
            flush();
            low = l;
            high = r;
        }
        flush();
    });
}

void CBoxBand::Flush(uint8_t* row) {
    // Only the words with touched columns are visited: wide bands are mostly
    // runs of one value between them.
    std::sort(m_words.begin(), m_words.end());
    const int lo = std::max(m_min, 0), hi = std::min(m_max, m_width - 1);
    if (m_min <= m_max && lo <= hi) {
        int run = Cover(-1);
        int p = lo;
        for (const uint32_t w : m_words) {
            uint64_t bits = m_touched[w];
            while (bits) {
                const int c = int(w * 64 + unsigned(__builtin_ctzll(bits))) - 1;
                bits &= bits - 1;
                if (c < lo || c > hi)
                    continue;
                if (c > p)
                    Fill(row + p, Value(run), c - p);
                run += Cover(c);
                row[c] = Value(Area(c) + run);
                p = c + 1;
            }
        }
        if (p <= hi)
            Fill(row + p, Value(run), hi - p + 1);
    }
    for (const uint32_t w : m_words) {
        uint64_t bits = m_touched[w];
        while (bits) {
            const unsigned i = w * 64 + unsigned(__builtin_ctzll(bits));
            bits &= bits - 1;
            m_area[i] = 0;
            m_cover[i] = 0;
        }
        m_touched[w] = 0;
    }
    m_words.clear();
    m_min = INT_MAX;
    m_max = INT_MIN;
}

// Spans of the active pairs on the current row, each ordered, with their
// ends clamped to [low, high].
void RowSpans(COutlineScan& scan, int32_t low, int32_t high, std::vector<Span>& spans) {
    spans.clear();
    const std::vector<OutlineScanEdge>& active = scan.Active();
    for (const auto& [a, b] : scan.Pairs()) {
        int32_t f = std::clamp(active[size_t(a)].X(), low, high);
        int32_t g = std::clamp(active[size_t(b)].X(), low, high);
        if (f > g)
            std::swap(f, g);
        spans.push_back({f, g});
    }
}

// Rounded x of rows y .. y + rows - 1 of the chain's current edge into
// out, moving the edge on by those rows; returns their sum.
int64_t RowsOfEdge(OutlineScanEdge& c, int y, int rows, int32_t* out) {
    int64_t sum = 0;
    if (c.Tall()) {
        for (int k = 0; k < rows; ++k) {
            out[k] = c.XAt(y + k);
            sum += out[k];
        }
        c.Anchor(y + rows);
        return sum;
    }
    int64_t fx = c.fx;
    const int64_t slope = c.slope;
    for (int k = 0; k < rows; ++k) {
        out[k] = int32_t(fx >> 32);
        sum += out[k];
        fx += slope;
    }
    c.fx = fx;
    return sum;
}

// Rows y .. y + n - 1 of one band, during which no chain comes or goes.
// Every chain's rounded x is listed first; where the pairs keep apart on
// every row, each span end adds up on its own. Otherwise the rows are
// scanned again one by one.
void BoxStretch(COutlineScan& scan, CBoxBand& band, int y, int n, int32_t high) {
    OutlineScanStorage& s = scan.Storage();
    std::vector<OutlineScanEdge>& active = s.active;
    s.saved.assign(active.begin(), active.end());
    constexpr size_t kStride = 16;
    s.xs.resize(active.size() * kStride);
    s.rows.resize(active.size());
    bool switchedInside = false, switchedLast = false;
    for (size_t e = 0; e < active.size(); ++e) {
        OutlineScanEdge& c = active[e];
        int32_t* out = &s.xs[e * kStride];
        int32_t low = c.X(), top = low;
        int64_t sum = 0;
        int j = 0;
        while (true) {
            // One edge at a time; its x runs one way, so its first and last
            // rows bound it. The stepping state sits in locals, which the
            // stores to out cannot alias.
            const int m = std::min(n, c.endRow - y);
            low = std::min(low, c.X());
            top = std::max(top, c.X());
            const int first = j;
            sum += RowsOfEdge(c, y + first, m - first, out + first);
            j = m;
            low = std::min(low, out[j - 1]);
            top = std::max(top, out[j - 1]);
            if (y + j != c.endRow || c.next == c.stop)
                break;
            c.Load(*c.next++);
            (j < n ? switchedInside : switchedLast) = true;
            if (j == n)
                break;
        }
        // The offsets within the pixel add up to this when the whole run
        // stays in one column, the only case that reads them.
        int32_t fractions = int32_t(sum - int64_t(16) * (low >> 4) * n);
        if (low < -1 || top > high) {
            // Outside the mask: -1 and 16 W stand for anything beyond.
            low = std::clamp(low, -1, high);
            top = std::clamp(top, -1, high);
            fractions = 0;
            for (int k = 0; k < n; ++k) {
                out[k] = std::clamp(out[k], -1, high);
                fractions += out[k] & 15;
            }
        }
        s.rows[e] = {out, low, top, fractions};
    }
    std::vector<std::pair<const ChainRows*, const ChainRows*>>& sides = s.sides;
    sides.clear();
    for (const auto& [a, b] : scan.Pairs()) {
        const ChainRows* l = &s.rows[size_t(a)];
        const ChainRows* r = &s.rows[size_t(b)];
        if (r->x[0] < l->x[0])
            std::swap(l, r);
        size_t j = sides.size();
        sides.push_back({l, r});
        while (j > 0 && sides[j - 1].first->x[0] > l->x[0]) {
            sides[j] = sides[j - 1];
            --j;
        }
        sides[j] = {l, r};
    }
    // Clean when on every row each pair runs left to right and ends before
    // the next pair starts, and, where a chain moves on to its next edge in
    // between (a point where the pairing is made again), the pairs are
    // neighbours that a new sort leaves together.
    bool clean = !switchedInside || scan.PairsAreNeighbours();
    for (size_t i = 0; i < sides.size() && clean; ++i) {
        const ChainRows& l = *sides[i].first;
        const ChainRows& r = *sides[i].second;
        if (l.high > r.low)
            for (int j = 0; j < n; ++j)
                clean &= l.x[j] <= r.x[j];
        if (i + 1 < sides.size()) {
            const ChainRows& next = *sides[i + 1].first;
            if (r.high >= next.low)
                for (int j = 0; j < n; ++j)
                    clean &= r.x[j] < next.x[j];
        }
    }
    if (clean) {
        for (const auto& [l, r] : sides) {
            band.SpanEnd(*l, n, true);
            band.SpanEnd(*r, n, false);
            band.SamePixel(*l, *r, n);
        }
        scan.SetSwitched(switchedLast);
        return;
    }
    active.assign(s.saved.begin(), s.saved.end());
    scan.ScanRows(y, n, [&](int) {
        RowSpans(scan, -1, high, s.spans);
        band.Row(s.spans);
    });
}

// The scan from its first row up to `end`: before each stretch limit(y)
// says how many rows may follow at most (and lets the renderer finish what
// lies before y), then stretch(y, n) renders n rows.
template <class Limit, class Stretch>
void DriveScan(COutlineScan& scan, int end, const Limit& limit, const Stretch& stretch) {
    int y = std::max(scan.FirstRow(), 0);
    while (y < end) {
        if (scan.Idle()) {
            const int next = scan.NextStartRow();
            if (next >= end)
                break;
            y = std::max(y, next);
        }
        const int rows = limit(y);
        scan.PrepareRow(y);
        const int n = scan.QuietRows(y, rows);
        stretch(y, n);
        y += n;
        scan.Retire(y);
    }
}

void RenderBox(COutlineScan& scan, uint8_t* bytes, int width, int height) {
    // Bands run while their rows lie below R - 16: mask rows 0 .. H - 2.
    const int end = 16 * (height - 1);
    if (std::max(scan.FirstRow(), 0) >= end)
        return;
    CBoxBand band(width, scan.Storage());
    const int32_t high = 16 * width;
    int current = std::max(scan.FirstRow(), 0) >> 4;
    DriveScan(
        scan, end,
        [&](int y) {
            if ((y >> 4) != current) {
                band.Flush(bytes + size_t(current) * size_t(width));
                current = y >> 4;
            }
            return (current + 1) * 16 - y;
        },
        [&](int y, int n) { BoxStretch(scan, band, y, n, high); });
    band.Flush(bytes + size_t(current) * size_t(width));
}

// ---------------------------------------------------------------------------
// Disc renderer. Mask row r sums disc row f over edge row 16r - 8 + f, and
// pixel p weighs samples 16p - 8 .. 16p + 7 by the disc's columns: the
// filter sits on the pixel's top-left corner. Row 0 only sees edge rows
// 0 .. 7, through disc rows 0 .. 7.

struct DiscBand {
    std::vector<int32_t> value;
    std::vector<int32_t> cover;
    int first = INT_MAX; // smallest a and largest b + 1 of the spans
    int last = INT_MIN;

    // Columns -1 .. W + 1: a span's first pixel can lie one past the mask
    // and must still count for the written range.
    explicit DiscBand(int width) : value(size_t(width) + 3, 0), cover(size_t(width) + 3, 0) {}
    bool Empty() const { return first > last; }
};

int DiscBandOf(int y) {
    return y < 8 ? 0 : (y + 8) >> 4;
}
int DiscBandEnd(int band) {
    return band == 0 ? 8 : 16 * band + 8;
}
int DiscRowInBand(int y) {
    return y < 8 ? y : (y + 8) & 15;
}

void DiscRow(const DiscTables& t, int i, std::vector<Span>& spans, DiscBand& band) {
    ForEachCluster(spans, [&](int32_t fc, int32_t gc, size_t, size_t) {
        const int pl = (fc + 8) >> 4, pr = (gc + 8) >> 4;
        band.first = std::min(band.first, pl - 1);
        band.last = std::max(band.last, pr);
        const int cl = fc - 16 * pl + 8, cr = gc - 16 * pr + 8;
        if (pl == pr) {
            band.value[size_t(pl + 1)] += t.spanSum[i][cl][cr];
            return;
        }
        band.value[size_t(pl + 1)] += t.spanSum[i][cl][15];
        band.value[size_t(pr + 1)] += t.spanSum[i][0][cr];
        if (pr > pl + 1) {
            band.cover[size_t(pl + 2)] += t.rowTotal[i];
            band.cover[size_t(pr + 1)] -= t.rowTotal[i];
        }
    });
}

// Writes the band that fed mask row `row` over the columns of it and of the
// band after it, then clears it.
void DiscWrite(DiscBand& band, const DiscBand& next, uint8_t* row, int width) {
    const int lo = std::max(std::min(band.first, next.first), 0);
    const int hi = std::min(std::max(band.last, next.last), width - 1);
    int run = 0;
    for (int p = lo; p <= hi; ++p) {
        run += band.cover[size_t(p + 1)];
        const int v = (band.value[size_t(p + 1)] + run) >> 1;
        row[p] = uint8_t(v >= 256 ? 255 : v > 127 ? v - 1 : std::max(v, 0));
    }
    if (!band.Empty()) {
        const size_t from = size_t(std::max(band.first + 1, 0));
        const size_t to = std::min(size_t(std::max(band.last + 2, 0)), band.value.size());
        std::fill(band.value.begin() + ptrdiff_t(from), band.value.begin() + ptrdiff_t(to), 0);
        std::fill(band.cover.begin() + ptrdiff_t(from), band.cover.begin() + ptrdiff_t(to), 0);
    }
    band.first = INT_MAX;
    band.last = INT_MIN;
}

void RenderDisc(COutlineScan& scan, uint8_t* bytes, int width, int height) {
    const int end = 16 * (height - 1);
    const DiscTables& tables = GetDiscTables();
    DiscBand previous(width), current(width);
    std::vector<Span> spans;
    int band = DiscBandOf(std::max(scan.FirstRow(), 0));
    // The band that ends here is complete: the one before it goes out.
    auto complete = [&] {
        if (band >= 1)
            DiscWrite(previous, current, bytes + size_t(band - 1) * size_t(width), width);
        std::swap(previous, current);
        ++band;
    };
    DriveScan(
        scan, end,
        [&](int y) {
            while (DiscBandEnd(band) <= y && !(previous.Empty() && current.Empty()))
                complete();
            band = std::max(band, DiscBandOf(y));
            return DiscBandEnd(band) - y;
        },
        [&](int y, int n) {
            scan.ScanRows(y, n, [&](int row) {
                RowSpans(scan, -9, 16 * width + 8, spans);
                DiscRow(tables, DiscRowInBand(row), spans, current);
            });
        });
    while (DiscBandEnd(band) <= end && !(previous.Empty() && current.Empty()))
        complete();
}

// ---------------------------------------------------------------------------
// Aliased renderer: one sample row per pixel row.

void RenderRows(COutlineScan& scan, uint8_t* bytes, int width, int height) {
    std::vector<Span> spans;
    DriveScan(
        scan, height, [&](int y) { return height - y; },
        [&](int y, int n) {
            scan.ScanRows(y, n, [&](int rowIndex) {
                RowSpans(scan, -1, width, spans);
                uint8_t* row = bytes + size_t(rowIndex) * size_t(width);
                for (const Span& s : spans) {
                    const int f = std::max(s.first, 0), g = std::min(s.second, width - 1);
                    if (f <= g)
                        std::memset(row + f, 255, size_t(g - f + 1));
                }
            });
        });
}

// Scan parameters of a render: offset and depth in pixels times the units
// per pixel, truncated; the angle in whole degrees for the builders.
OutlineScanParams MakeParams(const COutlineRaster& raster, int rows, double unitsPerPixel,
                             float offset, float depth, float angle, int orient) {
    OutlineScanParams p;
    p.rows = rows;
    const double off = std::isfinite(offset) ? double(offset) * unitsPerPixel : 0.0;
    const double d = std::isfinite(depth) ? double(depth) * unitsPerPixel : 0.0;
    p.offset = int(std::clamp(off, -kMaxWidth, kMaxWidth));
    p.depth = int(std::clamp(d, -kMaxWidth, kMaxWidth));
    // Whole turns dropped first: the truncation stays the same modulo 360.
    const double a = std::isfinite(angle) ? std::fmod(double(angle), 360.0) : 0.0;
    p.angle = int(a);
    // The start table reaches as far as the sweep does, whether measured
    // from the exact angle or from the whole degrees the faces use.
    const int extent =
        SaturateInt(std::sin(a * 0.017453292) * std::clamp(d, -kMaxWidth, kMaxWidth) + 0.5);
    const int faces =
        p.depth > 0 ? SaturateInt(p.depth * std::sin(p.angle * 0.017453292) + 0.5) : 0;
    p.extentLow = std::min(extent, faces);
    p.extentHigh = std::max(extent, faces);
    p.orient = orient != 0 && raster.OrientedCount() == 0;
    return p;
}

} // namespace

void COutlineRaster::RenderAntialiased(CByteMask& mask, int mode, float offset, float depth,
                                       float angle, int orient) {
    SetBounds(0, 0, mask.width, mask.height);
    if (m_contours.empty() || !MaskUsable(mask))
        return;
    float grown = std::isfinite(offset) ? offset : 0.0f;
    if (mode == 0)
        grown += 0.3f;
    if (grown > 0)
        OrientContours();
    COutlineScan scan(*this,
                      MakeParams(*this, 16 * mask.height, 16.0, grown, depth, angle, orient));
    RenderBox(scan, mask.Data(), mask.width, mask.height);
    if (mode == 2)
        SharpenMask(mask.Data(), mask.width, mask.height);
}

void COutlineRaster::RenderSmooth(CByteMask& mask, float offset, float depth, float angle,
                                  int orient) {
    SetBounds(0, 0, mask.width, mask.height);
    if (m_contours.empty() || !MaskUsable(mask))
        return;
    if (offset > 0)
        OrientContours();
    COutlineScan scan(*this,
                      MakeParams(*this, 16 * mask.height, 16.0, offset, depth, angle, orient));
    RenderDisc(scan, mask.Data(), mask.width, mask.height);
}

void COutlineRaster::RenderAliased(CByteMask& mask, float offset, float depth, float angle,
                                   int orient) {
    if (m_contours.empty() || !MaskUsable(mask))
        return;
    COutlineScan scan(*this, MakeParams(*this, mask.height, 1.0, offset, depth, angle, orient));
    RenderRows(scan, mask.Data(), mask.width, mask.height);
}
