/*
 * Turns single characters into Bezier contours plus a raster and checks that both describe the
 * same glyph. CreateGlyph fills contours, raster and metrics together, and the later tests then
 * move or warp that shape and compare its state before and after. Metrics belong to the character
 * cell and not to its ink, so they are checked separately from the bounds.
 */
#include "figures/text/style_font.h"
#include "figures/text/text_attrib.h"
#include "figures/text/text_shape.h"
#include "foundation/geometry/quad_warp.h"
#include "foundation/raster/outline_raster.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Height and width get the same size and the other style fields keep their defaults. The caller
// owns the font.
std::unique_ptr<CFont> Font(int size) {
    CFontStyle style;
    style.height = size;
    style.width = size;
    return CreateStyleFont(&style);
}

TEST(TextShape, GlyphBecomesContoursAndMetrics) {
    const auto font = Font(96);
    ASSERT_TRUE(font);
    CTextShape shape;
    // A leftover contour shows that CreateGlyph replaces the list: B has an outline and two holes,
    // so appending would give 4 instead of 3.
    shape.contours.push_back(std::make_unique<CContour>());
    EXPECT_EQ(shape.CreateGlyph(U'B', *font, 0), 1);
    ASSERT_NE(shape.GetRaster(), nullptr);
    ASSERT_EQ(int(shape.contours.size()), shape.GetRaster()->ContourCount());
    EXPECT_EQ(shape.contours.size(), 3u);
    RECT raster;
    shape.GetRaster()->GetBounds(raster);
    EXPECT_EQ(shape.GetBounds(), raster);
    // Contours are closed, and their anchors lie within the raster's box.
    for (const auto& c : shape.contours) {
        EXPECT_EQ(c->closed, 1);
        for (const CBezierNode& n : c->nodes) {
            // The raster's box has whole-number sides while anchors are floats, so half a unit of
            // slack is allowed.
            EXPECT_GE(n.anchor.x, raster.left - 0.5f);
            EXPECT_LE(n.anchor.x, raster.right + 0.5f);
            EXPECT_GE(n.anchor.y, raster.top - 0.5f);
            EXPECT_LE(n.anchor.y, raster.bottom + 0.5f);
        }
    }
    // The baseline is y = 0 and y grows downwards, which makes the top of the cell negative.
    EXPECT_EQ(shape.metrics.top, -font->GetAscent());
    EXPECT_EQ(shape.metrics.bottom, font->GetDescent());
    EXPECT_GT(shape.metrics.right, raster.right);

    // A character without an outline: no contours, bounds 0, still 1.
    EXPECT_EQ(shape.CreateGlyph(U' ', *font, 0), 1);
    EXPECT_TRUE(shape.contours.empty());
    EXPECT_EQ(shape.GetBounds(), (RECT{0, 0, 0, 0}));
    EXPECT_GT(shape.metrics.right, 0);

    shape.SetGlyphMetrics(RECT{1, 2, 3, 4});
    EXPECT_EQ(shape.GetGlyphMetrics(), (RECT{1, 2, 3, 4}));
}

TEST(TextShape, MovesKeepTheMetricsAndCarryTheRaster) {
    const auto font = Font(64);
    CTextShape shape;
    shape.CreateGlyph(U'T', *font, 0);
    // Copied before the move, because Offset changes the shape in place.
    const RECT metrics = shape.metrics;
    RECT before;
    shape.GetRaster()->GetBounds(before);
    shape.Offset(100, 40);
    EXPECT_EQ(shape.metrics, metrics);
    RECT after;
    shape.GetRaster()->GetBounds(after);
    EXPECT_EQ(after.left, before.left + 100);
    EXPECT_EQ(after.top, before.top + 40);
    // The glyph's own bounds follow the raster in pixels.
    const RECT bounds = shape.CalcBounds();
    // CalcBounds leaves a margin of 2 pixels around the raster: a left side of 105 gives 103.
    EXPECT_EQ(bounds.left, after.left - 2);
    EXPECT_EQ(bounds.bottom, after.bottom + 2);
}

TEST(TextShape, MapPointsWarpsNodesAndRaster) {
    const auto font = Font(64);
    CTextShape shape;
    shape.CreateGlyph(U'H', *font, 0);
    const RECT box = shape.CalcBounds();
    // The glyph's box onto a box twice as wide, moved right by 300.
    const CFPoint corners[4] = {
        {float(300 + 2 * box.left), float(box.top)},
        {float(300 + 2 * box.left), float(box.bottom)},
        {float(300 + 2 * box.right), float(box.bottom)},
        {float(300 + 2 * box.right), float(box.top)},
    };
    // The corners run left top, left bottom, right bottom, right top, so the warp amounts to x' =
    // 300 + 2x with y unchanged; x = 10 lands on 320.
    CQuadWarp warp;
    warp.Init(box, corners);
    const CFPoint anchor = shape.contours[0]->nodes[1].anchor;
    RECT before;
    shape.GetRaster()->GetBounds(before);
    shape.MapPoints(warp);
    const CFPoint moved = shape.contours[0]->nodes[1].anchor;
    EXPECT_NEAR(moved.x, 300 + 2 * anchor.x, 1e-3f);
    EXPECT_NEAR(moved.y, anchor.y, 1e-3f);
    RECT after;
    shape.GetRaster()->GetBounds(after);
    // Raster bounds are whole pixels, so the stretched sides may round by one.
    EXPECT_NEAR(after.left, 300 + 2 * before.left, 1);
    EXPECT_NEAR(after.right, 300 + 2 * before.right, 1);
    EXPECT_EQ(after.top, before.top);
}

} // namespace
