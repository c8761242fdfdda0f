/*
 * Builds the turned and squashed quad of a dab and draws the unturned dab's picture into it.
 * MakeDabQuad gives the corners and the matrix, whose bounds set the size of the resulting dab.
 * RenderTurnedDab tries OpenGL first and falls back to a software loop that maps each pixel back
 * into the unturned square and samples the picture there.
 */
#include "paint/brush_dab_p.h"

#include <algorithm>
#include <cmath>

RECT CDabQuad::Bounds() const {
    float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
    for (const CFPoint& p : corners) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // Rounded outward so that partly covered pixels count: -3.2 to 3.2 becomes -4 to 4.
    return RECT{int32_t(std::floor(x0)), int32_t(std::floor(y0)), int32_t(std::ceil(x1)),
                int32_t(std::ceil(y1))};
}

CDabQuad MakeDabQuad(float size, float aspect, float angle) {
    CDabQuad quad;
    // Three units of margin on each side: size 20 gives a half width of 13. The picture is
    // stretched over this whole square, margin included.
    quad.half = size * 0.5f + 3.0f;
    const float h = quad.half;
    CMatrix3 rotation;
    quad.matrix.SetScale(CFPoint(1.0f, aspect));
    rotation.SetRotation(angle);
    quad.matrix.Multiply(rotation);
    // The corner order matters: the OpenGL path pairs corners with texture coordinates by index.
    const CFPoint base[4] = {CFPoint(-h, -h), CFPoint(h, -h), CFPoint(h, h), CFPoint(-h, h)};
    for (int i = 0; i < 4; ++i)
        quad.matrix.TransformPoint(base[i], quad.corners[i]);
    return quad;
}

namespace {

// One channel-wise bilinear sample; texels outside the picture are 0.
uint32_t SampleBilinear(const CArgbImage& texture, float u, float v) {
    const int w = texture.Width(), h = texture.Height();
    // Texel centres lie at half positions, so u = 2.5 hits texel 2 exactly. Near the edge u = 0.25
    // gives -0.25, which floor puts in column -1, while a plain cast would give 0.
    const float fx = u - 0.5f, fy = v - 0.5f;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const float ax = fx - float(x0), ay = fy - float(y0);
    auto texel = [&](int x, int y) -> uint32_t {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return 0;
        return texture.Row(y)[x];
    };
    const uint32_t t00 = texel(x0, y0), t10 = texel(x0 + 1, y0);
    const uint32_t t01 = texel(x0, y0 + 1), t11 = texel(x0 + 1, y0 + 1);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        auto ch = [shift](uint32_t c) { return float((c >> shift) & 0xFF); };
        const float top = ch(t00) + (ch(t10) - ch(t00)) * ax;
        const float bottom = ch(t01) + (ch(t11) - ch(t01)) * ax;
        const float value = top + (bottom - top) * ay;
        out |= uint32_t(std::clamp(int(value + 0.5f), 0, 255)) << shift;
    }
    return out;
}

} // namespace

void RenderTurnedDabSoftware(const CDabQuad& quad, const CArgbImage& texture, CArgbImage& dab) {
    const RECT r = quad.Bounds();
    dab.Allocate(r);
    dab.Fill(0);
    // The quad has no translation: invert its 2 x 2 part (row vectors).
    const float* m = quad.matrix.m;
    // A quad squashed flat has no inverse; the dab then stays allocated and fully transparent.
    const float det = m[0] * m[4] - m[1] * m[3];
    if (std::fabs(det) < 1e-12f)
        return;
    const float h = quad.half;
    // One scale serves both axes, so the picture must be square.
    const float texelsPerUnit = float(texture.Width()) / (2.0f * h);
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* row = dab.Row(y - r.top);
        for (int x = r.left; x < r.right; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            const CFPoint q((px * m[4] - py * m[3]) / det, (py * m[0] - px * m[1]) / det);
            if (q.x < -h || q.x > h || q.y < -h || q.y > h)
                continue;
            row[x - r.left] =
                SampleBilinear(texture, (q.x + h) * texelsPerUnit, (q.y + h) * texelsPerUnit);
        }
    }
}

void RenderTurnedDab(const CDabQuad& quad, const CArgbImage& texture, CArgbImage& dab) {
    // The OpenGL path reports failure before it touches dab, so the software path starts afresh.
    if (!RenderTurnedDabGL(quad, texture, dab))
        RenderTurnedDabSoftware(quad, texture, dab);
}
