#include "foundation/fill/gradient_renderer.h"
#include "foundation/raster/argb_image.h"
#include "foundation/raster/colour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;

CGradientFill TwoStops(uint32_t first, uint32_t last, float angle = 0.0f) {
    CGradientFill fill;
    fill.stopCount = 2;
    fill.colours[0] = first;
    fill.colours[1] = last;
    fill.positions[0] = 0.0f;
    fill.positions[1] = 1.0f;
    fill.midPoints[0] = 0.5f;
    fill.angle = angle;
    return fill;
}

uint32_t Mix(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    LerpColor(a, b, out, t);
    return out;
}

// The largest difference of any channel.
int ChannelDistance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

// The fill through a renderer into a picture, row by row from the top.
CArgbImage Render(CGradientRenderer& renderer, const CGradientFill& fill, int width, int height) {
    CArgbImage image(RECT{0, 0, width, height});
    EXPECT_EQ(renderer.Build(fill, width, height), 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.Row(y)[x] = renderer.Sample(x, y);
    return image;
}

CArgbImage RenderLinear(const CGradientFill& fill, int width, int height) {
    CLinearGradientRenderer renderer;
    return Render(renderer, fill, width, height);
}

uint32_t At(const CArgbImage& image, int x, int y) {
    return image.Row(y)[x];
}

bool SameImage(const CArgbImage& a, const CArgbImage& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() && a.ComparePixels(b) == 1;
}

TEST(GradientBlend, MatchesLerpColor) {
    // The vector form of the per-pixel blend must give LerpColor's exact
    // bytes, channel differences of both signs and every t included.
    std::mt19937 random(20261214);
    std::uniform_int_distribution<uint32_t> colour;
    std::uniform_real_distribution<float> fraction(0.0f, 1.0f);
    for (int i = 0; i < 200000; ++i) {
        const uint32_t a = colour(random), b = colour(random);
        const float t = i % 100 == 0 ? float(i % 3) * 0.5f : fraction(random);
        ASSERT_EQ(BlendGradientColours(a, b, t), Mix(a, b, t))
            << std::hex << a << " " << b << " " << t;
    }
}

// --- Linear ---

TEST(LinearGradient, AngleZeroRunsLeftToRight) {
    const CArgbImage image = RenderLinear(TwoStops(kRed, kBlue), 256, 4);
    EXPECT_EQ(At(image, 0, 0), kRed);
    EXPECT_LE(ChannelDistance(At(image, 255, 0), kBlue), 2);
    for (int y = 1; y < 4; ++y)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(At(image, x, y), At(image, x, 0)) << x << "," << y;
    for (int x = 1; x < 256; ++x) {
        EXPECT_LE(ArgbRed(At(image, x, 0)), ArgbRed(At(image, x - 1, 0)));
        EXPECT_GE(ArgbBlue(At(image, x, 0)), ArgbBlue(At(image, x - 1, 0)));
    }
}

TEST(LinearGradient, RightAnglesAreRowsOrColumnsOfOneColour) {
    struct Case {
        float angle;
        bool rows;          // one colour per row
        bool firstAtOrigin; // first colour on the top row or left column
    };
    for (const Case c : {Case{90, true, false}, Case{270, true, true}, Case{180, false, false}}) {
        const CArgbImage image = RenderLinear(TwoStops(kRed, kBlue, c.angle), 9, 7);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x) {
                const uint32_t same = c.rows ? At(image, 0, y) : At(image, x, 0);
                ASSERT_EQ(At(image, x, y), same) << c.angle << " at " << x << "," << y;
            }
        const uint32_t origin = At(image, 0, 0);
        const uint32_t far = c.rows ? At(image, 0, 6) : At(image, 8, 0);
        EXPECT_EQ(c.firstAtOrigin ? origin : far, kRed) << c.angle;
        const uint32_t other = c.firstAtOrigin ? far : origin;
        EXPECT_LT(ChannelDistance(other, kBlue), ChannelDistance(other, kRed)) << c.angle;
    }
}

TEST(LinearGradient, OppositeAnglesMirror) {
    const CArgbImage a0 = RenderLinear(TwoStops(kRed, kGreen, 0), 31, 5);
    const CArgbImage a180 = RenderLinear(TwoStops(kRed, kGreen, 180), 31, 5);
    const CArgbImage a90 = RenderLinear(TwoStops(kRed, kGreen, 90), 5, 31);
    const CArgbImage a270 = RenderLinear(TwoStops(kRed, kGreen, 270), 5, 31);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 31; ++x) {
            ASSERT_EQ(At(a180, x, y), At(a0, 30 - x, y));
            ASSERT_EQ(At(a90, y, x), At(a270, y, 30 - x));
        }
}

