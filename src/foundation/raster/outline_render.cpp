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
#include "foundation/geometry/angles.h"
#include "foundation/raster/outline_raster.h"
#include "foundation/raster/outline_raster_p.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// outer columns take what lies left and right of the mask), and a bit per
// column that either of them was written.
class CBoxBand {
public:
    // The arrays are all zero between bands; they only grow.
    CBoxBand(int width, OutlineScanStorage& s)
        : m_width(width), m_narrow(width <= kNarrow), m_area(s.area), m_cover(s.cover),
          m_touched(s.touched), m_words(s.touchedWords) {
        // Room for whole groups of 8 columns past the last.
        const size_t columns = size_t(width) + 2 + 8;
        if (m_area.size() < columns) {
            m_area.resize(columns, 0);
            m_cover.resize(columns, 0);
        }
        if (m_touched.size() < (columns + 63) / 64)
            m_touched.resize((columns + 63) / 64, 0);
        if (m_words.size() < (m_touched.size() + 63) / 64)
            m_words.resize((m_touched.size() + 63) / 64, 0);
    }

    // The ends of spans that keep apart: per row a left end at sample x
    // adds -(x & 15) - 1 to its column's area and 16 to its cover, a right
    // end x & 15 and -16; in general sign (x & 15) + extra and -16 sign,
    // which also takes either off again.
    struct End {
        int sign;
        int extra;
    };
    static constexpr End kLeft{-1, -1}, kRight{1, 0};
    static End Reverse(End e) { return {-e.sign, -e.extra}; }
    // One end over `rows` rows of stepped x, starting at fx.
    // Always inlined: a stretch adds five or six pieces, and the call cost
    // more than most pieces' work.
    [[gnu::always_inline]] inline void StepEnd(int64_t fx, int64_t slope, int rows, End end);
    // One end over listed rows.
    void ListedEnd(const int32_t* xs, int rows, End end);
    // A span inside one pixel counts G - F, one more than its two ends add.
    void SamePixel(int column, int rows) { Area(column) += rows; }
    // The columns of a stretch's left ends start the band's written range,
    // those of its right ends close it.
    void Range(int a, int b) {
        m_min = std::min(m_min, a);
        m_max = std::max(m_max, b);
    }
    // One row of spans that may overlap or cross.
    void Row(std::vector<Span>& spans);
    // Writes the band's columns from the smallest first to the largest last
    // pixel of its spans, then clears it.
    void Flush(uint8_t* row);

private:
    // Masks at most kNarrow columns wide are written column by column,
    // eight at a time, without looking for the columns spans ended in;
    // wider ones so where a band's columns are at most kDense.
    static constexpr int kNarrow = 96;
    static constexpr int kDense = 32;

