/*
 * Combines 32-bit pixel blocks with 8-bit masks by matching them in one shared coordinate space.
 * The masked copy, blend and erase functions walk the overlap through ForOverlap, whose callback
 * receives shared coordinates that MaskByte and PixelAt turn into storage positions. New blocks
 * come from NewImage, which reports failure as null. The two resamplers go the other way round:
 * they visit each target pixel, map its centre into the source's space and weigh the four pixels
 * that TapAt finds there.
 */
#include "foundation/raster/masked_pixels.h"

#include "foundation/raster/argb_image.h"
#include "foundation/raster/blend_over.h"
#include "foundation/raster/byte_mask.h"
#include "foundation/raster/colour.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Rectangles that do not meet give an inverted result, right below left or bottom below top.
// IsEmpty counts that as empty, and loops over it run zero times.
RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// The far edges are summed in 64 bits, so a large origin plus the size cannot overflow a signed
// int on the way.
RECT MaskRect(const CByteMask& mask) {
    return RECT{mask.left, mask.top, int32_t(int64_t(mask.left) + mask.width),
                int32_t(int64_t(mask.top) + mask.height)};
}

// Nothing is checked here: x and y must already lie inside the mask's rectangle. Rows are packed,
// mask.width bytes apart.
uint8_t MaskByte(const CByteMask& mask, int x, int y) {
    return mask.Data()[size_t(y - mask.top) * size_t(mask.width) + size_t(x - mask.left)];
}

uint32_t& PixelAt(CArgbImage& image, int x, int y) {
    return image.Row(y - image.rect.top)[x - image.rect.left];
}

uint32_t PixelAt(const CArgbImage& image, int x, int y) {
    return image.Row(y - image.rect.top)[x - image.rect.left];
}

// Runs fn(x, y) over the overlap of the image and the mask.
template <class Fn> void ForOverlap(const CArgbImage& image, const CByteMask& mask, Fn fn) {
    if (!image.HasPixels() || !mask.HasData())
        return;
    const RECT r = Intersect(image.rect, MaskRect(mask));
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            fn(x, y);
}

std::unique_ptr<CArgbImage> NewImage(const RECT& rect) {
    if (IsEmpty(rect))
        return nullptr;
    auto image = std::make_unique<CArgbImage>();
    try {
        image->Allocate(rect);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!image->HasPixels())
        return nullptr;
    // CopyImageRect writes just the overlap, so the rest of the block depends on this clearing.
    image->Fill(0);
    return image;
}

// The four pixels around a point for linear filtering: the top-left one's
// column and row and the weights of the right column and the lower row.
struct CTap {
    int x;
    int y;
    float fx;
    float fy;
};

// Pixel centres sit at half coordinates, hence the shift by 0.5: p.x = 10.75 gives u = 10.25, so
// column 10 weighs 0.75 and column 11 weighs 0.25. The negated range test also catches NaN, and
// INT32_MIN / 2 leaves callers room to add 1.
CTap TapAt(const CFPoint& p) {
    const double u = double(p.x) - 0.5, v = double(p.y) - 0.5;
    // Far outside every image: one tap that misses.
    if (!(std::fabs(u) < 1e9 && std::fabs(v) < 1e9))
        return CTap{INT32_MIN / 2, INT32_MIN / 2, 0, 0};
    // Floor, unlike a cast, keeps the weights within 0 to 1 left of the origin: u = -0.8 gives
    // column -1 and weight 0.2.
    const double x = std::floor(u), y = std::floor(v);
    return CTap{int(x), int(y), float(u - x), float(v - y)};
}

} // namespace

std::unique_ptr<CArgbImage> CopyImageRect(const RECT& rect, const CArgbImage& image) {
    std::unique_ptr<CArgbImage> copy = NewImage(rect);
    if (copy && image.HasPixels())
        copy->CopyRectFrom(image);
    return copy;
}

void BlendThroughMask(CArgbImage& target, const CArgbImage& source, const CByteMask& mask) {
    if (!target.HasPixels() || !source.HasPixels())
        return;
    // ForOverlap bounds x and y by source and mask alone, so the target's bounds need their own
    // test before PixelAt.
    const RECT both = Intersect(target.rect, source.rect);
    ForOverlap(source, mask, [&](int x, int y) {
        if (x < both.left || x >= both.right || y < both.top || y >= both.bottom)
            return;
        const uint8_t m = MaskByte(mask, x, y);
        if (!m)
            return;
        uint32_t& pixel = PixelAt(target, x, y);
        LerpColor(pixel, PixelAt(source, x, y), pixel, float(m) / 255.0f);
    });
}

void EraseUnderMask(CArgbImage& image, const CByteMask& mask) {
    ForOverlap(image, mask, [&](int x, int y) {
        const uint32_t m = MaskByte(mask, x, y);
        if (!m)
            return;
        uint32_t& pixel = PixelAt(image, x, y);
        // The formula below would reach alpha 0 too but keep the colour bits; a full mask byte
        // must leave 0.
        if (m == 255) {
            pixel = 0;
            return;
        }
        // Rounds down: alpha 200 under m = 100 becomes 200 * 155 / 255 = 121. The colour bytes
        // stay as they are because they are not premultiplied.
        const uint32_t alpha = (pixel >> 24) * (255 - m) / 255;
        pixel = (alpha << 24) | (pixel & 0xFFFFFF);
    });
}

