/*
 * Checks a seeded random generator and the shapes that draw points from it. The first tests settle
 * the generator itself: its range, its mean and its replay from a seed. The later ones hand a
 * generator to GetRandomPoint and test the geometry of what comes back. Each generator has a fixed
 * seed, so a run repeats exactly and the statistical bounds do not flicker.
 */
#include "foundation/geometry/point_sources.h"
#include "foundation/io/random_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

TEST(RandomGenerator, CoversTheWholeRangeEvenly) {
    CRandomGenerator random(7);
    int lowest = CRandomGenerator::kMax, highest = 0;
    double sum = 0;
    // Both ends of the range are expected exactly, so there must be enough draws to hit 0 and kMax
    // at least once.
    const int draws = 1000000;
    for (int i = 0; i < draws; ++i) {
        const int v = random.Next();
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        sum += v;
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, CRandomGenerator::kMax);
    EXPECT_NEAR(sum / draws, CRandomGenerator::kMax / 2.0, 60);
}

TEST(RandomGenerator, SeedReplaysTheSequence) {
    for (uint64_t seed : {0ull, 1ull, 12345ull}) {
        CRandomGenerator a(seed), b(99);
        // b starts from another seed, so equality needs Seed to replace the whole state left by
        // the constructor.
        b.Seed(seed);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(a.Next(), b.Next()) << "seed " << seed;
    }
    CRandomGenerator a(1), b(2);
    int same = 0;
    for (int i = 0; i < 100; ++i)
        same += a.Next() == b.Next();
    EXPECT_LT(same, 5);
}

TEST(PointSources, CirclePointsLieOnTheRim) {
    CRandomGenerator random(3);
    for (float radius : {0.0f, 1.0f, 37.5f}) {
        CCirclePointSource circle;
        circle.centre = CFPoint(10, -20);
        circle.radius = radius;
        for (int i = 0; i < 1000; ++i) {
            CFPoint p;
            circle.GetRandomPoint(p, random);
            // The tolerance grows with the radius to allow for float rounding: 0.0001 at radius 0,
            // where the point must be the centre, and 0.00385 at 37.5.
            ASSERT_NEAR(FPointDistance(p, circle.centre), radius, 1e-4f * (1 + radius));
        }
    }
}

TEST(PointSources, RectanglePointsReachBothEdges) {
    CRandomGenerator random(5);
    CRectPointSource rect;
    rect.left = -10;
    rect.top = 20;
    rect.right = 30;
    rect.bottom = 25;
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int i = 0; i < 200000; ++i) {
        CFPoint p;
        rect.GetRandomPoint(p, random);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    EXPECT_EQ(minX, -10);
    EXPECT_EQ(maxX, 30);
    EXPECT_EQ(minY, 20);
    EXPECT_EQ(maxY, 25);
}

TEST(PointSources, RectangleSpanningTheIntRangeStaysInside) {
    CRandomGenerator random(5);
    CRectPointSource rect;
    // The width, 2^32 - 1, does not fit a 32-bit int.
    rect.left = INT32_MIN;
    rect.right = INT32_MAX;
    for (int i = 0; i < 1000; ++i) {
        CFPoint p;
        rect.GetRandomPoint(p, random);
        ASSERT_GE(p.x, float(INT32_MIN));
        // As a float INT32_MAX rounds up to 2^31, so that is the real bound here.
        ASSERT_LE(p.x, float(INT32_MAX));
    }
}

TEST(PointSources, EllipsePointsLieInsideAroundTheOrigin) {
    CRandomGenerator random(11);
    CEllipsePointSource ellipse;
    ellipse.left = 100;
    ellipse.top = 50;
    ellipse.right = 140;
    ellipse.bottom = 60;
    double sx = 0, sy = 0;
    for (int i = 0; i < 20000; ++i) {
        CFPoint p;
        ellipse.GetRandomPoint(p, random);
        // The half axes are (140 - 100) / 2 = 20 and (60 - 50) / 2 = 5.
        const float u = p.x / 20, v = p.y / 5;
        ASSERT_LE(u * u + v * v, 1.0001f);
        sx += p.x;
        sy += p.y;
    }
    // Relative to the centre: the caller adds it.
    EXPECT_NEAR(sx / 20000, 0, 0.5);
    EXPECT_NEAR(sy / 20000, 0, 0.2);
}

TEST(PointSources, SameSeedSamePoints) {
    CEllipsePointSource ellipse;
    ellipse.right = 50;
    ellipse.bottom = 50;
    CRandomGenerator a(42), b(42);
    for (int i = 0; i < 50; ++i) {
        CFPoint p, q;
        ellipse.GetRandomPoint(p, a);
        ellipse.GetRandomPoint(q, b);
        ASSERT_EQ(p, q);
    }
}

} // namespace
