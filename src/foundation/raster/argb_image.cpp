#include "foundation/raster/argb_image.h"

#include "foundation/io/archive.h"
#include "foundation/raster/blend_over.h"
#include "foundation/raster/byte_mask.h"
#include "foundation/raster/pixel_rows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

std::unique_ptr<uint32_t[]> AllocatePixels(size_t count) {
    if (count == 0)
        return nullptr;
    return std::unique_ptr<uint32_t[]>(new uint32_t[count]);
}

} // namespace

CArgbImage::CArgbImage(const RECT& r) : rect(r), m_pixels(AllocatePixels(PixelCount())) {}

CArgbImage::CArgbImage(const CArgbImage& other) : rect(other.rect) {
    if (other.m_pixels) {
        m_pixels = AllocatePixels(PixelCount());
        if (m_pixels)
            CopyDwords(m_pixels.get(), other.m_pixels.get(), PixelCount());
    }
}

CArgbImage& CArgbImage::operator=(const CArgbImage& other) {
    if (this == &other)
        return *this;
    // Pixels of the same count are copied into the buffer already held: a
    // picture copied over and over (a filter's previews) is not allocated
    // and faulted in afresh each time.
    const size_t count = other.PixelCount();
    if (!other.m_pixels || !m_pixels || PixelCount() != count) {
        m_pixels.reset();
        if (other.m_pixels)
            m_pixels = AllocatePixels(count);
    }
    rect = other.rect;
    if (m_pixels)
        CopyDwords(m_pixels.get(), other.m_pixels.get(), count);
    return *this;
}

void CArgbImage::Allocate(const RECT& r) {
    m_pixels.reset();
    rect = r;
    m_pixels = AllocatePixels(PixelCount());
}

bool CArgbImage::TryAllocate(const RECT& r) {
    try {
        Allocate(r);
    } catch (const std::bad_alloc&) {
        m_pixels.reset();
        return false;
    }
    return PixelCount() == 0 || m_pixels != nullptr;
}

void CArgbImage::Fill(uint32_t colour) {
    if (m_pixels)
        FillDwords(m_pixels.get(), colour, PixelCount());
}

void CArgbImage::SwapRedBlue() {
    if (!m_pixels)
        return;
    uint32_t* p = m_pixels.get();
    for (size_t i = 0, n = PixelCount(); i < n; ++i) {
        const uint32_t v = p[i];
        p[i] = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
    }
}

int CArgbImage::ComparePixels(const CArgbImage& other) const {
    const size_t n = PixelCount();
    if (n == 0)
        return 1;
    if (!m_pixels || !other.m_pixels || other.PixelCount() < n)
        return 0;
    return std::memcmp(m_pixels.get(), other.m_pixels.get(), n * 4) == 0 ? 1 : 0;
}

void CArgbImage::BlendOverColor(uint32_t colour) {
    if (!m_pixels)
        return;
    uint32_t* p = m_pixels.get();
    for (size_t i = 0, n = PixelCount(); i < n; ++i)
        p[i] = BlendPixelOver(p[i], colour);
}

void CArgbImage::ApplyMaskToAlpha(const CByteMask& mask, int dx, int dy) {
    const int w = Width(), h = Height();
    if (!m_pixels || w < dx + mask.width || h < dy + mask.height || dx < 0 || dy < 0)
        return;
    if (mask.HasData()) {
        for (int j = 0; j < mask.height; ++j) {
            const uint8_t* m = mask.Data() + size_t(j) * mask.width;
            uint32_t* row = Row(dy + j) + dx;
            for (int i = 0; i < mask.width; ++i) {
                const uint32_t mv = m[i];
                if (mv == 255)
                    continue;
                const uint32_t a = row[i] >> 24;
                uint32_t na;
                if (mv == 0 || a == 0)
                    na = 0;
                else if (a == 255)
                    na = mv;
                else
                    na = (a * mv) >> 8;
                row[i] = (row[i] & 0x00FFFFFFu) | (na << 24);
            }
        }
    }
    // The borders outside a centred mask become transparent.
    auto clearAlpha = [](uint32_t* p, int n) {
        for (int i = 0; i < n; ++i)
            p[i] &= 0x00FFFFFFu;
    };
    const int band = std::min(dy, h);
    for (int y = 0; y < band; ++y) {
        clearAlpha(Row(y), w);
        clearAlpha(Row(h - 1 - y), w);
    }
    const int side = std::min(dx, w);
    for (int y = 0; y < h; ++y) {
        clearAlpha(Row(y), side);
        clearAlpha(Row(y) + (w - side), side);
    }
}

void CArgbImage::SetAlphaFromMask(const CByteMask& mask, int stride) {
    if (!m_pixels)
        return;
    const int w = Width(), h = Height();
    if (stride <= 0 || stride > w)
        stride = w;
    uint32_t* p = m_pixels.get();
    for (size_t i = 0, n = PixelCount(); i < n; ++i)
        p[i] &= 0x00FFFFFFu;
    if (!mask.HasData())
        return;
    const int x0 = std::max(0, mask.left), y0 = std::max(0, mask.top);
    const int x1 = std::min(stride, mask.left + mask.width);
    const int y1 = std::min(h, mask.top + mask.height);
    for (int y = y0; y < y1; ++y) {
        const uint8_t* m = mask.Data() + size_t(y - mask.top) * mask.width - mask.left;
        uint32_t* row = p + size_t(y) * stride;
        for (int x = x0; x < x1; ++x)
            row[x] = (row[x] & 0x00FFFFFFu) | (uint32_t(m[x]) << 24);
    }
}

