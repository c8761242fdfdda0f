#include "foundation/geometry/clip_polygon.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CFloatPolygon Polygon(std::vector<CFPoint> points) {
    return CFloatPolygon(std::move(points));
}

TEST(FloatPolygon, Orientation) {
    struct Case {
        std::vector<CFPoint> points;
        int orientation;
    };
    const Case cases[] = {
        // Of the two top vertices the first is taken.
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 2},
        {{{0, 10}, {10, 10}, {10, 0}, {0, 0}}, 1},
        // Vertical sides next to the top: the walk goes on until x differs.
        {{{5, 0}, {5, 5}, {10, 10}, {0, 10}, {5, 5}}, 2},
        {{{3, 1}, {8, 6}, {0, 9}}, 2},
        {{{3, 1}, {0, 9}, {8, 6}}, 1},
        {{}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Polygon(c.points).GetOrientation(), c.orientation);
}

TEST(FloatPolygon, RemoveDuplicatePoints) {
    struct Case {
        std::vector<CFPoint> points;
        float tolerance;
        std::vector<CFPoint> kept;
    };
    const Case cases[] = {
        // The first vertex equals the last one, which precedes it.
        {{{0, 0}, {5, 0}, {5, 0}, {5, 5}, {0, 0}}, 0, {{5, 0}, {5, 5}, {0, 0}}},
        {{{0, 0}, {0.05f, 0.05f}, {5, 0}, {5, 5}}, 0.1f, {{0, 0}, {5, 0}, {5, 5}}},
        {{{0, 0}, {0.05f, 0.05f}, {5, 0}, {5, 5}}, 0.01f, {{0, 0}, {0.05f, 0.05f}, {5, 0}, {5, 5}}},
        // Nothing but one point left: it goes too.
        {{{1, 1}, {1, 1}, {1, 1}}, 0, {}},
        {{}, 0, {}},
    };
    for (const Case& c : cases) {
        CFloatPolygon p = Polygon(c.points);
        p.RemoveDuplicatePoints(c.tolerance);
        EXPECT_EQ(p.points, c.kept);
    }
}

TEST(FloatPolygon, RemoveDuplicatePointsKeepsRecordsParallel) {
    CFloatPolygon p = Polygon({{0, 0}, {5, 0}, {5, 0}, {5, 5}});
    p.pointRecords = {{{1, 2, 3, 4}}, {{5, 6, 7, 8}}, {{9, 10, 11, 12}}, {{13, 14, 15, 16}}};
    p.RemoveDuplicatePoints(0);
    // Vertex 2 repeats vertex 1 and goes with its record.
    ASSERT_EQ(p.pointRecords.size(), 3u);
    EXPECT_EQ(p.pointRecords[1].words[0], 5);
    EXPECT_EQ(p.pointRecords[2].words[0], 13);
    EXPECT_EQ(p.pointRecords[2].words[1], 14);
    EXPECT_EQ(p.pointRecords[2].words[2], 0);
}

TEST(FloatPolygon, Simplify) {
    CFloatPolygon p = Polygon({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_EQ(p.Simplify(0.2f), 1);
    EXPECT_EQ(p.points, (std::vector<CFPoint>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    EXPECT_EQ(p.Simplify(0.2f), 0);

    // Within the tolerance of the line to the next vertex.
    CFloatPolygon wobbly = Polygon({{0, 0}, {5, 0.1f}, {10, 0}, {10, 10}});
    EXPECT_EQ(wobbly.Simplify(0.2f), 1);
    EXPECT_EQ(wobbly.Count(), 3);

    CFloatPolygon empty;
    EXPECT_EQ(empty.Simplify(0.2f), 0);
}

TEST(FloatPolygon, ReverseSwapsRecordWords) {
    CFloatPolygon p = Polygon({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    p.pointRecords = {
        {{1, 2, 3, 4}}, {{5, 6, 7, 8}}, {{9, 10, 11, 12}}, {{13, 14, 15, 16}}, {{17, 18, 19, 20}}};
    p.Reverse();
    EXPECT_EQ(p.points, (std::vector<CFPoint>{{4, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0}}));
    const int expected[5][4] = {
        {18, 17, 3, 4}, {14, 13, 7, 8}, {9, 10, 11, 12}, {6, 5, 15, 16}, {2, 1, 19, 20}};
    for (int i = 0; i < 5; ++i)
        for (int w = 0; w < 4; ++w)
            EXPECT_EQ(p.pointRecords[size_t(i)].words[w], expected[i][w]) << i << "," << w;
}

TEST(PointLineDistance, DistanceToTheInfiniteLine) {
    EXPECT_FLOAT_EQ(PointLineDistance({5, 3}, {0, 0}, {10, 0}), 3);
    // Beyond the segment's end the line still counts.
    EXPECT_FLOAT_EQ(PointLineDistance({20, -4}, {0, 0}, {10, 0}), 4);
    // A line through one point is that point.
    EXPECT_FLOAT_EQ(PointLineDistance({3, 4}, {0, 0}, {0, 0}), 5);
}

} // namespace
