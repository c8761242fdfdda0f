// What the procedural textures share: the rotation of sample points by a
// Direction, writing a signed offset into the colour bytes, and a base that
// stores, copies and compares a texture's 4-byte parameter fields in its
// archive order.
#pragma once

#include "foundation/fill/texture_ref.h"
#include "foundation/io/archive.h"
#include "foundation/raster/argb_image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

// Degrees to radians, the one constant every texture uses.
constexpr float kTextureDegree = 0.017453292f;

// u = cos(d) x + sin(d) y, v = -sin(d) x + cos(d) y for d = Direction
// degrees; the sine and cosine are taken once per picture.
struct CTextureRotation {
    float c, s;
    explicit CTextureRotation(float directionDegrees)
        : c(std::cos(directionDegrees * kTextureDegree)),
          s(std::sin(directionDegrees * kTextureDegree)) {}
    float U(float x, float y) const { return c * x + s * y; }
    float V(float x, float y) const { return -s * x + c * y; }
};

// c + t truncated toward zero and clamped to 0 .. 255. An infinite offset
// gives 0 or 255; an offset that is not a number leaves the byte as it is.
inline uint32_t OffsetTextureByte(uint32_t c, float t) {
    const float v = float(c) + t;
    if (std::isnan(v))
        return c;
    if (v <= 0.0f)
        return 0;
    if (v >= 255.0f)
        return 255;
    return uint32_t(v);
}

// The same offset into red, green and blue; alpha stays.
inline uint32_t OffsetTexturePixel(uint32_t pixel, float t) {
    return (pixel & 0xFF000000u) | OffsetTextureByte((pixel >> 16) & 0xFF, t) << 16 |
           OffsetTextureByte((pixel >> 8) & 0xFF, t) << 8 | OffsetTextureByte(pixel & 0xFF, t);
}

// Visits every pixel and writes offset(x, y) into its colour bytes, x and y
// the column and row of the canvas-size picture under it (the picture's
// own, whatever its rectangle's origin): the texture is laid in canvas
// units. On the canvas-size picture they are the pixel's own. On a larger
// picture the offsets are taken at the canvas pixels' corners and
// blended between them, so that the picture shows the canvas-size
// picture's texture enlarged, and not detail finer than its pixels that
// the canvas-size picture never shows.
template <class Offset>
void ApplyTextureOffsets(CArgbImage& image, const CTextureLayout& layout, Offset offset) {
    if (!image.HasPixels())
        return;
    const int width = image.Width(), height = image.Height();
    // A picture no larger than the canvas-size one samples every pixel.
    if (layout.scale <= 1.0f) {
        for (int y = 0; y < height; ++y) {
            uint32_t* row = image.Row(y);
            const float v = layout.CanvasY(y);
            for (int x = 0; x < width; ++x)
                row[x] = OffsetTexturePixel(row[x], offset(layout.CanvasX(x), v));
        }
        return;
    }
    // The canvas pixel corners around the image: columns x0 .. x0 + nx - 1,
    // rows y0 .. y0 + ny - 1.
    const float x0 = std::floor(layout.CanvasX(0)), y0 = std::floor(layout.CanvasY(0));
    const int nx = int(std::floor(layout.CanvasX(width - 1)) - x0) + 2;
    const int ny = int(std::floor(layout.CanvasY(height - 1)) - y0) + 2;
    std::vector<float> corners(size_t(nx) * size_t(ny));
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            corners[size_t(j) * size_t(nx) + size_t(i)] = offset(x0 + float(i), y0 + float(j));
    // A step onto a point's endless brightness is not blended: the nearer
    // corner's offset is taken.
    const auto blend = [](float a, float b, float t) {
        if (t == 0.0f)
            return a;
        if (!std::isfinite(a) || !std::isfinite(b))
            return t < 0.5f ? a : b;
        return a + t * (b - a);
    };
    for (int y = 0; y < height; ++y) {
        uint32_t* row = image.Row(y);
        const float v = layout.CanvasY(y) - y0;
        const int j = std::clamp(int(std::floor(v)), 0, ny - 2);
        const float fy = v - float(j);
        const float* above = corners.data() + size_t(j) * size_t(nx);
        const float* below = above + nx;
        for (int x = 0; x < width; ++x) {
            const float u = layout.CanvasX(x) - x0;
            const int i = std::clamp(int(std::floor(u)), 0, nx - 2);
            const float fx = u - float(i);
            const float t =
                blend(blend(above[i], above[i + 1], fx), blend(below[i], below[i + 1], fx), fy);
            row[x] = OffsetTexturePixel(row[x], t);
        }
    }
}

// A texture whose parameters are 4-byte fields of Derived, listed by
// Derived::kFields in archive order. Serialize, CopyFrom and IsEqual (every
// field bit for bit) follow from the list.
template <class Derived> class CTextureFields : public CTextureEffect {
public:
    void Serialize(CArchive& ar) override {
        for (auto field : Derived::kFields) {
            auto& value = static_cast<Derived&>(*this).*field;
            if (ar.IsStoring())
                ar << value;
            else
                ar >> value;
        }
    }
    void CopyFrom(const CTextureEffect& other) override {
        if (const auto* same = dynamic_cast<const Derived*>(&other))
            for (auto field : Derived::kFields)
                static_cast<Derived&>(*this).*field = same->*field;
    }
    bool IsEqual(const CTextureEffect& other) const override {
        const auto* same = dynamic_cast<const Derived*>(&other);
        if (!same)
            return false;
        for (auto field : Derived::kFields) {
            const auto& a = static_cast<const Derived&>(*this).*field;
            const auto& b = same->*field;
            if (std::memcmp(&a, &b, sizeof a) != 0)
                return false;
        }
        return true;
    }

    static std::unique_ptr<CTextureEffect> Make() { return std::make_unique<Derived>(); }
};

// Texture registration, in the order the texture combo boxes list them:
// "NoEffect" (the registry's own first entry), "Cellular", "Marble", "Metal",
// "Scaratch", "Stone", "Wood". Registers once however often it is called.
void RegisterBuiltinTextures();
