/*
 * Strokes outlines with a brush by stamping its dab along them. The brush prepares one dab up
 * front, then each contour becomes a row of curve samplers whose summed length fixes the number of
 * dabs and the step. One running position walks the whole contour, and its remainder passes from
 * segment to segment, so the dabs stay evenly spaced across nodes.
 */
#include "paint/brush_contour_stroke.h"

#include "foundation/geometry/path_sampler.h"
#include "paint/pixel_blend.h"

#include <cmath>

namespace {

std::vector<CPathSampler> SampleContour(const CBrushContour& contour) {
    std::vector<CPathSampler> segments;
    const CBezierNodeArray& nodes = *contour.nodes;
    const size_t n = nodes.size();
    // An open run of n nodes has n - 1 segments; a closed one has n, the last wrapping to node 0
    // through the modulo below.
    const size_t count = contour.closed ? n : (n > 0 ? n - 1 : 0);
    if (n < 2)
        return segments;
    for (size_t i = 0; i < count; ++i) {
        const CBezierNode& a = nodes[i];
        const CBezierNode& b = nodes[(i + 1) % n];
        const CFPoint control[4] = {a.anchor, a.outHandle, b.inHandle, b.anchor};
        segments.emplace_back(control);
    }
    return segments;
}

} // namespace

void RenderBrushStroke(const std::vector<CBrushContour>& contours, CPaintBrush& brush,
                       CFillStyle& fill, CArgbImage& target) {
    fill.colour = 0xFF00FF00;
    brush.PrepareDab();
    // Cleared before the early return, so the target ends up blank even when there is no dab to
    // stamp.
    target.Fill(0);
    const CArgbImage* dab = brush.GetDab();
    if (!dab || !dab->HasPixels() || !target.HasPixels())
        return;
    const float spacing = brush.GetSpacing(1.0f);
    const CPixelBlock block = BlockOf(target);
    for (const CBrushContour& contour : contours) {
        if (!contour.nodes)
            continue;
        const std::vector<CPathSampler> segments = SampleContour(contour);
        float length = 0;
        for (const CPathSampler& segment : segments)
            length += segment.GetTotalLength();
        // A contour shorter than the spacing has no whole step: no dab.
        const int count = int(length / spacing);
        if (count <= 0)
            continue;
        const float step = length / float(count);
        float position = 0;
        int made = 0;
        for (const CPathSampler& segment : segments) {
            const float segmentLength = segment.GetTotalLength();
            // Length 25 with spacing 10 gives 2 dabs at 0 and 12.5, and none at the end. The test
            // on made stops rounding in position from adding one more.
            for (; position < segmentLength && made < count; position += step, ++made) {
                const CFPoint p = segment.GetPointAtLength(position);
                // The dab lands on the nearest whole pixel.
                const int x = int(std::floor(p.x + 0.5f)), y = int(std::floor(p.y + 0.5f));
                const RECT r{dab->rect.left + x, dab->rect.top + y, dab->rect.right + x,
                             dab->rect.bottom + y};
                StampColorDab(dab->Pixels(), block, r, false);
            }
            position -= segmentLength;
        }
    }
}
