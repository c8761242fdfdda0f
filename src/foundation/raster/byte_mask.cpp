#include "foundation/raster/byte_mask.h"

#include "foundation/io/archive.h"
#include "foundation/io/work_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

std::unique_ptr<uint8_t[]> AllocateBytes(size_t count) {
    if (count == 0)
        return nullptr;
    return std::unique_ptr<uint8_t[]>(new uint8_t[count]);
}

} // namespace

CByteMask::CByteMask(int32_t w, int32_t h) {
    Allocate(w, h, 0);
}

CByteMask::CByteMask(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t) {
    Allocate(r - l, b - t, 0);
}

CByteMask::CByteMask(const CByteMask& other)
    : left(other.left), top(other.top), width(other.width), height(other.height) {
    if (other.m_data) {
        m_data = AllocateBytes(ByteCount());
        if (m_data)
            std::memcpy(m_data.get(), other.m_data.get(), ByteCount());
    }
}

CByteMask& CByteMask::operator=(const CByteMask& other) {
    if (this != &other) {
        CByteMask copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void CByteMask::Allocate(int32_t w, int32_t h, uint8_t fill) {
    width = std::max(w, 0);
    height = std::max(h, 0);
    m_data = AllocateBytes(ByteCount());
    if (m_data)
        std::memset(m_data.get(), fill, ByteCount());
}

void CByteMask::Fill(uint8_t value) {
    if (m_data)
        std::memset(m_data.get(), value, ByteCount());
}

void CByteMask::CopyTo(CByteMask& other) const {
    if (m_data && other.m_data && other.ByteCount() >= ByteCount())
        std::memcpy(other.m_data.get(), m_data.get(), ByteCount());
}

void CByteMask::CopyFrom(const CByteMask& other) {
    other.CopyTo(*this);
}

void CByteMask::CopyRectTo(int x, int y, CByteMask& target) const {
    if (!m_data || !target.m_data || x < 0 || y < 0)
        return;
    const int rows = std::min(target.height, height - y);
    const int bytes = std::min(target.width, width - x);
    for (int j = 0; j < rows && bytes > 0; ++j)
        std::memcpy(target.m_data.get() + size_t(j) * target.width,
                    m_data.get() + size_t(y + j) * width + x, size_t(bytes));
}

void CByteMask::PasteInto(int x, int y, CByteMask& target) const {
    if (!m_data || !target.m_data)
        return;
    const int x0 = std::max(0, -x), y0 = std::max(0, -y);
    const int x1 = std::min(width, target.width - x), y1 = std::min(height, target.height - y);
    for (int j = y0; j < y1 && x1 > x0; ++j)
        std::memcpy(target.m_data.get() + size_t(y + j) * target.width + (x + x0),
                    m_data.get() + size_t(j) * width + x0, size_t(x1 - x0));
}

void CByteMask::AddScaled(const CByteMask& other, float factor) {
    if (!m_data || !other.m_data)
        return;
    const size_t n = std::min(ByteCount(), other.ByteCount());
    uint8_t* d = m_data.get();
    const uint8_t* s = other.m_data.get();
    for (size_t i = 0; i < n; ++i)
        d[i] = uint8_t(int(d[i]) + int(factor * float(s[i])));
}

void CByteMask::Invert() {
    uint8_t* d = m_data.get();
    for (size_t i = 0, n = d ? ByteCount() : 0; i < n; ++i)
        d[i] = uint8_t(255 - d[i]);
}

void CByteMask::Subtract(const CByteMask& other) {
    if (!m_data || !other.m_data)
        return;
    const size_t n = std::min(ByteCount(), other.ByteCount());
    uint8_t* d = m_data.get();
    const uint8_t* s = other.m_data.get();
    for (size_t i = 0; i < n; ++i)
        if (d[i] >= s[i])
            d[i] = uint8_t(d[i] - s[i]);
}

void CByteMask::And(const CByteMask& other) {
    if (!m_data || !other.m_data)
        return;
    const size_t n = std::min(ByteCount(), other.ByteCount());
    uint8_t* d = m_data.get();
    const uint8_t* s = other.m_data.get();
    for (size_t i = 0; i < n; ++i)
        d[i] &= s[i];
}

void CByteMask::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << left << top << width << height;
        if (m_data)
            ar.Write(m_data.get(), ByteCount());
        else if (ByteCount() != 0)
            ar.Fail("mask without data");
        return;
    }
    m_data.reset();
    int32_t l = 0, t = 0, w = 0, h = 0;
    ar >> l >> t >> w >> h;
    // Sizes are checked against the bytes left before allocating.
    if (ar.IsBad() || w < 0 || h < 0 || !ar.CheckCount(int64_t(w) * int64_t(h), 1, "mask bytes")) {
        ar.Fail("mask " + std::to_string(w) + " x " + std::to_string(h) + " does not fit the data");
        left = top = width = height = 0;
        return;
    }
    left = l;
    top = t;
    width = w;
    height = h;
    m_data = AllocateBytes(ByteCount());
    if (m_data)
        ar.Read(m_data.get(), ByteCount());
    if (ar.IsBad()) {
        m_data.reset();
        width = height = 0;
    }
}

// --- byte maps --------------------------------------------------------------

size_t CopyBytes(uint8_t* destination, const uint8_t* source, CByteSize size) {
    const size_t n = size.width > 0 && size.height > 0 ? size_t(size.width) * size.height : 0;
    if (n)
        std::memcpy(destination, source, n);
    return n;
}

void ShiftCopyBytes(uint8_t* destination, const uint8_t* source, CByteSize size,
                    CByteOffset offset) {
    if (std::abs(offset.dx) > size.width || std::abs(offset.dy) > size.height)
        return;
    const int x0 = std::max(0, -offset.dx), x1 = std::min(size.width, size.width - offset.dx);
    const int y0 = std::max(0, -offset.dy), y1 = std::min(size.height, size.height - offset.dy);
    if (x1 <= x0)
        return;
    for (int y = y0; y < y1; ++y)
        std::memmove(destination + size_t(y + offset.dy) * size.width + (x0 + offset.dx),
                     source + size_t(y) * size.width + x0, size_t(x1 - x0));
}

void PlaceBytes(uint8_t* destination, CByteSize dsize, const uint8_t* source, CByteSize ssize,
                CByteOffset offset) {
    if (offset.dx == 0 && offset.dy == 0 && dsize.width == ssize.width &&
        dsize.height == ssize.height) {
        CopyBytes(destination, source, dsize);
        return;
    }
    if (dsize.width <= 0 || dsize.height <= 0)
        return;
    std::memset(destination, 0, size_t(dsize.width) * dsize.height);
    const int x0 = std::max(0, -offset.dx), x1 = std::min(ssize.width, dsize.width - offset.dx);
    const int y0 = std::max(0, -offset.dy), y1 = std::min(ssize.height, dsize.height - offset.dy);
    if (x1 <= x0)
        return;
    for (int y = y0; y < y1; ++y)
        std::memcpy(destination + size_t(y + offset.dy) * dsize.width + (x0 + offset.dx),
                    source + size_t(y) * ssize.width + x0, size_t(x1 - x0));
}

