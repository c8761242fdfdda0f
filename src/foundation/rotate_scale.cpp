/*
 * Draws a picture, turned and evenly scaled about its centre, into a newly allocated image that
 * holds the whole turned rectangle. The rectangle's sides are followed row by row to find the span
 * to fill, and each pixel of the span is mapped back through the inverse matrix to a single source
 * pixel, without blending. The rest stays zero, and the result's rect tells where it lies relative
 * to the source's centre.
 */
#include "rotate_scale.h"

#include "argb_image.h"
#include "matrix.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Low sides truncate towards zero and high sides round up: -2.5..2.5 becomes -2..3, still 5 wide.
// Needs at least one point.
RECT PolygonBounds(const CFPoint* p, int n) {
    float x0 = p[0].x, y0 = p[0].y, x1 = p[0].x, y1 = p[0].y;
    for (int i = 1; i < n; ++i) {
        x0 = std::min(x0, p[i].x);
        y0 = std::min(y0, p[i].y);
        x1 = std::max(x1, p[i].x);
        y1 = std::max(y1, p[i].y);
    }
    return RECT{int32_t(x0), int32_t(y0), int32_t(std::ceil(x1)), int32_t(std::ceil(y1))};
}

// A side of the turned rectangle: x is its crossing with the current row and moves by dx per row.
// endRow is exclusive, so a side ending at a corner hands over to the one starting there.
struct Edge {
    float x;
    float dx;
    int startRow;
    int endRow;
};

} // namespace

void RotateScaleImage(const CArgbImage& source, CArgbImage& out, float angle, float alphaFactor,
                      float scale) {
    const int sw = source.Width(), sh = source.Height();
    // Emptied before the source's pixels are read, so the two must be different images.
    out.FreePixels();
    if (sw <= 0 || sh <= 0 || !source.HasPixels()) {
        out.rect = RECT{0, 0, 0, 0};
        return;
    }
    const CFPoint corners[4] = {CFPoint(-sw * 0.5f, -sh * 0.5f), CFPoint(sw * 0.5f, -sh * 0.5f),
                                CFPoint(sw * 0.5f, sh * 0.5f), CFPoint(-sw * 0.5f, sh * 0.5f)};
    const RECT sourceBounds = PolygonBounds(corners, 4);

    CMatrix3 m, rotation;
    // With one factor for both axes, scaling and turning give the same product in either order.
    m.SetScale(CFPoint(scale, scale));
    rotation.SetRotation(angle);
    m.Multiply(rotation);
    CFPoint turned[4];
    for (int i = 0; i < 4; ++i)
        m.TransformPoint(corners[i], turned[i]);
    RECT b = PolygonBounds(turned, 4);
    // A negative low side was truncated inwards, as -7.3 to -7; the extra pixel makes it -8, which
    // keeps the shifted corners from going negative.
    b.left -= 1;
    b.top -= 1;
    b.right += 1;
    b.bottom += 1;
    for (CFPoint& p : turned)
        p -= CFPoint(float(b.left), float(b.top));
    const int w = b.right - b.left, h = b.bottom - b.top;
    out.Allocate(RECT{0, 0, w, h});
    out.Fill(0);
    out.rect = b;

    const float det = m.m[0] * m.m[4] - m.m[1] * m.m[3];
    // Scale 0 has no inverse; the result stays a cleared image.
    if (det == 0.0f)
        return;
    // At scale 2 without a turn det is 4, and a column advances the source by 2 / 4 = 0.5.
    const float ix0 = m.m[4] / det, ix1 = -m.m[1] / det; // source step per destination column
    const float iy0 = -m.m[3] / det, iy1 = m.m[0] / det; // source step per destination row

    std::vector<Edge> edges;
    for (int i = 0; i < 4; ++i) {
        const CFPoint& p = turned[i];
        const CFPoint& q = turned[(i + 1) % 4];
        const int py = int(p.y), qy = int(q.y);
        if (py == qy)
            continue;
        const float dx = float(int(p.x) - int(q.x)) / float(py - qy);
        const CFPoint& upper = py < qy ? p : q;
        edges.push_back(Edge{upper.x, dx, std::min(py, qy), std::max(py, qy)});
    }
    std::vector<Edge*> active;
    for (int y = 0; y < h; ++y) {
        active.clear();
        for (Edge& e : edges)
            if (e.startRow <= y && y < e.endRow)
                active.push_back(&e);
        if (active.size() < 2)
            continue;
        // Sides leaving a common top corner share x there, so the slope decides which is left: dx
        // -1 comes before dx 1.
        std::sort(active.begin(), active.end(), [](const Edge* a, const Edge* c) {
            return a->x < c->x || (a->x == c->x && a->dx < c->dx);
        });
        const float x1 = active.front()->x, x2 = active.back()->x;
        const int first = int(x1);
        const int count = int(x2 - x1);
        const float xd = float(first + b.left), yd = float(y + b.top);
        float xs = xd * ix0 + yd * iy0;
        float ys = xd * ix1 + yd * iy1;
        uint32_t* row = out.Row(y);
        for (int k = 0; k < count; ++k) {
            xs += ix0;
            ys += ix1;
            const int column = first + k;
            if (column < 0 || column >= w)
                continue;
            const int sx = std::clamp(int(xs - float(sourceBounds.left)), 0, sw - 1);
            const int sy = std::clamp(int(ys - float(sourceBounds.top)), 0, sh - 1);
            uint32_t pixel = source.Row(sy)[sx];
            // Only the alpha byte is scaled, truncating: 0.5 x 255 gives 127.
            if (alphaFactor != 1.0f)
                pixel =
                    (pixel & 0x00FFFFFFu) | (uint32_t(int(alphaFactor * float(pixel >> 24))) << 24);
            row[column] = pixel;
        }
        for (Edge* e : active)
            e->x += e->dx;
    }
}
