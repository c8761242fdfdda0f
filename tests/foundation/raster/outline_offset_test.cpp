#include "foundation/raster/outline_raster.h"
#include "outline_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const double kPi = std::acos(-1.0);

double CoveredArea(const CByteMask& mask) {
    return double(MaskSum(mask)) / 255.0;
}

// Area (pixels) of a render of the polygons, grown by offset and swept by
// depth pixels at angle degrees, in a mask of size x size.
double RenderedArea(const std::vector<OutlinePolygon>& polygons, int size, float offset,
                    float depth = 0, float angle = 0) {
    return CoveredArea(RenderShapes(polygons, size, 1, offset, depth, angle));
}

// ---------------------------------------------------------------------------
// Offset legs

using Points = std::vector<CFPoint>;

void ExpectPoints(const Points& actual, const Points& expected, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-3) << what << " " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-3) << what << " " << i;
    }
}

TEST(OutlineOffset, LegsMoveOutByTheWidthAndBridgeShortLegs) {
    // A clockwise square (side 2 after orienting): its legs move outward.
    struct Case {
        const char* name;
        std::vector<CFPoint> points;
        Points starts;
        Points ends;
    };
    const std::vector<Case> cases = {
        {"square",
         {{0, 0}, {100, 0}, {100, 100}, {0, 100}},
         {{0, -10}, {110, 0}, {100, 110}, {-10, 100}},
         {{100, -10}, {110, 100}, {0, 110}, {-10, 0}}},
        {"repeated corner: the short leg runs from one leg's end to the next's start",
         {{0, 0}, {100, 0}, {100, 0}, {100, 100}, {0, 100}},
         {{0, -10}, {100, -10}, {110, 0}, {100, 110}, {-10, 100}},
         {{100, -10}, {110, 0}, {110, 100}, {0, 110}, {-10, 0}}},
        {"two short legs in a row keep the arrays in step",
         {{0, 0}, {100, 0}, {100, 0}, {100, 0}, {100, 100}, {0, 100}},
         {{0, -10}, {100, -10}, {100, -10}, {110, 0}, {100, 110}, {-10, 100}},
         {{100, -10}, {110, 0}, {110, 0}, {110, 100}, {0, 110}, {-10, 0}}},
        {"short first leg starts where the last leg ends",
         {{0, 0}, {0, 0}, {100, 0}, {100, 100}, {0, 100}},
         {{-10, 0}, {0, -10}, {110, 0}, {100, 110}, {-10, 100}},
         {{0, -10}, {100, -10}, {110, 100}, {0, 110}, {-10, 0}}},
    };
    for (const Case& c : cases) {
        COutlineRaster raster;
        FillRaster(raster, {PolygonOf(c.points)});
        raster.SetOuterSide(2);
        Points starts, ends;
        raster.BuildOffsetLegs(0, 10, starts, ends);
        ExpectPoints(starts, c.starts, c.name);
        ExpectPoints(ends, c.ends, c.name);
    }
}

TEST(OutlineOffset, ContourOfOnePointHasNoLegsAndNoEdges) {
    COutlineRaster raster;
    FillRaster(raster, {PolygonOf({{50, 50}, {50, 50}, {50, 50}})});
    Points starts, ends;
    raster.BuildOffsetLegs(0, 10, starts, ends);
    EXPECT_TRUE(starts.empty());
    EXPECT_TRUE(ends.empty());
    RasterEdgeTable table;
    raster.BuildOffsetEdges(0, 100, 10, table);
    EXPECT_TRUE(table.edges.empty());
    CByteMask mask = MakeMask(10, 10, 5);
    raster.RenderAntialiased(mask, 0, 2.0f, 0, 0, 0);
    for (uint8_t v : MaskBytes(mask))
        EXPECT_EQ(v, 5);
}

bool SameEdges(const RasterEdgeTable& a, const RasterEdgeTable& b) {
    if (a.edges.size() != b.edges.size())
        return false;
    for (size_t i = 0; i < a.edges.size(); ++i) {
        const RasterEdge& x = a.edges[i];
        const RasterEdge& y = b.edges[i];
        if (x.topRow != y.topRow || x.topX != y.topX || x.endRow != y.endRow || x.endX != y.endX ||
            x.direction != y.direction || x.id != y.id)
            return false;
    }
    return true;
}

