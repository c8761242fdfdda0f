/*
 * Checks the outline rasteriser from the bytes of a polygon block up to finished masks. Hand-built
 * blocks go through OutlinePolygon::FromBytes, and small decoders turn the stored result back into
 * records that can be compared point by point. The later tests load polygons into a
 * COutlineRaster, change or orient them, and then inspect bounds, edges, drawing calls or
 * coverage. Where possible the expected value comes from a second route: a literal calculation,
 * the mapping itself, or another raster whose mask must match byte for byte. FillRaster also gives
 * the raster its bounds, which AddContour alone does not, and orientation depends on them.
 */
#include "foundation/geometry/grid_warp.h"
#include "foundation/geometry/matrix.h"
#include "foundation/geometry/quad_warp.h"
#include "foundation/geometry/transform.h"
#include "foundation/raster/outline_raster.h"
#include "foundation/raster/outline_scan_work.h"
#include "outline_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// A raw block: header with the given size field, then records.
struct RawRecord {
    // In these tests 1 is a polyline and 2 a quadratic spline, whose last point lies on the curve
    // while the others are control points.
    uint16_t type;
    std::vector<CFPoint> points;
    uint16_t countOverride = 0xffff; // written instead of points.size() when set
};

// Layout: a 4-byte size, the start point as two floats, then for each record a 2-byte type, a
// 2-byte count and 8 bytes per point. One record of three points therefore makes 12 + 4 + 24 = 40
// bytes. The delta changes only the size field, never the buffer, so a block can claim to be
// longer or shorter than it is.
std::vector<uint8_t> RawBlock(CFPoint start, const std::vector<RawRecord>& records,
                              int32_t sizeDelta = 0) {
    std::vector<uint8_t> b(12);
    std::memcpy(&b[4], &start.x, 4);
    std::memcpy(&b[8], &start.y, 4);
    for (const RawRecord& r : records) {
        const uint16_t count =
            r.countOverride != 0xffff ? r.countOverride : uint16_t(r.points.size());
        b.insert(b.end(), reinterpret_cast<const uint8_t*>(&r.type),
                 reinterpret_cast<const uint8_t*>(&r.type) + 2);
        b.insert(b.end(), reinterpret_cast<const uint8_t*>(&count),
                 reinterpret_cast<const uint8_t*>(&count) + 2);
        for (const CFPoint& p : r.points) {
            b.insert(b.end(), reinterpret_cast<const uint8_t*>(&p.x),
                     reinterpret_cast<const uint8_t*>(&p.x) + 4);
            b.insert(b.end(), reinterpret_cast<const uint8_t*>(&p.y),
                     reinterpret_cast<const uint8_t*>(&p.y) + 4);
        }
    }
    // Written last, since the size covers the records appended above.
    const int32_t size = int32_t(b.size()) + sizeDelta;
    std::memcpy(&b[0], &size, 4);
    return b;
}

// The records of a polygon as (type, points).
std::vector<std::pair<int, std::vector<CFPoint>>> Records(const OutlinePolygon& p) {
    // Reads the counts as they stand without checking them against the end, so it suits only
    // blocks that FromBytes or a builder has produced. A malformed count would make it read past
    // the buffer.
    std::vector<std::pair<int, std::vector<CFPoint>>> out;
    const uint8_t* at = p.Data() + 12;
    const uint8_t* end = p.Data() + p.Size();
    while (end - at >= 4) {
        uint16_t type, count;
        // The fields are copied out because a byte pointer must not simply be read as another
        // type, and its alignment is not assured.
        std::memcpy(&type, at, 2);
        std::memcpy(&count, at + 2, 2);
        std::vector<CFPoint> points;
        for (int i = 0; i < count; ++i) {
            CFPoint q;
            std::memcpy(&q.x, at + 4 + 8 * i, 4);
            std::memcpy(&q.y, at + 8 + 8 * i, 4);
            points.push_back(q);
        }
        out.push_back({type, points});
        // Four bytes of record header plus 8 per point: a record of three points advances by 28.
        at += 4 + 8 * size_t(count);
    }
    return out;
}

// Includes the header, so equal results mean the same size field and start point as well as the
// same records.
std::vector<uint8_t> Bytes(const OutlinePolygon& p) {
    return std::vector<uint8_t>(p.Data(), p.Data() + p.Size());
}

// ---------------------------------------------------------------------------
// Polygon blocks

