/*
 * Checks vector shapes from their Bezier nodes through to pixels and archive bytes. Contours come
 * from small helpers and are then flattened into outline polygons in sixteenths of a pixel, read
 * back from polygon blocks, filled or stroked into byte masks, or moved, interpolated and copied.
 * A shape may also hold a raster of its outline, which is expected to move together with the
 * nodes. Stored bounds are refreshed by an explicit call. The archive tests pin the byte layout,
 * an older node format and the refusal of impossible counts.
 */
#include "foundation/geometry/bezier_curve.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "foundation/raster/byte_mask.h"
#include "foundation/raster/outline_raster.h"
#include "foundation/raster/shape.h"
#include "outline_blocks.h"
#include "record_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Both handles sit on the anchor, so a segment between two such nodes is a straight line. The
// smooth flag is 1, which the interpolation test reads back, and the selected flag is 0.
CBezierNode Corner(float x, float y) {
    return CBezierNode{{x, y}, {x, y}, {x, y}, 1, 0};
}

std::unique_ptr<CContour> Polyline(std::initializer_list<CFPoint> points, int closed) {
    auto c = std::make_unique<CContour>();
    c->closed = closed;
    for (const CFPoint& p : points)
        c->nodes.push_back(Corner(p.x, p.y));
    return c;
}

// A circle of four cubic arcs.
std::unique_ptr<CContour> Circle(float cx, float cy, float r) {
    // The usual handle length for approximating a quarter circle by one cubic: for r = 30 it is
    // about 16.57. The nodes below give the anchor, the incoming handle and the outgoing handle,
    // in that order.
    const float k = 0.5522847f * r;
    auto c = std::make_unique<CContour>();
    c->nodes = {
        {{cx + r, cy}, {cx + r, cy - k}, {cx + r, cy + k}, 1, 0},
        {{cx, cy + r}, {cx + k, cy + r}, {cx - k, cy + r}, 1, 0},
        {{cx - r, cy}, {cx - r, cy + k}, {cx - r, cy - k}, 1, 0},
        {{cx, cy - r}, {cx - k, cy - r}, {cx + k, cy - r}, 1, 0},
    };
    return c;
}

// Adds up raw coverage, so dividing the result by 255 gives an area in pixels. A full 100 x 100
// mask comes to 2,550,000, well inside an int.
int Sum(const CByteMask& mask) {
    int total = 0;
    for (size_t i = 0; i < mask.ByteCount(); ++i)
        total += mask.Data()[i];
    return total;
}

// Takes rows to be width bytes apart with no padding. Coordinates count from the mask's own
// corner, so left and top do not enter into it, and there is no range check.
uint8_t At(const CByteMask& mask, int x, int y) {
    return mask.Data()[y * mask.width + x];
}

TEST(Shape, UnionOfRectangles) {
    struct Case {
        RECT a, b, expected;
        bool result;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, -5, 20, 8}, {0, -5, 20, 10}, true},
        {{0, 0, 10, 10}, {0, 0, 0, 0}, {0, 0, 10, 10}, true},
        {{3, 3, 3, 9}, {-1, -2, 4, 5}, {-1, -2, 4, 5}, true},
        {{3, 3, 3, 9}, {5, 5, 1, 1}, {0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        // Filled with nines so that the last case shows the output being written as 0, 0, 0, 0
        // even though the result is false. A rectangle without width, such as 3, 3, 3, 9, or an
        // inverted one, such as 5, 5, 1, 1, counts as empty and adds nothing.
        RECT out{9, 9, 9, 9};
        EXPECT_EQ(UnionRect(out, c.a, c.b), c.result);
        EXPECT_EQ(out, c.expected);
        RECT in = c.a;
        // Output and first input are the same object here, so the function must have read what it
        // needs before it overwrites it.
        UnionRect(in, in, c.b);
        EXPECT_EQ(in, c.expected);
    }
}

TEST(Shape, NewShapeBounds) {
    CShape shape;
    EXPECT_EQ(shape.GetBounds(), (RECT{0, 0, 1, 1}));
    // CalcBounds recomputes and stores, while GetBounds returns what is stored. Without contours
    // the result is the default unit rectangle with a margin of 2 on each side: 0 - 2 = -2 and 1 +
    // 2 = 3.
    EXPECT_EQ(shape.CalcBounds(), (RECT{-2, -2, 3, 3}));
    EXPECT_EQ(shape.GetBounds(), (RECT{-2, -2, 3, 3}));
}