TEST(LinearGradient, FullTurnsGiveTheSamePicture) {
    const CArgbImage a0 = RenderLinear(TwoStops(kRed, kBlue, 0), 40, 30);
    EXPECT_TRUE(SameImage(a0, RenderLinear(TwoStops(kRed, kBlue, 360), 40, 30)));
    EXPECT_TRUE(SameImage(a0, RenderLinear(TwoStops(kRed, kBlue, 720), 40, 30)));
    const CArgbImage a30 = RenderLinear(TwoStops(kRed, kBlue, 30), 40, 30);
    EXPECT_TRUE(SameImage(a30, RenderLinear(TwoStops(kRed, kBlue, 390), 40, 30)));
    EXPECT_TRUE(SameImage(a30, RenderLinear(TwoStops(kRed, kBlue, -330), 40, 30)));
}

TEST(LinearGradient, ObliqueAngleRunsFromTheBottomLeftCorner) {
    // 45 degrees counter-clockwise with y up: the first colour at the
    // bottom-left, the last at the top-right, constant along the diagonals.
    const CArgbImage image = RenderLinear(TwoStops(kRed, kBlue, 45), 50, 50);
    EXPECT_EQ(At(image, 0, 49), kRed);
    EXPECT_LE(ChannelDistance(At(image, 49, 0), kBlue), 12);
    EXPECT_LE(ChannelDistance(At(image, 10, 20), At(image, 20, 30)), 1);
    EXPECT_GT(ArgbBlue(At(image, 30, 10)), ArgbBlue(At(image, 10, 30)));
}

TEST(LinearGradient, IgnoresTheShapeKindAndLeavesTheFillAlone) {
    CGradientFill radial = TwoStops(kRed, kBlue, 30);
    radial.shapeKind = 1;
    const CGradientFill before = radial;
    const CArgbImage image = RenderLinear(radial, 20, 10);
    EXPECT_TRUE(SameImage(image, RenderLinear(TwoStops(kRed, kBlue, 30), 20, 10)));
    EXPECT_EQ(radial.shapeKind, before.shapeKind);
}

struct RepeatCase {
    int32_t mode;
    bool mirrored;
};

class RepeatModeTest : public testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatModeTest, LinearRepeatsForwardOrMirrored) {
    // 300 columns, three repetitions: segments of 100 entries, and at angle 0
    // pixel x shows ramp entry x exactly.
    CGradientFill fill = TwoStops(kRed, kBlue);
    fill.repeatCount = 3;
    fill.repeatMode = GetParam().mode;
    const CArgbImage image = RenderLinear(fill, 300, 1);
    for (int k = 0; k < 100; ++k) {
        const uint32_t first = At(image, k, 0);
        const uint32_t second = At(image, 100 + k, 0);
        EXPECT_EQ(second, GetParam().mirrored ? At(image, 99 - k, 0) : first) << k;
        EXPECT_EQ(At(image, 200 + k, 0), first) << k;
    }
    EXPECT_EQ(At(image, 0, 0), kRed);
    EXPECT_EQ(At(image, 200, 0), kRed);
    EXPECT_LE(ChannelDistance(At(image, 99, 0), kBlue), 3);
}

TEST(LinearGradient, MidPointMovesTheEvenMix) {
    // 401 columns: one ramp of 401 entries; the even mix of the two stops
    // first appears at (int)(402 x mid-point) - 1, a quarter of the way for
    // a mid-point of 0.25.
    struct Case {
        float mid;
        int at;
    };
    const uint32_t even = Mix(kRed, kBlue, 0.5f);
    ASSERT_EQ(even, 0xFF80007Fu);
    for (const Case c : {Case{0.25f, 100}, Case{0.5f, 201}, Case{0.75f, 301}}) {
        CGradientFill fill = TwoStops(kRed, kBlue);
        fill.midPoints[0] = c.mid;
        const CArgbImage image = RenderLinear(fill, 401, 1);
        int first = 0;
        while (first < 401 && At(image, first, 0) != even)
            ++first;
        EXPECT_EQ(first, c.at - 1) << c.mid;
        EXPECT_EQ(At(image, c.at, 0), even) << c.mid;
    }
}

