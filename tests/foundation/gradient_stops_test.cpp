// The gradient bar's stop list: loading and storing a gradient, inserting,
// moving stops and mid-points, and removing.
#include "foundation/fill/gradient_stops.h"
#include "foundation/io/archive.h"
#include "gradient_fills.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A gradient with two stops (opaque black at 0.2, transparent white at 0.6)
// and every other field away from its default.
CGradientFill TwoStops() {
    CGradientFill gradient = GradientOf({{0.2f, 0xFF000000}, {0.6f, 0x00FFFFFF}});
    // The mid-point between stops 0 and 1, which the stop list hands out as part of stop 1.
    gradient.midPoints[0] = 0.3f;
    gradient.repeatCount = 3;
    gradient.angle = 30.0f;
    gradient.repeatMode = 1;
    gradient.shapeKind = 2;
    gradient.extraValue = 7;
    gradient.points[1] = CFPoint(4, 5);
    return gradient;
}

std::vector<float> Positions(const CGradientStops& stops) {
    std::vector<float> positions;
    for (int i = 0; i < stops.Count(); ++i)
        positions.push_back(stops.Stop(i).position);
    return positions;
}

TEST(GradientStops, GradientComesBackAsItWent) {
    // The default gradient covers the plain case, and TwoStops catches a field that Load or Store
    // drops, since such a field would keep its default in the stored copy.
    for (CGradientFill gradient : {CGradientFill(), TwoStops()}) {
        CGradientStops stops;
        stops.Load(gradient);
        CGradientFill stored; // defaults everywhere, to be overwritten
        stops.Store(stored);
        // Comparing the archived bytes covers each field the archive writes, without naming them
        // here.
        EXPECT_EQ(StoreToBytes(stored), StoreToBytes(gradient));
        CGradientFill own = stops.Gradient();
        EXPECT_EQ(StoreToBytes(own), StoreToBytes(gradient));
    }
    CGradientStops stops;
    stops.Load(TwoStops());
    ASSERT_EQ(stops.Count(), 2);
    EXPECT_EQ(stops.Stop(1).midPoint, 0.3f) << "stop i takes mid-point i - 1";
}

TEST(GradientStops, InsertTakesTheColourThereAndKeepsTheOrder) {
    struct Case {
        // The requested place, which may lie outside the gradient: -3 is clamped and becomes a
        // stop at 0.
        float t;
        int index;
        // What is truncated is the change from the left stop. Half way, alpha falls by 127 from
        // 255 to 0x80, while the colour channels rise by 127 to 0x7F. A quarter of the way the
        // change is 63, giving 0xC0 and 0x3F.
        uint32_t colour;
        std::vector<float> positions;
    };
    // Between the stops the colour is LerpColor of the two (truncated per
    // channel); outside them the nearer end's colour. A place exactly on a
    // stop goes after it and takes its colour.
    const Case cases[] = {
        {0.4f, 1, 0x807F7F7F, {0.2f, 0.4f, 0.6f}},  {0.3f, 1, 0xC03F3F3F, {0.2f, 0.3f, 0.6f}},
        {0.1f, 0, 0xFF000000, {0.1f, 0.2f, 0.6f}},  {0.9f, 2, 0x00FFFFFF, {0.2f, 0.6f, 0.9f}},
        {0.2f, 1, 0xFF000000, {0.2f, 0.2f, 0.6f}},  {0.6f, 2, 0x00FFFFFF, {0.2f, 0.6f, 0.6f}},
        {-3.0f, 0, 0xFF000000, {0.0f, 0.2f, 0.6f}},
    };
    for (const Case& c : cases) {
        CGradientStops stops;
        stops.Load(TwoStops());
        EXPECT_EQ(stops.Insert(c.t), c.index) << c.t;
        EXPECT_EQ(stops.Stop(c.index).colour, c.colour) << c.t;
        // A new stop starts with a centred mid-point and does not take over the 0.3 loaded for the
        // old interval.
        EXPECT_EQ(stops.Stop(c.index).midPoint, 0.5f) << c.t;
        EXPECT_EQ(Positions(stops), c.positions) << c.t;
        EXPECT_EQ(stops.Gradient().stopCount, 3) << "the gradient follows at once";
        EXPECT_EQ(stops.Gradient().colours[size_t(c.index)], c.colour);
    }
}

TEST(GradientStops, InsertOnAStopBetweenTwoStopsAtOnePlace) {
    // Stops at 0.2, 0.5, 0.5, 0.8: inserting at 0.5 goes after both stops
    // there and blends from the second toward the next.
    CGradientStops stops;
    stops.Load(GradientOf(
        {{0.2f, 0xFF000000}, {0.5f, 0xFF0000FF}, {0.5f, 0xFF00FF00}, {0.8f, 0xFFFF0000}}));
    // The two stops at 0.5 hold indices 1 and 2, so the new one gets 3. It lies at the very start
    // of the blend towards 0.8 and so has the second stop's exact colour.
    EXPECT_EQ(stops.Insert(0.5f), 3);
    EXPECT_EQ(stops.Stop(3).colour, 0xFF00FF00u);
    EXPECT_EQ(Positions(stops), (std::vector<float>{0.2f, 0.5f, 0.5f, 0.5f, 0.8f}));
}

