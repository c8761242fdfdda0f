// 32-bit pictures: 0xAARRGGBB words (B, G, R, A in memory), colours not
// premultiplied, rows top to bottom, bound to a rectangle in the owner's
// coordinates.
#pragma once

#include "foundation/geometry/geometry.h"

#include <cstdint>
#include <memory>
#include <optional>

class CArchive;
class CByteMask;

class CArgbImage {
public:
    RECT rect{0, 0, 0, 0};

    CArgbImage() = default;
    // Allocates the rect's pixels, uncleared.
    explicit CArgbImage(const RECT& r);
    CArgbImage(const CArgbImage& other);
    CArgbImage(CArgbImage&& other) noexcept = default;
    CArgbImage& operator=(const CArgbImage& other);
    CArgbImage& operator=(CArgbImage&& other) noexcept = default;
    ~CArgbImage() = default;

    int Width() const { return rect.right > rect.left ? rect.right - rect.left : 0; }
    int Height() const { return rect.bottom > rect.top ? rect.bottom - rect.top : 0; }
    size_t PixelCount() const { return size_t(Width()) * size_t(Height()); }
    bool HasPixels() const { return m_pixels != nullptr; }
    uint32_t* Pixels() { return m_pixels.get(); }
    const uint32_t* Pixels() const { return m_pixels.get(); }
    uint32_t* Row(int y) { return m_pixels.get() + size_t(y) * size_t(Width()); }
    const uint32_t* Row(int y) const { return m_pixels.get() + size_t(y) * size_t(Width()); }

    // Frees the pixels and allocates the rect's, uncleared.
    void Allocate(const RECT& r);
    // The same for a size read from a file: false, with the rect kept and
    // no pixels, when the memory is not there, instead of std::bad_alloc.
    bool TryAllocate(const RECT& r);
    // Frees the pixels; the rect stays.
    void FreePixels() { m_pixels.reset(); }

    void Fill(uint32_t colour);
    void SwapRedBlue();
    int ComparePixels(const CArgbImage& other) const;
    // Composites every pixel over the colour.
    void BlendOverColor(uint32_t colour);
    void ApplyMaskToAlpha(const CByteMask& mask, int dx, int dy);
    // strideInPixels: the row length used to address this image's pixels
    // (0 for the image's width).
    void SetAlphaFromMask(const CByteMask& mask, int strideInPixels = 0);
    void BlendFrom(const CArgbImage& source);
    void CopyRectFrom(const CArgbImage& source);
    void CropFrom(const CArgbImage& source, const RECT& r);
    void ScaleInto(CArgbImage& target, std::optional<uint32_t> background = std::nullopt) const;
    void Inflate(int dx, int dy);

    // The rect as four int32, then width x height x 4 pixel bytes.
    void Serialize(CArchive& ar);

private:
    std::unique_ptr<uint32_t[]> m_pixels;
};

// out (outWidth x outHeight) takes for each pixel the nearest pixel of the
// width x height picture, as ScaleInto does; no copy of the picture is made.
void ScaleNearest(const uint32_t* pixels, int width, int height, uint32_t* out, int outWidth,
                  int outHeight);
