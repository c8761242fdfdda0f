/*
 * Builds simple outlines, loads them into rasters and reads masks back, so that tests need little
 * code of their own. The shape functions return closed polygons in outline units, FillRaster hands
 * them to a raster, and RenderShapes runs the whole path from polygons to mask.
 */
#include "outline_shapes.h"

#include <cmath>
#include <numeric>

// Needs at least one point: the first starts the polygon and the rest follow in order.
OutlinePolygon PolygonOf(const std::vector<CFPoint>& points) {
    COutlinePolygonBuilder builder(points.front());
    builder.AddPolyline(points.data() + 1, int(points.size()) - 1);
    return builder.Finish();
}

// Both orders start at the top left corner. Clockwise is meant as seen on screen, with y growing
// downwards.
OutlinePolygon RectanglePolygon(float left, float top, float right, float bottom, bool clockwise) {
    if (clockwise)
        return PolygonOf({{left, top}, {right, top}, {right, bottom}, {left, bottom}});
    return PolygonOf({{left, top}, {left, bottom}, {right, bottom}, {right, top}});
}

OutlinePolygon StarPolygon(float cx, float cy, float outer, float inner, int points) {
    std::vector<CFPoint> corners;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < 2 * points; ++i) {
        // Starts at the top and alternates between outer and inner corners; with 5 points each
        // step is 36 degrees.
        const double a = -pi / 2 + i * pi / points;
        const double r = i % 2 == 0 ? outer : inner;
        corners.push_back(CFPoint(float(cx + r * std::cos(a)), float(cy + r * std::sin(a))));
    }
    return PolygonOf(corners);
}

OutlinePolygon CirclePolygon(float cx, float cy, float radius, int pieces, bool clockwise) {
    const double pi = std::acos(-1.0);
    const double step = (clockwise ? 2 : -2) * pi / pieces;
    // Puts the midpoint of neighbouring controls on the circle: with 4 pieces the controls lie at
    // 1.414 times the radius. More than 2 pieces are needed, since the cosine vanishes at 2.
    const double controlRadius = radius / std::cos(pi / pieces);
    std::vector<CFPoint> controls;
    for (int i = 0; i < pieces; ++i) {
        const double a = (i + 0.5) * step;
        controls.push_back(CFPoint(float(cx + controlRadius * std::cos(a)),
                                   float(cy + controlRadius * std::sin(a))));
    }
    const CFPoint start(cx + radius, cy);
    controls.push_back(start);
    COutlinePolygonBuilder builder(start);
    builder.AddQuadSpline(controls.data(), int(controls.size()));
    return builder.Finish();
}

// Shoelace sum, closed by the modulo. The absolute value drops the orientation, but loops of
// opposite orientation within one outline cancel.
double PolygonArea(const std::vector<CFPoint>& points) {
    double twice = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const CFPoint& a = points[i];
        const CFPoint& b = points[(i + 1) % points.size()];
        twice += double(a.x) * b.y - double(b.x) * a.y;
    }
    return std::fabs(twice) / 2;
}

// Adds to the contours already present and recalculates the bounds once all are in.
void FillRaster(COutlineRaster& raster, const std::vector<OutlinePolygon>& polygons) {
    for (const OutlinePolygon& p : polygons)
        raster.AddContour(p);
    raster.RecalcBounds();
}

CByteMask MakeMask(int width, int height, uint8_t fill) {
    CByteMask mask;
    mask.Allocate(width, height, fill);
    return mask;
}

std::vector<uint8_t> MaskBytes(const CByteMask& mask) {
    return std::vector<uint8_t>(mask.Data(), mask.Data() + mask.ByteCount());
}

int64_t MaskSum(const CByteMask& mask) {
    const uint8_t* d = mask.Data();
    // The 64-bit start value sets the type of the sum.
    return std::accumulate(d, d + mask.ByteCount(), int64_t(0));
}

CByteMask RenderShapes(const std::vector<OutlinePolygon>& polygons, int size, int mode,
                       float offset, float depth, float angle) {
    COutlineRaster raster;
    FillRaster(raster, polygons);
    CByteMask mask = MakeMask(size, size);
    raster.RenderAntialiased(mask, mode, offset, depth, angle, 0);
    return mask;
}