TEST(OutlineOffset, SideCodeZeroGrowsLikeSideTwo) {
    auto table = [](int side) {
        COutlineRaster raster;
        FillRaster(raster, {StarPolygon(300, 300, 200, 80, 5)});
        raster.SetOuterSide(side);
        RasterEdgeTable t;
        raster.BuildOffsetEdges(0, 1000, 24, t);
        return t;
    };
    EXPECT_TRUE(SameEdges(table(0), table(2)));
    EXPECT_FALSE(SameEdges(table(0), table(1)));
}

// ---------------------------------------------------------------------------
// Grown outlines against their exact areas

TEST(OutlineOffset, GrownSquareGetsRoundCorners) {
    // A square of a pixels grown by w: a^2 + 4 a w + pi w^2.
    for (float w : {0.5f, 2.0f, 6.25f}) {
        const double a = 20;
        const double expected = a * a + 4 * a * w + kPi * w * w;
        const double area = RenderedArea({RectanglePolygon(320, 320, 640, 640)}, 64, w);
        EXPECT_NEAR(area, expected, expected * 0.005) << "w " << w;
    }
}

TEST(OutlineOffset, GrownCircleOfQuadraticsKeepsItsShape) {
    // 48 quadratic pieces bulge at most 0.11 % past the circle.
    const double r = 15, w = 3.5;
    const double area = RenderedArea({CirclePolygon(640, 640, float(16 * r), 48)}, 80, float(w));
    const double expected = kPi * (r + w) * (r + w);
    EXPECT_NEAR(area, expected, expected * 0.005);
}

// Whether the point lies in the polygons (even-odd) or within w of their
// edges: the region a grown outline should cover.
bool InGrownRegion(const std::vector<std::vector<CFPoint>>& polygons, double x, double y,
                   double w) {
    bool inside = false;
    double nearest = 1e30;
    for (const std::vector<CFPoint>& p : polygons)
        for (size_t i = 0; i < p.size(); ++i) {
            const CFPoint& a = p[i];
            const CFPoint& b = p[(i + 1) % p.size()];
            if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y))
                inside = !inside;
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double t =
                std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            nearest = std::min(nearest, std::hypot(x - a.x - t * dx, y - a.y - t * dy));
        }
    return inside || nearest <= w;
}

TEST(OutlineOffset, GrownConcaveShapesCoverTheirMinkowskiRegion) {
    // Pixel units; the polygons are oriented opposite for holes.
    struct Case {
        const char* name;
        std::vector<std::vector<CFPoint>> polygons;
        double w;
    };
    const std::vector<Case> cases = {
        {"L shape", {{{8, 8}, {40, 8}, {40, 20}, {20, 20}, {20, 44}, {8, 44}}}, 2.5},
        {"ring",
         {{{8, 8}, {48, 8}, {48, 48}, {8, 48}}, {{18, 18}, {18, 38}, {38, 38}, {38, 18}}},
         3},
        {"star", {}, 1.75},
    };
    for (Case c : cases) {
        if (c.polygons.empty()) {
            std::vector<CFPoint> star;
            for (int i = 0; i < 10; ++i) {
                const double a = -kPi / 2 + i * kPi / 5, r = i % 2 == 0 ? 22 : 9;
                star.push_back(CFPoint(float(30 + r * std::cos(a)), float(30 + r * std::sin(a))));
            }
            c.polygons.push_back(star);
        }
        std::vector<OutlinePolygon> polygons;
        for (const std::vector<CFPoint>& p : c.polygons) {
            std::vector<CFPoint> units;
            for (const CFPoint& q : p)
                units.push_back(CFPoint(q.x * 16, q.y * 16));
            polygons.push_back(PolygonOf(units));
        }
        const double area = RenderedArea(polygons, 64, float(c.w));
        // Sampled on a grid of eighths of a pixel.
        double expected = 0;
        for (double y = 0.0625; y < 64; y += 0.125)
            for (double x = 0.0625; x < 64; x += 0.125)
                expected += InGrownRegion(c.polygons, x, y, c.w) ? 1.0 / 64 : 0;
        EXPECT_NEAR(area, expected, expected * 0.01) << c.name;
    }
}