TEST(Shape, BoundsTruncateTheFirstAnchorAndRoundTheRest) {
    struct Case {
        std::vector<CBezierNode> nodes;
        RECT expected;
    };
    // A margin of 2 comes on top in each case. In the last row the incoming x of -3.5 rounds away
    // from zero to -4, giving left -6, and the outgoing y of 40.2 rounds to 40, giving bottom 42.
    // In the row before it, 100.5 rounds up to 101 and 50.49 down to 50, hence 103 and 52.
    const Case cases[] = {
        // Truncated to (10, 20), the handles round to (11, 21).
        {{Corner(10.6f, 20.6f)}, {8, 18, 13, 23}},
        // A point that sets nothing wider: widened by 1 each way first.
        {{Corner(10.4f, 20.4f)}, {7, 17, 13, 23}},
        {{Corner(-10.6f, -20.6f)}, {-13, -23, -8, -18}},
        {{Corner(0, 0), Corner(100.5f, 50.49f)}, {-2, -2, 103, 52}},
        {{CBezierNode{{5, 5}, {-3.5f, 5}, {5, 40.2f}, 0, 0}}, {-6, 3, 7, 42}},
    };
    for (const Case& c : cases) {
        CShape shape;
        auto contour = std::make_unique<CContour>();
        contour->nodes = c.nodes;
        shape.contours.push_back(std::move(contour));
        EXPECT_EQ(shape.CalcBounds(), c.expected) << c.nodes[0].anchor.x;
    }
}

TEST(Shape, ControlBounds) {
    CShape shape;
    // Unlike CalcBounds this gives unrounded floats without a margin, and a width of 0 when there
    // are no contours. Below, left comes from an incoming handle and bottom from an outgoing one,
    // so handles count even where no anchor reaches.
    EXPECT_EQ(shape.GetControlBounds().Width(), 0.0f);
    shape.contours.push_back(Polyline({{1, 2}, {5, -3}}, 1));
    shape.contours.push_back(std::make_unique<CContour>());
    shape.contours.back()->nodes.push_back(CBezierNode{{0, 0}, {-7.5f, 1}, {2, 9.25f}, 0, 0});
    const CFRect r = shape.GetControlBounds();
    EXPECT_EQ(r.left, -7.5f);
    EXPECT_EQ(r.top, -3.0f);
    EXPECT_EQ(r.right, 5.0f);
    EXPECT_EQ(r.bottom, 9.25f);
}

// A stored curve with a coordinate that is not a number or far beyond any
// picture adds no pieces rather than splitting to the depth limit.
TEST(Shape, ACubicWithANonFinitePointFlattensToNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The bad point takes each of the four control positions in turn. -1.5e38 is finite, so
    // testing for NaN and infinity alone would let it through; a limit on the size of coordinates
    // is needed as well.
    for (int at = 0; at < 4; ++at) {
        for (const CFPoint bad :
             {CFPoint(nan, 0), CFPoint(0, nan), CFPoint(inf, 0), CFPoint(0, -inf),
              CFPoint(-1.5e38f, 87), CFPoint(0, 2 * kMaxFlattenCoordinate)}) {
            CFPoint p[4] = {{0, 0}, {10, 50}, {90, 50}, {100, 0}};
            p[at] = bad;
            std::vector<COutlinePoint> out;
            EXPECT_EQ(FlattenCubicToOutline(p, out), 0) << at;
            EXPECT_TRUE(out.empty()) << at;
        }
    }
}

TEST(Shape, FlattenCubicToOutline) {
    std::vector<COutlinePoint> out;
    // Evenly spaced control points on a line: one straight piece.
    const CFPoint line[4] = {{0, 0}, {10, 5}, {20, 10}, {30, 15}};
    EXPECT_EQ(FlattenCubicToOutline(line, out), 1);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, 1);
    EXPECT_EQ(out[0].point, CFPoint(30, 15));
    // A flat cubic that ends where it starts adds nothing.
    out.clear();
    // A span of 0.02 is flat enough for a single line, but that line would end at its own start,
    // so it is dropped and the count is 0.
    const CFPoint loop[4] = {{3, 3}, {3.01f, 3}, {3.02f, 3}, {3, 3}};
    EXPECT_EQ(FlattenCubicToOutline(loop, out), 0);
    EXPECT_TRUE(out.empty());
    // A quarter circle of radius 100 becomes quadratic pieces, each within
    // half a pixel of the arc.
    out.clear();
    const float k = 55.22847f;
    const CFPoint arc[4] = {{100, 0}, {100, k}, {k, 100}, {0, 100}};
    const int pieces = FlattenCubicToOutline(arc, out);
    EXPECT_GT(pieces, 1);
    EXPECT_LT(pieces, 16);
    ASSERT_EQ(out.size(), size_t(2 * pieces));
    CFPoint from = arc[0];
    // Quadratic pieces come as two entries, control then end, both of type 2. The point halfway
    // along a piece is (start + 2 x control + end) / 4, and its distance from the origin is
    // compared with the radius.
    for (size_t i = 0; i < out.size(); i += 2) {
        EXPECT_EQ(out[i].type, 2);
        EXPECT_EQ(out[i + 1].type, 2);
        const CFPoint mid = (from + out[i].point * 2.0f + out[i + 1].point) * 0.25f;
        EXPECT_NEAR(mid.Length(), 100.0f, 0.5f);
        from = out[i + 1].point;
    }
    EXPECT_EQ(from, CFPoint(0, 100));
}

