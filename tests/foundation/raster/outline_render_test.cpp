#include "foundation/geometry/matrix.h"
#include "foundation/raster/outline_raster.h"
#include "outline_reference.h"
#include "outline_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>

namespace {

uint8_t At(const CByteMask& mask, int x, int y) {
    return mask.Data()[size_t(y) * mask.width + x];
}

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
    EXPECT_EQ(MaskSum(mask), 127);
}

TEST(OutlineRender, SpanInsideOnePixelCountsItsLength) {
    // G - F = 5 samples on 16 rows: 80.
    COutlineRaster raster;
    FillRaster(raster, {RectanglePolygon(35, 16, 40, 32)});
    const CByteMask mask = RenderBox(raster, 4, 3);
    EXPECT_EQ(At(mask, 2, 1), 80);
}

TEST(OutlineRender, LastMaskRowIsNeverWritten) {
    COutlineRaster raster;
    FillRaster(raster, {RectanglePolygon(-64, -64, 400, 400)});
    const CByteMask mask = RenderBox(raster, 8, 6, 1, 0, 9);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(At(mask, x, 4), 255);
        EXPECT_EQ(At(mask, x, 5), 9);
    }
}

TEST(OutlineRender, EmptyRasterLeavesTheMaskAsItWas) {
    COutlineRaster raster;
    const CByteMask mask = RenderBox(raster, 5, 5, 0, 2.0f, 42);
    for (uint8_t b : MaskBytes(mask))
        EXPECT_EQ(b, 42);
}

TEST(OutlineRender, RenderSetsTheBoundsToTheMask) {
    COutlineRaster raster;
    FillRaster(raster, {RectanglePolygon(16, 16, 64, 64)});
    RenderBox(raster, 7, 9);
    RECT r;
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
        EXPECT_EQ(MaskSum(mask), 255 * c.area - 16 * c.runs) << c.name;
    }
}