TEST(OutlineOffset, ConvexCornerArcIsBisectedUntilFlat) {
    // A quarter circle of radius 400 units halves while the arc point lies
    // more than 0.2 off the chord: at 32 pieces the sagitta is 0.12, at 16
    // it is 0.48. Every piece starts and ends on the circle.
    COutlineRaster raster;
    FillRaster(raster, {PolygonOf({{1000, 1000}, {5000, 1000}, {5000, 5000}, {1000, 5000}})});
    raster.SetOuterSide(2);
    RasterEdgeTable table;
    raster.BuildOffsetEdges(0, 10000, 400, table);
    int arcPieces = 0;
    for (const RasterEdge& e : table.edges) {
        const double dx0 = e.topX - 5000.0, dy0 = e.topRow - 5000.0;
        const double dx1 = e.endX - 5000.0, dy1 = e.endRow - 5000.0;
        if (dx0 < 0 || dy0 < 0 || dx1 < 0 || dy1 < 0)
            continue; // not the bottom-right corner
        ++arcPieces;
        EXPECT_NEAR(std::hypot(dx0, dy0), 400, 1.0);
        EXPECT_NEAR(std::hypot(dx1, dy1), 400, 1.0);
    }
    // Pieces flatter than a row are dropped; a quarter arc of 32 pieces
    // keeps at least the 26 steeper ones.
    EXPECT_LE(arcPieces, 32);
    EXPECT_GE(arcPieces, 26);
}

// ---------------------------------------------------------------------------
// Extrusion

// The extrusion vector the builders use for depth d pixels at a degrees.
CFPoint SweepVector(float depth, float angle) {
    const int d = int(16 * depth), a = int(angle);
    return CFPoint(float(int(d * std::cos(a * 0.017453292) + 0.5)) / 16,
                   float(int(d * std::sin(a * 0.017453292) + 0.5)) / 16);
}

// The swept faces abut each other and the outline along their connecting
// edges. A pixel that no single span runs past on both sides counts 15 of
// its 16 samples on that row, so every seam between faces may shave up to
// 1/16 off a pixel column (the same rule that stores 239 at a left border).

// Pixels two pixels or more inside the covered area: seams shave a sample
// per row each (a pixel crossed by one stores 239 or more, by two 223 or
// more), but nothing opens a gap.
void ExpectNoDeepSeams(const CByteMask& mask, const char* what, float angle) {
    for (int y = 2; y < mask.height - 3; ++y)
        for (int x = 2; x < mask.width - 2; ++x) {
            bool interior = true;
            for (int dy = -2; dy <= 2 && interior; ++dy)
                for (int dx = -2; dx <= 2 && interior; ++dx)
                    interior = mask.Data()[size_t(y + dy) * mask.width + size_t(x + dx)] > 0;
            if (!interior)
                continue;
            ASSERT_GE(mask.Data()[size_t(y) * mask.width + size_t(x)], 223)
                << what << ", angle " << angle << " at " << x << "," << y;
        }
}

TEST(OutlineOffset, SweptSquareCoversItsSilhouette) {
    // A square of a pixels swept by v: a^2 + a (|vx| + |vy|).
    for (float angle : {0.0f, 30.0f, 90.0f, 135.0f, 225.0f, 300.0f}) {
        const float depth = 9.5f;
        const CFPoint v = SweepVector(depth, angle);
        const double a = 16;
        const double expected = a * a + a * (std::fabs(v.x) + std::fabs(v.y));
        COutlineRaster raster;
        FillRaster(raster, {RectanglePolygon(384, 384, 640, 640)});
        CByteMask mask = MakeMask(64, 64);
        raster.RenderAntialiased(mask, 1, 0, depth, angle, 0);
        EXPECT_NEAR(CoveredArea(mask), expected, expected * 0.01) << "angle " << angle;
        ExpectNoDeepSeams(mask, "square", angle);
    }
}

TEST(OutlineOffset, SweptCircleOfQuadraticsCoversItsSilhouette) {
    for (float angle : {30.0f, 160.0f, 270.0f}) {
        const double r = 12;
        const CFPoint v = SweepVector(14, angle);
        const double expected = kPi * r * r + 2 * r * std::hypot(v.x, v.y);
        COutlineRaster raster;
        FillRaster(raster, {CirclePolygon(640, 640, float(16 * r), 32)});
        CByteMask mask = MakeMask(80, 80);
        raster.RenderAntialiased(mask, 1, 0, 14, angle, 0);
        // Some ten seams cross each row of the swept band.
        EXPECT_NEAR(CoveredArea(mask), expected, expected * 0.025) << "angle " << angle;
        ExpectNoDeepSeams(mask, "circle", angle);
    }
}

