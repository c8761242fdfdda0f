#include "foundation/raster/byte_mask.h"

#include "foundation/io/archive.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>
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
    std::vector<uint32_t> rowSum;
    std::vector<int32_t> nonzeroRows; // prefix counts of nonzero rows of the first pass
    std::vector<int32_t> taps;        // the weight of every offset, left to right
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

// The convolution of ConvolveSeparable as two gathers, each a sum over the
// taps of whole rows so that the inner loops vectorise. The taps reach
// last - 1 pixels before the target and last pixels after it, both clipped
// at the picture's edges (zeros beyond them). Integer sums do not depend on
// their order, so this gives exactly the bytes of a scatter of every source
// byte through the kernel. Mid holds the first pass: 16 bits when the
// kernel's total keeps every sum below 2^16, which halves the memory the
// second pass reads. Returns the byte total of the result.
template <class Mid, class Acc>
[[gnu::always_inline]] inline uint64_t Convolve(uint8_t* bytes, int width, int height,
                                                const int* weights, int last,
                                                std::vector<Mid>& midStore) {
    CBlurScratch& scratch = Scratch();
    const size_t w = size_t(width);
    const int taps = 2 * last; // offsets -(last - 1) .. last
    if (taps == 0) {
        std::memset(bytes, 0, w * size_t(height));
        return 0;
    }
    int32_t* tap = Reserve(scratch.taps, size_t(taps));
    for (int t = 0; t < taps; ++t)
        tap[t] = weights[std::abs(t - (last - 1))];
    uint8_t* padded = Reserve(scratch.paddedRow, w + size_t(taps));
    std::fill(padded, padded + w + size_t(taps), uint8_t(0));
    Mid* mid = Reserve(midStore, w * size_t(height));
    int32_t* nonzero = Reserve(scratch.nonzeroRows, size_t(height) + 1);
    nonzero[0] = 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = bytes + size_t(y) * w;
        Mid* out = mid + size_t(y) * w;
        bool any = false;
        for (size_t x = 0; x < w; ++x)
            any |= row[x] != 0;
        nonzero[y + 1] = nonzero[y] + (any ? 1 : 0);
        std::fill(out, out + w, Mid(0));
        if (!any)
            continue;
        // padded[x + last - 1] is row[x].
        std::memcpy(padded + last - 1, row, w);
        // Taps in fours, then a pair (their count is even): fewer passes
        // over the output row.
        int t = 0;
        for (; t + 4 <= taps; t += 4) {
            const Mid k0 = Mid(tap[t]), k1 = Mid(tap[t + 1]), k2 = Mid(tap[t + 2]),
                      k3 = Mid(tap[t + 3]);
            const uint8_t* in = padded + t;
            for (size_t x = 0; x < w; ++x)
                out[x] = Mid(out[x] + Mid(k0 * Mid(in[x])) + Mid(k1 * Mid(in[x + 1])) +
                             Mid(k2 * Mid(in[x + 2])) + Mid(k3 * Mid(in[x + 3])));
        }
        for (; t < taps; ++t) {
            const Mid k = Mid(tap[t]);
            const uint8_t* in = padded + t;
            for (size_t x = 0; x < w; ++x)
                out[x] = Mid(out[x] + Mid(k * Mid(in[x])));
        }
    }
    Acc* acc = reinterpret_cast<Acc*>(Reserve(scratch.rowSum, w));
    uint64_t total = 0;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bytes + size_t(y) * w;
        const int from = std::max(y - (last - 1), 0), to = std::min(y + last, height - 1);
        if (nonzero[to + 1] == nonzero[from]) {
            std::memset(row, 0, w);
            continue;
        }
        std::fill(acc, acc + w, Acc(0));
        const int32_t* k = tap + (from - y + last - 1);
        int source = from;
        for (; source + 4 <= to + 1; source += 4, k += 4) {
            const Acc k0 = Acc(k[0]), k1 = Acc(k[1]), k2 = Acc(k[2]), k3 = Acc(k[3]);
            const Mid* in0 = mid + size_t(source) * w;
            const Mid* in1 = in0 + w;
            const Mid* in2 = in1 + w;
            const Mid* in3 = in2 + w;
            for (size_t x = 0; x < w; ++x)
                acc[x] += Acc(in0[x]) * k0 + Acc(in1[x]) * k1 + Acc(in2[x]) * k2 + Acc(in3[x]) * k3;
        }
        for (; source <= to; ++source, ++k) {
            const Acc k0 = Acc(k[0]);
            const Mid* in = mid + size_t(source) * w;
            for (size_t x = 0; x < w; ++x)
                acc[x] += Acc(in[x]) * k0;
        }
        uint32_t sum = 0;
        for (size_t x = 0; x < w; ++x) {
            const uint8_t b = acc[x] >= Acc(0xff0001) ? uint8_t(255) : uint8_t(acc[x] >> 16);
            row[x] = b;
            sum += b;
        }
        total += sum;
    }
    return total;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define QUORVANE_BLUR_AVX2 1