TEST(Shape, OpenContourRunsBackToItsStart) {
    OutlinePolygon polygon;
    // Polygon coordinates are in sixteenths: (1, 2) becomes (16, 32) and (11, 4) becomes (176,
    // 64). The open contour goes out along its nodes and returns the same way, which gives one
    // record out and one back.
    ASSERT_TRUE(CShape::ContourToPolygon(*Polyline({{1, 2}, {11, 4}}, 0), polygon));
    std::vector<uint8_t> block(polygon.Data(), polygon.Data() + polygon.Size());
    EXPECT_EQ(OutlineBlockStart(block.data()), CFPoint(16, 32));
    const std::vector<COutlineTestRecord> records = ParseOutlineRecords(block);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].type, 1);
    EXPECT_EQ(records[0].points, (std::vector<CFPoint>{{176, 64}}));
    EXPECT_EQ(records[1].type, 1);
    EXPECT_EQ(records[1].points, (std::vector<CFPoint>{{16, 32}}));
    // Closed, the same nodes make a there-and-back of the closing segment
    // only: no backward run.
    ASSERT_TRUE(CShape::ContourToPolygon(*Polyline({{1, 2}, {11, 4}}, 1), polygon));
    EXPECT_EQ(ParseOutlineRecords(polygon.Data(), polygon.Size()).size(), 2u);
    // A contour without nodes makes no polygon.
    EXPECT_FALSE(CShape::ContourToPolygon(CContour(), polygon));
}

TEST(Shape, OpenCurveRunsBackAlongTheSameCurve) {
    auto c = std::make_unique<CContour>();
    c->closed = 0;
    c->nodes = {CBezierNode{{0, 0}, {0, 0}, {0, 60}, 0, 0},
                CBezierNode{{100, 0}, {100, 60}, {100, 0}, 0, 0}};
    OutlinePolygon polygon;
    ASSERT_TRUE(CShape::ContourToPolygon(*c, polygon));
    const std::vector<uint8_t> block(polygon.Data(), polygon.Data() + polygon.Size());
    const std::vector<COutlineTestRecord> records = ParseOutlineRecords(block);
    ASSERT_EQ(records.size() % 2, 0u);
    const size_t half = records.size() / 2;
    // The backward run mirrors the forward one: each spline's control
    // point repeats, its end is the previous forward end.
    std::vector<CFPoint> ends{OutlineBlockStart(block.data())};
    for (size_t i = 0; i < half; ++i) {
        ASSERT_EQ(records[i].type, 2);
        ends.push_back(records[i].points[1]);
    }
    for (size_t i = 0; i < half; ++i) {
        const COutlineTestRecord& back = records[half + i];
        const COutlineTestRecord& forward = records[half - 1 - i];
        ASSERT_EQ(back.type, 2);
        EXPECT_EQ(back.points[0], forward.points[0]);
        EXPECT_EQ(back.points[1], ends[half - 1 - i]);
    }
    EXPECT_EQ(records.back().points.back(), OutlineBlockStart(block.data()));
}

TEST(Shape, ContourFromPolygon) {
    // A spline of three points makes nodes at (B0 + B1) / 2 and B2.
    const CFPoint start(0, 0), b0(10, 0), b1(20, 10), b2(20, 20);
    // Two control points in a row imply a curve point halfway between them: (10, 0) and (20, 10)
    // give (15, 5). With the start, b2, (0, 20) and the repeated start that makes five nodes, and
    // the last is dropped as a duplicate.
    const std::vector<uint8_t> block =
        BuildOutlineBlock(start, {{2, {b0, b1, b2}}, {1, {CFPoint(0, 20), start}}});
    CContour c;
    CShape::ContourFromPolygon(block.data(), block.size(), c);
    ASSERT_EQ(c.nodes.size(), 4u);
    const CFPoint e0 = (b0 + b1) * 0.5f;
    EXPECT_EQ(c.nodes[1].anchor, e0);
    EXPECT_EQ(c.nodes[2].anchor, b2);
    EXPECT_EQ(c.nodes[3].anchor, CFPoint(0, 20));
    // Quadratic handles raised to cubic ones: two thirds towards the control.
    const CFPoint out0 = start * (1.0f / 3) + b0 * (2.0f / 3);
    EXPECT_NEAR(c.nodes[0].outHandle.x, out0.x, 1e-5f);
    // Worked through, the incoming x at node 1 is 15 / 3 + 10 x 2 / 3 = 11.67, and the incoming y
    // at node 2 is 20 / 3 + 10 x 2 / 3 = 13.33.
    EXPECT_NEAR(c.nodes[1].inHandle.x, (e0 * (1.0f / 3) + b0 * (2.0f / 3)).x, 1e-5f);
    EXPECT_NEAR(c.nodes[2].inHandle.y, (b2 * (1.0f / 3) + b1 * (2.0f / 3)).y, 1e-5f);
    for (const CBezierNode& n : c.nodes) {
        EXPECT_EQ(n.smooth, 1);
        EXPECT_EQ(n.selected, 0);
    }
    // The closing node repeated the start and was dropped; the start took
    // its incoming handle, which equals its anchor for a straight piece.
    EXPECT_EQ(c.nodes[0].inHandle, start);
}