TEST(OutlinePolygon, MalformedBlocksAreRefusedWithTheOffset) {
    const CFPoint s(0, 0), a(10, 0), b(10, 10);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message; // part of the error
    };
    // In the last row the first record ends at byte 12 + 12 = 24. The second claims 3 points, or 4
    // + 24 = 28 bytes, but the size field of 44 - 8 = 36 leaves only 12. The rows with stray bytes
    // and with too many points are adjusted by position below, so moving rows means changing those
    // indices too.
    std::vector<Case> cases = {
        {"header cut short", std::vector<uint8_t>(8, 0), "the header needs 12"},
        {"size field below the header", RawBlock(s, {}, -4), "byte size 8"},
        {"size field beyond the buffer", RawBlock(s, {{1, {a, b, s}}}, 8), "outside 12 .. 40"},
        {"record header cut short", RawBlock(s, {{1, {a, b, s}}}, 2), "2 stray bytes at byte 40"},
        {"record holding more points than bytes", RawBlock(s, {{1, {a}}, {2, {b, s}, 3}}, -8),
         "record at byte 24 holds 3 points (28 bytes), 12 bytes left"},
    };
    // The buffers as long as their size fields say: two stray bytes after
    // the last record, and a record cut 8 bytes short.
    cases[3].bytes.resize(cases[3].bytes.size() + 2, 0);
    cases.back().bytes.resize(cases.back().bytes.size() - 8);
    for (const Case& c : cases) {
        OutlinePolygon out;
        std::string error;
        EXPECT_FALSE(OutlinePolygon::FromBytes(c.bytes.data(), c.bytes.size(), out, &error))
            << c.name;
        // Matching part of the text ties each refusal to its own cause; a block refused for
        // another reason would fail here.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
}

TEST(OutlinePolygon, NormalFormTable) {
    const CFPoint s(1, 2), a(30, 2), b(30, 40), c(1, 40);
    struct Case {
        const char* name;
        std::vector<RawRecord> in;
        std::vector<std::pair<int, std::vector<CFPoint>>> out;
    };
    // The closing record appears only when the last point differs from the start: the open contour
    // ends at c and gains a line to s, while the closed ones gain nothing. A block without records
    // stays without any, as it has nothing to close.
    const std::vector<Case> cases = {
        {"closed polyline kept", {{1, {a, b, c, s}}}, {{1, {a, b, c, s}}}},
        {"record of no points left out",
         {{1, {a, b}}, {2, {}}, {1, {c, s}}},
         {{1, {a, b}}, {1, {c, s}}}},
        {"unknown type left out",
         {{1, {a, b}}, {7, {a, a}}, {1, {c, s}}},
         {{1, {a, b}}, {1, {c, s}}}},
        {"one-point spline becomes a line",
         {{1, {a}}, {2, {b}}, {1, {c, s}}},
         {{1, {a}}, {1, {b}}, {1, {c, s}}}},
        {"open contour closed back to its start",
         {{2, {a, b}}, {1, {c}}},
         {{2, {a, b}}, {1, {c}}, {1, {s}}}},
        {"no records at all", {}, {}},
    };
    for (const Case& t : cases) {
        const std::vector<uint8_t> raw = RawBlock(s, t.in);
        OutlinePolygon p;
        ASSERT_TRUE(OutlinePolygon::FromBytes(raw.data(), raw.size(), p)) << t.name;
        EXPECT_EQ(Records(p), t.out) << t.name;
        // The size field has to follow the rewriting. Dropping the record of no points, for
        // example, shortens its block from 56 to 52 bytes.
        int32_t size;
        std::memcpy(&size, p.Data(), 4);
        EXPECT_EQ(size_t(size), p.Size()) << t.name;
        EXPECT_EQ(p.Start(), s) << t.name;
    }
}

// A record's count is a 16-bit number, so 65535 points is the most that one record can hold and
// 70000 must be split.
TEST(OutlinePolygon, BuilderCutsLongRunsIntoRecordsWithoutChangingTheCurve) {
    std::vector<CFPoint> points;
    for (int i = 0; i < 70000; ++i)
        points.push_back(CFPoint(float(i % 1000), float(i / 1000)));
    COutlinePolygonBuilder lines(CFPoint(0, 0));
    lines.AddPolyline(points.data(), int(points.size()));
    const auto lineRecords = Records(lines.Finish());
    ASSERT_EQ(lineRecords.size(), 3u); // 65535 + 4465 + the closing record
    EXPECT_EQ(lineRecords[0].second.size(), 65535u);
    EXPECT_EQ(lineRecords[1].second.size(), 4465u);

    // Only the last point of a spline record lies on the curve, so the cut needs an extra point.
    // The first record takes control points 0 to 65533 and the midpoint that the curve passes
    // through anyway; the other 4466 points follow in the next record.
    COutlinePolygonBuilder quads(CFPoint(0, 0));
    quads.AddQuadSpline(points.data(), int(points.size()));
    const auto quadRecords = Records(quads.Finish());
    ASSERT_GE(quadRecords.size(), 2u);
    // The first record ends on the on-curve point between control points
    // 65533 and 65534; the next goes on from control point 65534.
    ASSERT_EQ(quadRecords[0].second.size(), 65535u);
    const CFPoint mid((points[65533].x + points[65534].x) / 2,
                      (points[65533].y + points[65534].y) / 2);
    EXPECT_EQ(quadRecords[0].second.back(), mid);
    EXPECT_EQ(quadRecords[1].second.front(), points[65534]);
    EXPECT_EQ(quadRecords[1].second.back(), points.back());
}

