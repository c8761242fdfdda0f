#include "foundation/raster/image_rotation.h"

#include "foundation/geometry/matrix.h"
#include "foundation/io/report.h"
#include "foundation/raster/argb_image.h"
#include "foundation/raster/byte_mask.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// The largest output accepted: 2^28 pixels (1 GB of 32-bit pixels), and
// corners well inside the int32 range before they are truncated.
constexpr int64_t kMaxPixels = int64_t(1) << 28;
constexpr float kMaxCoordinate = 1e7f;

} // namespace

RECT PolygonBounds(const CFPoint* points, int count) {
    float minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (int i = 1; i < count; ++i) {
        minX = std::min(minX, points[i].x);
        maxX = std::max(maxX, points[i].x);
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    return RECT{int32_t(minX), int32_t(minY), int32_t(std::ceil(maxX)), int32_t(std::ceil(maxY))};
}

void PolygonYRange(const CFPoint* points, int count, float& minY, float& maxY) {
    minY = maxY = points[0].y;
    for (int i = 1; i < count; ++i) {
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
}

void OffsetPolygon(CFPoint* points, int count, float dx, float dy) {
    for (int i = 0; i < count; ++i)
        points[i] += CFPoint(dx, dy);
}

void CScanRasterizer::Init(int width, int height) {
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    const float w = float(m_width) * 0.5f, h = float(m_height) * 0.5f;
    m_corners[0] = CFPoint(-w, -h);
    m_corners[1] = CFPoint(w, -h);
    m_corners[2] = CFPoint(w, h);
    m_corners[3] = CFPoint(-w, h);
}

template <typename Pixel, typename Write>
RECT CScanRasterizer::Render(const Pixel* source, float angle, float scale,
                             std::vector<Pixel>& destination, Write write) {
    CMatrix3 m, rotation;
    m.SetScale(CFPoint(scale, scale));
    rotation.SetRotation(angle);
    m.Multiply(rotation);
    for (int i = 0; i < 4; ++i) {
        m.TransformPoint(m_corners[i], m_transformed[i]);
        if (!(std::fabs(m_transformed[i].x) < kMaxCoordinate &&
              std::fabs(m_transformed[i].y) < kMaxCoordinate))
            throw std::range_error("rotated picture too large or not finite");
    }
    RECT b = PolygonBounds(m_transformed, 4);
    b.left -= 1;
    b.top -= 1;
    b.right += 1;
    b.bottom += 1;
    m_resultRect = b;
    OffsetPolygon(m_transformed, 4, float(-b.left), float(-b.top));
    const int w = b.right - b.left, h = b.bottom - b.top;
    if (int64_t(w) * h > kMaxPixels)
        throw std::length_error("rotated picture too large");
    destination.assign(size_t(w) * size_t(h), Pixel(0));

    // A zero scale (or a source without pixels) leaves only the cleared margin.
    const float det = m.m[0] * m.m[4] - m.m[1] * m.m[3];
    if (det == 0.0f || m_width == 0 || m_height == 0)
        return RECT{0, 0, w, h};
    const float i0 = m.m[4] / det, i1 = -m.m[1] / det, i3 = -m.m[3] / det, i4 = m.m[0] / det;

    // Row by row over the quadrilateral's span, widened by a pixel, each
    // pixel takes the source pixel under its centre; pixels whose centre
    // falls outside the source stay clear. Deciding coverage by the same
    // mapping that samples makes every source pixel land once at quarter
    // turns, where float noise and edges through pixel centres otherwise
    // repeat one edge column and drop the opposite one. A centre that maps
    // onto a source pixel border (odd sizes at quarter turns) takes the
    // pixel after it; the hair added first keeps float noise from deciding
    // that tie differently from one pixel to the next.
    constexpr float kTieTolerance = 1e-3f;
    const float sourceLeft = m_corners[0].x - kTieTolerance;
    const float sourceTop = m_corners[0].y - kTieTolerance;
    const float uEnd = float(m_width), vEnd = float(m_height);
    float minY, maxY;
    PolygonYRange(m_transformed, 4, minY, maxY);
    const int firstRow = std::max(int(std::floor(minY)) - 1, 0);
    const int endRow = std::min(int(std::ceil(maxY)) + 1, h);
    for (int y = firstRow; y < endRow; ++y) {
        // The quadrilateral's x extent over rows y - 1 .. y + 2: a superset
        // of the pixels whose centres can map into the source.
        const float bandTop = float(y) - 1, bandBottom = float(y) + 2;
        float left = INFINITY, right = -INFINITY;
        for (int i = 0; i < 4; ++i) {
            const CFPoint& p = m_transformed[i];
            const CFPoint& q = m_transformed[(i + 1) % 4];
            if (std::max(p.y, q.y) < bandTop || std::min(p.y, q.y) > bandBottom)
                continue;
            if (p.y == q.y) {
                left = std::min({left, p.x, q.x});
                right = std::max({right, p.x, q.x});
                continue;
            }
            auto xAt = [&](float yy) {
                const float t = std::clamp((yy - p.y) / (q.y - p.y), 0.0f, 1.0f);
                return p.x + t * (q.x - p.x);
            };
            const float a = xAt(bandTop), c = xAt(bandBottom);
            left = std::min({left, a, c});
            right = std::max({right, a, c});
        }
        if (!(left <= right))
            continue;
        const int from = std::max(int(std::floor(left)) - 1, 0);
        const int to = std::min(int(std::ceil(right)) + 1, w);
        const float yd = float(y + b.top) + 0.5f;
        for (int x = from; x < to; ++x) {
            const float xd = float(x + b.left) + 0.5f;
            const float u = xd * i0 + yd * i3 - sourceLeft, v = xd * i1 + yd * i4 - sourceTop;
            if (!(u >= 0 && u < uEnd && v >= 0 && v < vEnd))
                continue;
            const int sx = std::min(int(u), m_width - 1);
            const int sy = std::min(int(v), m_height - 1);
            destination[size_t(y) * size_t(w) + size_t(x)] =
                write(source[size_t(sy) * size_t(m_width) + size_t(sx)]);
        }
    }
    return RECT{0, 0, w, h};
}

RECT CScanRasterizer::RenderImage(const uint32_t* source, float angle,
                                  std::vector<uint32_t>& destination, float alphaFactor,
                                  float scale) {
    if (alphaFactor == 1.0f)
        return Render(source, angle, scale, destination, [](uint32_t p) { return p; });
    return Render(source, angle, scale, destination, [&](uint32_t p) {
        const float alpha = std::clamp(alphaFactor * float(p >> 24), 0.0f, 255.0f);
        return (p & 0x00FFFFFFu) | uint32_t(alpha) << 24;
    });
}

RECT CScanRasterizer::RenderMask(const uint8_t* source, float angle,
                                 std::vector<uint8_t>& destination, float scale) {
    return Render(source, angle, scale, destination, [](uint8_t p) { return p; });
}

namespace {

// The work of both entry points: any failure is reported with the
// system's text and leaves the output empty.
template <typename Work> void Guarded(Work work) {
    try {
        work();
    } catch (const std::exception& e) {
        ReportMessage("error", ReportKind::Error, e.what());
    }
}

} // namespace

void RotateScaleImage(const CArgbImage& source, CArgbImage& out, float angle, float alphaFactor,
                      float scale) {
    out.Allocate(RECT{0, 0, 0, 0});
    if (!source.HasPixels())
        return;
    Guarded([&] {
        CScanRasterizer rasterizer;
        rasterizer.Init(source.Width(), source.Height());
        std::vector<uint32_t> pixels;
        rasterizer.RenderImage(source.Pixels(), angle, pixels, alphaFactor, scale);
        out.Allocate(rasterizer.ResultRect());
        std::copy(pixels.begin(), pixels.end(), out.Pixels());
    });
}

void RotateScaleMask(const CByteMask& source, CByteMask& out, float angle, float scale) {
    out.Allocate(0, 0, 0);
    out.left = out.top = 0;
    if (!source.HasData())
        return;
    Guarded([&] {
        CScanRasterizer rasterizer;
        rasterizer.Init(source.width, source.height);
        std::vector<uint8_t> bytes;
        const RECT size = rasterizer.RenderMask(source.Data(), angle, bytes, scale);
        out.Allocate(size.right, size.bottom, 0);
        out.left = rasterizer.ResultRect().left;
        out.top = rasterizer.ResultRect().top;
        std::copy(bytes.begin(), bytes.end(), out.Data());
    });
}