TEST(Shape, ContourFromPolygonSurvivesBadBlocks) {
    std::vector<uint8_t> block = BuildOutlineBlock({1, 1}, {{1, {{5, 5}, {1, 1}}}});
    // A record that claims more points than the block holds stops the walk.
    uint16_t huge = 60000;
    // Bytes 14 and 15 hold the point count of the first record. The start point does not depend on
    // it, so one node remains.
    std::memcpy(block.data() + 14, &huge, 2);
    CContour c;
    CShape::ContourFromPolygon(block.data(), block.size(), c);
    EXPECT_EQ(c.nodes.size(), 1u);
    // Five bytes are too few even for the start point. The contour still holds a node from the
    // call before, which has to be cleared.
    CShape::ContourFromPolygon(block.data(), 5, c);
    EXPECT_TRUE(c.nodes.empty());
}

TEST(Shape, StrokeShapeRunsForwardAndBack) {
    CShape shape;
    auto c = std::make_unique<CContour>();
    c->closed = 0;
    c->lineWidth = 3;
    c->nodes = {CBezierNode{{0, 0}, {-1, -1}, {1, 1}, 1, 1},
                CBezierNode{{10, 0}, {9, 1}, {11, -1}, 1, 1},
                CBezierNode{{20, 5}, {19, 4}, {21, 6}, 0, 1}};
    shape.contours.push_back(std::move(c));
    // Three open nodes become a closed contour of six, taking the source anchors in the order 0,
    // 1, 2, 0, 2, 1. On the way back the incoming and outgoing handles trade places because the
    // direction is reversed.
    const std::unique_ptr<CShape> stroke = shape.CreateStrokeShape();
    ASSERT_EQ(stroke->contours.size(), 1u);
    const CContour& s = *stroke->contours[0];
    EXPECT_EQ(s.closed, 1);
    EXPECT_EQ(s.lineWidth, 3.0f);
    const CBezierNodeArray& n = shape.contours[0]->nodes;
    ASSERT_EQ(s.nodes.size(), 6u);
    EXPECT_EQ(s.nodes[0].anchor, n[0].anchor);
    // The first node does not keep its own incoming handle (-1, -1): it takes the outgoing (1, 1)
    // in its place, and its smooth flag drops from 1 to 0.
    EXPECT_EQ(s.nodes[0].inHandle, n[0].outHandle);
    EXPECT_EQ(s.nodes[0].smooth, 0);
    EXPECT_EQ(s.nodes[1].inHandle, n[1].inHandle);
    EXPECT_EQ(s.nodes[2].outHandle, n[2].outHandle);
    // Turning at the first anchor.
    EXPECT_EQ(s.nodes[3].anchor, n[0].anchor);
    EXPECT_EQ(s.nodes[3].inHandle, n[0].inHandle);
    EXPECT_EQ(s.nodes[3].outHandle, n[0].inHandle);
    // Then back: handles swapped.
    EXPECT_EQ(s.nodes[4].anchor, n[2].anchor);
    EXPECT_EQ(s.nodes[4].inHandle, n[2].outHandle);
    EXPECT_EQ(s.nodes[4].outHandle, n[2].inHandle);
    EXPECT_EQ(s.nodes[4].smooth, n[2].smooth);
    // Source node 2 is selected, so the 0 shows that this backward node does not inherit the
    // selection, although it does inherit smooth.
    EXPECT_EQ(s.nodes[4].selected, 0);
    EXPECT_EQ(s.nodes[5].anchor, n[1].anchor);
    EXPECT_EQ(s.nodes[5].inHandle, n[1].outHandle);
}

// A rectangle 20 x 10 at (10, 10) filled into a 40 x 40 mask. Integer
// coordinates land on pixel centres: pixel i spans i - 0.5 .. i + 0.5.
TEST(Shape, RasterizeToMaskPutsIntegersOnPixelCentres) {
    struct Case {
        float x, y;
        int dx, dy;
    };
    // Offsets are cut towards zero to whole pixels: 5.7 and 2.2 move the shape by 5 and 2, -3.9
    // and -1.5 by -3 and -1.
    const Case cases[] = {{0, 0, 0, 0}, {5.7f, 2.2f, 5, 2}, {-3.9f, -1.5f, -3, -1}};
    for (const Case& c : cases) {
        CShape shape;
        shape.contours.push_back(Polyline({{10, 10}, {30, 10}, {30, 20}, {10, 20}}, 1));
        CByteMask mask(40, 40);
        EXPECT_EQ(shape.RasterizeToMask(mask, 1, 0, c.x, c.y), 1);
        // Per axis: 2 inside, 1 on the edge (half covered), 0 outside.
        auto cover = [](int v, int low, int high) {
            return v > low && v < high ? 2 : v == low || v == high ? 1 : 0;
        };
        for (int y = 0; y < 39; ++y) {
            for (int x = 0; x < 40; ++x) {
                // The two factors multiply to quarters of 255: 2 x 2 gives 255 inside, 2 x 1 gives
                // 127 on an edge and 1 x 1 gives 63 at a corner. Column 10 spans 9.5 to 10.5, so
                // an edge at 10 covers half of it.
                const int cx = cover(x, 10 + c.dx, 30 + c.dx);
                const int cy = cover(y, 10 + c.dy, 20 + c.dy);
                const int expected = cx * cy * 255 / 4;
                EXPECT_NEAR(At(mask, x, y), expected, 17) << x << "," << y;
            }
        }
    }
}