TEST(LinearGradient, StopsLandOnTheirPositions) {
    // Three stops over a ramp of 201 entries: green sits at entry 100.
    CGradientFill fill = TwoStops(kRed, kBlue);
    fill.stopCount = 3;
    fill.colours[1] = kGreen;
    fill.colours[2] = kBlue;
    fill.positions[1] = 0.5f;
    fill.positions[2] = 1.0f;
    fill.midPoints[1] = 0.5f;
    const CArgbImage image = RenderLinear(fill, 201, 1);
    EXPECT_EQ(At(image, 0, 0), kRed);
    EXPECT_EQ(At(image, 100, 0), kGreen);
}

TEST(LinearGradient, SamplesBlendBetweenRampEntries) {
    // At 45 degrees the table values fall between entries: every pixel must
    // lie between the colours of its neighbours along the ramp.
    const CArgbImage image = RenderLinear(TwoStops(0xFF000000, 0xFFFFFFFF, 45), 64, 64);
    for (int y = 1; y < 64; ++y)
        for (int x = 1; x < 64; ++x) {
            ASSERT_GE(ArgbRed(At(image, x, y)), ArgbRed(At(image, x - 1, y)));
            ASSERT_LE(ArgbRed(At(image, x, y)), ArgbRed(At(image, x, y - 1)));
        }
}

TEST(LinearGradient, ParticleStrip) {
    const CArgbImage image = RenderLinear(TwoStops(kRed, kBlue), 102400, 1);
    EXPECT_EQ(At(image, 0, 0), kRed);
    EXPECT_LE(ChannelDistance(At(image, 102399, 0), kBlue), 1);
}

// --- Radial ---

TEST(RadialGradient, CentreToCorner) {
    CRadialGradientRenderer renderer;
    const CArgbImage image = Render(renderer, TwoStops(kRed, kBlue), 101, 101);
    EXPECT_EQ(At(image, 50, 50), kRed);
    for (auto [x, y] : {std::pair{0, 0}, {100, 0}, {0, 100}, {100, 100}})
        EXPECT_LE(ChannelDistance(At(image, x, y), kBlue), 10) << x << "," << y;
    // Symmetric about the centre on both axes and the diagonal.
    for (int y = 0; y < 101; ++y)
        for (int x = 0; x < 101; ++x) {
            ASSERT_EQ(At(image, x, y), At(image, 100 - x, y));
            ASSERT_EQ(At(image, x, y), At(image, x, 100 - y));
            ASSERT_EQ(At(image, x, y), At(image, y, x));
        }
}

TEST(RadialGradient, MidPointMovesTheEvenMix) {
    // 200 x 200: the ramp runs 142 entries from the centre (100, 100); along
    // the centre row pixel 100 + d shows entry d exactly.
    CGradientFill fill = TwoStops(kRed, kBlue);
    fill.midPoints[0] = 0.25f;
    CRadialGradientRenderer renderer;
    ASSERT_EQ(renderer.GetRampLength(fill, 200, 200), 142);
    const CArgbImage image = Render(renderer, fill, 200, 200);
    EXPECT_EQ(At(image, 100 + 35, 100), Mix(kRed, kBlue, 0.5f)); // (int)(143 x 0.25)
}