// ---------------------------------------------------------------------------
// Bounds, rows and point mapping

TEST(OutlineRaster, BoundsOfANewRasterReadAsZero) {
    COutlineRaster raster;
    RECT r{1, 2, 3, 4};
    EXPECT_EQ(raster.GetBounds(r), (RECT{0, 0, 0, 0}));
    // One side at -65536 is enough to make the whole rectangle read as unset, even though the
    // other three hold usable values.
    raster.SetBounds(-3, 4, -65536, 9); // one side still the empty value
    EXPECT_EQ(raster.GetBounds(r), (RECT{0, 0, 0, 0}));
    raster.SetBounds(-3, 4, 7, 9);
    EXPECT_EQ(raster.GetBounds(r), (RECT{-3, 4, 7, 9}));
}

TEST(OutlineRaster, BoundsAndRowsRoundHalfAwayFromZero) {
    COutlineRaster raster;
    // Left is -2.5 and becomes -3, top is -0.5 and becomes -1, right is 4.4 and becomes 4, bottom
    // is 3.5 and becomes 4. Plain truncation would give -2, 0, 4 and 3.
    FillRaster(raster, {PolygonOf({{-2.5f, 3.5f}, {4.4f, -0.5f}, {0.49f, 1.5f}})});
    RECT r;
    EXPECT_EQ(raster.GetBounds(r), (RECT{-3, -1, 4, 4}));
    EXPECT_EQ(raster.Contour(0).topRow, -1);
    EXPECT_EQ(raster.Contour(0).bottomRow, 4);
}

TEST(OutlineRaster, OffsetMovesPointsBoundsAndWidensRows) {
    COutlineRaster raster;
    FillRaster(raster, {RectanglePolygon(10, 20, 50, 60)});
    const OutlineContourEntry before = raster.Contour(0);
    RECT b0;
    raster.GetBounds(b0);

    // A zero offset must not widen the rows; otherwise repeated calls that move nothing would keep
    // enlarging the range.
    raster.Offset(0, 0);
    EXPECT_EQ(Bytes(raster.Contour(0).polygon), Bytes(before.polygon));
    EXPECT_EQ(raster.Contour(0).topRow, before.topRow);
    RECT b1;
    EXPECT_EQ(raster.GetBounds(b1), b0);

    // The points move by the exact amounts, but bounds and rows by the truncated 2 and -3. The top
    // edge now lies at 16.25, above 20 - 3 = 17, so the row range is widened by one at either end,
    // here to 16 .. 58, and still encloses the outline.
    raster.Offset(2.5f, -3.75f);
    EXPECT_EQ(raster.Contour(0).polygon.Start(), CFPoint(12.5f, 16.25f));
    EXPECT_EQ(raster.GetBounds(b1), (RECT{b0.left + 2, b0.top - 3, b0.right + 2, b0.bottom - 3}));
    EXPECT_EQ(raster.Contour(0).bottomRow, before.bottomRow - 3 + 1);
    EXPECT_EQ(raster.Contour(0).topRow, before.topRow - 3 - 1);
    EXPECT_EQ(raster.Contour(0).middleRow, before.middleRow - 3);
}

TEST(OutlineRaster, OffsetLeavesUnsetBoundsUnset) {
    COutlineRaster raster;
    // Without FillRaster the bounds keep their empty value. Adding 5 to it would give -65531,
    // which would no longer be recognised as unset.
    raster.AddContour(RectanglePolygon(10, 20, 50, 60));
    raster.Offset(5, 5);
    RECT r;
    EXPECT_EQ(raster.GetBounds(r), (RECT{0, 0, 0, 0}));
}

