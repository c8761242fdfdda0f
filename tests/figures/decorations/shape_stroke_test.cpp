/*
 * Checks how an outline becomes a coverage mask or a brushed stroke. Paths are built from a
 * rectangle, a few nodes or a star, then rendered into small buffers where chosen pixels are
 * tested inside, outside and on the edge. The mask and stroke tests call their functions directly,
 * while the brush outline test runs in the FigureGL fixture.
 */
#include "figure_fixture.h"
#include "figures/decorations/fill_render.h"
#include "foundation/fill/fill_style.h"
#include "foundation/geometry/bezier_curve.h"
#include "paint/paint_brush.h"
#include "star_shape.h"

namespace {

using ShapeStroke = FigureGL;

// Feather 3 spreads the edge at x = 10 to both sides: coverage is 0 at 7, rises strictly from 8 to
// 13 and is full at 14.
TEST(CreatePathMask, FeatherGrowsAndRampsTheEdges) {
    CBezierPath path;
    const RECT square{10, 10, 30, 30};
    path.CreateShape(kShapeRectangle, &square, 0.0f);
    path.SetClosed(1);
    const RECT clip{0, 0, 40, 40};

    const std::unique_ptr<CByteMask> sharp = CreatePathMask(path, clip, 0);
    ASSERT_TRUE(sharp);
    EXPECT_EQ(sharp->left, 0);
    EXPECT_EQ(sharp->width, 40);
    auto at = [](const CByteMask& m, int x, int y) {
        return int(m.Data()[size_t(y) * size_t(m.width) + size_t(x)]);
    };
    EXPECT_EQ(at(*sharp, 20, 20), 255);
    EXPECT_EQ(at(*sharp, 5, 20), 0);
    EXPECT_EQ(at(*sharp, 33, 20), 0);

    const std::unique_ptr<CByteMask> soft = CreatePathMask(path, clip, 3);
    ASSERT_TRUE(soft);
    // Wider on each side, the edge ramping over six pixels.
    EXPECT_EQ(at(*soft, 7, 20), 0);
    EXPECT_GT(at(*soft, 8, 20), 0);
    EXPECT_EQ(at(*soft, 14, 20), 255);
    EXPECT_EQ(at(*soft, 20, 20), 255);
    for (int x = 8; x < 13; ++x)
        EXPECT_LT(at(*soft, x, 20), at(*soft, x + 1, 20)) << x;

    // Cut to a clip rect that holds only part of it; the origin moves.
    const std::unique_ptr<CByteMask> part = CreatePathMask(path, RECT{20, 20, 50, 50}, 0);
    // Mask pixels count from the clip's corner, so (15, 15) here is (35, 35) in the picture,
    // beyond the square's end at 30.
    EXPECT_EQ(part->left, 20);
    EXPECT_EQ(at(*part, 0, 0), 255);
    EXPECT_EQ(at(*part, 15, 15), 0);

    // A path without nodes gives a null pointer, not a blank mask, so callers have to test the
    // result.
    CBezierPath empty;
    EXPECT_FALSE(CreatePathMask(empty, clip, 3));
}

// Spacing is a percentage of the brush size. 160 / 3 is not whole, so the step must be fitted to
// the contour, yet the caller's brush still reads 50 afterwards.
TEST(StrokeShapeWithBrush, WholeNumberOfDabsAlongEachContour) {
    // A square contour of side 40: 160 pixels round.
    CBezierPath path;
    const RECT square{10, 10, 50, 50};
    path.CreateShape(kShapeRectangle, &square, 0.0f);
    path.SetClosed(1);
    CShape shape;
    shape.AddPath(path, 1);
    CPaintBrush brush;
    brush.size = 6.0f;
    brush.spacing = 50.0f; // 3 pixels
    brush.paint.colour = 0xFFFF0000;
    CArgbImage target(RECT{0, 0, 70, 70});
    target.Fill(0);
    // The offset moves the square to 15 to 55, which is where the samples below lie.
    StrokeShapeWithBrush(shape, brush, target, 0, CFPoint(5, 5));
    EXPECT_FLOAT_EQ(brush.spacing, 50.0f);
    // The stroke follows the moved outline and leaves the middle empty.
    for (const POINT p : {POINT{15, 15}, POINT{35, 15}, POINT{55, 40}, POINT{30, 55}})
        EXPECT_GT(Alpha(target.Row(p.y)[p.x]), 0u) << p.x << "," << p.y;
    EXPECT_EQ(Alpha(target.Row(35)[35]), 0u);
    EXPECT_EQ(Alpha(target.Row(5)[5]), 0u);

    // Shorter than half the spacing: nothing is painted.
    CBezierPath dot;
    // This path is 0.5 pixels long, against half a spacing of 1.5.
    dot.AddNode(20, 20);
    dot.AddNode(20.5f, 20);
    CShape tiny;
    tiny.AddPath(dot, 0);
    CArgbImage clean(RECT{0, 0, 40, 40});
    clean.Fill(0);
    StrokeShapeWithBrush(tiny, brush, clean, 0, CFPoint(0, 0));
    for (size_t i = 0; i < clean.PixelCount(); ++i)
        ASSERT_EQ(clean.Pixels()[i], 0u);
}

// The fill is also an output: its colour is overwritten. With radius 20 about (32, 32), the star's
// top point lies at y = 12.
TEST_F(ShapeStroke, BrushOutlineStrokesAndSetsTheFillColour) {
    std::unique_ptr<CShape> star = MakeStar(20, 9, CFPoint(32, 32));
    CPaintBrush brush;
    CFillStyle fill;
    fill.colour = 0xFF123456;
    CArgbImage image(RECT{0, 0, 64, 64});
    RenderBrushOutline(*star, brush, fill, image);
    EXPECT_EQ(fill.colour, 0xFF00FF00u);
    EXPECT_GT(Alpha(image.Row(12)[32]), 0u); // the top point
    EXPECT_EQ(Alpha(image.Row(32)[32]), 0u); // the middle
}

} // namespace