TEST_P(RepeatModeTest, RadialRepeatsForwardOrMirrored) {
    // 200 x 200, three repetitions of ceil(142 / 3) = 48 entries.
    CGradientFill fill = TwoStops(kRed, kBlue);
    fill.repeatCount = 3;
    fill.repeatMode = GetParam().mode;
    CRadialGradientRenderer renderer;
    const CArgbImage image = Render(renderer, fill, 200, 200);
    const int segment = 48;
    for (int k = 0; k < segment; ++k) {
        const uint32_t first = At(image, 100 + k, 100);
        const uint32_t second = At(image, 100 + segment + k, 100);
        EXPECT_EQ(second, GetParam().mirrored ? At(image, 100 + segment - 1 - k, 100) : first) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, RepeatModeTest,
                         testing::Values(RepeatCase{0, true}, RepeatCase{1, false},
                                         RepeatCase{-1, false}));

// --- Angular ---

// The pixel at angle degrees (clockwise on screen from +x) and radius r
// around the centre of a size x size picture.
uint32_t AtAngle(const CArgbImage& image, int size, double degrees, double r) {
    const double a = degrees * 3.14159265358979 / 180.0;
    const int x = size / 2 + int(std::lround(r * std::cos(a)));
    const int y = size / 2 + int(std::lround(r * std::sin(a)));
    return At(image, x, y);
}

TEST(AngularGradient, SweepsOnceAroundTheCentre) {
    CGradientFill fill = TwoStops(kRed, kBlue);
    fill.positions[1] = 0.5f;
    CAngularGradientRenderer renderer;
    const CArgbImage image = Render(renderer, fill, 301, 301);
    EXPECT_LE(ChannelDistance(AtAngle(image, 301, 0, 140), kRed), 2);
    EXPECT_LE(ChannelDistance(AtAngle(image, 301, 180, 140), kBlue), 2);
    // A quarter turn is half way from red to blue, three quarters half way
    // back across angle 0.
    EXPECT_LE(ChannelDistance(AtAngle(image, 301, 90, 140), Mix(kRed, kBlue, 0.5f)), 8);
    EXPECT_LE(ChannelDistance(AtAngle(image, 301, 270, 140), Mix(kBlue, kRed, 0.5f)), 8);
    // Blue grows through the first half turn and falls back in the second.
    uint32_t previous = ArgbBlue(AtAngle(image, 301, 5, 140));
    for (int degrees = 15; degrees <= 175; degrees += 10) {
        const uint32_t blue = ArgbBlue(AtAngle(image, 301, degrees, 140));
        EXPECT_GE(blue + 2, previous) << degrees;
        previous = blue;
    }
    for (int degrees = 195; degrees <= 355; degrees += 10) {
        const uint32_t blue = ArgbBlue(AtAngle(image, 301, degrees, 140));
        EXPECT_LE(blue, previous + 2) << degrees;
        previous = blue;
    }
}

TEST(AngularGradient, MirrorsAcrossTheStartingAxis) {
    // Stops placed symmetrically about half a turn give a picture symmetric
    // about the +x axis, away from the centre's coarse levels.
    CGradientFill fill;
    fill.stopCount = 3;
    fill.colours[0] = kRed;
    fill.colours[1] = kGreen;
    fill.colours[2] = kRed;
    fill.positions[0] = 0.0f;
    fill.positions[1] = 0.5f;
    fill.positions[2] = 1.0f;
    fill.midPoints[0] = fill.midPoints[1] = 0.5f;
    CAngularGradientRenderer renderer;
    const CArgbImage image = Render(renderer, fill, 201, 201);
    for (int degrees = 10; degrees < 180; degrees += 10)
        EXPECT_LE(ChannelDistance(AtAngle(image, 201, degrees, 90),
                                  AtAngle(image, 201, 360 - degrees, 90)),
                  6)
            << degrees;
}

TEST(AngularGradient, MidPointGivesItsOwnMix) {
    // Red at 0, blue at half a turn, mid-point 0.25: a quarter of the way
    // to blue the colour is the 25 % mix (the linear kinds put the 50 % mix
    // there).
    CGradientFill fill = TwoStops(kRed, kBlue);
    fill.positions[1] = 0.5f;
    fill.midPoints[0] = 0.25f;
    CAngularGradientRenderer renderer;
    const CArgbImage image = Render(renderer, fill, 301, 301);
    EXPECT_LE(ChannelDistance(AtAngle(image, 301, 45, 140), Mix(kRed, kBlue, 0.25f)), 6);
}

TEST(AngularGradient, RepeatsAroundTheTurnAndIgnoresTheAngle) {
    CGradientFill fill = TwoStops(kRed, kBlue);
    fill.repeatCount = 2;
    CAngularGradientRenderer renderer;
    const CArgbImage image = Render(renderer, fill, 201, 201);
    for (int degrees = 20; degrees < 180; degrees += 20)
        EXPECT_LE(ChannelDistance(AtAngle(image, 201, degrees, 90),
                                  AtAngle(image, 201, degrees + 180, 90)),
                  6)
            << degrees;
    fill.angle = 123.0f;
    CAngularGradientRenderer turned;
    EXPECT_TRUE(SameImage(image, Render(turned, fill, 201, 201)));
}

TEST(AngularGradient, CentrePixelTakesTheCoarsestLevel) {
    CAngularGradientRenderer renderer;
    const CArgbImage image = Render(renderer, TwoStops(kRed, kBlue), 21, 21);
    // Level 0 averages the whole turn: neither stop colour.
    const uint32_t centre = At(image, 10, 10);
    EXPECT_GT(ChannelDistance(centre, kRed), 60);
    EXPECT_GT(ChannelDistance(centre, kBlue), 60);
}

// --- Every kind ---

enum class Kind { Linear, Radial, Angular };

std::unique_ptr<CGradientRenderer> MakeRenderer(Kind kind) {
    switch (kind) {
    case Kind::Linear:
        return std::make_unique<CLinearGradientRenderer>();
    case Kind::Radial:
        return std::make_unique<CRadialGradientRenderer>();
    case Kind::Angular:
        return std::make_unique<CAngularGradientRenderer>();
    }
    return nullptr;
}

class EveryKindTest : public testing::TestWithParam<Kind> {};

TEST_P(EveryKindTest, SingleStopIsUniform) {
    CGradientFill fill;
    fill.stopCount = 1;
    fill.colours[0] = 0x80123456;
    fill.positions[0] = 0.3f;
    fill.angle = 30.0f;
    for (auto [w, h] : {std::pair{1, 1}, {1, 7}, {7, 1}, {33, 21}}) {
        auto renderer = MakeRenderer(GetParam());
        const CArgbImage image = Render(*renderer, fill, w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(At(image, x, y), 0x80123456u) << w << "x" << h << " at " << x << "," << y;
    }
}

TEST_P(EveryKindTest, EmptyRectangleBuildsNothing) {
    auto renderer = MakeRenderer(GetParam());
    EXPECT_EQ(renderer->Build(TwoStops(kRed, kBlue), 0, 10), 0);
    EXPECT_EQ(renderer->Build(TwoStops(kRed, kBlue), 10, -1), 0);
}

TEST_P(EveryKindTest, RebuildReplacesTheTables) {
    auto renderer = MakeRenderer(GetParam());
    Render(*renderer, TwoStops(kRed, kBlue, 45), 300, 200);
    const CArgbImage small = Render(*renderer, TwoStops(kGreen, kGreen), 3, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            ASSERT_EQ(At(small, x, y), kGreen);
}

// Fills whose records break the invariants a sound gradient keeps: a load
// or an edit may hand any of them to a renderer. Each must either refuse to
// build or sample every pixel without leaving its tables.
struct AwkwardFill {
    const char* name;
    void (*make)(CGradientFill& fill);
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

const AwkwardFill kAwkwardFills[] = {
    {"no stops", [](CGradientFill& f) { f.stopCount = 0; }},
    {"stop count past the arrays", [](CGradientFill& f) { f.stopCount = 65535; }},
    {"all 256 stops", [](CGradientFill& f) { f.stopCount = 256; }},
    {"decreasing positions",
     [](CGradientFill& f) {
         f.positions[1] = 0.9f;
         f.positions[2] = 0.1f;
     }},
    {"positions outside 0..1",
     [](CGradientFill& f) {
         f.positions[0] = -3.0f;
         f.positions[4] = 7.5f;
     }},
    {"NaN position", [](CGradientFill& f) { f.positions[2] = kNaN; }},
    {"mid-points outside 0..1",
     [](CGradientFill& f) {
         f.midPoints[0] = 9.0f;
         f.midPoints[1] = -4.0f;
         f.midPoints[2] = kNaN;
     }},
    {"zero repeats", [](CGradientFill& f) { f.repeatCount = 0; }},
    {"negative repeats", [](CGradientFill& f) { f.repeatCount = -5; }},
    {"many repeats", [](CGradientFill& f) { f.repeatCount = 1000; }},
    {"absurd repeats", [](CGradientFill& f) { f.repeatCount = 2000000000; }},
    {"angle past a turn", [](CGradientFill& f) { f.angle = 450.0f; }},
    {"angle 400", [](CGradientFill& f) { f.angle = 400.0f; }},
    {"huge angle", [](CGradientFill& f) { f.angle = 1e30f; }},
    {"negative angle", [](CGradientFill& f) { f.angle = -91.0f; }},
    {"NaN angle", [](CGradientFill& f) { f.angle = kNaN; }},
};

TEST_P(EveryKindTest, AwkwardFillsNeverSampleOutsideTheTables) {
    for (const AwkwardFill& awkward : kAwkwardFills) {
        // Every stop opaque, the unused ones too: a sample read from outside
        // the tables would show in its alpha.
        CGradientFill fill;
        for (uint32_t& colour : fill.colours)
            colour |= 0xFF000000u;
        awkward.make(fill);
        for (auto [w, h] : {std::pair{1, 1}, {1, 7}, {7, 1}, {3, 3}, {11, 13}, {1000, 1}}) {
            auto renderer = MakeRenderer(GetParam());
            if (!renderer->Build(fill, w, h))
                continue;
            uint32_t all = 0xFFFFFFFFu;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    all &= renderer->Sample(x, y);
            EXPECT_EQ(all >> 24, 0xFFu) << awkward.name << " " << w << "x" << h;
        }
    }
}

std::string KindName(const testing::TestParamInfo<Kind>& info) {
    switch (info.param) {
    case Kind::Linear:
        return "Linear";
    case Kind::Radial:
        return "Radial";
    case Kind::Angular:
        return "Angular";
    }
    return "";
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryKindTest,
                         testing::Values(Kind::Linear, Kind::Radial, Kind::Angular), KindName);

} // namespace