TEST(OutlineRaster, MappingsReachEveryPointAndRecomputeBounds) {
    const OutlinePolygon shape = PolygonOf({{10, 20}, {50, 20}, {50, 60}, {10, 60}});
    // Collects the start point and the points of every record in stored order, so that index i
    // means the same point before and after a mapping.
    auto points = [](const COutlineRaster& r) {
        std::vector<CFPoint> all{r.Contour(0).polygon.Start()};
        for (const auto& rec : Records(r.Contour(0).polygon))
            all.insert(all.end(), rec.second.begin(), rec.second.end());
        return all;
    };
    std::vector<CFPoint> original;
    {
        COutlineRaster r;
        FillRaster(r, {shape});
        original = points(r);
    }
    CMatrix3 m;
    m.SetScale(CFPoint(2, 0.5f));
    CMatrix3 t;
    t.SetTranslation(CFPoint(-7, 3));
    m.Multiply(t);
    CQuadWarp warp;
    const CFPoint corners[4] = {{0, 0}, {10, 100}, {120, 110}, {100, -10}};
    warp.Init(RECT{0, 0, 100, 100}, corners);
    CPerspectiveWarp taper;
    taper.Init(0.2f, -0.1f, RECT{10, 20, 50, 60});
    // A path warp along one curved segment, reached through the quad
    // warp's mapping.
    CGridWarp pathWarp;
    CFRect band;
    band.SetRect(0, 0, 100, 100);
    pathWarp.SetPath(1, {0, 150}, {{0, 50}, {40, 0}, {80, 100}, {120, 50}}, band);
    // ApplyWarp receives only the base type, while the expected points come from pathWarp itself.
    // They agree only if the mapping call reaches the path warp's own version.
    const CQuadWarp& asQuadWarp = pathWarp;

    struct Case {
        const char* name;
        std::function<void(COutlineRaster&)> apply;
        std::function<CFPoint(const CFPoint&)> map;
    };
    // Each row pairs the raster's operation with the mapping of a single point. The points are
    // compared for exact equality, so the raster has to run the same arithmetic as the mapping and
    // may not take a shortcut of its own.
    const std::vector<Case> cases = {
        {"matrix", [&](COutlineRaster& r) { r.Transform(m); },
         [&](const CFPoint& p) { return m.MapPoint(p); }},
        {"quad warp", [&](COutlineRaster& r) { r.ApplyWarp(warp); },
         [&](const CFPoint& p) {
             CFPoint o;
             return warp.Map(o, p);
         }},
        {"path warp", [&](COutlineRaster& r) { r.ApplyWarp(asQuadWarp); },
         [&](const CFPoint& p) {
             CFPoint o;
             return pathWarp.Map(o, p);
         }},
        {"taper", [&](COutlineRaster& r) { r.ApplyPerspective(taper); },
         [&](const CFPoint& p) {
             CFPoint o;
             taper.MapPoint(o, p);
             return o;
         }},
    };
    for (const Case& c : cases) {
        COutlineRaster r;
        FillRaster(r, {shape});
        c.apply(r);
        const std::vector<CFPoint> after = points(r);
        ASSERT_EQ(after.size(), original.size());
        // The limits start far outside the mapped coordinates, so the first point replaces all
        // four.
        float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i], c.map(original[i])) << c.name << " point " << i;
            left = std::min(left, after[i].x);
            right = std::max(right, after[i].x);
            top = std::min(top, after[i].y);
            bottom = std::max(bottom, after[i].y);
        }
        // Adding or taking away a half before truncation rounds halves away from zero: 2.5 gives 3
        // and -2.5 gives -3.
        auto round = [](float v) { return int(v > 0 ? v + 0.5f : v - 0.5f); };
        RECT b;
        EXPECT_EQ(r.GetBounds(b), (RECT{round(left), round(top), round(right), round(bottom)}))
            << c.name;
        EXPECT_EQ(r.Contour(0).topRow, round(top)) << c.name;
        EXPECT_EQ(r.Contour(0).bottomRow, round(bottom)) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Direction

