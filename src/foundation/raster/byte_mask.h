// 8-bit masks with an origin, and the functions on plain byte maps that the
// masks, outlines and decorations share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class CArchive;

class CByteMask {
public:
    int32_t left = 0; // where the first byte lies in the owner's coordinates
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;

    CByteMask() = default;
    // Zero-filled; the origin is for the caller to set.
    CByteMask(int32_t w, int32_t h);
    CByteMask(int32_t l, int32_t t, int32_t r, int32_t b);
    CByteMask(const CByteMask& other);
    CByteMask(CByteMask&& other) noexcept = default;
    CByteMask& operator=(const CByteMask& other);
    CByteMask& operator=(CByteMask&& other) noexcept = default;

    bool HasData() const { return m_data != nullptr; }
    uint8_t* Data() { return m_data.get(); }
    const uint8_t* Data() const { return m_data.get(); }
    size_t ByteCount() const {
        return width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
    }

    // Sets the size and allocates a block filled with the byte.
    void Allocate(int32_t w, int32_t h, uint8_t fill);
    void Fill(uint8_t value);
    void CopyTo(CByteMask& other) const;
    void CopyFrom(const CByteMask& other);
    // Copies the part starting at (x, y) into a smaller target.
    void CopyRectTo(int x, int y, CByteMask& target) const;
    // Copies this whole mask into target with its top-left at (x, y),
    // clipped to the target.
    void PasteInto(int x, int y, CByteMask& target) const;
    // this += trunc(factor x other), modulo 256.
    void AddScaled(const CByteMask& other, float factor);
    void Invert();
    void Subtract(const CByteMask& other);
    void And(const CByteMask& other);
    void Free() { m_data.reset(); }

    // left, top, width, height (int32 each), then the bytes.
    void Serialize(CArchive& ar);

private:
    std::unique_ptr<uint8_t[]> m_data;
};

struct CByteSize {
    int32_t width;
    int32_t height;
};

struct CByteOffset {
    int32_t dx;
    int32_t dy;
};

size_t CopyBytes(uint8_t* destination, const uint8_t* source, CByteSize size);
// destination(x + dx, y + dy) = source(x, y) where both lie in the map.
void ShiftCopyBytes(uint8_t* destination, const uint8_t* source, CByteSize size,
                    CByteOffset offset);
// A plain copy for equal sizes and a zero offset; otherwise the destination
// is cleared and the source placed at the offset, clipped.
void PlaceBytes(uint8_t* destination, CByteSize destinationSize, const uint8_t* source,
                CByteSize sourceSize, CByteOffset offset);

// Gaussian blur in place that keeps the byte total.
void GaussianBlurMask(uint8_t* bytes, CByteSize size, int radius);
// The blur's spread grows with 14 radius + 48, not with the radius alone:
// the radius whose blur spreads scale times as far as that of radius, for
// a mask rasterised at scale times the canvas size. 0 (no blur) stays 0;
// held to the kernel's 32.
int GaussianRadiusAtScale(int radius, float scale);
// weights needs room for 33 entries; returns the kernel length.
int BuildGaussianKernel(int* weights, int radius);
void ConvolveSeparable(uint8_t* bytes, CByteSize size, const int* weights, int length);
// The blur picks wider vector instructions where the processor has them;
// tests force the base ones to check that both give the same bytes.
void LimitMaskBlurToBaseInstructions(bool limit);
// Holds the blur to 256-bit vectors where the processor has wider ones.
void LimitMaskBlurTo256BitVectors(bool limit);
// Box blur with half-widths rx, ry, each held to half the map; borders fade.
// destination may be source.
void BoxBlurBytes(const uint8_t* source, CByteSize size, int rx, int ry, uint8_t* destination);
// Separable box blur in place: every row becomes the sum over the window
// [x - rx, x + rx) cut to the row, divided by 2 rx (the divisor stays at the
// ends, so the borders fade), then every column the same with ry. A
// half-width of 0 leaves that direction alone.
void BoxBlurBytesInPlace(uint8_t* bytes, CByteSize size, int rx, int ry);
