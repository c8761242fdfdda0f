/*
 * Checks the box filter's rendering in two ways: against values worked out by hand, and byte for
 * byte against the slow model in ReferenceBox. Shapes are loaded into a raster, rendered into a
 * mask prefilled with a known byte, and the mask is then inspected. Coordinates are in samples, 16
 * to a pixel, so multiples of 16 lie on pixel borders. The prefilled byte shows which pixels the
 * renderer leaves alone.
 */
#include "outline_raster.h"
#include "outline_reference.h"
#include "outline_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

uint8_t At(const CByteMask& mask, int x, int y) {
    return mask.Data()[size_t(y) * mask.width + x];
}

// Renders without extrusion. The fill byte stays visible wherever the renderer does not write.
CByteMask RenderBox(COutlineRaster& raster, int width, int height, int mode = 1, float offset = 0,
                    uint8_t fill = 0) {
    CByteMask mask = MakeMask(width, height, fill);
    raster.RenderAntialiased(mask, mode, offset, 0, 0, 0);
    return mask;
}

// ---------------------------------------------------------------------------
// Worked values of the box filter

TEST(OutlineRender, BorderAlignedSquareStores239InItsFirstColumnAnd255Inside) {
    // Pixels 2 .. 7 in both directions: the left edge sits on a pixel border.
    COutlineRaster raster;
    FillRaster(raster, {RectanglePolygon(32, 32, 128, 128)});
    const CByteMask mask = RenderBox(raster, 10, 10);
    for (int y = 2; y < 8; ++y) {
        // The run from sample 0 to 15 counts 15 on each of 16 rows; 240 is above 127, so it is
        // stored less one.
        EXPECT_EQ(At(mask, 2, y), 239) << "row " << y;
        for (int x = 3; x < 8; ++x)
            EXPECT_EQ(At(mask, x, y), 255) << x << "," << y;
        // The run that ends on the border counts G - 16b = 0.
        EXPECT_EQ(At(mask, 8, y), 0);
        EXPECT_EQ(At(mask, 1, y), 0);
    }
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(At(mask, x, 1), 0);
        EXPECT_EQ(At(mask, x, 8), 0);
    }
}

TEST(OutlineRender, HalfCoveredPixelStores127) {
    // Samples 0 .. 8 of pixel 3 on all 16 rows of mask row 1: 8 per row.
    COutlineRaster raster;
    FillRaster(raster, {RectanglePolygon(48, 16, 56, 32)});
    const CByteMask mask = RenderBox(raster, 6, 4);
    EXPECT_EQ(At(mask, 3, 1), 127);
    // The sum equals the single pixel's value, so no other pixel may be touched.
    EXPECT_EQ(MaskSum(mask), 127);
}

TEST(OutlineRender, SpanInsideOnePixelCountsItsLength) {
    // G - F = 5 samples on 16 rows: 80.
    COutlineRaster raster;
    FillRaster(raster, {RectanglePolygon(35, 16, 40, 32)});
    const CByteMask mask = RenderBox(raster, 4, 3);
    // Values up to 127 are stored without the subtraction of one.
    EXPECT_EQ(At(mask, 2, 1), 80);
}

TEST(OutlineRender, LastMaskRowIsNeverWritten) {
    COutlineRaster raster;
    // The square reaches past the mask on all sides, so column 0 is crossed completely and stores
    // 255, not the 239 of a left edge on its border.
    FillRaster(raster, {RectanglePolygon(-64, -64, 400, 400)});
    const CByteMask mask = RenderBox(raster, 8, 6, 1, 0, 9);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(At(mask, x, 4), 255);
        EXPECT_EQ(At(mask, x, 5), 9);
    }
}

TEST(OutlineRender, EmptyRasterLeavesTheMaskAsItWas) {
    COutlineRaster raster;
    // FillRaster is not called, so there are no contours; the nonzero offset must not make the
    // renderer write either.
    const CByteMask mask = RenderBox(raster, 5, 5, 0, 2.0f, 42);
    for (uint8_t b : MaskBytes(mask))
        EXPECT_EQ(b, 42);
}

TEST(OutlineRender, RenderSetsTheBoundsToTheMask) {
    COutlineRaster raster;
    FillRaster(raster, {RectanglePolygon(16, 16, 64, 64)});
    RenderBox(raster, 7, 9);
    RECT r;
    // The square itself spans only pixels 1 to 3, so these bounds can come only from the mask's
    // size.
    EXPECT_EQ(raster.GetBounds(r), (RECT{0, 0, 7, 9}));
}

// ---------------------------------------------------------------------------
// Fill rule