std::unique_ptr<CArgbImage> ExtractMaskedPixels(const CArgbImage& image, const CByteMask& mask) {
    if (!image.HasPixels() || !mask.HasData())
        return nullptr;
    // Without an overlap the rectangle is empty or inverted, and NewImage returns null.
    std::unique_ptr<CArgbImage> out = NewImage(Intersect(image.rect, MaskRect(mask)));
    if (!out)
        return nullptr;
    ForOverlap(image, mask, [&](int x, int y) {
        const uint32_t m = MaskByte(mask, x, y);
        const uint32_t pixel = PixelAt(image, x, y);
        PixelAt(*out, x, y) = m ? (((pixel >> 24) * m / 255) << 24) | (pixel & 0xFFFFFF) : 0;
    });
    return out;
}

void CopyMaskOverlap(CByteMask& target, const CByteMask& source) {
    if (!target.HasData() || !source.HasData())
        return;
    // The offset is the source's origin seen from the target's: lefts of 12 and 10 give 2.
    source.PasteInto(source.left - target.left, source.top - target.top, target);
}

uint32_t CompositeLayerPixel(uint32_t layer, uint8_t maskByte, uint32_t backdrop) {
    // Adding 127 rounds to nearest: alpha 200 with mask byte 150 gives 30127 / 255 = 118, where
    // plain division gives 117.
    const uint32_t coverage = ((layer >> 24) * maskByte + 127) / 255;
    return BlendPixelOver((coverage << 24) | (layer & 0xFFFFFF), backdrop);
}

void ResampleMask(const CByteMask& mask, const CMatrix3& targetToMask, CByteMask& target) {
    if (!target.HasData())
        return;
    // Clearing comes before the mask is read, so mask and target must be different objects.
    target.Fill(0);
    if (!mask.HasData())
        return;
    const auto at = [&](int x, int y) -> float {
        if (x < mask.left || y < mask.top || x >= mask.left + mask.width ||
            y >= mask.top + mask.height)
            return 0.0f;
        return float(MaskByte(mask, x, y));
    };
    for (int row = 0; row < target.height; ++row) {
        for (int col = 0; col < target.width; ++col) {
            // Under an identity matrix column 3 maps to 3.5, which TapAt turns into column 3 with
            // weight 0, so the byte passes through unchanged.
            const CFPoint centre{float(target.left + col) + 0.5f, float(target.top + row) + 0.5f};
            const CTap t = TapAt(targetToMask.MapPoint(centre));
            const float top = at(t.x, t.y) * (1 - t.fx) + at(t.x + 1, t.y) * t.fx;
            const float bottom = at(t.x, t.y + 1) * (1 - t.fx) + at(t.x + 1, t.y + 1) * t.fx;
            const float value = top * (1 - t.fy) + bottom * t.fy;
            target.Data()[size_t(row) * size_t(target.width) + size_t(col)] =
                uint8_t(std::clamp(value + 0.5f, 0.0f, 255.0f));
        }
    }
}

void ResampleArgbPremultiplied(const CArgbImage& image, const CMatrix3& targetToImage,
                               CArgbImage& target) {
    if (!target.HasPixels())
        return;
    target.Fill(0);
    if (!image.HasPixels())
        return;
    const RECT& r = image.rect;
    for (int row = target.rect.top; row < target.rect.bottom; ++row) {
        for (int col = target.rect.left; col < target.rect.right; ++col) {
            const CTap t =
                TapAt(targetToImage.MapPoint(CFPoint{float(col) + 0.5f, float(row) + 0.5f}));
            // Alpha-weighted sums: a pixel's colour counts by its coverage.
            float sum[4] = {0, 0, 0, 0};
            // Bit 0 of k picks the right column and bit 1 the lower row, in the same order as the
            // x and y offsets below.
            const float weights[4] = {(1 - t.fx) * (1 - t.fy), t.fx * (1 - t.fy), (1 - t.fx) * t.fy,
                                      t.fx * t.fy};
            for (int k = 0; k < 4; ++k) {
                const int x = t.x + (k & 1), y = t.y + (k >> 1);
                if (x < r.left || y < r.top || x >= r.right || y >= r.bottom || !weights[k])
                    continue;
                const uint32_t p = PixelAt(image, x, y);
                // Alpha times weight scales both the alpha sum and the colour sums. An opaque red
                // pixel and a clear one at 0.5 each give sum[3] = 127.5 and sum[2] = 127.5 * 255,
                // so the result is alpha 128 with red still 255.
                const float a = float(p >> 24) * weights[k];
                sum[3] += a;
                sum[2] += a * float((p >> 16) & 0xFF);
                sum[1] += a * float((p >> 8) & 0xFF);
                sum[0] += a * float(p & 0xFF);
            }
            const auto alpha = uint32_t(std::clamp(sum[3] + 0.5f, 0.0f, 255.0f));
            uint32_t out = 0;
            // An alpha that rounds to 0 leaves the pixel fully clear and keeps the division below
            // away from a zero sum.
            if (alpha) {
                out = alpha << 24;
                for (int c = 0; c < 3; ++c) {
                    // Divides by the unrounded sum, since the rounded alpha would shift the
                    // colour.
                    const float value = std::clamp(sum[c] / sum[3] + 0.5f, 0.0f, 255.0f);
                    out |= uint32_t(value) << (8 * c);
                }
            }
            PixelAt(target, col, row) = out;
        }
    }
}