TEST(Shape, MaskOriginMovesTheOutline) {
    CShape shape;
    shape.contours.push_back(Polyline({{110, 210}, {130, 210}, {130, 220}, {110, 220}}, 1));
    CByteMask mask(40, 40);
    // The mask's corner is given in shape coordinates, so the outline lands at 110 - 100 = 10
    // across and 210 - 200 = 10 down. It spans columns 10 to 30, which leaves 9 and 31 just
    // outside.
    mask.left = 100;
    mask.top = 200;
    shape.RasterizeToMask(mask, 1, 0, 0, 0);
    EXPECT_GE(At(mask, 15, 15), 250);
    EXPECT_EQ(At(mask, 9, 15), 0);
    EXPECT_EQ(At(mask, 31, 15), 0);
}

TEST(Shape, CircleCoversItsArea) {
    CShape shape;
    shape.contours.push_back(Circle(50, 50, 30));
    CByteMask mask(100, 100);
    shape.RasterizeToMask(mask, 1, 0, 0, 0);
    // Partly covered pixels count by their fraction. The expected area is about 2827 pixels with
    // 28 to spare, and for the grown circle about 3848 with 58 to spare.
    const double area = Sum(mask) / 255.0;
    EXPECT_NEAR(area, 3.14159265 * 30 * 30, 0.01 * 3.14159265 * 30 * 30);
    EXPECT_GE(At(mask, 50, 50), 250);
    EXPECT_EQ(At(mask, 50, 15), 0);
    // Growing by a width of 5 pixels makes a circle of radius 35.
    CByteMask grown(100, 100);
    shape.RasterizeToMask(grown, 1, 5, 0, 0);
    EXPECT_NEAR(Sum(grown) / 255.0, 3.14159265 * 35 * 35, 0.015 * 3.14159265 * 35 * 35);
}

TEST(Shape, OpenFirstContourIsStrokedWithHalfItsLineWidth) {
    struct Case {
        float lineWidth;
        float width;
        float band; // pixels across the line
    };
    // The line width is shared between the two sides, while the extra width is added on both: 4 +
    // 2 x 3 = 10. A negative width does not thin the line, so 2 with -5 stays at 2.
    const Case cases[] = {{4, 0, 4}, {4, 3, 10}, {2, -5, 2}};
    for (const Case& c : cases) {
        CShape shape;
        shape.contours.push_back(Polyline({{5, 20}, {35, 20}}, 0));
        shape.contours[0]->lineWidth = c.lineWidth;
        CByteMask mask(40, 40);
        shape.RasterizeToMask(mask, 1, c.width, 0, 0);
        // Summing a column in the middle, far from the line's ends at 5 and 35, gives the
        // thickness however the edge pixels share it.
        int column = 0;
        for (int y = 0; y < 39; ++y)
            column += At(mask, 20, y);
        EXPECT_NEAR(column / 255.0f, c.band, 0.1f) << c.lineWidth << " " << c.width;
        EXPECT_GE(At(mask, 20, 20), 250);
    }
}

TEST(Shape, NoContoursLeavesTheMask) {
    CShape shape;
    CByteMask mask(8, 8);
    mask.Fill(7);
    // The result 0 tells the caller that nothing was drawn, and the old contents must survive
    // rather than be cleared: 7 x 64 = 448.
    EXPECT_EQ(shape.RasterizeToMask(mask, 1, 0, 0, 0), 0);
    EXPECT_EQ(Sum(mask), 7 * 64);
}

TEST(Shape, StrokeToMaskDrawsTheOutlineOnly) {
    CShape shape;
    shape.contours.push_back(Polyline({{10, 10}, {50, 10}, {50, 50}, {10, 50}}, 1));
    CByteMask mask(60, 60);
    const int mode = 1;
    shape.StrokeToMask(mask, &mode, 2, 0, 0);
    EXPECT_EQ(At(mask, 30, 30), 0);
    EXPECT_GE(At(mask, 30, 10), 250);
    EXPECT_GE(At(mask, 10, 30), 250);
    // Row 14 spans 13.5 to 14.5 and the edge lies at 10, so a stroke of width 2 must not reach
    // that far.
    EXPECT_EQ(At(mask, 30, 14), 0);
}

