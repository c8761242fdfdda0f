/*
 * Renders strokes with a one-pixel brush whose dabs lie 10 pixels apart, so that each dab is a
 * single pixel and its place can be read off the target. Polygon builds the contour, PixelBrush
 * the brush, and Painted lists the marked pixels after the call. A contour holds only the address
 * of its nodes, so the node arrays must outlive the render.
 */
#include "paint/brush_contour_stroke.h"

#include <gtest/gtest.h>

namespace {

// Straight segments: every handle lies on its anchor.
CBezierNodeArray Polygon(std::initializer_list<CFPoint> points) {
    CBezierNodeArray nodes;
    for (const CFPoint& p : points)
        nodes.push_back(CBezierNode{p, p, p, 1, 0});
    return nodes;
}

std::vector<POINT> Painted(const CArgbImage& image) {
    // Rows from the top, each from the left; the open contour's test relies on this order when it
    // indexes the list.
    std::vector<POINT> out;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (image.Row(y)[x] >> 24)
                out.push_back(POINT{x, y});
    return out;
}

CPaintBrush PixelBrush() {
    CPaintBrush brush;
    brush.size = 1;
    brush.spacing = 1000; // 10 pixels
    return brush;
}

TEST(RenderBrushStroke, StampsEvenStepsAroundAClosedContour) {
    const CBezierNodeArray square =
        Polygon({CFPoint(5, 5), CFPoint(45, 5), CFPoint(45, 45), CFPoint(5, 45)});
    CPaintBrush brush = PixelBrush();
    CFillStyle fill;
    CArgbImage target(RECT{0, 0, 50, 50});
    RenderBrushStroke({CBrushContour{&square, 1}}, brush, fill, target);
    // 160 pixels around: 16 dabs 10 apart, the first on the first node.
    const std::vector<POINT> painted = Painted(target);
    EXPECT_EQ(painted.size(), 16u);
    EXPECT_EQ(target.Row(5)[5], 0xFF0000FFu);
    EXPECT_EQ(target.Row(5)[15] >> 24, 255u);
    EXPECT_EQ(target.Row(45)[35] >> 24, 255u);
    EXPECT_EQ(fill.colour, 0xFF00FF00u);
}

TEST(RenderBrushStroke, OpenContoursSkipTheClosingSegmentAndShortOnesDrawNothing) {
    const CBezierNodeArray line = Polygon({CFPoint(0, 2), CFPoint(30, 2)});
    const CBezierNodeArray tiny = Polygon({CFPoint(0, 8), CFPoint(6, 8)});
    CPaintBrush brush = PixelBrush();
    CFillStyle fill;
    CArgbImage target(RECT{0, 0, 40, 10});
    target.Fill(0xFFFFFFFF); // replaced, not painted over
    // The 30-pixel line takes dabs at 0, 10 and 20 but none at its end, and the 6-pixel one is
    // shorter than a step.
    RenderBrushStroke({CBrushContour{&line, 0}, CBrushContour{&tiny, 0}}, brush, fill, target);
    const std::vector<POINT> painted = Painted(target);
    ASSERT_EQ(painted.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(painted[i].x, int(i) * 10);
        EXPECT_EQ(painted[i].y, 2);
    }
}

} // namespace
