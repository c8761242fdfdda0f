/*
 * Checks how a pointer path becomes dabs on a canvas, from the bottom up: the pixel walk along a
 * line, the spacing of dabs by distance, the angle of a segment, and then whole segments painted
 * with real brushes. PaintBrushSegment steps over integer pixels and PaintStrokeSegment measures
 * float distances. Both take a CStrokeContext that carries unfinished spacing from one segment to
 * the next, so the segments of a stroke must be painted in order with the same context. Canvases
 * start opaque white, and a pixel counts as painted when it is no longer that colour.
 */
#include "paint/brush_stroke.h"
#include "paint/line_walk.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Compares sizes first, so the indexing below stays in range. Argument-dependent lookup does not
// search this unnamed namespace for these types, so gtest's EXPECT_EQ would not find the operator;
// the walk test compares inside EXPECT_TRUE instead.
bool operator==(const std::vector<POINT>& a, const std::vector<std::pair<int, int>>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].first || a[i].y != b[i].second)
            return false;
    return true;
}

struct WalkCase {
    POINT from, to;
    std::vector<std::pair<int, int>> pixels;
};

class LineWalkTest : public ::testing::TestWithParam<WalkCase> {};

// Sequences of the classic DDA: the end pixel is never visited; the minor
// axis steps after a pixel whenever the error term is strictly positive.
TEST_P(LineWalkTest, VisitsTheDdaPixelsInOrder) {
    const WalkCase& c = GetParam();
    std::vector<POINT> out;
    WalkLinePixels(c.from, c.to, out);
    EXPECT_TRUE(out == c.pixels) << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y
                                 << ": " << out.size() << " pixels";
}