TEST(Shape, SoftStrokeAveragesNarrowingStrokes) {
    CShape shape;
    shape.contours.push_back(Polyline({{10, 10}, {50, 10}, {50, 50}, {10, 50}}, 1));
    const int mode = 1;
    CByteMask soft(60, 60);
    shape.SoftStrokeToMask(soft, &mode, 100, 2.5f, 0, 0);
    // Three passes of widths 2.5, 1.5 and 0.5, each weighted a third.
    CByteMask expected(60, 60);
    for (float width : {2.5f, 1.5f, 0.5f}) {
        CByteMask pass(60, 60);
        // The product is cut to a whole number in each pass before it is added, and the final
        // comparison is byte for byte, so the rounding has to match: a coverage of 100 adds 33 per
        // pass and ends at 99. Full coverage adds 85 three times and reaches 255 without wrapping.
        shape.StrokeToMask(pass, &mode, width, 0, 0);
        for (size_t i = 0; i < pass.ByteCount(); ++i)
            expected.Data()[i] = uint8_t(expected.Data()[i] + int(pass.Data()[i] * (1.0f / 3)));
    }
    EXPECT_EQ(std::memcmp(soft.Data(), expected.Data(), soft.ByteCount()), 0);
    // Full near the outline, fading outwards.
    EXPECT_GT(At(soft, 30, 10), At(soft, 30, 12));
    EXPECT_GT(At(soft, 30, 12), 0);

    // Strength 0 clears the mask and draws nothing.
    soft.Fill(9);
    shape.SoftStrokeToMask(soft, &mode, 0, 2.5f, 0, 0);
    EXPECT_EQ(Sum(soft), 0);
}

TEST(Shape, TransformsMoveNodesAndRaster) {
    CShape shape;
    shape.contours.push_back(Polyline({{0, 0}, {10, 0}, {10, 10}}, 1));
    // Built before the moves, since the test is about an existing raster staying in step with the
    // nodes.
    COutlineRaster* raster = shape.BuildRaster();
    ASSERT_NE(raster, nullptr);
    shape.Offset(100, 50);
    EXPECT_EQ(shape.contours[0]->nodes[1].anchor, CFPoint(110, 50));
    RECT r;
    shape.GetRaster()->GetBounds(r);
    // The raster is in sixteenths and moved along.
    EXPECT_EQ(r, (RECT{1600, 800, 1760, 960}));
    EXPECT_EQ(shape.CalcBounds(), (RECT{98, 48, 112, 62}));
    CMatrix3 turn;
    turn.SetRotation(90);
    // A turn of 90 degrees maps (x, y) to (-y, x), so (110, 50) goes to (-50, 110). Across, the
    // raster then spans -60 to -50, which is -960 to -800 in sixteenths.
    shape.Transform(turn);
    EXPECT_NEAR(shape.contours[0]->nodes[1].anchor.x, -50, 1e-3f);
    EXPECT_NEAR(shape.contours[0]->nodes[1].anchor.y, 110, 1e-3f);
    shape.GetRaster()->GetBounds(r);
    EXPECT_EQ(r, (RECT{-960, 1600, -800, 1760}));
}