TEST(GradientStops, ListHoldsAtMost256AndAtLeast2) {
    CGradientStops stops;
    stops.Load(TwoStops());
    // Starts at 2 because two stops are already loaded; the 254 inserts fill the list to 256. The
    // places, i / 300, stay below 1, so none is clamped.
    for (int i = 2; i < CGradientStops::kMaxStops; ++i)
        ASSERT_GE(stops.Insert(float(i) / 300.0f), 0) << i;
    EXPECT_EQ(stops.Count(), 256);
    EXPECT_EQ(stops.Insert(0.5f), -1) << "the 257th stop is refused";
    EXPECT_EQ(stops.Count(), 256);
    EXPECT_EQ(stops.Gradient().stopCount, 256);
    // Takes stops from the middle, an index that stays valid as the list shrinks.
    while (stops.Count() > 2)
        ASSERT_TRUE(stops.Remove(stops.Count() / 2));
    // With two stops left, both are refused, whichever end is asked for.
    EXPECT_FALSE(stops.Remove(0));
    EXPECT_FALSE(stops.Remove(1));
    EXPECT_EQ(stops.Count(), 2);
    EXPECT_EQ(stops.Gradient().stopCount, 2);
}

TEST(GradientStops, MovedStopPushesTheStopsItPasses) {
    struct Case {
        int stop;
        float t;
        // The moved stop keeps its index, and the stops it would pass are dragged along to the
        // same place. Moving stop 2 to 0.8 lifts 0.7 to 0.8; moving it to 0.2 lowers 0.3 to 0.2.
        // The order therefore never breaks.
        std::vector<float> positions;
    };
    const Case cases[] = {
        {2, 0.35f, {0.1f, 0.3f, 0.35f, 0.7f, 0.9f}},   {2, 0.8f, {0.1f, 0.3f, 0.8f, 0.8f, 0.9f}},
        {2, 0.95f, {0.1f, 0.3f, 0.95f, 0.95f, 0.95f}}, {2, 0.2f, {0.1f, 0.2f, 0.2f, 0.7f, 0.9f}},
        {4, 0.0f, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},     {0, 1.0f, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        // A default gradient already has five stops, so only the positions need replacing.
        CGradientFill gradient;
        const float start[] = {0.1f, 0.3f, 0.5f, 0.7f, 0.9f};
        std::copy(std::begin(start), std::end(start), gradient.positions.begin());
        CGradientStops stops;
        stops.Load(gradient);
        stops.MoveStop(c.stop, c.t);
        EXPECT_EQ(Positions(stops), c.positions) << c.stop << " to " << c.t;
        for (int i = 0; i < stops.Count(); ++i)
            EXPECT_EQ(stops.Gradient().positions[size_t(i)], c.positions[size_t(i)]);
    }
}

TEST(GradientStops, MidPointStaysBetweenItsStops) {
    struct Case {
        float t;
        // The place as a share of the interval: (0.3 - 0.2) / (0.6 - 0.2) is 0.25. Places outside
        // the interval are held to 0 or 1.
        float midPoint;
    };
    // Stops 0.2 and 0.6.
    const Case cases[] = {{0.3f, 0.25f}, {0.5f, 0.75f}, {0.0f, 0.0f}, {0.9f, 1.0f}};
    for (const Case& c : cases) {
        CGradientStops stops;
        stops.Load(TwoStops());
        stops.MoveMidPoint(1, c.t);
        EXPECT_NEAR(stops.Stop(1).midPoint, c.midPoint, 1e-6) << c.t;
        EXPECT_EQ(stops.Gradient().midPoints[0], stops.Stop(1).midPoint);
    }
    // Between two stops at one place it does not move.
    CGradientStops stops;
    stops.Load(TwoStops());
    // Puts both stops at 0.2. The interval then has no width to divide by, so the loaded mid-point
    // of 0.3 has to survive.
    stops.MoveStop(1, 0.2f);
    stops.MoveMidPoint(1, 0.5f);
    EXPECT_EQ(stops.Stop(1).midPoint, 0.3f);
}

TEST(GradientStops, RecolourAndRemoveReachTheGradient) {
    CGradientStops stops; // the default five
    stops.SetColour(3, 0x11223344);
    EXPECT_EQ(stops.Gradient().colours[3], 0x11223344u);
    ASSERT_TRUE(stops.Remove(1));
    EXPECT_EQ(stops.Gradient().stopCount, 4);
    // Removing stop 1 shifts the later ones down, so the colour set on stop 3 is now found at
    // index 2.
    EXPECT_EQ(stops.Gradient().colours[2], 0x11223344u);
    EXPECT_EQ(stops.Gradient().positions[1], 0.5f);
}

} // namespace