// The plain builder's edges of a spline record against a literal halving:
// a piece whose second difference quartered still exceeds 0.2 units on
// either axis is split at the curve's midpoint, and every flat piece
// becomes the edge between its rounded ends. The points lie on grids of
// 2^-2 .. 2^-12 units, where every step of the halving is exact.
TEST(OutlineRaster, QuadraticPiecesAreHalvedUntilFlat) {
    struct Point {
        double x, y;
    };
    // With d = p0 + p2 - 2c, the curve's midpoint is (p0 + p2) / 2 - d / 4, and each half has d /
    // 4 as its own second difference, so q is passed on. For p0 (0, 0), c (0, 8), p2 (8, 8), d is
    // (8, -8) and the midpoint (2, 6); the quarters 2 and 0.5 split, 0.125 does not, leaving four
    // pieces. The first half comes first because the edges are compared in order.
    std::function<void(Point, Point, Point, std::vector<Point>&)> halve =
        [&](Point p0, Point p2, Point d, std::vector<Point>& out) {
            const Point q{d.x / 4, d.y / 4};
            if (std::fabs(q.x) > 0.2 || std::fabs(q.y) > 0.2) {
                const Point m{(p0.x + p2.x) / 2 - q.x, (p0.y + p2.y) / 2 - q.y};
                halve(p0, m, q, out);
                halve(m, p2, q, out);
                return;
            }
            // Only the end is stored: the start is already the last entry of the list.
            out.push_back(p2);
        };
    // A fixed seed repeats the same shapes from run to run, so a reported round number can be
    // looked up again.
    std::mt19937 random(77);
    for (int round = 0; round < 400; ++round) {
        // The fraction bits cycle through 2 to 12 while every fourth round uses the large size. As
        // 11 and 4 share no factor, each grid meets the large size within 44 rounds.
        const int bits = 2 + round % 11;
        const double grid = std::ldexp(1.0, -bits);
        const double size = round % 4 == 0 ? 60000 : 3000;
        std::uniform_real_distribution<double> coord(0, size);
        auto onGrid = [&] { return float(std::round(coord(random) / grid) * grid); };
        // A record of two to four control points: implied on-curve points
        // lie midway between neighbours.
        const CFPoint start(onGrid(), onGrid());
        std::vector<CFPoint> controls;
        const int count = 2 + round % 3;
        for (int i = 0; i < count; ++i)
            controls.push_back(CFPoint(onGrid(), onGrid()));
        COutlinePolygonBuilder builder(start);
        builder.AddQuadSpline(controls.data(), count);
        COutlineRaster raster;
        raster.AddContour(builder.Finish());
        RasterEdgeTable table;
        raster.BuildEdges(0, 1 << 20, table);

        std::vector<Point> points{{start.x, start.y}};
        for (int i = 0; i + 1 < count; ++i) {
            const Point p0 = points.back(), c{controls[i].x, controls[i].y};
            // A piece ends midway to the next control point unless that next point is the record's
            // last, which is itself on the curve. With three points, the first piece ends between
            // points 0 and 1 and the second at point 2.
            const Point p2 = i + 2 < count ? Point{(double(controls[i].x) + controls[i + 1].x) / 2,
                                                   (double(controls[i].y) + controls[i + 1].y) / 2}
                                           : Point{controls[i + 1].x, controls[i + 1].y};
            halve(p0, p2, {p0.x + p2.x - 2 * c.x, p0.y + p2.y - 2 * c.y}, points);
        }
        points.push_back({start.x, start.y}); // the record back to the start
        std::vector<RasterEdge> expected;
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            // Adding a half and truncating rounds correctly here because the coordinates are never
            // negative.
            const int x0 = int(points[i].x + 0.5), y0 = int(points[i].y + 0.5);
            const int x1 = int(points[i + 1].x + 0.5), y1 = int(points[i + 1].y + 0.5);
            // An edge whose ends round to the same row crosses no row, so the builder is expected
            // to leave it out.
            if (y0 == y1)
                continue;
            RasterEdge e;
            // The stored ends run from top to bottom whichever way the piece ran; direction keeps
            // the original sense, with 1 for downwards.
            e.direction = y1 > y0 ? 1 : 0;
            e.topRow = std::min(y0, y1);
            e.topX = y0 < y1 ? x0 : x1;
            e.endRow = std::max(y0, y1);
            e.endX = y0 < y1 ? x1 : x0;
            expected.push_back(e);
        }
        ASSERT_EQ(table.edges.size(), expected.size()) << "round " << round;
        for (size_t i = 0; i < expected.size(); ++i) {
            const RasterEdge& a = table.edges[i];
            const RasterEdge& b = expected[i];
            ASSERT_TRUE(a.id == 0 && a.topRow == b.topRow && a.topX == b.topX &&
                        a.endRow == b.endRow && a.endX == b.endX && a.direction == b.direction)
                << "round " << round << ", edge " << i << ": (" << a.topX << ", " << a.topRow
                << ") - (" << a.endX << ", " << a.endRow << "), expected (" << b.topX << ", "
                << b.topRow << ") - (" << b.endX << ", " << b.endRow << ")";
        }
    }
}