int BuildGaussianKernel(int* weights, int radius) {
    const int s = (14 * radius + 48) * (14 * radius + 48) / 961;
    double w[33];
    for (int i = 0; i <= 32; ++i)
        w[i] = std::exp(-double(i * i) / s) / std::sqrt(std::numbers::pi * s);
    double sumAll = 0.0, sumTail = 0.0;
    for (int i = 0; i <= 32; ++i)
        sumAll += w[i];
    for (int i = 1; i <= 32; ++i)
        sumTail += w[i];
    // The total of the 2-D kernel: the centre plus four quadrants.
    const double total = w[0] * w[0] + 4.0 * sumTail * sumAll;
    for (int i = 0; i <= 32; ++i) {
        weights[i] = int(w[i] * total * 256.0);
        if (weights[i] == 0)
            return i;
    }
    return 33;
}

namespace {

std::atomic<bool> g_baseInstructionsOnly{false};
std::atomic<bool> g_no512BitVectors{false};

// The kernel length ConvolveSeparable uses on a row of this width.
int ClampedLength(int width, int length) {
    return 2 * width < length ? width / 2 : length;
}

// What one call needs between its passes, kept per thread so that a blur in
// steady state allocates nothing. Vectors only grow.
struct CBlurScratch {
    std::vector<uint8_t> paddedRow;
    std::vector<uint16_t> narrow;
    std::vector<int32_t> wide;
    std::vector<uint64_t> rowTotals;  // the byte total of every source row in a window
    std::vector<int32_t> nonzeroRows; // prefix counts of nonzero rows of a window
    std::vector<int32_t> taps;        // the weight of every offset, left to right
    std::vector<uint8_t> edges;       // source rows around the boundaries of bands
    std::vector<uint16_t> columnSums; // the 16-bit second pass's sums, high then low bytes
    std::vector<int32_t> stepAt;      // the offsets where the kernel changes weight
    std::vector<uint16_t> stepWeight; // and by how much, modulo 2^16
};

CBlurScratch& Scratch() {
    thread_local CBlurScratch scratch;
    return scratch;
}

template <class T> T* Reserve(std::vector<T>& v, size_t n) {
    if (v.size() < n)
        v.resize(n);
    return v.data();
}

// No row of a picture, nor the row before one.
constexpr int kNoRow = std::numeric_limits<int>::min();

// One convolution shared by the bands that work it, each with its own
// window of the first pass's rows.
struct CConvolveJob {
    uint8_t* bytes;
    int width;
    int height;
    const int32_t* tap; // the weight of every offset, left to right
    int last;
    void* mid = nullptr; // rows midFirst .. of the first pass
    int midFirst = 0;
    int32_t* nonzero = nullptr; // prefix counts from midFirst of mid rows of a nonzero source
    // The 16-bit second pass may sum row y from row y - 1's sums: these plus
    // the kernel's steps, the weight at each offset less the one at the
    // offset after it (steps zero: every row is summed whole).
    const int32_t* stepAt = nullptr;
    const uint16_t* stepWeight = nullptr;
    int steps = 0;
    uint16_t* high = nullptr; // per column, the sums over the high bytes of mid
    uint16_t* low = nullptr;  // and over the low bytes
    int sumsRow = kNoRow;     // the row high and low hold, or kNoRow
    // With the wider instructions, a short kernel whose neighbouring taps
    // pair into signed bytes: 255 times each pair's total fits 15 bits.
    bool tapPairs = false;
    // The 16-bit passes with 512-bit vectors, and the tap pairs' with the
    // multiply-adds of 16-bit pairs into 32-bit sums.
    bool vectors512 = false;
    bool pairs512 = false;
};

// The convolution of ConvolveSeparable as two gathers, each a sum over the
// taps of whole rows so that the inner loops vectorise. The taps reach
// last - 1 pixels before the target and last pixels after it, both clipped
// at the picture's edges (zeros beyond them). Integer sums do not depend on
// their order, so this gives exactly the bytes of a scatter of every source
// byte through the kernel. Mid holds the first pass: 16 bits when the
// kernel's total keeps every sum below 2^16, which halves the memory the
// second pass reads. Rows are independent in each pass, so any split into
// bands gives the same bytes; a sum taken from the one before is exact as
// well, since the 16-bit sums wrap modulo 2^16 and every true sum fits.
// The 16-bit passes work lanes pixels at a time in GCC's and Clang's own
// vectors, one register wide (16 bytes for the base instructions, 32 for
// the wider ones), so that one source serves both whatever the optimiser's
// cost model decides.
template <class T, int lanes> using Vector [[gnu::vector_size(sizeof(T) * lanes)]] = T;

// Through a reference: a function returning a 256-bit vector would change
// the calling convention with the base instructions.
template <class V, class T> [[gnu::always_inline]] inline void LoadVector(V& v, const T* at) {
    std::memcpy(&v, at, sizeof v);
}

// Every lane of v replaced by the sum of the lanes up to it, in log2(lanes)
// shifted additions.
template <class V, size_t... lane>
[[gnu::always_inline]] inline void AddPrefixes(V& v, std::index_sequence<lane...>) {
    constexpr size_t lanes = sizeof...(lane);
    const V zero = {};
    // Lane i of the shuffle of (zero, v) is v[i - shift], or zero below shift.
    if constexpr (lanes > 1)
        v += __builtin_shufflevector(zero, v, (lane >= 1 ? lanes + lane - 1 : 0)...);
    if constexpr (lanes > 2)
        v += __builtin_shufflevector(zero, v, (lane >= 2 ? lanes + lane - 2 : 0)...);
    if constexpr (lanes > 4)
        v += __builtin_shufflevector(zero, v, (lane >= 4 ? lanes + lane - 4 : 0)...);
    if constexpr (lanes > 8)
        v += __builtin_shufflevector(zero, v, (lane >= 8 ? lanes + lane - 8 : 0)...);
    if constexpr (lanes > 16)
        v += __builtin_shufflevector(zero, v, (lane >= 16 ? lanes + lane - 16 : 0)...);
    static_assert(lanes <= 32);
}

// The byte total of a row, lanes bytes at a time.
template <int lanes> [[gnu::always_inline]] inline uint64_t RowTotal(const uint8_t* row, size_t w) {
    using Bytes = Vector<uint8_t, lanes>;
    using Sums = Vector<uint16_t, lanes>;
    uint64_t total = 0;
    size_t x = 0;
    // 257 blocks of 255 still fit 16 bits.
    constexpr size_t kBlocks = 256;
    while (x + lanes <= w) {
        Sums sums = {};
        for (size_t b = 0; b < kBlocks && x + lanes <= w; ++b, x += lanes) {
            Bytes in;
            std::memcpy(&in, row + x, sizeof in);
            sums += __builtin_convertvector(in, Sums);
        }
        for (int lane = 0; lane < lanes; ++lane)
            total += sums[lane];
    }
    for (; x < w; ++x)
        total += row[x];
    return total;
}

// The first pass of one source row into out; returns the row's byte total.
// padded holds w + taps bytes whose first last - 1 and final last are zero.
template <class Mid, int lanes>
[[gnu::always_inline]] inline uint64_t HorizontalRow(const CConvolveJob& job, const uint8_t* row,
                                                     uint8_t* padded, Mid* out) {
    const size_t w = size_t(job.width);
    const int taps = 2 * job.last; // offsets -(last - 1) .. last
    const int32_t* tap = job.tap;
    const uint64_t rowTotal = RowTotal<lanes>(row, w);
    if (rowTotal == 0) {
        std::fill(out, out + w, Mid(0));
        return 0;
    }
    // padded[x + last - 1] is row[x].
    std::memcpy(padded + job.last - 1, row, w);
    size_t x = 0;
    if constexpr (std::is_same_v<Mid, uint16_t>) {
        // The padded row holds taps - 1 bytes beyond the last block's
        // end, which is all the taps read.
        using Bytes = Vector<uint8_t, lanes>;
        using Sums = Vector<uint16_t, lanes>;
        Sums carry = {}; // the block before's last value in every lane
        for (; x + lanes <= w; x += lanes) {
            Sums sum = {};
            if (job.steps > 0 && x > 0) {
                // Each value is the one before plus the steps over the
                // bytes they fall on: exact modulo 2^16, as the values fit.
                for (int s = 0; s < job.steps; ++s) {
                    Bytes in;
                    std::memcpy(&in, padded + (x - 1) + size_t(job.last + job.stepAt[s]),
                                sizeof in);
                    sum += job.stepWeight[s] * __builtin_convertvector(in, Sums);
                }
                AddPrefixes(sum, std::make_index_sequence<lanes>());
                sum += carry;
            } else {
                for (int t = 0; t < taps; ++t) {
                    Bytes in;
                    std::memcpy(&in, padded + x + size_t(t), sizeof in);
                    sum += uint16_t(tap[t]) * __builtin_convertvector(in, Sums);
                }
            }
            std::memcpy(out + x, &sum, sizeof sum);
            carry = Sums{} + sum[lanes - 1];
        }
    }
    for (; x < w; ++x) {
        Mid sum = 0;
        for (int t = 0; t < taps; ++t)
            sum = Mid(sum + Mid(Mid(tap[t]) * Mid(padded[x + size_t(t)])));
        out[x] = sum;
    }
    return rowTotal;
}

// A sum of the second pass as a byte: sums from 0xff0000 up give 255.
uint8_t SumToByte(int32_t sum) {
    return sum >= 0xff0001 ? uint8_t(255) : uint8_t(sum >> 16);
}

// Row y of the second pass's output, or null after clearing it when every
// source row its kernel covers is zero.
uint8_t* OutputRow(const CConvolveJob& job, int y) {
    const size_t w = size_t(job.width);
    uint8_t* row = job.bytes + size_t(y) * w;
    const int from = std::max(y - (job.last - 1), 0), to = std::min(y + job.last, job.height - 1);
    if (job.nonzero[to + 1 - job.midFirst] != job.nonzero[from - job.midFirst])
        return row;
    std::memset(row, 0, w);
    return nullptr;
}

// The 32-bit second pass over rows y0 .. y1 - 1; returns their byte total.
uint64_t VerticalRowsWide(const CConvolveJob& job, int y0, int y1) {
    const size_t w = size_t(job.width);
    const int last = job.last, height = job.height;
    const int32_t* mid = static_cast<const int32_t*>(job.mid);
    uint64_t total = 0;
    for (int y = y0; y < y1; ++y) {
        uint8_t* row = OutputRow(job, y);
        if (!row)
            continue;
        const int from = std::max(y - (last - 1), 0), to = std::min(y + last, height - 1);
        const int32_t* k = job.tap + (from - y + last - 1);
        const int32_t* top = mid + size_t(from - job.midFirst) * w;
        const int rows = to - from + 1;
        for (size_t x = 0; x < w; ++x) {
            int32_t acc = 0;
            for (int r = 0; r < rows; ++r)
                acc += top[size_t(r) * w + x] * k[r];
            row[x] = SumToByte(acc);
            total += row[x];
        }
    }
    return total;
}

// The 16-bit second pass over rows y0 .. y1 - 1, lanes columns at a time;
// returns their byte total. A first-pass value m is split into its bytes,
// m = 256 h + l: the kernel's sums A over h and B over l stay below 2^16
// because the narrow kernel keeps 255 times its total there, and the 32-bit
// sum's (256 A + B) >> 16 is (A + (B >> 8)) >> 8, worked below without
// passing 16 bits. Offsets -j and j share a weight, so their rows are added
// before the multiply. With steps, A and B of row y are those of y - 1 plus
// the steps times their rows: exact modulo 2^16, as A and B fit.
// Reads run up to lanes - 1 values past a row's end, into the next row or
// the padding of the window and the sums; those lanes are never stored.
template <int lanes>
[[gnu::always_inline]] inline uint64_t VerticalRowsNarrow(CConvolveJob& job, int y0, int y1) {
    using Values = Vector<uint16_t, lanes>;
    using Bytes = Vector<uint8_t, lanes>;
    const size_t w = size_t(job.width);
    const int last = job.last, height = job.height;
    const auto midRow = [&](int y) {
        return static_cast<const uint16_t*>(job.mid) + size_t(y - job.midFirst) * w;
    };
    // Up to 33 weights: 31 pairs and 2 single rows, or 65 steps.
    const uint16_t* pairRows[2 * 32];
    uint16_t pairWeight[32];
    const uint16_t* singleRows[2 * 33];
    uint16_t singleWeight[2 * 33];
    uint64_t total = 0;
    for (int y = y0; y < y1; ++y) {
        uint8_t* row = OutputRow(job, y);
        if (!row)
            continue;
        const bool fromAbove = job.steps > 0 && job.sumsRow == y - 1;
        int pairs = 0, singles = 0;
        const auto single = [&](int r, int32_t weight) {
            singleRows[singles] = midRow(r);
            singleWeight[singles++] = uint16_t(weight);
        };
        if (fromAbove) {
            for (int s = 0; s < job.steps; ++s) {
                const int r = y + job.stepAt[s];
                if (r >= 0 && r < height)
                    single(r, job.stepWeight[s]);
            }
        } else if (y - (last - 1) >= 0 && y + last < height) {
            for (int j = 1; j < last; ++j) {
                pairRows[2 * pairs] = midRow(y - j);
                pairRows[2 * pairs + 1] = midRow(y + j);
                pairWeight[pairs++] = uint16_t(job.tap[last - 1 + j]);
            }
            single(y, job.tap[last - 1]);
            single(y + last, job.tap[2 * last - 1]);
        } else {
            const int from = std::max(y - (last - 1), 0), to = std::min(y + last, height - 1);
            for (int r = from; r <= to; ++r)
                single(r, job.tap[r - y + last - 1]);
        }
        for (size_t x = 0; x < w; x += lanes) {
            Values a = {}, b = {};
            if (fromAbove) {
                LoadVector(a, job.high + x);
                LoadVector(b, job.low + x);
            }
            for (int p = 0; p < pairs; ++p) {
                Values u, v;
                LoadVector(u, pairRows[2 * p] + x);
                LoadVector(v, pairRows[2 * p + 1] + x);
                a += pairWeight[p] * ((u >> 8) + (v >> 8));
                b += pairWeight[p] * ((u & 0xFF) + (v & 0xFF));
            }
            for (int i = 0; i < singles; ++i) {
                Values u;
                LoadVector(u, singleRows[i] + x);
                a += singleWeight[i] * (u >> 8);
                b += singleWeight[i] * (u & 0xFF);
            }
            if (job.steps > 0) {
                std::memcpy(job.high + x, &a, sizeof a);
                std::memcpy(job.low + x, &b, sizeof b);
            }
            // At most 256, reached only by sums from 2^24 up, which give 255.
            Values sum = (a >> 8) + (((a & 0xFF) + (b >> 8)) >> 8);
            sum -= sum >> 8;
            const Bytes bytes = __builtin_convertvector(sum, Bytes);
            std::memcpy(row + x, &bytes, std::min(w - x, size_t(lanes)));
        }
        if (job.steps > 0)
            job.sumsRow = y;
        total += RowTotal<lanes>(row, w);
    }
    return total;
}

// The rescaling table as a multiply: table[i] is min(255, i factor >> shift)
// for every i.
struct CScaleByMultiply {
    uint32_t factor;
    int shift;
};

// The factor that gives every entry of the table, if one does: each entry
// below 255 holds the factor to a range, each 255 to a floor. The factor
// stays below 2^24 so that 255 times it fits 32 bits; the largest entry
// below 255, t at i, bounds it by (t + 1) / i, at most 256, and so sets the
// shift, the finest that fits: 16 always does.
std::optional<CScaleByMultiply> TableAsMultiply(const uint8_t* table) {
    int below = 255;
    while (below > 0 && table[below] == 255)
        --below;
    if (table[0] != 0 || below == 0)
        return std::nullopt;
    const uint64_t limit = uint64_t(1) << 24;
    int shift = 24;
    while (shift > 16 && (uint64_t(table[below]) + 1) << shift > limit * uint64_t(below))
        --shift;
    uint64_t lowest = 0, highest = limit - 1;
    for (uint64_t i = 1; i < 256; ++i) {
        const uint64_t value = table[i];
        lowest = std::max(lowest, ((value << shift) + i - 1) / i);
        if (value < 255)
            highest = std::min(highest, (((value + 1) << shift) + i - 1) / i - 1);
    }
    if (lowest > highest)
        return std::nullopt;
    return CScaleByMultiply{uint32_t(lowest), shift};
}

#if defined(__x86_64__) && defined(__GNUC__)
#define QUORVANE_BLUR_AVX2 1
// The high halves of the 32-bit products of 16-bit lanes, which GCC's
// vectors do not spell.
[[gnu::always_inline]] inline void MultiplyHigh(Vector<uint16_t, 8>& v,
                                                const Vector<uint16_t, 8>& by) {
    v = Vector<uint16_t, 8>(_mm_mulhi_epu16(__m128i(v), __m128i(by)));
}
[[gnu::target("avx2")]] inline void MultiplyHigh(Vector<uint16_t, 16>& v,
                                                 const Vector<uint16_t, 16>& by) {
    v = Vector<uint16_t, 16>(_mm256_mulhi_epu16(__m256i(v), __m256i(by)));
}

// bytes[i] = table[bytes[i]] through the table's multiply, lanes bytes at a
// time: with factor = 2^16 high + low (high below 2^8), i factor >> 16 is
// i high + (i low >> 16), which fits 16 bits.
template <int lanes>
[[gnu::always_inline]] inline void ScaleBytes(uint8_t* bytes, size_t n, CScaleByMultiply scale) {
    using Bytes = Vector<uint8_t, lanes>;
    using Words = Vector<uint16_t, lanes>;
    const uint16_t high = uint16_t(scale.factor >> 16);
    const Words low = Words{} + uint16_t(scale.factor & 0xFFFF);
    const int shift = scale.shift - 16;
    size_t i = 0;
    for (; i + lanes <= n; i += lanes) {
        Bytes in;
        std::memcpy(&in, bytes + i, sizeof in);
        const Words x = __builtin_convertvector(in, Words);
        Words v = x;
        MultiplyHigh(v, low);
        v = (v + x * high) >> shift;
        const Words over = __builtin_convertvector(v > 255, Words);
        v = (v & ~over) | (over & 255);
        const Bytes out = __builtin_convertvector(v, Bytes);
        std::memcpy(bytes + i, &out, sizeof out);
    }
    for (; i < n; ++i)
        bytes[i] = uint8_t(std::min<uint32_t>(255, (bytes[i] * scale.factor) >> scale.shift));
}
#else
#define QUORVANE_BLUR_AVX2 0
#endif

// The three ways to convolve: 16-bit first pass with 256-bit vectors or
// with the base instructions, and the 32-bit one for any other kernel.
enum class EConvolveKind { NarrowAvx2, Narrow, Wide };

#if QUORVANE_BLUR_AVX2
// The same loops compiled for 256-bit vectors, taken when the processor has
// them: four to five times faster than the 128-bit base instructions.
[[gnu::target("avx2")]] uint64_t HorizontalRowNarrowAvx2(const CConvolveJob& job,
                                                         const uint8_t* row, uint8_t* padded,
                                                         uint16_t* out) {
    return HorizontalRow<uint16_t, 16>(job, row, padded, out);
}
// The first pass of a row two taps at a time: the bytes under taps 2k and
// 2k + 1 interleaved and multiplied by the pair's weights with one
// instruction that adds the two products. Each 256-bit interleave holds
// pixels 0-7 and 16-23 of 32 (or 8-15 and 24-31), put back in order at the
// store. The sums wrap modulo 2^16 like the plain loop's, and each pair's
// products stay below 2^15, where the instruction saturates.
[[gnu::target("avx2")]] uint64_t HorizontalRowPairsAvx2(const CConvolveJob& job, const uint8_t* row,
                                                        uint8_t* padded, uint16_t* out) {
    const size_t w = size_t(job.width);
    const int pairs = job.last; // taps / 2
    const uint64_t rowTotal = RowTotal<16>(row, w);
    if (rowTotal == 0) {
        std::fill(out, out + w, uint16_t(0));
        return 0;
    }
    std::memcpy(padded + job.last - 1, row, w);
    __m256i weight[32];
    for (int k = 0; k < pairs; ++k)
        weight[k] = _mm256_set1_epi16(int16_t(job.tap[2 * k] | (job.tap[2 * k + 1] << 8)));
    size_t x = 0;
    // The loads reach x + taps + 30, within the padded row.
    for (; x + 32 <= w; x += 32) {
        __m256i lo = _mm256_setzero_si256(), hi = _mm256_setzero_si256();
        for (int k = 0; k < pairs; ++k) {
            const uint8_t* at = padded + x + size_t(2 * k);
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
            lo = _mm256_add_epi16(lo, _mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), weight[k]));
            hi = _mm256_add_epi16(hi, _mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), weight[k]));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x + 16),
                            _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    for (; x < w; ++x) {
        uint16_t sum = 0;
        for (int t = 0; t < 2 * pairs; ++t)
            sum = uint16_t(sum + job.tap[t] * padded[x + size_t(t)]);
        out[x] = sum;
    }
    return rowTotal;
}
// The row pairs under the kernel for output row y in the tap pairs' second
// pass: the first-pass rows 2k and 2k + 1 and their weights, a row beyond
// the picture taken with weight zero (its partner stands in for it) and a
// pair wholly beyond left out. Returns the number of pairs.
struct CRowPairs {
    const uint16_t* first[32];
    const uint16_t* second[32];
    int weightFirst[32];
    int weightSecond[32];
};
inline int GatherRowPairs(const CConvolveJob& job, int y, CRowPairs& out) {
    const size_t w = size_t(job.width);
    const int last = job.last, height = job.height;
    const auto midRow = [&](int r) {
        return static_cast<const uint16_t*>(job.mid) + size_t(r - job.midFirst) * w;
    };
    int pairs = 0;
    for (int t = 0; t < 2 * last; t += 2) {
        const int r = y + t - (last - 1);
        const bool a = r >= 0 && r < height, b = r + 1 >= 0 && r + 1 < height;
        if (!a && !b)
            continue;
        out.first[pairs] = midRow(a ? r : r + 1);
        out.second[pairs] = midRow(b ? r + 1 : r);
        out.weightFirst[pairs] = a ? job.tap[t] : 0;
        out.weightSecond[pairs++] = b ? job.tap[t + 1] : 0;
    }
    return pairs;
}