    int32_t& Area(int c) { return m_area[size_t(c + 1)]; }
    int32_t& Cover(int c) { return m_cover[size_t(c + 1)]; }
    void Touch(int c) {
        if (m_narrow)
            return;
        const unsigned i = unsigned(c + 1);
        m_touched[i >> 6] |= uint64_t(1) << (i & 63);
        m_words[i >> 12] |= uint64_t(1) << ((i >> 6) & 63);
    }
    void TouchRange(int c0, int c1) {
        if (m_narrow)
            return;
        unsigned i = unsigned(c0 + 1);
        const unsigned last = unsigned(c1 + 1);
        while (true) {
            // The bits i .. min(last, end of i's word) at once.
            const unsigned end = std::min(last, i | 63);
            const uint64_t high =
                end % 64 == 63 ? ~uint64_t(0) : (uint64_t(1) << (end % 64 + 1)) - 1;
            m_touched[i >> 6] |= high & ~((uint64_t(1) << (i % 64)) - 1);
            m_words[i >> 12] |= uint64_t(1) << ((i >> 6) & 63);
            if (end == last)
                return;
            i = end + 1;
        }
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

    void FlushDense(uint8_t* row, int lo, int hi, int run);

    int m_width;
    bool m_narrow; // no column bits kept
    std::vector<int32_t>& m_area;
    std::vector<int32_t>& m_cover;
    std::vector<uint64_t>& m_touched;
    // A bit per word of m_touched that may have bits set.
    std::vector<uint64_t>& m_words;
    int m_min = INT_MAX;
    int m_max = INT_MIN;
};

inline void CBoxBand::StepEnd(int64_t fx, int64_t slope, int rows, End end) {
    const int32_t xa = int32_t(fx >> 32), xb = int32_t((fx + (rows - 1) * slope) >> 32);
    const int ca = xa >> 4, cb = xb >> 4;
    if (ca == cb) {
        // All rows in one column: their offsets within the pixel are the sum
        // of their x less 16 column a row.
        int64_t sum = int64_t(xa) * rows;
        if (xa != xb) {
            sum = 0;
            for (int k = 0; k < rows; ++k, fx += slope)
                sum += fx >> 32;
        }
        const int32_t offsets = int32_t(sum - int64_t(16) * ca * rows);
        Area(ca) += end.sign * offsets + end.extra * rows;
        Cover(ca) -= end.sign * 16 * rows;
        Touch(ca);
        return;
    }
    if (slope >= int64_t(16) << 32 || slope <= -(int64_t(16) << 32)) {
        // A column or more a row: no two rows share a cell.
        for (int k = 0; k < rows; ++k, fx += slope) {
            const int32_t x = int32_t(fx >> 32);
            Area(x >> 4) += end.sign * (x & 15) + end.extra;
            Cover(x >> 4) -= end.sign * 16;
        }
    } else {
        // Less than a column a row: the rows in one column are summed first,
        // as in ListedEnd, adding to the same cell row by row would wait on
        // the store before. Their offsets are the sum of their x less 16
        // column a row; x reaches 2^28, so the sum is kept in 64 bits.
        int col = ca, count = 0;
        int64_t sum = 0;
        for (int k = 0; k < rows; ++k, fx += slope) {
            const int32_t x = int32_t(fx >> 32);
            if (x >> 4 != col) {
                Area(col) +=
                    end.sign * int32_t(sum - int64_t(16) * col * count) + end.extra * count;
                Cover(col) -= end.sign * 16 * count;
                col = x >> 4;
                sum = count = 0;
            }
            sum += x;
            ++count;
        }
        Area(col) += end.sign * int32_t(sum - int64_t(16) * col * count) + end.extra * count;
        Cover(col) -= end.sign * 16 * count;
    }
    TouchRange(std::min(ca, cb), std::max(ca, cb));
}

void CBoxBand::ListedEnd(const int32_t* xs, int rows, End end) {
    const int sign = end.sign, extra = end.extra;
    int low = INT_MAX, high = INT_MIN;
    // Rows in one column are summed first: adding to the same cell row by
    // row would wait on the store before.
    int col = xs[0] >> 4, offsets = 0, count = 0;
    for (int j = 0; j < rows; ++j) {
        const int here = xs[j] >> 4;
        if (here != col) {
            Area(col) += sign * offsets + extra * count;
            Cover(col) -= sign * 16 * count;
            low = std::min(low, col);
            high = std::max(high, col);
            col = here;
            offsets = count = 0;
        }
        offsets += xs[j] & 15;
        ++count;
    }
    Area(col) += sign * offsets + extra * count;
    Cover(col) -= sign * 16 * count;
    TouchRange(std::min(low, col), std::max(high, col));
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

void CBoxBand::FlushDense(uint8_t* row, int lo, int hi, int run) {
    int32_t* area = &Area(lo);
    int32_t* cover = &Cover(lo);
    int c = lo;
#if defined(__SSE2__)
    // Eight columns at a time: the running cover is a prefix sum within
    // each group of four, the value is saturated to 16 bits, clamped to
    // 0 .. 256, less one above 127, and packed into bytes.
    __m128i carry = _mm_set1_epi32(run);
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
    const __m128i half = _mm_set1_epi16(127);
    auto prefix = [](__m128i v) {
        v = _mm_add_epi32(v, _mm_slli_si128(v, 4));
        return _mm_add_epi32(v, _mm_slli_si128(v, 8));
    };
    // The bytes of the eight columns at av, cv, which are cleared.
    auto group = [&](int32_t* av, int32_t* cv) {
        __m128i a = _mm_add_epi32(prefix(_mm_loadu_si128(reinterpret_cast<__m128i*>(cv))), carry);
        carry = _mm_shuffle_epi32(a, 0xff);
        __m128i b =
            _mm_add_epi32(prefix(_mm_loadu_si128(reinterpret_cast<__m128i*>(cv + 4))), carry);
        carry = _mm_shuffle_epi32(b, 0xff);
        a = _mm_add_epi32(a, _mm_loadu_si128(reinterpret_cast<__m128i*>(av)));
        b = _mm_add_epi32(b, _mm_loadu_si128(reinterpret_cast<__m128i*>(av + 4)));
        // Cleared on the way: two calls of memset cost more on a glyph's
        // few columns.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cv), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cv + 4), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(av), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(av + 4), zero);
        __m128i v = _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(a, b), zero), full);
        v = _mm_add_epi16(v, _mm_cmpgt_epi16(v, half));
        return _mm_packus_epi16(v, v);
    };
    for (; c + 7 <= hi; c += 8, area += 8, cover += 8, row += 8)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(row), group(area, cover));
    if (c <= hi && m_width >= 8) {
        // The last columns as a whole group: the arrays have room for it
        // and hold nothing past the band's last column that needs keeping,
        // and the bytes past hi are put back as they were. Bands end above
        // the mask's last row, so with eight columns or more the eight
        // bytes from any column of the row lie inside the mask.
        static constexpr uint8_t kKeep[16] = {0,   0,   0,   0,   0,   0,   0,   0,
                                              255, 255, 255, 255, 255, 255, 255, 255};
        const __m128i keep =
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kKeep + 8 - (hi - c + 1)));
        __m128i* const at = reinterpret_cast<__m128i*>(row);
        const __m128i v = group(area, cover);
        _mm_storel_epi64(
            at, _mm_or_si128(_mm_andnot_si128(keep, v), _mm_and_si128(keep, _mm_loadl_epi64(at))));
        return;
    }
    run = _mm_cvtsi128_si32(carry);