TEST(OutlineRaster, ReverseContourRunsThePointsBackwardsRecordByRecord) {
    const CFPoint s(0, 0), a(40, 0), b0(60, 20), b1(40, 60);
    COutlinePolygonBuilder builder(s);
    builder.AddPolyline(&a, 1);
    const CFPoint spline[3] = {b0, b1, s};
    builder.AddQuadSpline(spline, 3);
    COutlineRaster raster;
    FillRaster(raster, {builder.Finish()});
    const std::vector<uint8_t> original = Bytes(raster.Contour(0).polygon);

    // The contour runs s, line to a, spline over b0 and b1 back to s. Backwards, the spline comes
    // first and must end at a, where it used to begin, and the line then returns to s. The start
    // stays the same because the contour is closed.
    raster.ReverseContour(0);
    const auto reversed = Records(raster.Contour(0).polygon);
    ASSERT_EQ(reversed.size(), 2u);
    EXPECT_EQ(reversed[0], (std::pair<int, std::vector<CFPoint>>{2, {b1, b0, a}}));
    EXPECT_EQ(reversed[1], (std::pair<int, std::vector<CFPoint>>{1, {s}}));
    EXPECT_EQ(raster.Contour(0).polygon.Start(), s);

    // A second reversal has to restore the block exactly, including the record boundaries.
    raster.ReverseContour(0);
    EXPECT_EQ(Bytes(raster.Contour(0).polygon), original);
    raster.ReverseContour(5); // no such contour: nothing happens
    EXPECT_EQ(Bytes(raster.Contour(0).polygon), original);
}

TEST(OutlineRaster, ReversingASingleContourKeepsItsCoverage) {
    for (const OutlinePolygon& shape :
         {CirclePolygon(300, 300, 230, 11), StarPolygon(310, 290, 260, 90, 7)}) {
        COutlineRaster a, b;
        FillRaster(a, {shape});
        FillRaster(b, {shape});
        // Both renders pass 0 for the orient flag, so nothing settles the direction in between and
        // the masks compare the two directions directly.
        b.ReverseAllContours();
        CByteMask ma = MakeMask(40, 40), mb = MakeMask(40, 40);
        a.RenderAntialiased(ma, 1, 0, 0, 0, 0);
        b.RenderAntialiased(mb, 1, 0, 0, 0, 0);
        EXPECT_EQ(MaskBytes(ma), MaskBytes(mb));
    }
}

TEST(OutlineRaster, OrientationTable) {
    struct Case {
        const char* name;
        std::vector<OutlinePolygon> polygons;
        int side;                   // raster side code after orienting
        std::vector<bool> reversed; // per contour
    };
    // In these rows the first contour sets the side: 2 when it runs clockwise, 1 when
    // counter-clockwise. A separate contour running the other way is turned round, such as the
    // square at 300 .. 460 beside the one at 16 .. 160. A contour inside another keeps its
    // direction whether it agrees or not.
    const std::vector<Case> cases = {
        {"clockwise square enters upward", {RectanglePolygon(16, 16, 160, 160)}, 2, {false}},
        {"counter-clockwise square", {RectanglePolygon(16, 16, 160, 160, false)}, 1, {false}},
        {"second outer contour of the other direction is reversed",
         {RectanglePolygon(16, 16, 160, 160), RectanglePolygon(300, 16, 460, 160, false)},
         2,
         {false, true}},
        {"hole of the opposite direction is kept",
         {RectanglePolygon(16, 16, 460, 460), RectanglePolygon(100, 100, 300, 300, false)},
         2,
         {false, false}},
        {"nested contour of the same direction is kept",
         {RectanglePolygon(16, 16, 460, 460), RectanglePolygon(100, 100, 300, 300)},
         2,
         {false, false}},
        {"outline left of and above the origin",
         {RectanglePolygon(-160.3f, -90.1f, -20.7f, -10.2f, false)},
         1,
         {false}},
    };
    for (const Case& c : cases) {
        COutlineRaster raster;
        FillRaster(raster, c.polygons);
        raster.OrientContours();
        EXPECT_EQ(raster.GetOuterSide(), c.side) << c.name;
        EXPECT_EQ(raster.OrientedCount(), int(c.polygons.size())) << c.name;
        for (size_t i = 0; i < c.polygons.size(); ++i) {
            // The expected block is the input, reversed only where the table says so, which also
            // shows that the kept contours are not rewritten.
            COutlineRaster expected;
            expected.AddContour(c.polygons[i]);
            if (c.reversed[i])
                expected.ReverseContour(0);
            EXPECT_EQ(Bytes(raster.Contour(int(i)).polygon), Bytes(expected.Contour(0).polygon))
                << c.name << ", contour " << i;
            EXPECT_EQ(raster.Contour(int(i)).side, c.side) << c.name << ", contour " << i;
        }
    }
}