// The same loops compiled for 256-bit vectors, taken when the processor has
// them: four to five times faster than the 128-bit base instructions.
[[gnu::target("avx2")]] uint64_t ConvolveNarrowAvx2(uint8_t* bytes, int width, int height,
                                                    const int* weights, int last,
                                                    std::vector<uint16_t>& midStore) {
    return Convolve<uint16_t, uint32_t>(bytes, width, height, weights, last, midStore);
}
#else
#define QUORVANE_BLUR_AVX2 0
#endif

// Convolves in place; returns the byte total afterwards, or the total before
// when nothing was done.
uint64_t ConvolveAndSum(uint8_t* bytes, CByteSize size, const int* weights, int length,
                        uint64_t before) {
    const int width = size.width, height = size.height;
    if (width <= 0 || height <= 0)
        return before;
    length = ClampedLength(width, length);
    if (length <= 0)
        return before;
    const int last = length - 1;
    // A 16-bit first pass holds when no weight is negative and a row of 255
    // bytes under the whole kernel stays below 2^16; the Gaussian kernels
    // all do (their taps total at most 256).
    int64_t kernelTotal = 0;
    bool narrow = true;
    for (int t = 0; t < 2 * last; ++t) {
        const int k = weights[std::abs(t - (last - 1))];
        narrow = narrow && k >= 0;
        kernelTotal += k;
    }
    CBlurScratch& scratch = Scratch();
    if (narrow && 255 * kernelTotal <= 0xFFFF) {
#if QUORVANE_BLUR_AVX2
        if (!g_baseInstructionsOnly && __builtin_cpu_supports("avx2"))
            return ConvolveNarrowAvx2(bytes, width, height, weights, last, scratch.narrow);
#endif
        return Convolve<uint16_t, uint32_t>(bytes, width, height, weights, last, scratch.narrow);
    }
    return Convolve<int32_t, int32_t>(bytes, width, height, weights, last, scratch.wide);
}

uint64_t ByteTotal(const uint8_t* bytes, size_t n) {
    uint64_t total = 0;
    // Blocks of 2^16 bytes cannot overflow a 32-bit sum and vectorise.
    for (size_t i = 0; i < n; i += 65536) {
        const size_t end = std::min(n, i + 65536);
        uint32_t block = 0;
        for (size_t k = i; k < end; ++k)
            block += bytes[k];
        total += block;
    }
    return total;
}

} // namespace

void LimitMaskBlurToBaseInstructions(bool limit) {
    g_baseInstructionsOnly = limit;
}

void ConvolveSeparable(uint8_t* bytes, CByteSize size, const int* weights, int length) {
    ConvolveAndSum(bytes, size, weights, length, 0);
}

void GaussianBlurMask(uint8_t* bytes, CByteSize size, int radius) {
    if (size.width <= 0 || size.height <= 0)
        return;
    const size_t n = size_t(size.width) * size.height;
    const uint64_t before = ByteTotal(bytes, n);
    int weights[33];
    const int length = BuildGaussianKernel(weights, std::clamp(radius, 0, 32));
    const uint64_t after = ConvolveAndSum(bytes, size, weights, length, before);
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
    for (size_t i = 0; i < n; ++i)
        bytes[i] = table[bytes[i]];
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