#endif
    for (; c <= hi; ++c, ++area, ++cover, ++row) {
        run += *cover;
        *row = Value(*area + run);
        *area = *cover = 0;
    }
}

void CBoxBand::Flush(uint8_t* row) {
    if (m_min > m_max)
        return;
    if (m_narrow || m_max - m_min <= kDense) {
        const int lo = std::max(m_min, 0), hi = std::min(m_max, m_width - 1);
        // Everything written lies in m_min .. m_max; the columns lo .. hi
        // are cleared as they are written, the outer ones (-1 and W) here.
        if (lo <= hi) {
            FlushDense(row + lo, lo, hi, Cover(-1));
            for (int c = m_min; c < lo; ++c)
                Area(c) = Cover(c) = 0;
            for (int c = hi + 1; c <= m_max; ++c)
                Area(c) = Cover(c) = 0;
        } else {
            for (int c = m_min; c <= m_max; ++c)
                Area(c) = Cover(c) = 0;
        }
        if (!m_narrow)
            for (unsigned w = unsigned(m_min + 1) >> 6; w <= unsigned(m_max + 1) >> 6; ++w)
                m_touched[w] = 0;
        m_min = INT_MAX;
        m_max = INT_MIN;
        return;
    }
    // Every written column lies in m_min .. m_max; only the words with bits
    // set there are visited, wide bands being mostly runs of one value, and
    // they are found through their own bits. Words past the range that come
    // along hold no value (pieces taken off again may leave bits there).
    const unsigned firstWord = unsigned(m_min + 1) >> 6, lastWord = unsigned(m_max + 1) >> 6;
    const int lo = std::max(m_min, 0), hi = std::min(m_max, m_width - 1);
    int run = Cover(-1);
    int p = lo;
    for (unsigned g = firstWord >> 6; g <= lastWord >> 6; ++g) {
        uint64_t words = m_words[g];
        m_words[g] = 0;
        while (words) {
            const unsigned w = g * 64 + unsigned(__builtin_ctzll(words));
            words &= words - 1;
            uint64_t bits = m_touched[w];
            m_touched[w] = 0;
            while (bits) {
                const unsigned i = w * 64 + unsigned(__builtin_ctzll(bits));
                bits &= bits - 1;
                const int c = int(i) - 1;
                if (c >= lo && c <= hi) {
                    if (c > p)
                        Fill(row + p, Value(run), c - p);
                    run += Cover(c);
                    row[c] = Value(Area(c) + run);
                    p = c + 1;
                }
                m_area[i] = 0;
                m_cover[i] = 0;
            }
        }
    }
    if (p <= hi)
        Fill(row + p, Value(run), hi - p + 1);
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

// Rows y .. y + n - 1 of one band, during which no chain comes or goes.
// Every chain is stepped through the stretch edge by edge, and each of its
// pieces (its rows on one edge) adds its span end to the band at once, on
// the hope that the pairs keep apart on every row, as they nearly always
// do. When they do not, the same pieces are taken off again, the chains go
// back to where they stood and the rows are scanned again one by one.
class CBoxStretch {
public:
    CBoxStretch(COutlineScan& scan, CBoxBand& band, int32_t high)
        : m_scan(scan), m_s(scan.Storage()), m_band(band), m_high(high) {}
    void Run(int y, int n);

private:
    using End = CBoxBand::End;
    // The pairs as sides, after the pairing changed.
    void TakePairs();
    // Steps the chain through the stretch; with kAdds its pieces add as the
    // end says.
    template <bool kAdds> void Walk(size_t e, End end);
    // The chain's rounded x on every row of the stretch, clamped.
    const int32_t* Rows(size_t e);
    bool Clean();
    bool ApartOnEveryRow(size_t a, size_t b, bool touching);
    void SamePixel(size_t l, size_t r);
    void Restore(size_t e);

    COutlineScan& m_scan;
    OutlineScanStorage& m_s;
    CBoxBand& m_band;
    int32_t m_high; // 16 W: -1 and 16 W stand for anything beyond the mask
    uint32_t m_pairing = 0;
    bool m_paired = false;
    int m_y = 0;
    int m_n = 0;
    bool m_switchedInside = false;
    bool m_switchedLast = false;
};

void CBoxStretch::TakePairs() {
    m_pairing = m_scan.Pairing();
    m_paired = true;
    const size_t count = m_s.active.size();
    if (m_s.stretchChains.size() < count)
        m_s.stretchChains.resize(count);
    if (m_s.xs.size() < 16 * (count + 1))
        m_s.xs.resize(16 * (count + 1));
    std::vector<std::array<int32_t, 3>>& sides = m_s.sides;
    sides.clear();
    m_s.unpaired.clear();
    const std::vector<std::pair<int, int>>& pairs = m_scan.Pairs();
    // No chain is in two pairs: when they hold twice as many as there are
    // chains, every chain has its pair.
    if (2 * pairs.size() == count) {
        for (const auto& [l, r] : pairs)
            sides.push_back({l, r, 0});
        return;
    }
    std::vector<uint8_t>& used = m_s.paired;
    used.assign(count, 0);
    for (const auto& [l, r] : pairs) {
        sides.push_back({l, r, 0});
        used[size_t(l)] = used[size_t(r)] = 1;
    }
    for (size_t e = 0; e < count; ++e)
        if (!used[e])
            m_s.unpaired.push_back(int32_t(e));
}

template <bool kAdds> void CBoxStretch::Walk(size_t e, End end) {
    OutlineScanEdge& c = m_s.active[e];
    StretchChain& sc = m_s.stretchChains[e];
    sc.fx = c.fx;
    sc.next = c.next;
    const int y = m_y, n = m_n;
    int32_t low = INT32_MAX, high = INT32_MIN;
    int j = 0;
    while (true) {
        const int rows = std::min(n, c.endRow - y) - j;
        if (!c.Tall()) {
            const int32_t xa = c.X(), xb = int32_t((c.fx + (rows - 1) * c.slope) >> 32);
            const int32_t a = std::min(xa, xb), b = std::max(xa, xb);
            low = std::min(low, a);
            high = std::max(high, b);
            if (a >= -1 && b <= m_high) {
                if (kAdds)
                    m_band.StepEnd(c.fx, c.slope, rows, end);
            } else {
                // Outside the mask: clamped row by row.
                int32_t* xs = &m_s.xs[0];
                int64_t fx = c.fx;
                for (int k = 0; k < rows; ++k, fx += c.slope)
                    xs[k] = std::clamp(int32_t(fx >> 32), -1, m_high);
                if (kAdds)
                    m_band.ListedEnd(xs, rows, end);
            }
            c.fx += rows * c.slope;
        } else {
            int32_t* xs = &m_s.xs[0];
            for (int k = 0; k < rows; ++k) {
                const int32_t x = c.XAt(y + j + k);
                low = std::min(low, x);
                high = std::max(high, x);
                xs[k] = std::clamp(x, -1, m_high);
            }
            if (kAdds)
                m_band.ListedEnd(xs, rows, end);
            c.Anchor(y + j + rows);
        }
        j += rows;
        if (y + j != c.endRow || c.next == c.stop)
            break;
        c.Load(*c.next++);
        (j < n ? m_switchedInside : m_switchedLast) = true;
        if (j == n)
            break;
    }
    sc.low = std::clamp(low, -1, m_high);
    sc.high = std::clamp(high, -1, m_high);
    sc.xs = nullptr;
}

void CBoxStretch::Restore(size_t e) {
    OutlineScanEdge& c = m_s.active[e];
    const StretchChain& sc = m_s.stretchChains[e];
    if (c.next != sc.next) {
        c.next = sc.next;
        c.Load(*(sc.next - 1));
    }
    c.fx = sc.fx;
}

const int32_t* CBoxStretch::Rows(size_t e) {
    StretchChain& sc = m_s.stretchChains[e];
    if (sc.xs)
        return sc.xs;
    // Stepped again from where the chain stood, on a copy.
    OutlineScanEdge c = m_s.active[e];
    if (c.next != sc.next) {
        c.next = sc.next;
        c.Load(*(sc.next - 1));
    }
    c.fx = sc.fx;
    int32_t* out = &m_s.xs[16 * (e + 1)];
    for (int j = 0; j < m_n; ++j) {
        out[j] = std::clamp(c.Tall() ? c.XAt(m_y + j) : c.X(), -1, m_high);
        c.StepTo(m_y + j + 1);
    }
    sc.xs = out;
    return out;
}

bool CBoxStretch::ApartOnEveryRow(size_t a, size_t b, bool touching) {
    // a left of b on every row: a's x at most b's (touching allowed), or
    // below it.
    const int32_t* ax = Rows(a);
    const int32_t* bx = Rows(b);
    for (int j = 0; j < m_n; ++j)
        if (touching ? ax[j] > bx[j] : ax[j] >= bx[j])
            return false;
    return true;
}

bool CBoxStretch::Clean() {
    // Clean when on every row each pair runs left to right and ends before
    // the next pair starts, and, where a chain moves on to its next edge in
    // between (a point where the pairing is made again), the pairs are
    // neighbours that a new sort leaves together.
    if (m_switchedInside && !m_scan.PairsAreNeighbours())
        return false;
    const std::vector<std::array<int32_t, 3>>& sides = m_s.sides;
    const std::vector<StretchChain>& chains = m_s.stretchChains;
    for (size_t i = 0; i < sides.size(); ++i) {
        const size_t l = size_t(sides[i][0]), r = size_t(sides[i][1]);
        if (chains[l].high > chains[r].low && !ApartOnEveryRow(l, r, true))
            return false;
        if (i + 1 < sides.size()) {
            const size_t next = size_t(sides[i + 1][0]);
            if (chains[r].high >= chains[next].low && !ApartOnEveryRow(r, next, false))
                return false;
        }
    }
    return true;
}

void CBoxStretch::SamePixel(size_t l, size_t r) {
    const StretchChain& lc = m_s.stretchChains[l];
    const StretchChain& rc = m_s.stretchChains[r];
    const int l0 = lc.low >> 4, l1 = lc.high >> 4, r0 = rc.low >> 4, r1 = rc.high >> 4;
    if (l1 < r0)
        return;
    if (l0 == l1 && r0 == r1) {
        m_band.SamePixel(l0, m_n);
        return;
    }
    const int32_t* lx = Rows(l);
    const int32_t* rx = Rows(r);
    for (int j = 0; j < m_n; ++j)
        if (lx[j] >> 4 == rx[j] >> 4)
            m_band.SamePixel(lx[j] >> 4, 1);
}

void CBoxStretch::Run(int y, int n) {
    m_y = y;
    m_n = n;
    m_switchedInside = m_switchedLast = false;
    if (!m_paired || m_scan.Pairing() != m_pairing)
        TakePairs();
    std::vector<OutlineScanEdge>& active = m_s.active;
    // Each pair's left and right chain by their x on the first row, in
    // order of the left: the pairs come so from the pairing, but chains may
    // have crossed since.
    std::vector<std::array<int32_t, 3>>& sides = m_s.sides;
    bool sorted = true;
    int32_t before = INT32_MIN;
    for (std::array<int32_t, 3>& side : sides) {
        int32_t xl = active[size_t(side[0])].X(), xr = active[size_t(side[1])].X();
        if (xr < xl) {
            std::swap(side[0], side[1]);
            std::swap(xl, xr);
        }
        side[2] = xl;
        sorted &= xl >= before;
        before = xl;
    }
    if (!sorted)
        std::stable_sort(sides.begin(), sides.end(),
                         [](const std::array<int32_t, 3>& a, const std::array<int32_t, 3>& b) {
                             return a[2] < b[2];
                         });
    for (const std::array<int32_t, 3>& side : sides) {
        Walk<true>(size_t(side[0]), CBoxBand::kLeft);
        Walk<true>(size_t(side[1]), CBoxBand::kRight);
    }
    for (const int32_t e : m_s.unpaired)
        Walk<false>(size_t(e), CBoxBand::kLeft);
    if (Clean()) {
        int low = INT_MAX, high = INT_MIN;
        for (const std::array<int32_t, 3>& side : sides) {
            low = std::min(low, m_s.stretchChains[size_t(side[0])].low >> 4);
            high = std::max(high, m_s.stretchChains[size_t(side[1])].high >> 4);
            SamePixel(size_t(side[0]), size_t(side[1]));
        }
        if (!sides.empty())
            m_band.Range(low, high);
        m_scan.SetSwitched(m_switchedLast);
        return;
    }
    // Every piece taken off again, and back to where every chain stood.
    for (const std::array<int32_t, 3>& side : sides) {
        for (int k = 0; k < 2; ++k) {
            const size_t e = size_t(side[size_t(k)]);
            Restore(e);
            Walk<true>(e, CBoxBand::Reverse(k == 0 ? CBoxBand::kLeft : CBoxBand::kRight));
        }
    }
    for (size_t e = 0; e < active.size(); ++e)
        Restore(e);
    m_scan.ScanRows(y, n, [&](int) {
        RowSpans(m_scan, -1, m_high, m_s.spans);
        m_band.Row(m_s.spans);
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
    CBoxStretch stretch(scan, band, 16 * width);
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
        [&](int y, int n) { stretch.Run(y, n); });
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
        SaturateInt(std::sin(a * kDegToRadDouble) * std::clamp(d, -kMaxWidth, kMaxWidth) + 0.5);
    const int faces =
        p.depth > 0 ? SaturateInt(p.depth * std::sin(p.angle * kDegToRadDouble) + 0.5) : 0;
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
