/*
 * Checks the conversion between figure text outlines, whose points are marked on-curve or control,
 * and the packed byte polygons a raster holds. Outlines are spelt as strings of L and C, loaded
 * into a raster, and then either compared with the expected byte records or read back into an
 * outline. The record counter is checked both alone and against the records really written. The
 * last tests cover empty segments and an outline used as both target and source.
 */
#include "foundation/raster/figure_text_outline.h"
#include "foundation/raster/outline_raster.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A segment from a pattern: 'L' an on-curve point, 'C' a control point; the
// points run along x.
CFigureTextSegment Pattern(const std::string& kinds) {
    // The position encodes the index, so a lost or swapped point shows up: point 4 lies at (40,
    // 1).
    CFigureTextSegment s;
    for (size_t i = 0; i < kinds.size(); ++i)
        s.push_back({0, kinds[i] == 'C' ? 1 : 0, CFPoint(float(i * 10), float(i % 3))});
    return s;
}

// The heading of one run of points: type 1 is a polyline, type 2 a spline, and count is in points,
// not bytes.
struct Record {
    uint16_t type;
    uint16_t count;
};

std::vector<Record> Records(const OutlinePolygon& polygon) {
    std::vector<Record> out;
    const uint8_t* data = polygon.Data();
    // Records follow a 12-byte header, each with 4 bytes of heading and 8 per point. For "LLCCLL"
    // they begin at 12, 32 and 60, and the walk ends at 72.
    for (size_t at = 12; at + 4 <= polygon.Size();) {
        Record r;
        std::memcpy(&r.type, data + at, 2);
        std::memcpy(&r.count, data + at + 2, 2);
        out.push_back(r);
        at += 4 + 8 * size_t(r.count);
    }
    return out;
}

TEST(FigureTextOutline, CountsRecords) {
    struct Case {
        const char* kinds;
        int records;
    };
    // A run of controls takes in the on-curve point that ends it, so "LCCLCLL" splits into L, CCL,
    // CL and L. Controls at the end with no such point still make a record, as in "LCLC" and
    // "CCCC".
    const Case cases[] = {
        {"", 0},     {"L", 1},    {"LLLL", 1}, {"LLCCLL", 3}, {"CCLCCL", 2},  {"LCL", 2},
        {"LCLL", 3}, {"LCLC", 3}, {"CCCC", 1}, {"CL", 1},     {"LCCLCLL", 4}, {"C", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountOutlineRecords(Pattern(c.kinds)), c.records) << c.kinds;
}

TEST(FigureTextOutline, MakesRecordsFromPointKinds) {
    struct Case {
        const char* kinds;
        std::vector<Record> records;
    };
    const Case cases[] = {
        // Polyline of 2, spline of 3 (its on-curve end included), polyline of 1.
        {"LLCCLL", {{1, 2}, {2, 3}, {1, 1}}},
        {"CCLCCL", {{2, 3}, {2, 3}}},
        {"LCL", {{1, 1}, {2, 2}}},
        {"LLLL", {{1, 4}}},
    };
    for (const Case& c : cases) {
        const CFigureTextOutline outline{Pattern(c.kinds)};
        COutlineRaster raster;
        raster.FromFigureTextOutline(outline);
        ASSERT_EQ(raster.ContourCount(), 1);
        const OutlinePolygon& polygon = raster.Contour(0).polygon;
        const std::vector<Record> records = Records(polygon);
        // Stops here on a mismatch, since the loop below indexes the expected records by the same
        // count.
        ASSERT_EQ(records.size(), c.records.size()) << c.kinds;
        size_t points = 0;
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].type, c.records[i].type) << c.kinds << " " << i;
            EXPECT_EQ(records[i].count, c.records[i].count) << c.kinds << " " << i;
            points += records[i].count;
        }
        // 12 + 4 g + 8 h bytes; the start is the segment's last point.
        EXPECT_EQ(polygon.Size(), 12 + 4 * records.size() + 8 * points) << c.kinds;
        EXPECT_EQ(int(records.size()), CountOutlineRecords(outline[0])) << c.kinds;
        EXPECT_EQ(polygon.Start(), outline[0].back().pos);
    }
    // "LLCCLL" takes 12 + 12 + 48 bytes.
    COutlineRaster raster;
    raster.FromFigureTextOutline(CFigureTextOutline{Pattern("LLCCLL")});
    EXPECT_EQ(raster.Contour(0).polygon.Size(), 72u);
}

TEST(FigureTextOutline, RoundTripsThroughTheRaster) {
    CFigureTextOutline outline{Pattern("LLCCLL"), Pattern("CCLCCL"), Pattern("LCLLCCCL")};
    for (CFigureTextSegment& s : outline) {
        s.back().pos = s.front().pos; // closed
        s[0].selected = 1;
    }
    COutlineRaster raster;
    raster.FromFigureTextOutline(outline);
    EXPECT_EQ(raster.ContourCount(), 3);
    RECT bounds;
    raster.GetBounds(bounds);
    // Closing moved the last points to x = 0, so the right edge 60 comes from point 6 of the third
    // pattern, a control: bounds take in control points too.
    EXPECT_EQ(bounds, (RECT{0, 0, 60, 2}));
    // Starts with more segments than the raster has contours; the surplus must go.
    CFigureTextOutline back(5);
    raster.ToFigureTextOutline(back);
    ASSERT_EQ(back.size(), outline.size());
    for (size_t s = 0; s < outline.size(); ++s) {
        ASSERT_EQ(back[s].size(), outline[s].size()) << s;
        for (size_t i = 0; i < outline[s].size(); ++i) {
            EXPECT_EQ(back[s][i].pos, outline[s][i].pos) << s << " " << i;
            // Spline ends read back as on-curve points, controls as controls.
            EXPECT_EQ(back[s][i].control, outline[s][i].control) << s << " " << i;
            // Selection was set on the first point of each segment, but the raster does not carry
            // it.
            EXPECT_EQ(back[s][i].selected, 0);
        }
    }
}

TEST(FigureTextOutline, EmptySegmentsKeepTheirPlace) {
    const CFigureTextOutline outline{CFigureTextSegment(), Pattern("LLL")};
    COutlineRaster raster;
    raster.FromFigureTextOutline(outline);
    ASSERT_EQ(raster.ContourCount(), 2);
    CFigureTextOutline back;
    raster.ToFigureTextOutline(back);
    ASSERT_EQ(back.size(), 2u);
    // The empty contour stays at index 0, so segment and contour indices still match.
    EXPECT_TRUE(back[0].empty());
    EXPECT_EQ(back[1].size(), 3u);
}

TEST(FigureTextOutline, ReadsFromACopyOfItsSource) {
    CFigureTextOutline outline{Pattern("LLL"), Pattern("LCL")};
    COutlineRaster raster;
    raster.FromFigureTextOutline(outline);
    // Converting back into the outline it came from, then again from it.
    raster.ToFigureTextOutline(outline);
    raster.FromFigureTextOutline(outline);
    // Two contours, not four: a second load replaces the first.
    EXPECT_EQ(raster.ContourCount(), 2);
}

} // namespace