// The second pass for the same kernels, two rows at a time: the bytes of
// the first-pass values of rows 2k and 2k + 1 under the kernel interleaved,
// so that one multiply-add gives a pair's sum over the low bytes in one
// 16-bit lane and over the high bytes, B and A, in the next. The 32-bit
// lane holding both is 2^16 A + B, from which 256 A + B, the full sum, is
// formed; packing to bytes with saturation gives 255 from 2^24 up. Rows
// beyond the picture are taken with weight zero, which keeps every pair
// within the limits of the kernel's own pairs.
[[gnu::target("avx2")]] uint64_t VerticalRowsPairsAvx2(const CConvolveJob& job, int y0, int y1) {
    const size_t w = size_t(job.width);
    CRowPairs rows;
    __m256i weight[32];
    const __m256i highBytes = _mm256_set1_epi32(int32_t(0xFFFFFF00));
    const __m256i lowHalf = _mm256_set1_epi32(0xFFFF);
    uint64_t total = 0;
    for (int y = y0; y < y1; ++y) {
        uint8_t* row = OutputRow(job, y);
        if (!row)
            continue;
        const int pairs = GatherRowPairs(job, y, rows);
        for (int p = 0; p < pairs; ++p)
            weight[p] =
                _mm256_set1_epi16(int16_t(rows.weightFirst[p] | (rows.weightSecond[p] << 8)));
        __m128i sums = _mm_setzero_si128(); // the row's byte total in two halves
        for (size_t x = 0; x < w; x += 16) {
            __m256i lo = _mm256_setzero_si256(), hi = _mm256_setzero_si256();
            for (int p = 0; p < pairs; ++p) {
                const __m256i u =
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows.first[p] + x));
                const __m256i v =
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows.second[p] + x));
                lo = _mm256_add_epi16(lo,
                                      _mm256_maddubs_epi16(_mm256_unpacklo_epi8(u, v), weight[p]));
                hi = _mm256_add_epi16(hi,
                                      _mm256_maddubs_epi16(_mm256_unpackhi_epi8(u, v), weight[p]));
            }
            // Pixels 0-3 and 8-11 in lo, 4-7 and 12-15 in hi.
            lo = _mm256_add_epi32(_mm256_and_si256(_mm256_srli_epi32(lo, 8), highBytes),
                                  _mm256_and_si256(lo, lowHalf));
            hi = _mm256_add_epi32(_mm256_and_si256(_mm256_srli_epi32(hi, 8), highBytes),
                                  _mm256_and_si256(hi, lowHalf));
            const __m256i words =
                _mm256_packus_epi32(_mm256_srli_epi32(lo, 16), _mm256_srli_epi32(hi, 16));
            const __m128i bytes = _mm256_castsi256_si128(
                _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08));
            if (x + 16 <= w) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), bytes);
                sums = _mm_add_epi64(sums, _mm_sad_epu8(bytes, _mm_setzero_si128()));
            } else {
                std::memcpy(row + x, &bytes, w - x);
                for (size_t i = x; i < w; ++i)
                    total += row[i];
            }
        }
        total += uint64_t(_mm_cvtsi128_si64(sums)) + uint64_t(_mm_extract_epi64(sums, 1));
    }
    return total;
}
[[gnu::target("avx2")]] uint64_t VerticalRowsNarrowAvx2(CConvolveJob& job, int y0, int y1) {
    return VerticalRowsNarrow<16>(job, y0, y1);
}
[[gnu::target("avx2")]] void ScaleBytesAvx2(uint8_t* bytes, size_t n, CScaleByMultiply scale) {
    ScaleBytes<16>(bytes, n, scale);
}