TEST(OutlineRender, FillRuleTable) {
    // Every shape has its edges on pixel borders: each covered run of L
    // pixels on a mask row stores 239 + 255 (L - 1), so the mask sums to
    // 255 x area - 16 x (number of runs over all rows).
    struct Case {
        const char* name;
        std::vector<OutlinePolygon> polygons;
        int area; // pixels
        // Covered stretches added up over the mask rows. With a hole, 4 rows above and 4 below
        // have one stretch and the 7 rows beside it have two, 22 in all.
        int runs;
    };
    const std::vector<Case> cases = {
        {"overlapping squares, same direction: union",
         {RectanglePolygon(32, 32, 192, 192), RectanglePolygon(112, 112, 272, 272)},
         175,
         15},
        {"hole of the opposite direction stays empty",
         {RectanglePolygon(32, 32, 272, 272), RectanglePolygon(96, 96, 208, 208, false)},
         176,
         4 + 2 * 7 + 4},
        {"hole of the same direction is filled",
         {RectanglePolygon(32, 32, 272, 272), RectanglePolygon(96, 96, 208, 208)},
         225,
         15},
        {"disjoint squares of opposite directions",
         {RectanglePolygon(32, 32, 96, 96), RectanglePolygon(160, 160, 224, 224, false)},
         32,
         8},
        {"counter-clockwise outer contour with clockwise hole",
         {RectanglePolygon(32, 32, 272, 272, false), RectanglePolygon(96, 96, 208, 208)},
         176,
         4 + 2 * 7 + 4},
    };
    for (const Case& c : cases) {
        COutlineRaster raster;
        FillRaster(raster, c.polygons);
        const CByteMask mask = RenderBox(raster, 20, 20);
        // For the overlapping squares the area is 100 + 100 - 25 = 175 on 15 rows, so the sum is
        // 44625 - 240 = 44385.
        EXPECT_EQ(MaskSum(mask), 255 * c.area - 16 * c.runs) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Against the literal model

void ExpectSameAsReference(COutlineRaster& raster, int width, int height, const char* what) {
    // Both masks start at 3, so a pixel that only one side writes shows up, unless it writes that
    // same value.
    CByteMask mask = MakeMask(width, height, 3);
    raster.RenderAntialiased(mask, 1, 0, 0, 0, 0);
    // The model works on a raster of its own, which has not been through a render.
    COutlineRaster copy;
    for (int c = 0; c < raster.ContourCount(); ++c)
        copy.AddContour(raster.Contour(c).polygon);
    const std::vector<uint8_t> expected = ReferenceBox(copy, width, height, {}, 3);
    const std::vector<uint8_t> actual = MaskBytes(mask);
    int differences = 0;
    for (size_t i = 0; i < expected.size() && differences < 5; ++i)
        if (expected[i] != actual[i]) {
            ++differences;
            ADD_FAILURE() << what << ": pixel (" << i % width << ", " << i / width << ") is "
                          << int(actual[i]) << ", expected " << int(expected[i]);
        }
}

TEST(OutlineRender, MatchesTheLiteralModelOnRandomOutlines) {
    const unsigned seed = 20240611;
    std::mt19937 random(seed);
    // The range passes the 640 samples of the 40 pixel mask by 40 on either side, so clipping is
    // exercised as well.
    std::uniform_real_distribution<float> coord(-40, 40 * 16 + 40);
    std::uniform_int_distribution<int> count(3, 12);
    // One generator runs through all rounds, so repeating a single round needs the draws of those
    // before it.
    for (int round = 0; round < 60; ++round) {
        COutlineRaster raster;
        const int contours = 1 + round % 3;
        for (int c = 0; c < contours; ++c) {
            std::vector<CFPoint> points;
            const int n = count(random);
            for (int i = 0; i < n; ++i)
                points.push_back(CFPoint(coord(random), coord(random)));
            if (round % 4 == 3) {
                // Quadratic pieces through the same points.
                COutlinePolygonBuilder b(points[0]);
                // The first point is already the builder's start, so only the other n - 1 are
                // passed.
                b.AddQuadSpline(points.data() + 1, n - 1);
                raster.AddContour(b.Finish());
            } else {
                raster.AddContour(PolygonOf(points));
            }
        }
        ExpectSameAsReference(raster, 40, 40,
                              ("seed 20240611, round " + std::to_string(round)).c_str());
    }
}

TEST(OutlineRender, MatchesTheLiteralModelOnGlyphLikeCurves) {
    COutlineRaster raster;
    FillRaster(raster, {CirclePolygon(300, 310, 250, 12), CirclePolygon(300, 310, 150, 9, false),
                        StarPolygon(420, 200, 160, 60, 5)});
    ExpectSameAsReference(raster, 40, 40, "circles and star");
}

} // namespace
