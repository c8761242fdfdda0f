// Paths and shapes into pixels: the feathered mask of a path and a
// shape's outline painted with a brush.
#include "figures/decorations/fill_render.h"
#include "foundation/geometry/bezier_curve.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/raster/shape.h"
#include "paint/brush_contour_stroke.h"
#include "paint/brush_stroke.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Brush dabs are spaced along the flattened outline: pieces this fine keep
// the spacing even round tight curves.
constexpr float kStrokeFlatteningTolerance = 0.01f;

} // namespace

// A path without nodes gives null; otherwise the mask covers exactly clipRect. The path is
// rasterised and feathered in a raster of its own first, so clipRect's edge does not change how
// the blur falls off.
std::unique_ptr<CByteMask> CreatePathMask(const CBezierPath& path, const RECT& clipRect,
                                          int radius) {
    if (path.GetNodeCount() == 0)
        return nullptr;
    CShape shape;
    shape.AddPath(path, 1);
    RECT bounds = shape.CalcBounds();
    const int grow = std::max(radius, 0);
    // The blur spreads coverage outwards by radius, so the raster needs that margin: columns 10 to
    // 30 with radius 4 become 6 to 34.
    bounds = RECT{bounds.left - grow, bounds.top - grow, bounds.right + grow, bounds.bottom + grow};

    CByteMask raster(bounds.left, bounds.top, bounds.right, bounds.bottom);
    shape.RasterizeToMask(raster, 1, 0.0f, 0.0f, 0.0f);
    if (radius > 0) {
        BoxBlurBytes(raster.Data(), CByteSize{raster.width, raster.height}, radius, radius,
                     raster.Data());
    }
    auto mask =
        std::make_unique<CByteMask>(clipRect.left, clipRect.top, clipRect.right, clipRect.bottom);
    // Both rectangles share the path's coordinates, so the difference of their corners is the
    // offset: a raster from 6 in a mask from 10 lands at -4.
    raster.PasteInto(raster.left - clipRect.left, raster.top - clipRect.top, *mask);
    return mask;
}

void StrokeShapeWithBrush(const CShape& shape, CPaintBrush& brush, CArgbImage& target, int mode,
                          const CFPoint& offset) {
    brush.PrepareTips();
    if (!target.HasPixels())
        return;
    const CPixelBlock block = BlockOf(target);
    const float pressures[2] = {1.0f, 1.0f};
    const float savedSpacing = brush.spacing;
    for (const auto& contour : shape.contours) {
        const CBezierNodeArray& nodes = contour->nodes;
        const size_t n = nodes.size();
        if (n < 2)
            continue;
        std::vector<CFPoint> polyline{nodes[0].anchor};
        // A closed contour of 4 nodes has 4 segments, the last from node 3 back to node 0; an open
        // one has 3.
        const size_t segments = contour->closed ? n : n - 1;
        for (size_t i = 0; i < segments; ++i) {
            const CBezierNode& a = nodes[i];
            const CBezierNode& b = nodes[(i + 1) % n];
            const CFPoint control[4] = {a.anchor, a.outHandle, b.inHandle, b.anchor};
            FlattenBezierSegment(control, polyline, kStrokeFlatteningTolerance);
            polyline.push_back(b.anchor);
        }

        float length = 0.0f;
        for (size_t i = 1; i < polyline.size(); ++i)
            length += FPointDistance(polyline[i - 1], polyline[i]);
        const float spacing = brush.GetSpacing(1.0f);
        const float dabs = std::floor(length / spacing + 0.5f);
        // Contours shorter than half a spacing paint nothing. The negated test also catches a NaN
        // from 0 / 0, and the size test guards the division below.
        if (!(dabs >= 1.0f) || brush.size <= 0.0f)
            continue;
        // The spacing that fits a whole number of dabs into the contour.
        brush.spacing = length / dabs * 100.0f / brush.size;

        // Each contour is a stroke of its own, while the angle and the context run on from piece
        // to piece within it.
        CStrokeContext stroke;
        stroke.Begin(polyline[0] + offset);
        float angle = 0.0f;
        for (size_t i = 1; i < polyline.size(); ++i) {
            const CFPoint s = polyline[i - 1] + offset, e = polyline[i] + offset;
            angle = PaintStrokeSegment(block, brush, s, e, mode != 0, i == 1, angle, false,
                                       pressures, stroke);
            stroke.AddPoint(e);
        }
        // The fitted spacing suits this contour only; the next one and the caller get the brush's
        // own back.
        brush.spacing = savedSpacing;
    }
}

// The contour list points into the shape's nodes without copying them, so the shape must stay
// unchanged until the stroke is rendered.
void RenderBrushOutline(CShape& shape, CPaintBrush& brush, CFillStyle& fill, CArgbImage& image) {
    std::vector<CBrushContour> contours;
    contours.reserve(shape.contours.size());
    for (const auto& contour : shape.contours)
        contours.push_back(CBrushContour{&contour->nodes, contour->closed});
    RenderBrushStroke(contours, brush, fill, image);
}