// Each walk has as many pixels as the longer of its two extents. The sequences fit an error term
// that starts at twice the minor extent less the major one. For (0,0) to (4,1) it is -2 at x=0, 0
// at x=1 and 2 at x=2, so y steps only after x=2. Stepping already at zero would give (2,1)
// instead of (2,0).
INSTANTIATE_TEST_SUITE_P(
    Cases, LineWalkTest,
    ::testing::Values(WalkCase{{0, 0}, {0, 0}, {}},
                      WalkCase{{0, 0}, {3, 0}, {{0, 0}, {1, 0}, {2, 0}}},
                      WalkCase{{0, 0}, {-3, 0}, {{0, 0}, {-1, 0}, {-2, 0}}},
                      WalkCase{{4, 4}, {4, 6}, {{4, 4}, {4, 5}}},
                      WalkCase{{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
                      WalkCase{{0, 0}, {5, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
                      WalkCase{{0, 0}, {4, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
                      WalkCase{{2, 5}, {-1, 3}, {{2, 5}, {1, 4}, {0, 4}}},
                      WalkCase{{0, 0}, {1, -3}, {{0, 0}, {0, -1}, {1, -2}}}));

TEST(PlaceDabsAlongSegment, CarriesTheDistanceAcrossSegments) {
    std::vector<CFPoint> positions;
    float carried = 0;
    const CFPoint p0(0, 0), p1(4, 0), p2(8, 0), p3(20, 0);
    // Two segments of 4 leave 8 carried, short of the spacing of 10. The third starts at x=8, so
    // its first dab falls 2 further on, at x=10.
    PlaceDabsAlongSegment(p0, p1, 10, positions, carried);
    PlaceDabsAlongSegment(p1, p2, 10, positions, carried);
    EXPECT_TRUE(positions.empty());
    PlaceDabsAlongSegment(p2, p3, 10, positions, carried);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_FLOAT_EQ(positions[0].x, 10.0f);
    // The third segment ends at x=20, exactly where the next dab is due, yet none is placed. The
    // carried distance may thus equal the full spacing, and that dab is left to the next segment.
    EXPECT_FLOAT_EQ(carried, 10.0f);
    PlaceDabsAlongSegment(p3, p3, 10, positions, carried); // no length: nothing moves
    EXPECT_EQ(positions.size(), 1u);
    EXPECT_FLOAT_EQ(carried, 10.0f);
}

// With fewer than three history points the angle is that of S - E, in degrees from 0 up. With
// three or more it comes from the history and runs from older to newer points: the last case gives
// 90, where S - E would give 270. The fitted cases therefore fail if the history is ignored.
TEST(SegmentAngles, FollowTheSegmentOrTheFittedHistory) {
    struct Case {
        std::vector<CFPoint> history;
        CFPoint s, e;
        float expected;
    } cases[] = {
        {{}, CFPoint(10, 0), CFPoint(0, 0), 0.0f},   // E back to S points along +x
        {{}, CFPoint(0, 0), CFPoint(0, 10), 270.0f}, // S - E = (0, -10)
        {{}, CFPoint(3, 3), CFPoint(3, 3), 42.0f},   // no length: the default
        {{CFPoint(0, 0), CFPoint(10, 0), CFPoint(20, 0)}, CFPoint(10, 0), CFPoint(20, 0), 0.0f},
        {{CFPoint(5, 0), CFPoint(5, 10), CFPoint(5, 20), CFPoint(5, 30)},
         CFPoint(5, 20),
         CFPoint(5, 30),
         90.0f},
    };
    for (const Case& c : cases) {
        const CSegmentAngles a = ComputeSegmentAngles(c.history, c.s, c.e, 42.0f, false, 28, 28);
        EXPECT_NEAR(a.end, c.expected, 0.01) << c.history.size();
        // Without a fit there is one direction for the whole segment, so start and end must match
        // exactly. For fitted cases only the end angle is checked.
        if (c.history.size() < 3) {
            EXPECT_EQ(a.start, a.end);
        }
    }
}

struct Canvas {
    int width, height;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> selection;
    Canvas(int w, int h)
        : width(w), height(h), pixels(size_t(w * h), 0xFFFFFFFF), selection(size_t(w * h), 255) {}
    // The block points into this canvas's own vectors, so it is valid only while the canvas lives
    // and the vectors are not resized.
    CPixelBlock Block() { return CPixelBlock{pixels.data(), selection.data(), width, height}; }
    std::vector<int> PaintedColumns(int y) const {
        std::vector<int> xs;
        for (int x = 0; x < width; ++x)
            if (pixels[size_t(y * width + x)] != 0xFFFFFFFF)
                xs.push_back(x);
        return xs;
    }
};

// A one-pixel opaque brush shows each dab as one changed pixel.
CPaintBrush PixelBrush(float spacingPercent) {
    CPaintBrush brush;
    brush.size = 1;
    // Spacing is a percentage of the size: 1000 percent of one pixel puts the dabs 10 pixels
    // apart.
    brush.spacing = spacingPercent;
    brush.PrepareDab();
    return brush;
}

TEST(PaintBrushSegment, StepsBySpacingAndCarriesTheLeftoverPixels) {
    Canvas canvas(64, 4);
    CPaintBrush brush = PixelBrush(1000); // 10 pixels
    CStrokeContext stroke;
    stroke.Begin(CFPoint(0, 2));
    const float pressures[2] = {1, 1};
    PaintBrushSegment(canvas.Block(), brush, POINT{0, 2}, POINT{35, 2}, false, true, 0, pressures,
                      stroke);
    // The walk covers x = 0 to 34, as the end pixel is left out. After the dab at 30 only the
    // pixels 30 to 34 remain, too few for another step.
    EXPECT_EQ(canvas.PaintedColumns(2), (std::vector<int>{0, 10, 20, 30}));
    EXPECT_EQ(stroke.leftover.size(), 5u); // the last dab's pixel and the four after it
    // This segment adds x = 35 to 44 to the five leftover pixels. Ten steps on from 30 is 40, so
    // the spacing runs across the join as if the line had never been split.
    PaintBrushSegment(canvas.Block(), brush, POINT{35, 2}, POINT{45, 2}, false, false, 0, pressures,
                      stroke);
    EXPECT_EQ(canvas.PaintedColumns(2), (std::vector<int>{0, 10, 20, 30, 40}));
    // Right and bottom are exclusive: the last dab covers only x=40 and the row is y=2, which
    // gives 41 and 3.
    EXPECT_EQ(stroke.dirty, (RECT{0, 2, 41, 3}));
}

TEST(PaintBrushSegment, AClickPaintsExactlyOneDab) {
    Canvas canvas(40, 40);
    CPaintBrush brush;
    brush.paint.SetSolidColour(0xFF000000);
    brush.PrepareDab();
    CStrokeContext stroke;
    stroke.Begin(CFPoint(20, 20));
    const float pressures[2] = {1, 1};
    // Equal ends give a walk without pixels, so the one dab comes from the flag marking the first
    // segment of a stroke, not from stepping.
    PaintBrushSegment(canvas.Block(), brush, POINT{20, 20}, POINT{20, 20}, false, true, 0,
                      pressures, stroke);
    const CArgbImage& dab = *brush.GetDab();
    size_t expected = 0;
    // Counts the dab's pixels that are not fully clear. Black on white shows each of them as a
    // change, so the two totals match only if the dab is painted whole and nothing else is.
    for (size_t i = 0; i < dab.PixelCount(); ++i)
        expected += (dab.Pixels()[i] >> 24) != 0;
    size_t changed = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (canvas.pixels[size_t(y * 40 + x)] != 0xFFFFFFFF) {
                ++changed;
                ASSERT_TRUE(x >= 11 && x < 29 && y >= 11 && y < 29) << x << "," << y;
            }
    EXPECT_EQ(changed, expected);
    EXPECT_TRUE(stroke.leftover.empty());
}

TEST(PaintBrushSegment, LowPressureSkipsDabsButStillAdvances) {
    Canvas canvas(64, 4);
    CPaintBrush brush = PixelBrush(1000);
    CStrokeContext stroke;
    stroke.Begin(CFPoint(0, 1));
    const float pressures[2] = {0, 0};
    PaintBrushSegment(canvas.Block(), brush, POINT{0, 1}, POINT{40, 1}, false, true, 0, pressures,
                      stroke);
    // Only the press dab, painted whatever the pressure.
    EXPECT_EQ(canvas.PaintedColumns(1), (std::vector<int>{0}));
    // At zero pressure the spacing shrinks to its one-pixel floor: the walk
    // visits every pixel, so only the last one is left over.
    ASSERT_EQ(stroke.leftover.size(), 1u);
    EXPECT_EQ(stroke.leftover[0].x, 39);
}

TEST(PaintStrokeSegment, PlacesFloatDabsByDistance) {
    Canvas canvas(64, 4);
    CPaintBrush brush = PixelBrush(1000);
    CStrokeContext stroke;
    const float pressures[2] = {1, 1};
    // The first segment paints its starting dab at x=0 and carries 4. The second needs 6 more to
    // reach x=10, goes on to 20, and ends at 25 with 5 carried.
    PaintStrokeSegment(canvas.Block(), brush, CFPoint(0, 1), CFPoint(4, 1), false, true, 0, false,
                       pressures, stroke);
    PaintStrokeSegment(canvas.Block(), brush, CFPoint(4, 1), CFPoint(25, 1), false, false, 0, false,
                       pressures, stroke);
    EXPECT_EQ(canvas.PaintedColumns(1), (std::vector<int>{0, 10, 20}));
    EXPECT_FLOAT_EQ(stroke.carriedDistance, 5.0f);
    // Coincident ends place nothing and leave the carried distance.
    PaintStrokeSegment(canvas.Block(), brush, CFPoint(25, 1), CFPoint(25, 1), false, false, 0,
                       false, pressures, stroke);
    EXPECT_FLOAT_EQ(stroke.carriedDistance, 5.0f);
}

TEST(PaintStrokeSegment, OilPaintsFirstSegmentOnlyLoadsTheBrush) {
    Canvas canvas(64, 64);
    CPaintBrush brush;
    brush.style = CPaintBrush::kOilPaint;
    brush.PrepareDab();
    CStrokeContext stroke;
    const float pressures[2] = {1, 1};
    PaintStrokeSegment(canvas.Block(), brush, CFPoint(10, 10), CFPoint(40, 30), false, true, 0,
                       false, pressures, stroke);
    for (uint32_t p : canvas.pixels)
        ASSERT_EQ(p, 0xFFFFFFFFu);
    PaintStrokeSegment(canvas.Block(), brush, CFPoint(40, 30), CFPoint(50, 50), false, false, 0,
                       false, pressures, stroke);
    // The pixel at x=45, y=40 is the midpoint of the second segment, so paint there shows that the
    // brush, once loaded, marks the canvas along its path.
    EXPECT_NE(canvas.pixels[size_t(40 * 64 + 45)], 0xFFFFFFFFu);
}

// Paints a wavy stroke with falling pressure through the brush tool's path.
Canvas PaintWave(CPaintBrush brush) {
    // The brush comes in by value, and the canvas and stroke are new, so nothing from one call can
    // reach the next.
    Canvas canvas(96, 96);
    brush.PrepareDab();
    CStrokeContext stroke;
    const POINT points[] = {{20, 20}, {30, 40}, {24, 60}, {50, 70}, {70, 50}, {60, 30}};
    stroke.Begin(CFPoint(20, 20));
    float angle = 0;
    for (size_t i = 1; i < std::size(points); ++i) {
        // The end point joins the stroke's history before its segment is painted, so the newest
        // point is there when the segment's angle is worked out.
        stroke.AddPoint(CFPoint(float(points[i].x), float(points[i].y)));
        // The end pressure of one segment is the start pressure of the next: 1.0 to 0.85, then
        // 0.85 to 0.7, down to 0.25 after the fifth. The returned angle is passed on in the same
        // way.
        const float pressures[2] = {1.0f - 0.15f * float(i - 1), 1.0f - 0.15f * float(i)};
        angle = PaintBrushSegment(canvas.Block(), brush, points[i - 1], points[i], false, i == 1,
                                  angle, pressures, stroke);
    }
    // Every changed pixel lies in the dirty rectangle.
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x)
            if (canvas.pixels[size_t(y * 96 + x)] != 0xFFFFFFFF) {
                EXPECT_TRUE(x >= stroke.dirty.left && x < stroke.dirty.right &&
                            y >= stroke.dirty.top && y < stroke.dirty.bottom)
                    << x << "," << y;
            }
    return canvas;
}

TEST(BrushStroke, RepeatsItsPixelsAndItsDirtyRectangleCoversThem) {
    // Whatever variation a style adds must come out the same for the same stroke, or the two runs
    // would differ. Direction tracking and pressure simulation are switched on so that those paths
    // are held to this too.
    for (int style : {CPaintBrush::kPaintBrush, CPaintBrush::kChalk, CPaintBrush::kCharCoal,
                      CPaintBrush::kCrayon, CPaintBrush::kOilPaint}) {
        CPaintBrush brush;
        brush.size = 14;
        brush.spacing = 20;
        brush.style = style;
        brush.trackStrokeDirection = 1;
        brush.pressureSimulation = 1;
        const Canvas first = PaintWave(brush);
        const Canvas second = PaintWave(brush);
        EXPECT_EQ(first.pixels, second.pixels) << style;
    }
}

} // namespace