TEST(OutlineRaster, OrientationDoesNothingOnceSetOrWithoutBounds) {
    COutlineRaster set;
    FillRaster(set, {RectanglePolygon(16, 16, 160, 160)});
    // Left to itself, this clockwise square would settle on side 2. Staying at 1 with no contours
    // counted shows that a side already set is taken as final.
    set.SetOuterSide(1);
    set.OrientContours();
    EXPECT_EQ(set.GetOuterSide(), 1);
    EXPECT_EQ(set.OrientedCount(), 0);
    EXPECT_EQ(set.Contour(0).side, 1);

    COutlineRaster unbounded;
    // With no bounds set, the side stays at 0 and can still be settled later.
    unbounded.AddContour(RectanglePolygon(16, 16, 160, 160));
    unbounded.OrientContours();
    EXPECT_EQ(unbounded.GetOuterSide(), 0);
    EXPECT_EQ(unbounded.OrientedCount(), 0);
}

TEST(OutlineRaster, RenderWithTheOrientFlagSettlesTheSide) {
    // The last argument of the render decides. Without it the side stays unset at 0; with it the
    // counter-clockwise square settles on 1.
    for (int orient : {0, 1}) {
        COutlineRaster raster;
        FillRaster(raster, {RectanglePolygon(16, 16, 160, 160, false)});
        CByteMask mask = MakeMask(12, 12);
        raster.RenderAntialiased(mask, 1, 0, 0, 0, orient);
        EXPECT_EQ(raster.GetOuterSide(), orient ? 1 : 0);
    }
}

TEST(OutlineRaster, CloneCopiesEverythingButTheSegmentLists) {
    COutlineRaster raster;
    FillRaster(raster, {RectanglePolygon(16, 16, 160, 160), CirclePolygon(300, 300, 100, 8)});
    // Orienting first gives the side and the count values other than their defaults, so a clone
    // that forgot to copy them would be noticed.
    raster.OrientContours();
    const std::unique_ptr<COutlineRaster> copy = raster.Clone();
    ASSERT_EQ(copy->ContourCount(), 2);
    RECT a, b;
    EXPECT_EQ(copy->GetBounds(a), raster.GetBounds(b));
    EXPECT_EQ(copy->GetOuterSide(), raster.GetOuterSide());
    EXPECT_EQ(copy->OrientedCount(), raster.OrientedCount());
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(Bytes(copy->Contour(c).polygon), Bytes(raster.Contour(c).polygon));
        EXPECT_EQ(copy->Contour(c).topRow, raster.Contour(c).topRow);
        EXPECT_EQ(copy->Contour(c).bottomRow, raster.Contour(c).bottomRow);
        EXPECT_EQ(copy->Contour(c).middleRow, raster.Contour(c).middleRow);
        EXPECT_EQ(copy->Contour(c).side, raster.Contour(c).side);
    }
}

// ---------------------------------------------------------------------------
// Sharpening and drawing

TEST(OutlineRaster, SharpenUsesTheNewValuesOfEarlierPixels) {
    uint8_t row[3] = {100, 100, 100};
    COutlineRaster::SharpenMask(row, 3, 1);
    // The pass works in place from left to right. The two ends of a uniform row come out as 200
    // and 189 because the last pixel already sees its changed neighbour.
    EXPECT_EQ(row[0], 200);
    EXPECT_EQ(row[1], 171);
    EXPECT_EQ(row[2], 189);
    // Neither call has anything to work on, no buffer in one and no width in the other; both must
    // simply return.
    COutlineRaster::SharpenMask(nullptr, 3, 1);
    COutlineRaster::SharpenMask(row, 0, 5);
}

TEST(OutlineRaster, RenderModeTwoSharpensModeOne) {
    COutlineRaster raster;
    FillRaster(raster, {CirclePolygon(200, 190, 140, 9)});
    CByteMask sharp = MakeMask(30, 30), plain = MakeMask(30, 30);
    raster.RenderAntialiased(sharp, 2, 0, 0, 0, 0);
    raster.RenderAntialiased(plain, 1, 0, 0, 0, 0);
    // Because sharpening depends on pixels already changed, the comparison runs it over the whole
    // mask in one call, just as mode 2 is expected to.
    COutlineRaster::SharpenMask(plain.Data(), 30, 30);
    EXPECT_EQ(MaskBytes(sharp), MaskBytes(plain));
}

// Keeps the calls in the order they arrive, so a test can check where the pen goes as well as how
// each stroke connects to the one before.
class CRecordingTarget : public COutlineDrawTarget {
public:
    void MoveTo(int x, int y) override { calls.push_back({'M', x, y}); }
    void LineTo(int x, int y) override { calls.push_back({'L', x, y}); }
    struct Call {
        char op;
        int x;
        int y;
        bool operator==(const Call& o) const { return op == o.op && x == o.x && y == o.y; }
    };
    std::vector<Call> calls;
};

