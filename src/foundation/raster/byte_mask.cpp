#include "foundation/raster/byte_mask.h"

#include "foundation/io/archive.h"

#include <algorithm>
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

void ConvolveSeparable(uint8_t* bytes, CByteSize size, const int* weights, int length) {
    const int width = size.width, height = size.height;
    if (width <= 0 || height <= 0)
        return;
    if (2 * width < length)
        length = width / 2;
    if (length <= 0)
        return;
    const int last = length - 1;
    const size_t n = size_t(width) * height;
    // Weights are scaled by 256 per pass, so a 255 byte reaches at most
    // 255 x 256 x 256 < 2^31 after both passes.
    std::vector<int32_t> h(n, 0), v(n, 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = bytes + size_t(y) * width;
        int32_t* out = h.data() + size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            const int b = row[x];
            if (!b)
                continue;
            for (int k = 1, kn = std::min(x, last); k <= kn; ++k)
                out[x - k] += b * weights[k];
            for (int l = 0, ln = std::min(last, width - x); l < ln; ++l)
                out[x + l] += b * weights[l];
        }
    }
    for (int y = 0; y < height; ++y) {
        const int32_t* row = h.data() + size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            const int32_t value = row[x];
            if (!value)
                continue;
            for (int k = 1, kn = std::min(y, last); k <= kn; ++k)
                v[size_t(y - k) * width + x] += value * weights[k];
            for (int l = 0, ln = std::min(last, height - y); l < ln; ++l)
                v[size_t(y + l) * width + x] += value * weights[l];
        }
    }
    for (size_t i = 0; i < n; ++i)
        bytes[i] = v[i] >= 0xff0001 ? 255 : uint8_t(v[i] >> 16);
}

void GaussianBlurMask(uint8_t* bytes, CByteSize size, int radius) {
    if (size.width <= 0 || size.height <= 0)
        return;
    const size_t n = size_t(size.width) * size.height;
    uint64_t before = 0;
    for (size_t i = 0; i < n; ++i)
        before += bytes[i];
    int weights[33];
    const int length = BuildGaussianKernel(weights, std::clamp(radius, 0, 32));
    ConvolveSeparable(bytes, size, weights, length);
    uint64_t after = 0;
    for (size_t i = 0; i < n; ++i)
        after += bytes[i];
    // What the borders and truncations lost is added back in proportion.
    uint8_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] =
            after == 0
                ? uint8_t(i)
                : uint8_t(std::min<double>(255.0, std::trunc(double(before) / double(after) * i)));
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
