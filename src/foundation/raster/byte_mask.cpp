#include "foundation/raster/byte_mask.h"

#include "foundation/io/archive.h"
#include "foundation/io/work_pool.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <type_traits>
#include <vector>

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

// One convolution shared by the bands that work it, each with its own
// window of the first pass's rows.
struct CConvolveJob {
    uint8_t* bytes;
    int width;
    int height;
    const int32_t* tap; // the weight of every offset, left to right
    int last;
    void* mid; // rows midFirst .. of the first pass
    int midFirst;
    int32_t* nonzero; // prefix counts from midFirst of mid rows of a nonzero source
};

// The convolution of ConvolveSeparable as two gathers, each a sum over the
// taps of whole rows so that the inner loops vectorise. The taps reach
// last - 1 pixels before the target and last pixels after it, both clipped
// at the picture's edges (zeros beyond them). Integer sums do not depend on
// their order, so this gives exactly the bytes of a scatter of every source
// byte through the kernel. Mid holds the first pass: 16 bits when the
// kernel's total keeps every sum below 2^16, which halves the memory the
// second pass reads. Rows are independent in each pass, so any split into
// bands gives the same bytes.
// The 16-bit first pass works lanes pixels at a time in GCC's and Clang's
// own vectors, one register wide (16 bytes for the base instructions, 32
// for the wider ones), so that one source serves both whatever the
// optimiser's cost model decides.
template <class T, int lanes> using Vector [[gnu::vector_size(sizeof(T) * lanes)]] = T;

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
        for (; x + lanes <= w; x += lanes) {
            Sums sum = {};
            for (int t = 0; t < taps; ++t) {
                Bytes in;
                std::memcpy(&in, padded + x + size_t(t), sizeof in);
                sum += uint16_t(tap[t]) * __builtin_convertvector(in, Sums);
            }
            std::memcpy(out + x, &sum, sizeof sum);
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
template <class Acc> uint8_t SumToByte(Acc sum) {
    return sum >= Acc(0xff0001) ? uint8_t(255) : uint8_t(sum >> 16);
}

// The second pass over rows y0 .. y1 - 1; returns their byte total.
template <class Mid, class Acc, int lanes>
[[gnu::always_inline]] inline uint64_t VerticalRows(const CConvolveJob& job, int y0, int y1) {
    const size_t w = size_t(job.width);
    const int last = job.last, height = job.height;
    const Mid* mid = static_cast<const Mid*>(job.mid);
    uint64_t total = 0;
    for (int y = y0; y < y1; ++y) {
        uint8_t* row = job.bytes + size_t(y) * w;
        const int from = std::max(y - (last - 1), 0), to = std::min(y + last, height - 1);
        if (job.nonzero[to + 1 - job.midFirst] == job.nonzero[from - job.midFirst]) {
            std::memset(row, 0, w);
            continue;
        }
        const int32_t* k = job.tap + (from - y + last - 1);
        const Mid* top = mid + size_t(from - job.midFirst) * w;
        const int rows = to - from + 1;
        size_t x = 0;
        if constexpr (std::is_same_v<Mid, uint16_t>) {
            using Wide = Vector<uint32_t, lanes>;
            using In = Vector<uint16_t, lanes>;
            using Bytes = Vector<uint8_t, lanes>;
            Wide sums = {};
            for (; x + lanes <= w; x += lanes) {
                Wide acc = {};
                for (int r = 0; r < rows; ++r) {
                    In in;
                    std::memcpy(&in, top + size_t(r) * w + x, sizeof in);
                    acc += uint32_t(k[r]) * __builtin_convertvector(in, Wide);
                }
                // min(sum >> 16, 255) is SumToByte.
                Wide b = acc >> 16;
                const Wide over = __builtin_convertvector(b > 255u, Wide);
                b = (b & ~over) | (over & 255u);
                sums += b;
                const Bytes bytes = __builtin_convertvector(b, Bytes);
                std::memcpy(row + x, &bytes, sizeof bytes);
            }
            for (int lane = 0; lane < lanes; ++lane)
                total += sums[lane];
        }
        for (; x < w; ++x) {
            Acc acc = 0;
            for (int r = 0; r < rows; ++r)
                acc += Acc(top[size_t(r) * w + x]) * Acc(k[r]);
            row[x] = SumToByte(acc);
            total += row[x];
        }
    }
    return total;
}

// The three ways to convolve: 16-bit first pass with 256-bit vectors or
// with the base instructions, and the 32-bit one for any other kernel.
enum class EConvolveKind { NarrowAvx2, Narrow, Wide };

#if defined(__x86_64__) && defined(__GNUC__)
#define QUORVANE_BLUR_AVX2 1
// The same loops compiled for 256-bit vectors, taken when the processor has
// them: four to five times faster than the 128-bit base instructions.
[[gnu::target("avx2")]] uint64_t HorizontalRowNarrowAvx2(const CConvolveJob& job,
                                                         const uint8_t* row, uint8_t* padded,
                                                         uint16_t* out) {
    return HorizontalRow<uint16_t, 16>(job, row, padded, out);
}
[[gnu::target("avx2")]] uint64_t VerticalRowsNarrowAvx2(const CConvolveJob& job, int y0, int y1) {
    return VerticalRows<uint16_t, uint32_t, 8>(job, y0, y1);
}
#else
#define QUORVANE_BLUR_AVX2 0
#endif

uint64_t Horizontal(EConvolveKind kind, const CConvolveJob& job, const uint8_t* row,
                    uint8_t* padded, int y) {
    const size_t at = size_t(y - job.midFirst) * size_t(job.width);
    switch (kind) {
#if QUORVANE_BLUR_AVX2
    case EConvolveKind::NarrowAvx2:
        return HorizontalRowNarrowAvx2(job, row, padded, static_cast<uint16_t*>(job.mid) + at);
#endif
    case EConvolveKind::Wide:
        return HorizontalRow<int32_t, 4>(job, row, padded, static_cast<int32_t*>(job.mid) + at);
    default:
        return HorizontalRow<uint16_t, 8>(job, row, padded, static_cast<uint16_t*>(job.mid) + at);
    }
}

uint64_t Vertical(EConvolveKind kind, const CConvolveJob& job, int y0, int y1) {
    switch (kind) {
#if QUORVANE_BLUR_AVX2
    case EConvolveKind::NarrowAvx2:
        return VerticalRowsNarrowAvx2(job, y0, y1);
#endif
    case EConvolveKind::Wide:
        return VerticalRows<int32_t, int32_t, 4>(job, y0, y1);
    default:
        return VerticalRows<uint16_t, uint32_t, 4>(job, y0, y1);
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

// The byte totals of a convolution: none when it left the bytes alone.
struct CByteTotals {
    uint64_t before = 0;
    uint64_t after = 0;
};

// Convolves in place.
std::optional<CByteTotals> ConvolveAndSum(uint8_t* bytes, CByteSize size, const int* weights,
                                          int length) {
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
#if QUORVANE_BLUR_AVX2
    if (narrow && !g_baseInstructionsOnly && __builtin_cpu_supports("avx2"))
        kind = EConvolveKind::NarrowAvx2;
#endif
    CConvolveJob job{bytes, width, height, tap, last, nullptr, 0, nullptr};
    const size_t w = size_t(width);
    const size_t midBytes = narrow ? sizeof(uint16_t) : sizeof(int32_t);
    const int bands = BandCount(width, height);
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
    for (int k = 1; k < bands; ++k) {
        const int from = std::max(bandStart(k) - (last - 1), 0);
        const int to = std::min(bandStart(k) + last, height);
        if (to > from)
            std::memcpy(edgeRow(k, from), bytes + size_t(from) * w, size_t(to - from) * w);
    }
    CByteTotals parts[kMostBands];
    // A band works chunk rows at a time from a window of the first pass
    // that slides down with them, so the rows the second pass reads are
    // still in the cache.
    const int chunk = std::max(32, taps);
    const size_t capacity = size_t(chunk + taps);
    RunParts(bands, [&](int b) {
        const int y0 = bandStart(b), y1 = bandStart(b + 1);
        CBlurScratch& own = Scratch();
        CConvolveJob band = job;
        band.mid = narrow ? static_cast<void*>(Reserve(own.narrow, capacity * w))
                          : static_cast<void*>(Reserve(own.wide, capacity * w));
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
            const int lo = std::max(cy - (last - 1), 0);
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
    });
    CByteTotals totals;
    for (int b = 0; b < bands; ++b) {
        totals.before += parts[b].before;
        totals.after += parts[b].after;
    }
    return totals;
}

} // namespace

void LimitMaskBlurToBaseInstructions(bool limit) {
    g_baseInstructionsOnly = limit;
}

void ConvolveSeparable(uint8_t* bytes, CByteSize size, const int* weights, int length) {
    ConvolveAndSum(bytes, size, weights, length);
}

void GaussianBlurMask(uint8_t* bytes, CByteSize size, int radius) {
    if (size.width <= 0 || size.height <= 0)
        return;
    int weights[33];
    const int length = BuildGaussianKernel(weights, std::clamp(radius, 0, 32));
    const std::optional<CByteTotals> totals = ConvolveAndSum(bytes, size, weights, length);
    if (!totals)
        return;
    const uint64_t before = totals->before, after = totals->after;
    // What the borders and truncations lost is added back in proportion.
    uint8_t table[256];
    bool identity = true;
    for (int i = 0; i < 256; ++i) {
        table[i] =
            after == 0
                ? uint8_t(i)
                : uint8_t(std::min<double>(255.0, std::trunc(double(before) / double(after) * i)));
        identity = identity && table[i] == i;
    }
    if (identity)
        return;
    const size_t w = size_t(size.width);
    RunBands(BandCount(size.width, size.height), size.height, [&](int y0, int y1, int) {
        for (size_t i = size_t(y0) * w, end = size_t(y1) * w; i < end; ++i)
            bytes[i] = table[bytes[i]];
    });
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