TEST(OutlineRaster, DrawOutlineScalesPolylinesAndTruncates) {
    COutlineRaster raster;
    FillRaster(raster, {PolygonOf({{16, 16}, {49, 16}, {49, 47}})});
    CRecordingTarget t;
    raster.DrawOutline(t, POINT{5, 7}, 8.0f); // half: 49 / 2 = 24.5 -> 24
    // The origin is added to the scaled points: 16 / 2 + 5 = 13 across and 16 / 2 + 7 = 15 down.
    // The lowest point, 47 / 2 = 23.5, is cut to 23 and lands on 30. The last line closes the
    // contour.
    const std::vector<CRecordingTarget::Call> expected = {
        {'M', 13, 15}, {'L', 29, 15}, {'L', 29, 30}, {'L', 13, 15}};
    EXPECT_EQ(t.calls, expected);
}

TEST(OutlineRaster, DrawOutlineDrawsCurvesAsConnectedFlatPieces) {
    COutlineRaster raster;
    const float radius = 80;
    FillRaster(raster, {CirclePolygon(100, 100, radius, 24)});
    CRecordingTarget t;
    // A scale of 16 leaves the coordinates as they are, so the circle's first point stays at 100 +
    // 80 = 180.
    raster.DrawOutline(t, POINT{0, 0}, 16.0f);
    ASSERT_GT(t.calls.size(), 13u);
    EXPECT_EQ(t.calls[0], (CRecordingTarget::Call{'M', 180, 100}));
    // Pieces come as MoveTo, LineTo pairs, each starting where the last ended.
    for (size_t i = 1; i + 1 < t.calls.size(); i += 2) {
        EXPECT_EQ(t.calls[i].op, 'M');
        EXPECT_EQ(t.calls[i + 1].op, 'L');
        if (i > 1) {
            EXPECT_EQ(t.calls[i].x, t.calls[i - 1].x);
            EXPECT_EQ(t.calls[i].y, t.calls[i - 1].y);
        }
        // Every end point lies on the curve, rounded: between the circle and
        // the quadratics' bulge of under 0.5 % at 24 pieces.
        const double d = std::hypot(t.calls[i + 1].x - 100.0, t.calls[i + 1].y - 100.0);
        // Rounding both coordinates shifts a point by at most about 0.71, which the 0.75 covers.
        // Distances from 79.25 to 81.15 are accepted.
        EXPECT_GE(d, radius - 0.75);
        EXPECT_LE(d, radius * 1.005 + 0.75);
    }
}

} // namespace

TEST(OutlineRaster, ManyContoursStartingOnOneRowAreOrderedWithoutQuadraticWork) {
    // A long line of text reaches the tops of all its letters on a few rows:
    // here 3000 squares side by side, listed from the right, so that every
    // edge coming in belongs before all the edges already there.
    constexpr int kSquares = 3000;
    std::vector<OutlinePolygon> fromRight, fromLeft;
    for (int i = kSquares - 1; i >= 0; --i) {
        // Each square is one pixel wide and two high, at columns 1, 3, 5 and so on, with an empty
        // column between neighbours. The mask is 2 x 3000 + 2 columns wide to hold them all.
        const float left = float(32 * i + 16);
        fromRight.push_back(RectanglePolygon(left, 16, left + 16, 48));
    }
    fromLeft.assign(fromRight.rbegin(), fromRight.rend());
    for (int mode : {1, 3}) {
        COutlineRaster raster;
        FillRaster(raster, fromRight);
        CByteMask mask = MakeMask(2 * kSquares + 2, 4);
        // The counter is not tied to one raster and keeps running, so only the difference across
        // the render counts.
        const uint64_t before = GetOutlineScanComparisons();
        raster.RenderAntialiased(mask, mode, 0, 0, 0, 0);
        const uint64_t comparisons = GetOutlineScanComparisons() - before;
        // Sorting 2 x kSquares edges takes some n log n comparisons; one
        // walk of the list per edge would take millions.
        EXPECT_GT(comparisons, 0u) << "mode " << mode;
        // The limit is 64 x 6000 = 384000. Sorting 6000 edges needs roughly 6000 x 12.6, or 75000
        // comparisons, which leaves room for other work in the scan.
        EXPECT_LT(comparisons, uint64_t(64 * 2 * kSquares)) << "mode " << mode;

        COutlineRaster ordered;
        FillRaster(ordered, fromLeft);
        CByteMask expected = MakeMask(2 * kSquares + 2, 4);
        ordered.RenderAntialiased(expected, mode, 0, 0, 0, 0);
        // The order in which contours are added must not show in the result.
        EXPECT_EQ(MaskBytes(mask), MaskBytes(expected)) << "mode " << mode;
        // Two empty masks would also be equal, so the sum must exceed one full pixel per square,
        // half of what each covers.
        EXPECT_GT(MaskSum(mask), int64_t(kSquares) * 255) << "mode " << mode;
    }
}