TEST(OutlineOffset, GrownAndSweptSquare) {
    // The rounded square's width across v is a (|sin| + |cos|) + 2 w.
    for (float angle : {0.0f, 45.0f, 120.0f}) {
        const double a = 14, w = 2.5;
        const CFPoint v = SweepVector(10, angle);
        const double len = std::hypot(v.x, v.y);
        const double across = len > 0 ? a * (std::fabs(v.x) + std::fabs(v.y)) / len + 2 * w : 0;
        const double expected = a * a + 4 * a * w + kPi * w * w + len * across;
        const double area =
            RenderedArea({RectanglePolygon(400, 400, 624, 624)}, 72, float(w), 10, angle);
        EXPECT_NEAR(area, expected, expected * 0.015) << "angle " << angle;
    }
}

TEST(OutlineOffset, HorizontalSweepDropsTheFlatFaceEdges) {
    // At angle 0 each vertical leg's face keeps the leg and its copy; the
    // two horizontal legs' faces have no edge that spans a row.
    COutlineRaster raster;
    FillRaster(raster, {RectanglePolygon(160, 160, 480, 480)});
    RasterEdgeTable table;
    int faceId = 0;
    raster.BuildExtrudedEdges(0, 1000, 100, 0, faceId, table);
    EXPECT_EQ(faceId, 4);
    int faceEdges = 0, fillEdges = 0;
    for (const RasterEdge& e : table.edges)
        (e.id >= 0 ? faceEdges : fillEdges) += 1;
    EXPECT_EQ(faceEdges, 4);
    EXPECT_EQ(fillEdges, 2);
}

TEST(OutlineOffset, StraightQuadraticPiecesSweepLikeLines) {
    // Control points on the chord: the tangent search finds no point (its
    // denominators are zero) and the piece sweeps like a straight leg.
    const std::vector<CFPoint> corners = {{160, 160}, {480, 160}, {480, 480}, {160, 480}};
    COutlinePolygonBuilder b(corners[0]);
    for (int i = 1; i <= 4; ++i) {
        const CFPoint& p = corners[size_t(i - 1)];
        const CFPoint& q = corners[size_t(i % 4)];
        const CFPoint piece[2] = {CFPoint((p.x + q.x) / 2, (p.y + q.y) / 2), q};
        b.AddQuadSpline(piece, 2);
    }
    for (float angle : {0.0f, 90.0f, 37.0f}) {
        COutlineRaster curved, straight;
        FillRaster(curved, {b.Finish()});
        FillRaster(straight, {PolygonOf(corners)});
        CByteMask mc = MakeMask(48, 48), ms = MakeMask(48, 48);
        curved.RenderAntialiased(mc, 1, 0, 8, angle, 0);
        straight.RenderAntialiased(ms, 1, 0, 8, angle, 0);
        EXPECT_EQ(MaskBytes(mc), MaskBytes(ms)) << "angle " << angle;
    }
}

TEST(OutlineOffset, ZeroDepthBuildsNoFaces) {
    const OutlinePolygon star = StarPolygon(300, 300, 200, 80, 5);
    // 0.01 pixel is 0.16 units, truncated to 0.
    EXPECT_EQ(MaskBytes(RenderShapes({star}, 40, 1, 0, 0, 45)),
              MaskBytes(RenderShapes({star}, 40, 1, 0, 0.01f, 45)));
}

TEST(OutlineOffset, HugeRadiusStaysBounded) {
    // Arcs of radius 2^24 units end their halving at chords of r / 1000.
    COutlineRaster raster;
    FillRaster(raster, {StarPolygon(300, 300, 200, 80, 5)});
    RasterEdgeTable table;
    raster.BuildOffsetEdges(0, 1000, 1 << 24, table);
    EXPECT_GT(table.edges.size(), 10u);
    EXPECT_LT(table.edges.size(), 100000u);
}

} // namespace