TEST(Shape, PerspectiveTapersInsideTheBounds) {
    CShape shape;
    shape.contours.push_back(Polyline({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 1));
    // A fresh shape stores the bounds 0, 0, 1, 1 until this call, so it has to come before the
    // taper for the stored bounds to fit the square.
    shape.CalcBounds(); // -2, -2, 102, 102
    shape.ApplyPerspective(CFPoint(0, 0));
    EXPECT_EQ(shape.contours[0]->nodes[1].anchor, CFPoint(100, 0));
    shape.ApplyPerspective(CFPoint(0.25f, 0));
    // The top edge widens, the bottom edge narrows, symmetrically.
    const CBezierNodeArray& n = shape.contours[0]->nodes;
    EXPECT_LT(n[0].anchor.x, 0.0f);
    EXPECT_GT(n[1].anchor.x, 100.0f);
    EXPECT_GT(n[3].anchor.x, 0.0f);
    EXPECT_LT(n[2].anchor.x, 100.0f);
    // The middle of -2 to 102 is 50, so the left and right corners of an edge must add up to 100.
    // The check after it compares the slant of the two sides.
    EXPECT_NEAR(n[0].anchor.x + n[1].anchor.x, 100.0f, 1e-3f);
    EXPECT_NEAR(n[3].anchor.x - n[0].anchor.x, n[1].anchor.x - n[2].anchor.x, 1e-3f);
}

TEST(Shape, InterpolateNeedsMatchingCounts) {
    auto make = [](float x) {
        auto s = std::make_unique<CShape>();
        s->contours.push_back(Polyline({{x, 0}, {x + 10, 0}}, 1));
        return s;
    };
    auto from = make(0), to = make(100);
    CShape shape;
    shape.contours.push_back(Polyline({{5, 5}, {5, 5}}, 1));
    // A quarter of the way from 0 to 100 is 25, and from 10 to 110 it is 35. The shape's own (5,
    // 5) is overwritten, not mixed in.
    shape.Interpolate(*from, *to, 0.25f);
    EXPECT_EQ(shape.contours[0]->nodes[0].anchor, CFPoint(25, 0));
    EXPECT_EQ(shape.contours[0]->nodes[1].anchor, CFPoint(35, 0));
    EXPECT_EQ(shape.contours[0]->nodes[1].smooth, 1);
    // Different node counts: nothing changes.
    to->contours[0]->nodes.push_back(Corner(1, 1));
    // At 1 a call that took effect would move the node to 100, so finding 25 again shows that
    // nothing was written.
    shape.Interpolate(*from, *to, 1);
    EXPECT_EQ(shape.contours[0]->nodes[0].anchor, CFPoint(25, 0));
    // Different contour counts: nothing changes.
    to->contours.push_back(Polyline({{0, 0}}, 1));
    shape.Interpolate(*from, *to, 1);
    EXPECT_EQ(shape.contours[0]->nodes[0].anchor, CFPoint(25, 0));
    // A shape with fewer contours or nodes than its sources is not overrun.
    CShape empty;
    empty.Interpolate(*from, *make(50), 0.5f);
    EXPECT_TRUE(empty.contours.empty());
    CShape shorter;
    shorter.contours.push_back(Polyline({{0, 0}}, 1));
    // The two sources match each other, so the call goes ahead, but the target has one node
    // against their two. That node gets the end position 50 and the second source node has nowhere
    // to go.
    shorter.Interpolate(*from, *make(50), 1);
    ASSERT_EQ(shorter.contours[0]->nodes.size(), 1u);
    EXPECT_EQ(shorter.contours[0]->nodes[0].anchor, CFPoint(50, 0));
}

TEST(Shape, CopyAndAppendAreDeep) {
    CShape source;
    source.contours.push_back(Polyline({{1, 1}, {2, 2}}, 0));
    source.contours[0]->lineWidth = 7;
    source.CalcBounds();
    CShape copy;
    copy.contours.push_back(Polyline({{9, 9}}, 1));
    // The contour at (9, 9) is replaced, and the stored bounds come along without a new
    // CalcBounds. Changing the source afterwards shows that the nodes are not shared.
    copy.Copy(source);
    ASSERT_EQ(copy.contours.size(), 1u);
    EXPECT_EQ(copy.contours[0]->lineWidth, 7.0f);
    EXPECT_EQ(copy.contours[0]->closed, 0);
    EXPECT_EQ(copy.GetBounds(), source.GetBounds());
    source.contours[0]->nodes[0].anchor = CFPoint(-5, -5);
    EXPECT_EQ(copy.contours[0]->nodes[0].anchor, CFPoint(1, 1));

    source.AppendContoursTo(copy);
    // Source and target are the same shape here: one contour must become two, without the copying
    // running on over the contour it has just added.
    source.AppendContoursTo(source);
    ASSERT_EQ(copy.contours.size(), 2u);
    EXPECT_EQ(source.contours.size(), 2u);
    EXPECT_EQ(copy.contours[1]->nodes[0].anchor, CFPoint(-5, -5));
}

TEST(Shape, AddPathTakesNodesRelativeToTheOrigin) {
    CBezierPath path;
    path.AddNode(10, 20);
    path.AddNode(30, 40);
    path.origin = POINT{10, 5};
    CShape shape;
    // The origin is subtracted from the path's nodes: (30 - 10, 40 - 5) = (20, 35). The new
    // contour gets a line width of 1.
    shape.AddPath(path, 0);
    ASSERT_EQ(shape.contours.size(), 1u);
    EXPECT_EQ(shape.contours[0]->closed, 0);
    EXPECT_EQ(shape.contours[0]->lineWidth, 1.0f);
    EXPECT_EQ(shape.contours[0]->nodes[1].anchor, CFPoint(20, 35));
}

TEST(Shape, CreateFromOutline) {
    CFigureTextOutline outline(1);
    // The last point repeats the contour's start.
    for (const CFPoint& p : {CFPoint(40, 0), CFPoint(40, 30), CFPoint(0, 30), CFPoint(0, 0)})
        outline[0].push_back({0, 0, p});
    CShape shape;
    shape.contours.push_back(Polyline({{500, 500}}, 0));
    // The contour at (500, 500) is replaced; if it stayed, the bounds would reach past 500. What
    // remains spans 0 to 40 by 0 to 30, plus the margin of 2.
    const RECT bounds = shape.CreateFromOutline(outline);
    EXPECT_EQ(bounds, (RECT{-2, -2, 42, 32}));
    ASSERT_EQ(shape.contours.size(), 1u);
    ASSERT_EQ(shape.contours[0]->nodes.size(), 4u);
    EXPECT_EQ(shape.contours[0]->closed, 1);
    ASSERT_NE(shape.GetRaster(), nullptr);
    EXPECT_EQ(shape.GetRaster()->ContourCount(), 1);
    // The outline's raster moves with the shape and keeps counting in its
    // bounds.
    shape.Offset(100, 0);
    // Had the raster stayed behind at 0 to 40, the left bound would still be -2 instead of 98.
    EXPECT_EQ(shape.CalcBounds(), (RECT{98, -2, 142, 32}));
}

// Takes the shape by non-const reference because the same Serialize also loads, and then writes
// into it.
std::vector<uint8_t> StoreShape(CShape& shape) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    shape.Serialize(ar);
    return file.Detach();
}