void CArgbImage::BlendFrom(const CArgbImage& source) {
    RECT area;
    if (!m_pixels || !source.m_pixels || !IntersectRect(area, rect, source.rect))
        return;
    for (int y = area.top; y < area.bottom; ++y) {
        uint32_t* d = Row(y - rect.top) + (area.left - rect.left);
        const uint32_t* s = source.Row(y - source.rect.top) + (area.left - source.rect.left);
        for (int x = 0, n = area.right - area.left; x < n; ++x)
            d[x] = BlendPixelOver(s[x], d[x]);
    }
}

void CArgbImage::CopyRectFrom(const CArgbImage& source) {
    RECT area;
    if (!m_pixels || !source.m_pixels || !IntersectRect(area, rect, source.rect))
        return;
    for (int y = area.top; y < area.bottom; ++y)
        CopyDwords(Row(y - rect.top) + (area.left - rect.left),
                   source.Row(y - source.rect.top) + (area.left - source.rect.left),
                   size_t(area.right - area.left));
}

void CArgbImage::CropFrom(const CArgbImage& source, const RECT& r) {
    m_pixels.reset();
    RECT area;
    if (!IntersectRect(area, source.rect, r)) {
        rect = area;
        return;
    }
    Allocate(area);
    if (!m_pixels || !source.m_pixels)
        return;
    for (int y = area.top; y < area.bottom; ++y)
        CopyDwords(Row(y - area.top),
                   source.Row(y - source.rect.top) + (area.left - source.rect.left),
                   size_t(Width()));
}

void CArgbImage::ScaleInto(CArgbImage& target, std::optional<uint32_t> background) const {
    const int sw = Width(), sh = Height(), dw = target.Width(), dh = target.Height();
    if (!m_pixels || !target.m_pixels || sw == 0 || sh == 0)
        return;
    for (int y = 0; y < dh; ++y) {
        const uint32_t* s = Row(int(int64_t(y) * sh / dh));
        uint32_t* d = target.Row(y);
        for (int x = 0; x < dw; ++x) {
            const uint32_t p = s[int64_t(x) * sw / dw];
            d[x] = background ? BlendPixelOver(p, *background) : p;
        }
    }
}

void ScaleNearest(const uint32_t* pixels, int width, int height, uint32_t* out, int outWidth,
                  int outHeight) {
    if (!pixels || !out || width <= 0 || height <= 0)
        return;
    for (int y = 0; y < outHeight; ++y) {
        const uint32_t* row = pixels + size_t(int64_t(y) * height / outHeight) * size_t(width);
        uint32_t* d = out + size_t(y) * size_t(outWidth);
        for (int x = 0; x < outWidth; ++x)
            d[x] = row[int64_t(x) * width / outWidth];
    }
}

void CArgbImage::Inflate(int dx, int dy) {
    dx = std::max(dx, 0);
    dy = std::max(dy, 0);
    const int oldWidth = Width(), oldHeight = Height();
    const RECT bigger{rect.left - dx, rect.top - dy, rect.right + dx, rect.bottom + dy};
    std::unique_ptr<uint32_t[]> old = std::move(m_pixels);
    Allocate(bigger);
    Fill(0);
    if (!old || !m_pixels)
        return;
    for (int y = 0; y < oldHeight; ++y)
        CopyDwords(Row(y + dy) + dx, old.get() + size_t(y) * oldWidth, size_t(oldWidth));
}

void CArgbImage::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << rect.left << rect.top << rect.right << rect.bottom;
        if (m_pixels)
            ar.Write(m_pixels.get(), PixelCount() * 4);
        else if (PixelCount() != 0)
            ar.Fail("image without pixels");
        return;
    }
    m_pixels.reset();
    RECT r{0, 0, 0, 0};
    ar >> r.left >> r.top >> r.right >> r.bottom;
    const int64_t w = int64_t(r.right) - r.left, h = int64_t(r.bottom) - r.top;
    // The pixel count is checked against the bytes left before allocating;
    // each side must fit an int even when the other is 0.
    if (ar.IsBad() || w < 0 || h < 0 || w > INT32_MAX || h > INT32_MAX ||
        !ar.CheckCount(w * h, 4, "image pixels")) {
        ar.Fail("image rect " + std::to_string(w) + " x " + std::to_string(h) +
                " does not fit the data");
        rect = RECT{0, 0, 0, 0};
        return;
    }
    if (!TryAllocate(r))
        ar.Fail("image rect " + std::to_string(w) + " x " + std::to_string(h) +
                ": no memory for its pixels");
    if (m_pixels)
        ar.Read(m_pixels.get(), PixelCount() * 4);
    if (ar.IsBad()) {
        m_pixels.reset();
        rect = RECT{0, 0, 0, 0};
    }
}