// The tap pairs' passes again with 512-bit vectors, twice the pixels a step.
#define QUORVANE_BLUR_512 "avx512f,avx512bw,avx512vl,avx2"
// Shifts and sums through GCC's vectors: some of the intrinsics that spell
// them start from an undefined register, which GCC 12 warns of.
using Words512 = Vector<uint32_t, 16>;
[[gnu::target(QUORVANE_BLUR_512)]] inline __m512i ShiftRight32(__m512i v, int bits) {
    return __m512i(Words512(v) >> bits);
}
[[gnu::target(QUORVANE_BLUR_512)]] inline uint64_t AddLanes64(__m512i v) {
    uint64_t lane[8];
    std::memcpy(lane, &v, sizeof lane);
    return lane[0] + lane[1] + lane[2] + lane[3] + lane[4] + lane[5] + lane[6] + lane[7];
}
// The tap pairs' first pass stores each value less 2^15 as a signed 16-bit
// number, the form the second pass multiplies.
constexpr uint16_t kSignedOffset = 0x8000;
[[gnu::target(QUORVANE_BLUR_512)]] uint64_t
HorizontalRowPairs512(const CConvolveJob& job, const uint8_t* row, uint8_t* padded, uint16_t* out) {
    const size_t w = size_t(job.width);
    const int pairs = job.last;
    uint64_t rowTotal = 0;
    {
        __m512i sums = _mm512_setzero_si512();
        size_t x = 0;
        for (; x + 64 <= w; x += 64)
            sums = _mm512_add_epi64(
                sums, _mm512_sad_epu8(_mm512_loadu_si512(row + x), _mm512_setzero_si512()));
        if (x < w) {
            const __mmask64 tail = (uint64_t(1) << (w - x)) - 1;
            sums = _mm512_add_epi64(sums, _mm512_sad_epu8(_mm512_maskz_loadu_epi8(tail, row + x),
                                                          _mm512_setzero_si512()));
        }
        rowTotal = AddLanes64(sums);
    }
    if (rowTotal == 0) {
        std::fill(out, out + w, kSignedOffset);
        return 0;
    }
    std::memcpy(padded + job.last - 1, row, w);
    const __m512i offset = _mm512_set1_epi16(int16_t(kSignedOffset));
    __m512i weight[32];
    for (int k = 0; k < pairs; ++k)
        weight[k] = _mm512_set1_epi16(int16_t(job.tap[2 * k] | (job.tap[2 * k + 1] << 8)));
    // Each interleave holds pixels 0-7, 16-23, 32-39 and 48-55 of 64 (or
    // 8-15, 24-31, 40-47 and 56-63).
    const __m512i firstHalf = _mm512_set_epi64(11, 10, 3, 2, 9, 8, 1, 0);
    const __m512i secondHalf = _mm512_set_epi64(15, 14, 7, 6, 13, 12, 5, 4);
    size_t x = 0;
    // The loads reach x + taps + 62, within the padded row.
    for (; x + 64 <= w; x += 64) {
        __m512i lo = _mm512_setzero_si512(), hi = _mm512_setzero_si512();
        for (int k = 0; k < pairs; ++k) {
            const uint8_t* at = padded + x + size_t(2 * k);
            const __m512i a = _mm512_loadu_si512(at);
            const __m512i b = _mm512_loadu_si512(at + 1);
            lo = _mm512_add_epi16(lo, _mm512_maddubs_epi16(_mm512_unpacklo_epi8(a, b), weight[k]));
            hi = _mm512_add_epi16(hi, _mm512_maddubs_epi16(_mm512_unpackhi_epi8(a, b), weight[k]));
        }
        _mm512_storeu_si512(out + x,
                            _mm512_xor_si512(_mm512_permutex2var_epi64(lo, firstHalf, hi), offset));
        _mm512_storeu_si512(
            out + x + 32, _mm512_xor_si512(_mm512_permutex2var_epi64(lo, secondHalf, hi), offset));
    }
    for (; x < w; ++x) {
        uint16_t sum = 0;
        for (int t = 0; t < 2 * pairs; ++t)
            sum = uint16_t(sum + job.tap[t] * padded[x + size_t(t)]);
        out[x] = sum ^ kSignedOffset;
    }
    return rowTotal;
}
// The second pass for the same kernels, two rows at a time, on the signed
// values of HorizontalRowPairs512: the values of rows 2k and 2k + 1 under
// the kernel interleaved, so that one instruction multiplies both by their
// weights and adds the products to a 32-bit sum, the pixel's lane. The sums
// start from 2^15 times the weights' total, which puts back the offset, and
// end as the full sums; packing to words and to bytes with saturation gives
// 255 from 2^24 up. Rows beyond the picture are taken with weight zero. The
// last step of a row stores only the row's columns.
[[gnu::target(QUORVANE_BLUR_512 ",avx512vnni")]] uint64_t
VerticalRowsPairs512(const CConvolveJob& job, int y0, int y1) {
    const size_t w = size_t(job.width);
    CRowPairs rows;
    __m512i weight[32];
    uint64_t total = 0;
    for (int y = y0; y < y1; ++y) {
        uint8_t* row = OutputRow(job, y);
        if (!row)
            continue;
        const int pairs = GatherRowPairs(job, y, rows);
        int32_t weights = 0;
        for (int p = 0; p < pairs; ++p) {
            weight[p] = _mm512_set1_epi32(rows.weightFirst[p] | (rows.weightSecond[p] << 16));
            weights += rows.weightFirst[p] + rows.weightSecond[p];
        }
        const __m512i start = _mm512_set1_epi32(weights * int32_t(kSignedOffset));
        __m256i sums = _mm256_setzero_si256(); // the row's byte total in four parts
        for (size_t x = 0; x < w; x += 32) {
            __m512i lo = start, hi = start;
            for (int p = 0; p < pairs; ++p) {
                const __m512i u = _mm512_loadu_si512(rows.first[p] + x);
                const __m512i v = _mm512_loadu_si512(rows.second[p] + x);
                lo = _mm512_dpwssd_epi32(lo, _mm512_unpacklo_epi16(u, v), weight[p]);
                hi = _mm512_dpwssd_epi32(hi, _mm512_unpackhi_epi16(u, v), weight[p]);
            }
            // Pixels 0-3, 8-11, 16-19 and 24-27 in lo, the others in hi:
            // the pack puts them back in order.
            const __m512i words = _mm512_packus_epi32(ShiftRight32(lo, 16), ShiftRight32(hi, 16));
            const __mmask32 columns = x + 32 <= w ? ~0u : (1u << (w - x)) - 1;
            const __m256i bytes = _mm512_maskz_cvtusepi16_epi8(columns, words);
            _mm256_mask_storeu_epi8(row + x, columns, bytes);
            sums = _mm256_add_epi64(sums, _mm256_sad_epu8(bytes, _mm256_setzero_si256()));
        }
        const __m128i half =
            _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
        total += uint64_t(_mm_cvtsi128_si64(half)) + uint64_t(_mm_extract_epi64(half, 1));
    }
    return total;
}
// The loops of every other 16-bit kernel, 32 pixels a step.
[[gnu::target(QUORVANE_BLUR_512)]] uint64_t HorizontalRowNarrow512(const CConvolveJob& job,
                                                                   const uint8_t* row,
                                                                   uint8_t* padded, uint16_t* out) {
    return HorizontalRow<uint16_t, 32>(job, row, padded, out);
}
[[gnu::target(QUORVANE_BLUR_512)]] uint64_t VerticalRowsNarrow512(CConvolveJob& job, int y0,
                                                                  int y1) {
    return VerticalRowsNarrow<32>(job, y0, y1);
}
// bytes[i] = table[bytes[i]], 64 bytes a step: one byte permute looks up
// the table's lower half, another its upper half, and the bytes' top bits
// pick between them.
[[gnu::target(QUORVANE_BLUR_512 ",avx512vbmi")]] void LookUpBytes512(uint8_t* bytes, size_t n,
                                                                     const uint8_t* table) {
    const __m512i t0 = _mm512_loadu_si512(table), t1 = _mm512_loadu_si512(table + 64);
    const __m512i t2 = _mm512_loadu_si512(table + 128), t3 = _mm512_loadu_si512(table + 192);
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m512i in = _mm512_loadu_si512(bytes + i);
        const __m512i lower = _mm512_permutex2var_epi8(t0, in, t1);
        const __m512i upper = _mm512_permutex2var_epi8(t2, in, t3);
        _mm512_storeu_si512(bytes + i,
                            _mm512_mask_blend_epi8(_mm512_movepi8_mask(in), lower, upper));
    }
    if (i < n) {
        const __mmask64 tail = (uint64_t(1) << (n - i)) - 1;
        const __m512i in = _mm512_maskz_loadu_epi8(tail, bytes + i);
        const __m512i lower = _mm512_permutex2var_epi8(t0, in, t1);
        const __m512i upper = _mm512_permutex2var_epi8(t2, in, t3);
        _mm512_mask_storeu_epi8(bytes + i, tail,
                                _mm512_mask_blend_epi8(_mm512_movepi8_mask(in), lower, upper));
    }
}
#endif