TEST(Shape, ArchiveLayout) {
    CShape shape;
    shape.contours.push_back(std::make_unique<CContour>());
    shape.contours[0]->closed = 0;
    shape.contours[0]->lineWidth = 2.5f;
    shape.contours[0]->nodes = {CBezierNode{{1, 2}, {3, 4}, {5, 6}, 1, 1}};
    shape.transform.position = CFPoint(7, 8);
    std::vector<uint8_t> expected;
    // Contour count, closed flag, line width and node count take 16 bytes. The node takes 32: one
    // flag word, the anchor, the incoming and outgoing handles as floats, then the other flag
    // word. The transform's eleven floats add 44, so the whole is 92 bytes.
    AppendInt32(expected, 1);
    AppendInt32(expected, 0);
    AppendFloat32(expected, 2.5f);
    AppendInt32(expected, 1);
    AppendInt32(expected, 1);
    for (float v : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f})
        AppendFloat32(expected, v);
    AppendInt32(expected, 1);
    // The transform: position, two reserved pairs, scale, angle, pivot.
    for (float v : {7.0f, 8.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f})
        AppendFloat32(expected, v);
    EXPECT_EQ(StoreShape(shape), expected);
}

TEST(Shape, ArchiveRoundTripsAndReadsOldNodes) {
    CShape shape;
    shape.contours.push_back(Polyline({{1, 2}, {3, 4}}, 0));
    shape.contours.push_back(Circle(10, 10, 5));
    // The helpers leave nodes unselected, so a flag lost in the archive would go unnoticed unless
    // it is set to 1 before storing.
    for (const auto& c : shape.contours)
        for (CBezierNode& n : c->nodes)
            n.selected = 1;
    shape.transform.angle = 30;
    const std::vector<uint8_t> bytes = StoreShape(shape);
    {
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        CShape back;
        // Gives the shape something to lose: loading must replace this contour, since appending
        // would leave three instead of two.
        back.contours.push_back(Polyline({{9, 9}}, 1));
        back.Serialize(ar);
        ASSERT_TRUE(ar.IsOk()) << ar.Error();
        EXPECT_EQ(ar.BytesLeft(), 0u);
        ASSERT_EQ(back.contours.size(), 2u);
        EXPECT_EQ(back.contours[0]->closed, 0);
        EXPECT_EQ(back.contours[1]->nodes.size(), 4u);
        EXPECT_EQ(back.contours[1]->nodes[3].selected, 1);
        EXPECT_EQ(back.contours[1]->nodes[3].outHandle, shape.contours[1]->nodes[3].outHandle);
        EXPECT_EQ(back.transform.angle, 30.0f);
    }
    // Up to version 56 a node is 28 bytes, without its second flag word.
    std::vector<uint8_t> old;
    AppendInt32(old, 1);
    AppendInt32(old, 1);
    AppendFloat32(old, 1.0f);
    AppendInt32(old, 2);
    for (int n = 0; n < 2; ++n) {
        AppendInt32(old, 1);
        for (int k = 0; k < 6; ++k)
            AppendFloat32(old, float(n * 10 + k));
    }
    for (int k = 0; k < 11; ++k)
        AppendFloat32(old, k == 6 || k == 7 ? 1.0f : 0.0f);
    // The version has to be set before Serialize reads the nodes. If they were read as 32 bytes,
    // the second would start 4 bytes late and its anchor would not come out as (10, 11).
    CDocumentVersionScope scope(56);
    CMemFile file(old.data(), old.size());
    CArchive ar(&file, CArchive::load);
    CShape back;
    back.Serialize(ar);
    ASSERT_TRUE(ar.IsOk()) << ar.Error();
    EXPECT_EQ(ar.BytesLeft(), 0u);
    ASSERT_EQ(back.contours[0]->nodes.size(), 2u);
    EXPECT_EQ(back.contours[0]->nodes[1].anchor, CFPoint(10, 11));
    EXPECT_EQ(back.contours[0]->nodes[1].selected, 0);
}

TEST(Shape, ArchiveCountsBeyondTheBytesFail) {
    struct Case {
        int32_t contours;
        int32_t nodes;
    };
    // Behind the counts lie 64 zero bytes, room for two nodes of 32 bytes. 500000 nodes would need
    // 16,000,000, so such a count has to be refused against the bytes that are left, and the
    // negative ones refused as well.
    const Case cases[] = {{-1, 0}, {1000000, 0}, {1, -3}, {1, 500000}, {0x7FFFFFFF, 1}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        AppendInt32(bytes, c.contours);
        AppendInt32(bytes, 1);
        AppendFloat32(bytes, 1.0f);
        AppendInt32(bytes, c.nodes);
        bytes.resize(bytes.size() + 64);
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        CShape back;
        back.Serialize(ar);
        EXPECT_TRUE(ar.IsBad()) << c.contours << " " << c.nodes;
        // A failed load leaves no half read contour behind, even where the contour count of 1 was
        // fine and the node count was at fault.
        EXPECT_TRUE(back.contours.empty()) << c.contours << " " << c.nodes;
    }
}

} // namespace