TEST(OutlineRender, SumsMatchTheAreaOfPolygons) {
    struct Case {
        const char* name;
        std::vector<CFPoint> points; // pixels
        int size;
    };
    std::vector<CFPoint> star;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < 10; ++i) {
        const double a = -pi / 2 + i * pi / 5, r = i % 2 == 0 ? 1000 : 382;
        star.push_back(CFPoint(float(1004 + r * std::cos(a)), float(1004 + r * std::sin(a))));
    }
    const std::vector<Case> cases = {
        {"square off the pixel grid",
         {{10.37f, 20.81f}, {47.67f, 20.81f}, {47.67f, 58.11f}, {10.37f, 58.11f}},
         64},
        {"rotated square", {{40, 4.5f}, {75.5f, 40}, {40, 75.5f}, {4.5f, 40}}, 80},
        {"thin triangle", {{3.2f, 5.9f}, {70.4f, 12.3f}, {9.1f, 21.7f}}, 80},
        {"right triangle", {{5, 5}, {120.25f, 5}, {5, 88.5f}}, 128},
        {"star of 2000 px", star, 2010},
    };
    for (const Case& c : cases) {
        std::vector<CFPoint> units;
        for (const CFPoint& p : c.points)
            units.push_back(CFPoint(p.x * 16, p.y * 16));
        COutlineRaster raster;
        FillRaster(raster, {PolygonOf(units)});
        CByteMask mask = MakeMask(c.size, c.size);
        raster.RenderAntialiased(mask, 1, 0, 0, 0, 0);
        const double area = PolygonArea(c.points);
        EXPECT_NEAR(double(MaskSum(mask)) / 255.0, area, area * 0.005) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Against the literal model

enum class Renderer { Box, Disc, Aliased };

struct Params {
    float offset = 0;
    float depth = 0;
    float angle = 0;
};

// Renders with the renderer and compares with the literal model run on the
// same raster afterwards (a render may have oriented the contours).
void ExpectSameAsReference(COutlineRaster& raster, int width, int height, Renderer renderer,
                           const Params& p, const std::string& what) {
    CByteMask mask = MakeMask(width, height, 3);
    const double units = renderer == Renderer::Aliased ? 1.0 : 16.0;
    switch (renderer) {
    case Renderer::Box:
        raster.RenderAntialiased(mask, 1, p.offset, p.depth, p.angle, 0);
        break;
    case Renderer::Disc:
        raster.RenderSmooth(mask, p.offset, p.depth, p.angle, 0);
        break;
    case Renderer::Aliased:
        raster.RenderAliased(mask, p.offset, p.depth, p.angle, 0);
        break;
    }
    ReferenceParams rp;
    rp.offset = int(p.offset * units);
    rp.depth = int(p.depth * units);
    rp.angle = int(p.angle);
    rp.builder = rp.offset > 0 && rp.depth > 0 ? ReferenceBuilder::OffsetExtruded
                 : rp.offset > 0               ? ReferenceBuilder::Offset
                 : rp.depth > 0                ? ReferenceBuilder::Extruded
                                               : ReferenceBuilder::Plain;
    const std::vector<uint8_t> expected =
        renderer == Renderer::Box    ? ReferenceBox(raster, width, height, rp, 3)
        : renderer == Renderer::Disc ? ReferenceDisc(raster, width, height, rp, 3)
                                     : ReferenceAliased(raster, width, height, rp, 3);
    const std::vector<uint8_t> actual = MaskBytes(mask);
    int differences = 0;
    for (size_t i = 0; i < expected.size() && differences < 5; ++i)
        if (expected[i] != actual[i]) {
            ++differences;
            ADD_FAILURE() << what << ": pixel (" << i % width << ", " << i / width << ") is "
                          << int(actual[i]) << ", expected " << int(expected[i]);
        }
}

// Random outlines: polygons, quadratic splines, several contours, some of
// them reaching outside the mask.
std::vector<OutlinePolygon> RandomOutline(std::mt19937& random, float size) {
    std::uniform_real_distribution<float> coord(-0.1f * size, 1.1f * size);
    std::uniform_int_distribution<int> count(3, 12);
    std::vector<OutlinePolygon> polygons;
    const int contours = 1 + int(random() % 3);
    const bool quads = random() % 3 == 0;
    for (int c = 0; c < contours; ++c) {
        std::vector<CFPoint> points;
        const int n = count(random);
        for (int i = 0; i < n; ++i)
            points.push_back(CFPoint(coord(random), coord(random)));
        if (quads) {
            COutlinePolygonBuilder b(points[0]);
            b.AddQuadSpline(points.data() + 1, n - 1);
            polygons.push_back(b.Finish());
        } else {
            polygons.push_back(PolygonOf(points));
        }
    }
    return polygons;
}

// Outlines on a small mask, each rendered by the box and the disc renderer.
struct ModelCase {
    const char* name;
    std::vector<OutlinePolygon> polygons;
    int width, height;
};

void ExpectBothRenderersMatchTheModel(const std::vector<ModelCase>& cases) {
    for (const ModelCase& c : cases)
        for (Renderer r : {Renderer::Box, Renderer::Disc}) {
            COutlineRaster raster;
            FillRaster(raster, c.polygons);
            ExpectSameAsReference(raster, c.width, c.height, r, {},
                                  std::string(c.name) + (r == Renderer::Box ? ", box" : ", disc"));
        }
}

TEST(OutlineRender, MatchesTheLiteralModelOnRandomOutlines) {
    struct Case {
        const char* name;
        Renderer renderer;
        Params params;
        int rounds;
    };
    const std::vector<Case> cases = {
        {"box", Renderer::Box, {}, 150},
        {"box, grown by 1.7 px", Renderer::Box, {1.7f, 0, 0}, 25},
        {"box, swept 3 px at 30 degrees", Renderer::Box, {0, 3, 30}, 25},
        {"box, swept 2.5 px at 200 degrees", Renderer::Box, {0, 2.5f, 200}, 25},
        {"box, grown and swept", Renderer::Box, {1.2f, 4, 135}, 25},
        {"disc", Renderer::Disc, {}, 60},
        {"disc, grown by 0.8 px", Renderer::Disc, {0.8f, 0, 0}, 15},
        {"aliased", Renderer::Aliased, {}, 60},
        {"aliased, grown and swept", Renderer::Aliased, {2, 5, 60}, 15},
    };
    const unsigned seed = 20240611;
    std::mt19937 random(seed);
    for (const Case& c : cases) {
        const int size = 48;
        const float units = c.renderer == Renderer::Aliased ? 1.0f : 16.0f;
        for (int round = 0; round < c.rounds; ++round) {
            COutlineRaster raster;
            FillRaster(raster, RandomOutline(random, size * units));
            ExpectSameAsReference(raster, size, size, c.renderer, c.params,
                                  std::string(c.name) + ", seed " + std::to_string(seed) +
                                      ", round " + std::to_string(round));
        }
    }
}

TEST(OutlineRender, MatchesTheLiteralModelOnGlyphLikeCurves) {
    for (Renderer r : {Renderer::Box, Renderer::Disc}) {
        COutlineRaster raster;
        FillRaster(raster,
                   {CirclePolygon(300, 310, 250, 12), CirclePolygon(300, 310, 150, 9, false),
                    StarPolygon(420, 200, 160, 60, 5)});
        ExpectSameAsReference(raster, 40, 40, r, {}, "circles and star");
    }
}

// ---------------------------------------------------------------------------
// Outlines reaching outside the mask

// The mask equals the matching part of a larger mask that holds the whole
// outline: clipping is a plain crop.
TEST(OutlineRender, OutlinesReachingOutsideAreCropped) {
    const int w = 24, h = 20, pad = 12;
    const std::vector<std::vector<OutlinePolygon>> shapes = {
        {StarPolygon(40, 150, 180, 70, 5)},                                  // over the left border
        {CirclePolygon(300, -20, 120, 10)},                                  // over the top
        {CirclePolygon(380, 300, 90, 7), StarPolygon(200, 330, 100, 40, 6)}, // right, bottom
        {RectanglePolygon(-100.5f, -70.25f, 600.75f, 500.5f)},               // larger than the mask
        {PolygonOf({{-150, 160}, {530, -60}, {560, 400}})},                  // corners cut off
    };
    for (Renderer r : {Renderer::Box, Renderer::Disc, Renderer::Aliased}) {
        const float units = r == Renderer::Aliased ? 1.0f / 16 : 1.0f;
        for (size_t i = 0; i < shapes.size(); ++i) {
            COutlineRaster small, large;
            FillRaster(small, shapes[i]);
            FillRaster(large, shapes[i]);
            CMatrix3 scale;
            scale.SetScale(CFPoint(units, units));
            small.Transform(scale);
            large.Transform(scale);
            const float shift = r == Renderer::Aliased ? float(pad) : 16.0f * pad;
            large.Offset(shift, shift);
            CByteMask a = MakeMask(w, h), b = MakeMask(w + 2 * pad, h + 2 * pad);
            auto render = [r](COutlineRaster& raster, CByteMask& m) {
                if (r == Renderer::Box)
                    raster.RenderAntialiased(m, 1, 0, 0, 0, 0);
                else if (r == Renderer::Disc)
                    raster.RenderSmooth(m, 0, 0, 0, 0);
                else
                    raster.RenderAliased(m, 0, 0, 0, 0);
            };
            render(small, a);
            render(large, b);
            // The small mask leaves its last row (two for the disc) alone;
            // the disc's row 0 sees only the lower half of its filter.
            const int rows = h - (r == Renderer::Box ? 1 : r == Renderer::Disc ? 2 : 0);
            for (int y = r == Renderer::Disc ? 1 : 0; y < rows; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(At(a, x, y), At(b, x + pad, y + pad))
                        << "renderer " << int(r) << ", shape " << i << " at " << x << "," << y;
        }
    }
}

TEST(OutlineRender, OutlinesWhollyOutsideWriteNothing) {
    const std::vector<OutlinePolygon> shapes = {
        RectanglePolygon(40, -300, 200, -20),     RectanglePolygon(40, 500, 200, 900),
        RectanglePolygon(-900, 40, -17, 200),     RectanglePolygon(400, 40, 900, 200),
        RectanglePolygon(1e7f, 1e7f, 2e7f, 2e7f),
    };
    for (const OutlinePolygon& shape : shapes) {
        COutlineRaster raster;
        FillRaster(raster, {shape});
        CByteMask box = MakeMask(20, 20, 7), disc = MakeMask(20, 20, 7);
        raster.RenderAntialiased(box, 0, 0, 0, 0, 0);
        raster.RenderSmooth(disc, 0, 0, 0, 0);
        for (uint8_t v : MaskBytes(box))
            ASSERT_EQ(v, 7);
        for (uint8_t v : MaskBytes(disc))
            ASSERT_EQ(v, 7);
    }
}

// ---------------------------------------------------------------------------
// Sound results for awkward input

CByteMask RenderOf(const std::vector<OutlinePolygon>& shapes, float offset = 0, float depth = 0,
                   float angle = 0) {
    return RenderShapes(shapes, 24, 1, offset, depth, angle);
}

TEST(OutlineRender, AwkwardInputTable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const OutlinePolygon square = RectanglePolygon(48, 48, 240, 240);
    const std::vector<uint8_t> squareOnly = MaskBytes(RenderOf({square}));

    struct Case {
        const char* name;
        std::vector<OutlinePolygon> shapes;
        float offset, depth, angle;
        std::vector<uint8_t> expected;
    };
    // A one-point spline record, as a raw block: it must draw a line.
    std::vector<uint8_t> raw = {0, 0, 0, 0};
    auto put = [&raw](const std::vector<float>& values) {
        for (float v : values)
            raw.insert(raw.end(), reinterpret_cast<uint8_t*>(&v),
                       reinterpret_cast<uint8_t*>(&v) + 4);
    };
    auto record = [&raw](uint16_t type, uint16_t count) {
        raw.insert(raw.end(), reinterpret_cast<uint8_t*>(&type),
                   reinterpret_cast<uint8_t*>(&type) + 2);
        raw.insert(raw.end(), reinterpret_cast<uint8_t*>(&count),
                   reinterpret_cast<uint8_t*>(&count) + 2);
    };
    put({48, 48});
    record(1, 1);
    put({240, 48});
    record(2, 1);
    put({240, 240});
    record(1, 2);
    put({48, 240, 48, 48});
    const int32_t size = int32_t(raw.size());
    std::memcpy(raw.data(), &size, 4);
    OutlinePolygon jump;
    ASSERT_TRUE(OutlinePolygon::FromBytes(raw.data(), raw.size(), jump));

    const std::vector<Case> cases = {
        {"NaN point: its contour is left out",
         {square, PolygonOf({{300, 20}, {nan, 40}, {320, 200}})},
         0,
         0,
         0,
         squareOnly},
        {"infinite point: its contour is left out",
         {square, PolygonOf({{300, 20}, {inf, 40}, {320, 200}})},
         0,
         0,
         0,
         squareOnly},
        {"repeated points change nothing",
         {PolygonOf({{48, 48}, {48, 48}, {240, 48}, {240, 48}, {240, 240}, {48, 240}, {48, 240}})},
         0,
         0,
         0,
         squareOnly},
        {"one-point spline record is a line", {jump}, 0, 0, 0, squareOnly},
        {"NaN offset, depth and angle count as none", {square}, nan, nan, nan, squareOnly},
        {"infinite angle counts as none", {square}, 0, 0, inf, squareOnly},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskBytes(RenderOf(c.shapes, c.offset, c.depth, c.angle)), c.expected) << c.name;
}

TEST(OutlineRender, FarAwayPointsStillGiveTheVisiblePart) {
    // A band whose right side lies 10^30 units away, and one edge of a
    // triangle running there: the visible rows are covered from the left
    // edge to the mask's border.
    for (float far : {1e9f, 1e30f}) {
        const CByteMask mask = RenderOf({PolygonOf({{32, 32}, {far, 32}, {far, 200}, {32, 200}})});
        for (int y = 2; y < 12; ++y) {
            EXPECT_EQ(At(mask, 2, y), 239) << far;
            for (int x = 3; x < 24; ++x)
                ASSERT_EQ(At(mask, x, y), 255) << far << " at " << x << "," << y;
        }
        EXPECT_EQ(At(mask, 5, 13), 0);
    }
    // A quadratic whose control point lies far away finishes and stays in
    // its band of rows.
    const CFPoint spline[2] = {{1e30f, 150}, {32, 300}};
    COutlinePolygonBuilder b(CFPoint(32, 32));
    b.AddQuadSpline(spline, 2);
    const CByteMask curve = RenderOf({b.Finish()});
    EXPECT_EQ(At(curve, 10, 0), 0);
    EXPECT_EQ(At(curve, 20, 9), 255);
}

TEST(OutlineRender, HugeOffsetAndDepthCoverTheMask) {
    const OutlinePolygon small = RectanglePolygon(100, 96, 120, 160);
    for (const CByteMask& mask : {RenderOf({small}, 1e9f), RenderOf({small}, 1e6f, 1e9f, 45)}) {
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 24; ++x)
                ASSERT_EQ(At(mask, x, y), 255) << x << "," << y;
    }
    // Swept 10^9 pixels to the right: everything right of the rectangle's
    // left edge, on its rows 6 .. 9.
    const CByteMask swept = RenderOf({small}, 0, 1e9f, 0);
    EXPECT_EQ(At(swept, 23, 6), 255);
    EXPECT_EQ(At(swept, 23, 9), 255);
    EXPECT_EQ(At(swept, 5, 6), 0);
    EXPECT_EQ(At(swept, 23, 10), 0);
}

TEST(OutlineRender, MasksWithoutBytesAreLeftAlone) {
    COutlineRaster raster;
    FillRaster(raster, {RectanglePolygon(0, 0, 100, 100)});
    CByteMask none;
    raster.RenderAntialiased(none, 0, 0, 0, 0, 0);
    raster.RenderSmooth(none, 0, 0, 0, 0);
    raster.RenderAliased(none, 0, 0, 0, 0);
    CByteMask oneRow = MakeMask(5, 1, 4);
    raster.RenderAntialiased(oneRow, 1, 0, 0, 0, 0);
    EXPECT_EQ(MaskBytes(oneRow), std::vector<uint8_t>(5, 4));
}

// ---------------------------------------------------------------------------
// Scale

TEST(OutlineRender, MoreThanTenThousandRunsInOneRow) {
    // Two teeth in every pixel of a 6000-pixel row, samples 0 .. 3 and
    // 8 .. 11: 12,000 runs on each edge row, each counting 3, so 96 a pixel.
    const int width = 6000;
    std::vector<OutlinePolygon> teeth;
    for (int p = 0; p < width; ++p)
        for (int offset : {0, 8})
            teeth.push_back(
                RectanglePolygon(float(16 * p + offset), 16, float(16 * p + offset + 3), 32));
    COutlineRaster raster;
    FillRaster(raster, teeth);
    CByteMask mask = MakeMask(width, 3);
    raster.RenderAntialiased(mask, 1, 0, 0, 0, 0);
    for (int x = 0; x < width; ++x)
        ASSERT_EQ(At(mask, x, 1), 96) << x;
}

TEST(OutlineRender, WideRowsPastFourThousandColumnsMatchTheLiteralModel) {
    // A wide band looks its written columns up a word of 64 at a time, and
    // the words through a bit each, 4096 columns to a group: spans and
    // edges on both sides of a group's end, gaps between them, and ends
    // past the mask's sides.
    const float px = 16;
    const std::vector<ModelCase> cases = {
        {"one span across the end of the first group",
         {RectanglePolygon(4000 * px + 5, 16, 4200 * px + 9, 48)},
         4300,
         4},
        {"a slanted strip with an edge in each group",
         {PolygonOf({{4050 * px, 10},
                     {4120 * px, 10},
                     {4120 * px + 1200, 58},
                     {4050 * px + 1200, 58},
                     {4050 * px, 10}})},
         4300,
         5},
        {"spans far apart in one row, one of them past the left side",
         {RectanglePolygon(-20 * px, 20, 50 * px + 3, 44),
          RectanglePolygon(100 * px + 7, 20, 300 * px, 44),
          RectanglePolygon(4100 * px + 2, 20, 4250 * px + 11, 44)},
         4300,
         4},
        {"a span past the right side",
         {RectanglePolygon(4250 * px + 6, 16, 4400 * px, 40)},
         4300,
         4},
    };
    ExpectBothRenderersMatchTheModel(cases);
}

TEST(OutlineRender, TallSlantedEdgesDoNotDrift) {
    // A parallelogram 2000 pixels tall whose sides run a third of a pixel
    // sideways per pixel row: every mask row holds the same 100 pixels of
    // width, whatever the rounding of the rows before it.
    const int height = 2003, width = 900;
    COutlineRaster raster;
    FillRaster(raster, {PolygonOf({{16, 16},
                                   {1616, 16},
                                   {1616 + 2000 * 16 / 3.0f, 2001 * 16},
                                   {16 + 2000 * 16 / 3.0f, 2001 * 16}})});
    CByteMask mask = MakeMask(width, height);
    raster.RenderAntialiased(mask, 1, 0, 0, 0, 0);
    int64_t low = INT64_MAX, high = 0;
    for (int y = 2; y < 2000; ++y) {
        int64_t sum = 0;
        for (int x = 0; x < width; ++x)
            sum += At(mask, x, y);
        low = std::min(low, sum);
        high = std::max(high, sum);
    }
    EXPECT_LE(high - low, 4);
    EXPECT_NEAR(double(low), 100 * 255.0, 100 * 255.0 * 0.005);
}

TEST(OutlineRender, TallEdgesMatchTheLiteralModel) {
    // Slivers whose sides are tens of thousands of edge rows tall, some
    // starting far above the mask, at slopes whose rounded x falls on exact
    // halves on some rows: the rows of tall edges must round as exactly as
    // those of short ones, at every height around the point where stepping
    // a row at a time stops being exact.
    struct Sliver {
        float top, bottom, x, dxLeft, dxRight;
    };
    const std::vector<Sliver> slivers = {
        {16, 16 + 46339, 20, 7, 9},           {16, 16 + 46340, 40, 11, -13},
        {16, 16 + 46341, 70, -17, 19},        {24, 24 + 49000, 110, 1, 3},
        {-200000, 49400, 140, 23, 41},        {-3000000, 49300, 190, -96, 64},
        {300.5f, 300.5f + 46341, 250, 5, -3},
    };
    const int width = 20, height = 3100;
    for (const Sliver& s : slivers) {
        COutlineRaster raster;
        FillRaster(raster, {PolygonOf({{s.x, s.top},
                                       {s.x + 24, s.top},
                                       {s.x + 24 + s.dxRight, s.bottom},
                                       {s.x + s.dxLeft, s.bottom}})});
        ExpectSameAsReference(raster, width, height, Renderer::Box, {},
                              "sliver from " + std::to_string(s.top) + " to " +
                                  std::to_string(s.bottom));
    }
}

// Outlines where the set-up of an outline or of one curve piece is most of
// the work: glyph-sized ones, many short pieces, pieces that vanish or lie
// flat, edges on the mask's borders, contours that start in reverse order,
// and slopes of many pixels a row.
TEST(OutlineRender, SmallAndDegenerateOutlinesMatchTheLiteralModel) {
    auto spline = [](std::vector<CFPoint> points) {
        COutlinePolygonBuilder b(points[0]);
        b.AddQuadSpline(points.data() + 1, int(points.size()) - 1);
        return b.Finish();
    };
    // n small squares, the lowest first, so that their start rows come in
    // reverse order.
    auto stacked = [](int n) {
        std::vector<OutlinePolygon> squares;
        for (int i = n; i-- > 0;) {
            const float x = 8.0f + float(i % 7) * 37.5f, y = 4.25f + float(i) * 9.5f;
            squares.push_back(RectanglePolygon(x, y, x + 20.5f, y + 7.75f, i % 2 == 0));
        }
        return squares;
    };
    const std::vector<ModelCase> cases = {
        {"ring of 3 px", {CirclePolygon(60, 52, 45, 8), CirclePolygon(60, 52, 20, 5, false)}, 9, 8},
        {"dot inside one pixel", {CirclePolygon(40.5f, 24.25f, 4, 4)}, 5, 4},
        {"200 short pieces", {CirclePolygon(170, 160, 150, 200)}, 22, 22},
        {"repeated and flat control points",
         {spline({{20, 20},
                  {20, 20},
                  {100, 20},
                  {100, 20},
                  {140, 90},
                  {100, 160},
                  {100, 160},
                  {60, 125},
                  {20, 90},
                  {20, 20}})},
         12,
         12},
        {"flat spline along one row",
         {spline({{10, 40}, {90, 40}, {170, 40}, {90, 40.4f}, {10, 40}})},
         12,
         6},
        {"zero-length polyline pieces",
         {PolygonOf({{30, 30}, {30, 30}, {130, 30}, {130, 30}, {130, 130}, {30, 130}, {30, 130}})},
         10,
         10},
        {"edges on the mask's borders", {RectanglePolygon(0, 0, 160, 128)}, 10, 9},
        {"curves touching every border",
         {CirclePolygon(80, 64, 64, 9), spline({{0, 0}, {160, 0}, {160, 128}, {0, 128}, {0, 0}})},
         10,
         9},
        {"24 contours from the bottom up", stacked(24), 18, 16},
        {"40 contours from the bottom up", stacked(40), 18, 25},
        {"slopes of thousands of pixels a row",
         {PolygonOf({{-30000.0f, 20}, {26000.0f, 37}, {50, 150}}),
          PolygonOf({{130, 10}, {-21000.5f, 100}, {150, 41}})},
         12,
         12},
    };
    ExpectBothRenderersMatchTheModel(cases);
}

// A contour's edges go to the scan as chains: runs of pieces that keep their
// direction and meet end to start. Contours that turn on every piece, run
// flat between pieces, or start halfway along a run break them up in every
// way; each renderer must still match the model.
TEST(OutlineRender, ContoursThatTurnOrRunFlatMatchTheLiteralModel) {
    auto spline = [](std::vector<CFPoint> points) {
        COutlinePolygonBuilder b(points[0]);
        b.AddQuadSpline(points.data() + 1, int(points.size()) - 1);
        return b.Finish();
    };
    // Down and up on every piece.
    std::vector<CFPoint> zigzag = {{10, 20}};
    for (int i = 1; i <= 12; ++i)
        zigzag.push_back({10.0f + 12.5f * float(i), i % 2 ? 150.0f : 20.0f + 3.25f * float(i)});
    zigzag.push_back({160, 180});
    zigzag.push_back({10, 180});
    // Down in steps, each step a flat piece that moves x.
    std::vector<CFPoint> stairs = {{20, 10}};
    for (int i = 1; i <= 8; ++i) {
        stairs.push_back({20.0f + 15.0f * float(i), 10.0f + 18.0f * float(i - 1)});
        stairs.push_back({20.0f + 15.0f * float(i), 10.0f + 18.0f * float(i)});
    }
    stairs.push_back({20, 154});
    const std::vector<ModelCase> cases = {
        {"a turn on every piece", {PolygonOf(zigzag)}, 11, 12},
        {"flat pieces between steps down", {PolygonOf(stairs)}, 11, 11},
        {"started halfway down the right side",
         {PolygonOf({{150, 80}, {150, 150}, {20, 150}, {20, 10}, {150, 10}, {150, 80}})},
         11,
         11},
        {"started halfway up the left side",
         {PolygonOf({{20, 80}, {20, 10}, {150, 10}, {150, 150}, {20, 150}, {20, 80}})},
         11,
         11},
        {"curves turning between pieces of one record",
         {spline({{10, 90},
                  {40, 10},
                  {70, 170},
                  {100, 10},
                  {130, 170},
                  {160, 90},
                  {160, 175},
                  {10, 175},
                  {10, 90}})},
         11,
         12},
        {"curves and lines, one flat piece joining them",
         {spline({{20, 30}, {90, 150}, {160, 30}}),
          PolygonOf({{30, 60}, {30, 160}, {150, 160}, {150, 60}, {90, 60}, {30, 60}})},
         11,
         11},
    };
    ExpectBothRenderersMatchTheModel(cases);
}

// Over a band's rows the box renderer adds each side of a span in one step,
// by how far the side moves: not at all, within one pixel, across pixels by
// less than one a row, by a pixel or more a row, or past the mask's edges.
// Slanted strips of each slope, both ways, must match the model.
TEST(OutlineRender, SidesOfEverySlopeMatchTheLiteralModel) {
    struct Slope {
        const char* name;
        float perRow; // outline units a row
        float left;   // x of the strip's top left corner
        bool past;    // the mask ends two pixels short of the strip
    };
    const std::vector<Slope> slopes = {
        {"upright", 0, 21.5f, false},
        {"a fifth of a unit a row", 0.2f, 21.5f, false},
        {"a fifth of a unit a row, leaning left", -0.2f, 45.25f, false},
        {"5 units a row", 5, 3.75f, false},
        {"7 units a row, leaning left", -7, 1130, false},
        {"16 units a row", 16, 9, false},
        {"40 units a row, leaning left", -40, 4030.5f, false},
        {"3 units a row, past both edges", 3, -40, true},
        {"11 units a row, leaning left, past both edges", -11, 1050, true},
    };
    std::vector<ModelCase> cases;
    for (const Slope& s : slopes) {
        // 100 rows from a third of the way into a pixel row, 60 units wide.
        const float top = 5.3f, height = 100, width = 60;
        const float shift = s.perRow * height;
        const float right = std::max(s.left, s.left + shift) + width;
        const int maskWidth = s.past ? int(right / 16) - 2 : int(right / 16) + 2;
        cases.push_back({s.name,
                         {PolygonOf({{s.left, top},
                                     {s.left + width, top},
                                     {s.left + width + shift, top + height},
                                     {s.left + shift, top + height},
                                     {s.left, top}})},
                         maskWidth,
                         9});
    }
    ExpectBothRenderersMatchTheModel(cases);
}

// ---------------------------------------------------------------------------
// The other renderers and modes

TEST(OutlineRender, DiscStoresFullCoverageAs255AndLeavesTheLastTwoRows) {
    COutlineRaster raster;
    FillRaster(raster, {RectanglePolygon(-64, -64, 400, 400)});
    CByteMask mask = MakeMask(8, 7, 9);
    raster.RenderSmooth(mask, 0, 0, 0, 0);
    for (int x = 0; x < 8; ++x) {
        for (int y = 1; y < 5; ++y)
            EXPECT_EQ(At(mask, x, y), 255) << x << "," << y;
        EXPECT_EQ(At(mask, x, 5), 9);
        EXPECT_EQ(At(mask, x, 6), 9);
    }
    // Row 0 only sees the disc's upper half: 8 rows of weights 16, 24, 28,
    // 28 and four times 40, which sum to 256 and halve to 128 -> 127.
    EXPECT_EQ(At(mask, 3, 0), 127);
}

TEST(OutlineRender, AliasedFillsWholePixelsBetweenRoundedEnds) {
    COutlineRaster raster;
    FillRaster(raster, {RectanglePolygon(2.4f, 3.2f, 6.4f, 7.6f)});
    CByteMask mask = MakeMask(10, 10);
    raster.RenderAliased(mask, 0, 0, 0, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Rows 3 .. 7 (edge rows 3 up to 8), columns 2 .. 6 inclusive.
            const bool inside = y >= 3 && y <= 7 && x >= 2 && x <= 6;
            EXPECT_EQ(At(mask, x, y), inside ? 255 : 0) << x << "," << y;
        }
}

TEST(OutlineRender, ModeZeroGrowsByFourSamplesAndOrients) {
    const OutlinePolygon star = StarPolygon(200, 200, 150, 60, 5);
    const CByteMask modeZero = RenderShapes({star}, 26, 0);
    EXPECT_EQ(MaskBytes(modeZero), MaskBytes(RenderShapes({star}, 26, 1, 0.25f)));
    EXPECT_GT(MaskSum(modeZero), MaskSum(RenderShapes({star}, 26, 1)));
    COutlineRaster raster;
    FillRaster(raster, {star});
    CByteMask mask = MakeMask(26, 26);
    raster.RenderAntialiased(mask, 0, 0, 0, 0, 0);
    EXPECT_NE(raster.GetOuterSide(), 0);
}

TEST(OutlineRender, RastersRenderOnSeveralThreadsAtOnce) {
    // The disc tables are built by whichever thread comes first, and every
    // thread keeps its own scan storage: all renders agree with one made
    // alone.
    auto render = [] {
        COutlineRaster raster;
        FillRaster(raster,
                   {StarPolygon(300, 300, 260, 100, 7), CirclePolygon(300, 300, 80, 9, false)});
        CByteMask box = MakeMask(40, 40), disc = MakeMask(40, 40);
        raster.RenderAntialiased(box, 0, 0.5f, 3, 30, 0);
        raster.RenderSmooth(disc, 0, 0, 0, 0);
        std::vector<uint8_t> bytes = MaskBytes(box);
        const std::vector<uint8_t> more = MaskBytes(disc);
        bytes.insert(bytes.end(), more.begin(), more.end());
        return bytes;
    };
    std::vector<std::vector<uint8_t>> results(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&results, &render, i] {
            for (int k = 0; k < 20; ++k)
                results[i] = render();
        });
    for (std::thread& t : threads)
        t.join();
    const std::vector<uint8_t> alone = render();
    for (const std::vector<uint8_t>& r : results)
        EXPECT_EQ(r, alone);
}

} // namespace