bool UseAvx2() {
#if QUORVANE_BLUR_AVX2
    return !g_baseInstructionsOnly && __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

bool Use512BitVectors() {
#if QUORVANE_BLUR_AVX2
    return UseAvx2() && !g_no512BitVectors && __builtin_cpu_supports("avx512f") &&
           __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
#else
    return false;
#endif
}

bool UseByteLookUps() {
#if QUORVANE_BLUR_AVX2
    return Use512BitVectors() && __builtin_cpu_supports("avx512vbmi");
#else
    return false;
#endif
}

uint64_t Horizontal(EConvolveKind kind, const CConvolveJob& job, const uint8_t* row,
                    uint8_t* padded, int y) {
    const size_t at = size_t(y - job.midFirst) * size_t(job.width);
    switch (kind) {
#if QUORVANE_BLUR_AVX2
    case EConvolveKind::NarrowAvx2:
        if (job.pairs512)
            return HorizontalRowPairs512(job, row, padded, static_cast<uint16_t*>(job.mid) + at);
        if (job.vectors512 && !job.tapPairs)
            return HorizontalRowNarrow512(job, row, padded, static_cast<uint16_t*>(job.mid) + at);
        if (job.tapPairs)
            return HorizontalRowPairsAvx2(job, row, padded, static_cast<uint16_t*>(job.mid) + at);
        return HorizontalRowNarrowAvx2(job, row, padded, static_cast<uint16_t*>(job.mid) + at);
#endif
    case EConvolveKind::Wide:
        return HorizontalRow<int32_t, 4>(job, row, padded, static_cast<int32_t*>(job.mid) + at);
    default:
        return HorizontalRow<uint16_t, 8>(job, row, padded, static_cast<uint16_t*>(job.mid) + at);
    }
}

uint64_t Vertical(EConvolveKind kind, CConvolveJob& job, int y0, int y1) {
    switch (kind) {
#if QUORVANE_BLUR_AVX2
    case EConvolveKind::NarrowAvx2:
        if (job.pairs512)
            return VerticalRowsPairs512(job, y0, y1);
        if (job.vectors512 && !job.tapPairs)
            return VerticalRowsNarrow512(job, y0, y1);
        if (job.tapPairs)
            return VerticalRowsPairsAvx2(job, y0, y1);
        return VerticalRowsNarrowAvx2(job, y0, y1);
#endif
    case EConvolveKind::Wide:
        return VerticalRowsWide(job, y0, y1);
    default:
        return VerticalRowsNarrow<8>(job, y0, y1);
    }
}

// Maps from this many bytes up are blurred in bands of rows over the
// workers; smaller ones cost less than handing the bands over.
constexpr size_t kBandsFrom = 1 << 19;
constexpr int kMostBands = 8;
constexpr int kFewestBandRows = 16;

int BandCount(int width, int height) {
    if (size_t(width) * size_t(height) < kBandsFrom)
        return 1;
    return std::clamp(std::min(WorkerLimit() + 1, height / kFewestBandRows), 1, kMostBands);
}

// The tasks take bands from a shared count, so that a task started early,
// or one whose bands are empty, takes more of them: up to this many bands a
// task, each at least this many kernels tall (the first pass works the
// taps - 1 rows around a band's edges twice).
constexpr int kBandsPerTask = 3;
constexpr int kBandKernels = 4;
constexpr int kMostParts = kMostBands * kBandsPerTask;

// What the blur multiplies its bytes by to put back what the borders and
// truncations lost, from the byte totals before and after.
struct CRescale {
    uint8_t table[256];
    std::optional<CScaleByMultiply> scale;
    bool identity = true;
    bool avx2 = false;
    bool lookUps = false; // the table with byte permutes

    CRescale(uint64_t before, uint64_t after) {
        for (int i = 0; i < 256; ++i) {
            table[i] = after == 0 ? uint8_t(i)
                                  : uint8_t(std::min<double>(
                                        255.0, std::trunc(double(before) / double(after) * i)));
            identity = identity && table[i] == i;
        }
        if (identity)
            return;
        lookUps = UseByteLookUps();
        if (!lookUps)
            scale = TableAsMultiply(table);
        avx2 = UseAvx2();
    }

    void Apply(uint8_t* from, size_t n) const {
#if QUORVANE_BLUR_AVX2
        if (lookUps) {
            LookUpBytes512(from, n, table);
            return;
        }
        if (scale && avx2) {
            ScaleBytesAvx2(from, n, *scale);
            return;
        }
        if (scale) {
            ScaleBytes<8>(from, n, *scale);
            return;
        }
#endif
        for (size_t i = 0; i < n; ++i)
            from[i] = table[from[i]];
    }
};

// How long a task that has run out of bands waits for the others to finish
// theirs, to take a share of the rescaling; the task that finishes the last
// band rescales whatever is left.
constexpr auto kRescaleWait = std::chrono::microseconds(150);

// The byte totals of a convolution: none when it left the bytes alone.
struct CByteTotals {
    uint64_t before = 0;
    uint64_t after = 0;
};

// Convolves in place; with rescale, then multiplies the bytes back to the
// source's total.
std::optional<CByteTotals> ConvolveAndSum(uint8_t* bytes, CByteSize size, const int* weights,
                                          int length, bool rescale) {
    const int width = size.width, height = size.height;
    if (width <= 0 || height <= 0)
        return std::nullopt;
    length = ClampedLength(width, length);
    if (length <= 0)
        return std::nullopt;
    const int last = length - 1;
    const int taps = 2 * last;
    if (taps == 0) {
        // Nothing is left to scale back.
        std::memset(bytes, 0, size_t(width) * size_t(height));
        return CByteTotals{};
    }
    // A 16-bit first pass holds when no weight is negative and a row of 255
    // bytes under the whole kernel stays below 2^16; the Gaussian kernels
    // all do (their taps total at most 256).
    CBlurScratch& scratch = Scratch();
    int32_t* tap = Reserve(scratch.taps, size_t(taps));
    int64_t kernelTotal = 0;
    bool narrow = true;
    for (int t = 0; t < taps; ++t) {
        tap[t] = weights[std::abs(t - (last - 1))];
        narrow = narrow && tap[t] >= 0;
        kernelTotal += tap[t];
    }
    narrow = narrow && 255 * kernelTotal <= 0xFFFF;
    EConvolveKind kind = narrow ? EConvolveKind::Narrow : EConvolveKind::Wide;
    if (narrow && UseAvx2())
        kind = EConvolveKind::NarrowAvx2;
    CConvolveJob job{bytes, width, height, tap, last};
    if (narrow) {
        // The weight at offset o less the one at o + 1, for o from -last to
        // last; summing from the row above pays when the kernel's weights
        // come in long runs, as in the wide Gaussian kernels. A pair of rows
        // of the whole sum costs about 12 vector steps, a row 7.
        const auto weightAt = [&](int o) {
            const int t = o + last - 1;
            return t >= 0 && t < taps ? tap[t] : 0;
        };
        int32_t* stepAt = Reserve(scratch.stepAt, size_t(taps + 1));
        uint16_t* stepWeight = Reserve(scratch.stepWeight, size_t(taps + 1));
        int steps = 0;
        for (int o = -last; o <= last; ++o) {
            if (weightAt(o) != weightAt(o + 1)) {
                stepAt[steps] = o;
                stepWeight[steps++] = uint16_t(weightAt(o) - weightAt(o + 1));
            }
        }
        if (7 * steps + 4 < 12 * (last - 1) + 14) {
            job.stepAt = stepAt;
            job.stepWeight = stepWeight;
            job.steps = steps;
        }
        job.tapPairs = kind == EConvolveKind::NarrowAvx2 && job.steps == 0;
        for (int t = 0; t + 1 < taps; t += 2)
            job.tapPairs = job.tapPairs && tap[t] < 128 && tap[t + 1] < 128 &&
                           255 * (tap[t] + tap[t + 1]) <= 0x7FFF;
        job.vectors512 = kind == EConvolveKind::NarrowAvx2 && Use512BitVectors();
        job.pairs512 = job.vectors512 && job.tapPairs && __builtin_cpu_supports("avx512vnni");
    }
    const size_t w = size_t(width);
    const size_t midBytes = narrow ? sizeof(uint16_t) : sizeof(int32_t);
    const int tasks = BandCount(width, height);
    const int bands = tasks == 1
                          ? 1
                          : std::clamp(height / std::max(kBandKernels * taps, kFewestBandRows),
                                       tasks, kBandsPerTask * tasks);
    const auto bandStart = [&](int b) { return int(int64_t(height) * b / bands); };
    // Each band overwrites its rows while the next band's first pass still
    // reads some of them: the source rows around every boundary between
    // bands are kept aside first, taps - 1 rows a boundary.
    const size_t edgeRows = size_t(taps - 1);
    uint8_t* edges = Reserve(scratch.edges, size_t(bands - 1) * edgeRows * w + 1);
    const auto edgeRow = [&](int boundary, int y) {
        const int first = bandStart(boundary) - (last - 1);
        return edges + (size_t(boundary - 1) * edgeRows + size_t(y - first)) * w;
    };
    const auto keepEdge = [&](int k) {
        const int from = std::max(bandStart(k) - (last - 1), 0);
        const int to = std::min(bandStart(k) + last, height);
        if (to > from)
            std::memcpy(edgeRow(k, from), bytes + size_t(from) * w, size_t(to - from) * w);
    };
    // The tasks share the copying as they arrive, and each waits until it
    // is done: every boundary a task waits for is being copied by a task
    // already running.
    std::atomic<int> nextEdge{1}, edgesKept{1};
    CByteTotals parts[kMostParts];
    std::atomic<int> nextBand{0}, bandsDone{0};
    std::atomic<bool> scaleReady{false};
    std::atomic<bool> scaleTaken[kMostParts] = {};
    std::optional<CRescale> scaleBy;
    // A band works chunk rows at a time from a window of the first pass
    // that slides down with them, so the rows the second pass reads are
    // still in the cache.
    const int chunk = std::max(32, taps);
    const size_t capacity = size_t(chunk + taps);
    const auto work = [&](int b) {
        const int y0 = bandStart(b), y1 = bandStart(b + 1);
        CBlurScratch& own = Scratch();
        CConvolveJob band = job;
        // The 16-bit second pass reads a vector's width past the last row.
        constexpr size_t kPadding = 32;
        band.mid = narrow ? static_cast<void*>(Reserve(own.narrow, capacity * w + kPadding))
                          : static_cast<void*>(Reserve(own.wide, capacity * w));
        if (band.steps > 0) {
            band.high = Reserve(own.columnSums, 2 * (w + kPadding));
            band.low = band.high + w + kPadding;
        }
        band.nonzero = Reserve(own.nonzeroRows, capacity + 1);
        uint64_t* rowTotals = Reserve(own.rowTotals, capacity);
        uint8_t* padded = Reserve(own.paddedRow, w + size_t(taps));
        std::fill(padded, padded + w + size_t(taps), uint8_t(0));
        const auto source = [&](int y) -> const uint8_t* {
            if (y < y0)
                return edgeRow(b, y);
            if (y >= y1)
                return edgeRow(b + 1, y);
            return bytes + size_t(y) * w;
        };
        band.midFirst = std::max(y0 - (last - 1), 0);
        int have = band.midFirst; // the first mid row not yet worked
        CByteTotals& totals = parts[b];
        for (int cy = y0; cy < y1; cy += chunk) {
            const int cy1 = std::min(cy + chunk, y1);
            // The steps reach one row above the rows the kernel covers.
            const int lo = std::max(cy - last, 0);
            const int need = std::min(cy1 + last, height);
            if (lo > band.midFirst) {
                const size_t drop = size_t(lo - band.midFirst), kept = size_t(have - lo);
                auto* window = static_cast<uint8_t*>(band.mid);
                std::memmove(window, window + drop * w * midBytes, kept * w * midBytes);
                std::memmove(rowTotals, rowTotals + drop, kept * sizeof *rowTotals);
                band.midFirst = lo;
            }
            for (int y = have; y < need; ++y)
                rowTotals[y - band.midFirst] = Horizontal(kind, band, source(y), padded, y);
            have = need;
            band.nonzero[0] = 0;
            for (int i = 0; i < have - band.midFirst; ++i)
                band.nonzero[i + 1] = band.nonzero[i] + (rowTotals[i] != 0 ? 1 : 0);
            for (int y = cy; y < cy1; ++y)
                totals.before += rowTotals[y - band.midFirst];
            totals.after += Vertical(kind, band, cy, cy1);
        }
    };
    const auto sum = [&] {
        CByteTotals totals;
        for (int b = 0; b < bands; ++b) {
            totals.before += parts[b].before;
            totals.after += parts[b].after;
        }
        return totals;
    };
    const auto scaleBand = [&](int b) {
        if (!scaleTaken[b].exchange(true, std::memory_order_relaxed)) {
            const size_t y0 = size_t(bandStart(b)), y1 = size_t(bandStart(b + 1));
            scaleBy->Apply(bytes + y0 * w, (y1 - y0) * w);
        }
    };
    RunParts(tasks, [&](int) {
        for (int k; (k = nextEdge.fetch_add(1, std::memory_order_relaxed)) < bands;) {
            keepEdge(k);
            edgesKept.fetch_add(1, std::memory_order_release);
        }
        while (edgesKept.load(std::memory_order_acquire) < bands)
            std::this_thread::yield();
        int mine[kMostParts];
        int own = 0;
        bool finisher = false;
        for (int b; (b = nextBand.fetch_add(1, std::memory_order_relaxed)) < bands;) {
            work(b);
            mine[own++] = b;
            finisher = bandsDone.fetch_add(1, std::memory_order_acq_rel) + 1 == bands;
        }
        if (!rescale)
            return;
        if (finisher) {
            const CByteTotals totals = sum();
            scaleBy.emplace(totals.before, totals.after);
            scaleReady.store(true, std::memory_order_release);
        } else {
            const auto until = std::chrono::steady_clock::now() + kRescaleWait;
            while (!scaleReady.load(std::memory_order_acquire)) {
                if (std::chrono::steady_clock::now() > until)
                    return;
                std::this_thread::yield();
            }
        }
        if (scaleBy->identity)
            return;
        // Its own bands first, which its cache still holds.
        for (int i = 0; i < own; ++i)
            scaleBand(mine[i]);
        for (int b = 0; b < bands; ++b)
            scaleBand(b);
    });
    return sum();
}

} // namespace

void LimitMaskBlurToBaseInstructions(bool limit) {
    g_baseInstructionsOnly = limit;
}

void LimitMaskBlurTo256BitVectors(bool limit) {
    g_no512BitVectors = limit;
}

void ConvolveSeparable(uint8_t* bytes, CByteSize size, const int* weights, int length) {
    ConvolveAndSum(bytes, size, weights, length, false);
}

int GaussianRadiusAtScale(int radius, float scale) {
    if (radius <= 0 || scale == 1.0f || !(scale > 0.0f && scale < 1e6f))
        return radius;
    const double spread = double(scale) * (14.0 * double(std::min(radius, 32)) + 48.0);
    return int(std::clamp(std::lround((spread - 48.0) / 14.0), 1L, 32L));
}

void GaussianBlurMask(uint8_t* bytes, CByteSize size, int radius) {
    if (size.width <= 0 || size.height <= 0)
        return;
    int weights[33];
    const int length = BuildGaussianKernel(weights, std::clamp(radius, 0, 32));
    ConvolveAndSum(bytes, size, weights, length, true);
}

namespace {

// One line of count bytes, step apart, replaced by its running window sums.
void BoxBlurLine(uint8_t* line, int count, size_t step, int radius, std::vector<uint8_t>& copy) {
    copy.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        copy[size_t(i)] = line[size_t(i) * step];
    const int divisor = 2 * radius;
    // The window of x is [x - radius, x + radius): add what enters on the
    // right, drop what leaves on the left.
    int sum = 0;
    for (int i = 0; i < std::min(radius, count); ++i)
        sum += copy[size_t(i)];
    for (int x = 0; x < count; ++x) {
        line[size_t(x) * step] = uint8_t(sum / divisor);
        const int enter = x + radius, leave = x - radius;
        if (enter < count)
            sum += copy[size_t(enter)];
        if (leave >= 0)
            sum -= copy[size_t(leave)];
    }
}

} // namespace

void BoxBlurBytesInPlace(uint8_t* bytes, CByteSize size, int rx, int ry) {
    const int width = size.width, height = size.height;
    if (!bytes || width <= 0 || height <= 0)
        return;
    std::vector<uint8_t> copy;
    if (rx > 0) {
        for (int y = 0; y < height; ++y)
            BoxBlurLine(bytes + size_t(y) * size_t(width), width, 1, rx, copy);
    }
    if (ry > 0) {
        for (int x = 0; x < width; ++x)
            BoxBlurLine(bytes + x, height, size_t(width), ry, copy);
    }
}

void BoxBlurBytes(const uint8_t* source, CByteSize size, int rx, int ry, uint8_t* destination) {
    const int width = size.width, height = size.height;
    if (width <= 0 || height <= 0)
        return;
    if (destination != source)
        std::memcpy(destination, source, size_t(width) * size_t(height));
    // The half-widths are held to half the map, which also keeps the
    // divisor there.
    BoxBlurBytesInPlace(destination, size, std::clamp(rx, 0, width / 2),
                        std::clamp(ry, 0, height / 2));
}
