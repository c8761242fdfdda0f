// The gradient noise and the textures' pixels: worked values, the defined
// results where the formulas would divide by zero, one stored picture per
// texture, and the same pixels on two threads at once.
#include "figures/decorations/fill_render.h"
#include "foundation/fill/fill_style.h"
#include "golden_image.h"
#include "imagefx/cellular_texture.h"
#include "imagefx/gradient_noise.h"
#include "imagefx/metal_texture.h"
#include "imagefx/noise_textures.h"
#include "imagefx/scaratch_texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>

namespace {

CArgbImage Grey(int width, int height, uint32_t level) {
    CArgbImage image(RECT{0, 0, width, height});
    image.Fill(0xFF000000u | level * 0x010101u);
    return image;
}

uint32_t Level(const CArgbImage& image, int x, int y) {
    return image.Row(y)[x] & 0xFF;
}

TEST(GradientNoise, TablesAreAPermutationAndUnitGradientsRepeatedPast256) {
    const CNoiseTables& t = GetNoiseTables();
    EXPECT_EQ(&t, &GetNoiseTables());
    std::vector<int> seen(256, 0);
    for (int i = 0; i < 256; ++i) {
        ASSERT_GE(t.p[i], 0);
        ASSERT_LT(t.p[i], 256);
        ++seen[size_t(t.p[i])];
        EXPECT_NEAR(std::hypot(t.gx[i], t.gy[i]), 1.0f, 1e-5f) << i;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 256);
    for (int i = 0; i < 258; ++i) {
        EXPECT_EQ(t.p[256 + i], t.p[i]);
        EXPECT_EQ(t.gx[256 + i], t.gx[i]);
        EXPECT_EQ(t.gy[256 + i], t.gy[i]);
    }
}

TEST(GradientNoise, ZeroOnTheLatticeContinuousAcrossCellsAndBounded) {
    const CNoiseTables& t = GetNoiseTables();
    for (float x : {-7.0f, 0.0f, 3.0f, 255.0f, 1000.0f})
        for (float y : {-2.0f, 0.0f, 11.0f})
            EXPECT_EQ(GradientNoise(t, x, y), 0.0f) << x << "," << y;
    // Half way along a lattice edge only the two gradients at its ends count.
    const int b00 = t.p[t.p[0] + 0], b10 = t.p[t.p[1] + 0];
    EXPECT_NEAR(GradientNoise(t, 0.5f, 0.0f), 0.375f * (t.gx[b00] - t.gx[b10]), 1e-6f);
    for (float edge : {1.0f, 2.0f, 17.0f}) {
        EXPECT_NEAR(GradientNoise(t, edge - 1e-3f, 0.3f), GradientNoise(t, edge + 1e-3f, 0.3f),
                    1e-2f);
        EXPECT_NEAR(GradientNoise(t, 0.6f, edge - 1e-3f), GradientNoise(t, 0.6f, edge + 1e-3f),
                    1e-2f);
    }
    float largest = 0;
    for (int i = 0; i < 4000; ++i)
        largest = std::max(largest, std::fabs(GradientNoise(t, i * 0.173f, i * 0.051f)));
    EXPECT_GT(largest, 0.3f);
    EXPECT_LE(largest, 1.5f);
    // Points too far out for a fraction, or no number at all, count as lattice.
    EXPECT_EQ(GradientNoise(t, 3e7f, 0.5f), 0.0f);
    EXPECT_EQ(GradientNoise(t, std::nanf(""), 0.5f), 0.0f);
}

TEST(GradientNoise, FractalSumTakesOctavesUpToTheLimit) {
    const CNoiseTables& t = GetNoiseTables();
    const float x = 0.37f, y = 1.61f;
    const float n1 = std::fabs(GradientNoise(t, x, y));
    const float n2 = std::fabs(GradientNoise(t, 2 * x, 2 * y)) / 2;
    const float n4 = std::fabs(GradientNoise(t, 4 * x, 4 * y)) / 4;
    EXPECT_EQ(FractalNoise(t, x, y, 0.99f), 0.0f);
    EXPECT_EQ(FractalNoise(t, x, y, 1.0f), n1);
    EXPECT_FLOAT_EQ(FractalNoise(t, x, y, 3.9f), n1 + n2);
    EXPECT_FLOAT_EQ(FractalNoise(t, x, y, 4.0f), n1 + n2 + n4);
    // An endless limit stops after a bounded number of octaves.
    EXPECT_TRUE(std::isfinite(FractalNoise(t, x, y, INFINITY)));
}

TEST(GradientNoise, ShapingFunctionsWithTheirLimitsAtZero) {
    struct Case {
        const char* what;
        float got, expected;
    } cases[] = {
        {"bias(a, 0.5)", Bias(0.3f, 0.5f), 0.3f},
        {"gain(a, 0.5)", Gain(0.7f, 0.5f), 0.7f},
        {"bias(0.25, 0.25)", Bias(0.25f, 0.25f), 0.1f},
        {"gain(0.25, 0.25)", Gain(0.25f, 0.25f), 0.125f},
        {"gain(0.75, 0.25)", Gain(0.75f, 0.25f), 0.875f},
        {"bias(0.3, 0)", Bias(0.3f, 0), 0},
        {"bias(1, 0)", Bias(1, 0), 1},
        {"gain(0.3, 0)", Gain(0.3f, 0), 0},
        {"gain(0.5, 0)", Gain(0.5f, 0), 0.5f},
        {"gain(0.7, 0)", Gain(0.7f, 0), 1},
        {"smoothstep below", SmoothStep(0.2f, 1, 0.1f), 0},
        {"smoothstep at e1", SmoothStep(0.2f, 1, 1), 1},
        {"smoothstep e0 = e1", SmoothStep(1, 1, 0.5f), 0},
        {"smoothstep quarter", SmoothStep(0, 1, 0.25f), 0.15625f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.got, c.expected, 1e-6f) << c.what;
}

TEST(NoiseTextures, WorkedValues) {
    // Stone, Scale 10 and Stretch 10: every pixel is a lattice point, so
    // one octave gives Amount (0.5 x 0 + 0.5) = 40; Turbulence 5 gives no
    // octave and the same 40.
    for (float turbulence : {10.0f, 5.0f}) {
        CStoneTexture stone;
        stone.scale = 10;
        stone.turbulence = turbulence;
        CArgbImage image = Grey(9, 5, 100);
        stone.Apply(image);
        EXPECT_TRUE(image.ComparePixels(Grey(9, 5, 140))) << turbulence;
    }
    // Marble without octaves: sin(pi Y) with Y = row / 2.
    CMarbleTexture marble;
    marble.scale = 5;
    marble.stretch = 20;
    marble.turbulence = 5;
    CArgbImage image = Grey(3, 4, 100);
    marble.Apply(image);
    const uint32_t rows[] = {100, 101, 100, 99};
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(Level(image, 1, y), rows[y]) << y;
    // Wood with lattice samples in column 0: f = 0.5 from Rings 45, sharpened
    // by Gain 14: 64 (1 - smoothstep(0.28, 1, 0.5)) 0.5 = 24.86.
    CWoodTexture wood;
    wood.direction = 0;
    wood.scale = 0.1f;
    wood.stretch = 1;
    wood.rings = 45;
    image = Grey(2, 3, 100);
    wood.Apply(image);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(Level(image, 0, y), 124u) << y;
}

TEST(CellularTexture, SquareCellsWithoutJitterBrightenByTheCentreDistance) {
    // Every pixel is a cell corner: the centre lies sqrt(0.5) away, at the
    // angle 5 pi / 4, and dx + dy = 1, so value = 0.7071 + 0.15625 + 0.1 and
    // the offset 80 x value = 77.07.
    CCellularTexture cellular;
    cellular.scale = 1;
    cellular.stretch = 10;
    cellular.random = 0;
    cellular.shape = CCellularTexture::kSquare;
    CArgbImage image = Grey(5, 4, 100);
    cellular.Apply(image);
    EXPECT_TRUE(image.ComparePixels(Grey(5, 4, 177)));
}

TEST(CellularTexture, CountTableIsPoissonWithEveryEntryDefined) {
    const uint8_t* table = CellularCountTable();
    int histogram[10] = {};
    double mean = 0;
    for (int i = 0; i < 8192; ++i) {
        ASSERT_LE(table[i], 9) << i;
        ++histogram[table[i]];
        mean += table[i];
    }
    EXPECT_NEAR(mean / 8192, 2.5, 0.01);
    EXPECT_NEAR(histogram[0], 8192 * std::exp(-2.5), 2);
    EXPECT_EQ(table[8191], 9);
}

TEST(CellularTexture, SameCellsWhateverTheOrderOfEvaluation) {
    for (int shape = 0; shape <= 4; ++shape) {
        CCellularTexture cellular;
        cellular.shape = shape;
        const float first = cellular.Cell(1003.3f, 1007.8f);
        cellular.Cell(1500.1f, 1200.9f);
        EXPECT_EQ(cellular.Cell(1003.3f, 1007.8f), first) << shape;
    }
}

TEST(MetalTexture, SheenPeaksMidRowAndTheBlurWrapsAroundTheRow) {
    CMetalTexture metal;
    metal.radius = 0;
    metal.amount = 0;
    metal.shine = 40;
    CArgbImage image = Grey(4, 2, 100);
    metal.Apply(image);
    // 255 x 0.4 in single precision lies just below 102.
    const uint32_t sheen[] = {100, 172, 201, 172};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(Level(image, x, 1), sheen[x]) << x;

    metal.radius = 1;
    metal.shine = 0;
    CArgbImage row(RECT{0, 0, 4, 1});
    for (int x = 0; x < 4; ++x)
        row.Row(0)[x] = 0xFF000000u | uint32_t(30 * x) * 0x010101u;
    metal.Apply(row);
    const uint32_t blurred[] = {40, 30, 60, 50};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(Level(row, x, 0), blurred[x]) << x;

    // A window far wider than the row keeps a uniform row uniform.
    metal.radius = 10;
    image = Grey(4, 2, 77);
    metal.Apply(image);
    EXPECT_TRUE(image.ComparePixels(Grey(4, 2, 77)));
}

TEST(MetalTexture, GrainIsTheSameAtEveryApply) {
    CMetalTexture metal;
    CArgbImage a = Grey(32, 8, 128), b = Grey(32, 8, 128);
    metal.Apply(a);
    metal.Apply(b);
    EXPECT_TRUE(a.ComparePixels(b));
    EXPECT_EQ(a.ComparePixels(Grey(32, 8, 128)), 0);
}

TEST(ScaratchTexture, LineCountAndTheMaskTintsRedAndBlueOnly) {
    CScaratchTexture scratch;
    EXPECT_EQ(scratch.LineCount(100, 100), 150);
    scratch.density = 0;
    EXPECT_EQ(scratch.LineCount(100, 100), 0);
    scratch.density = 1e30f;
    EXPECT_EQ(scratch.LineCount(10, 10), 1600);
    scratch.density = std::nanf("");
    EXPECT_EQ(scratch.LineCount(10, 10), 0);

    CArgbImage image(RECT{0, 0, 3, 1});
    image.Row(0)[0] = 0x80102030u;
    image.Row(0)[1] = 0x80F02030u;
    image.Row(0)[2] = 0x80102030u;
    CByteMask mask(3, 1);
    mask.Data()[0] = 0;
    mask.Data()[1] = 40;
    mask.Data()[2] = 255;
    AddScratchMask(image, mask);
    EXPECT_EQ(image.Row(0)[0], 0x80102030u);
    EXPECT_EQ(image.Row(0)[1], 0x80FF2058u);
    EXPECT_EQ(image.Row(0)[2], 0x80FF20FFu);
}

// Zero scales or stretches have no extent; zero strengths change nothing.
TEST(Textures, ZeroDivisorsAndZeroStrengthsLeaveThePictureAlone) {
    std::vector<std::pair<const char*, std::function<void(CArgbImage&)>>> cases;
    const auto add = [&cases](const char* what, auto texture) {
        cases.emplace_back(what, [texture](CArgbImage& image) { texture.Apply(image); });
    };
    CMarbleTexture marble;
    marble.scale = 0;
    add("marble scale 0", marble);
    CStoneTexture stone;
    stone.stretch = 0;
    add("stone stretch 0", stone);
    CWoodTexture wood;
    wood.scale = 0;
    add("wood scale 0", wood);
    wood = CWoodTexture();
    wood.rings = 0;
    wood.fibres = 0;
    add("wood rings 0 fibres 0", wood);
    CCellularTexture cellular;
    cellular.stretch = 0;
    add("cellular stretch 0", cellular);
    cellular = CCellularTexture();
    cellular.strength = 0;
    add("cellular strength 0", cellular);
    cellular = CCellularTexture();
    cellular.turbulence = 9;
    add("cellular turbulence 9", cellular);
    for (auto& [what, apply] : cases) {
        CArgbImage image = Grey(7, 5, 90);
        apply(image);
        EXPECT_TRUE(image.ComparePixels(Grey(7, 5, 90))) << what;
    }
    // Bias and Gain 0 give the shaping limits: still a picture, no garbage.
    CStoneTexture shaped;
    shaped.bias = 0;
    shaped.gain = 0;
    CArgbImage image = Grey(7, 5, 90);
    shaped.Apply(image);
    for (size_t i = 0; i < image.PixelCount(); ++i) {
        const uint32_t level = image.Pixels()[i] & 0xFF;
        EXPECT_TRUE(level == 90 || level == 170) << level;
    }
}

struct CTextureCase {
    const char* name;
    std::function<std::unique_ptr<CTextureEffect>()> make;
};

std::vector<CTextureCase> CpuTextures() {
    return {
        {"marble", [] { return std::make_unique<CMarbleTexture>(); }},
        {"stone", [] { return std::make_unique<CStoneTexture>(); }},
        {"wood", [] { return std::make_unique<CWoodTexture>(); }},
        {"cellular", [] { return std::make_unique<CCellularTexture>(); }},
        {"cellular_random",
         [] {
             auto t = std::make_unique<CCellularTexture>();
             t->shape = CCellularTexture::kRandom;
             t->scale = 6;
             t->turbulence = 30;
             return t;
         }},
        {"metal", [] { return std::make_unique<CMetalTexture>(); }},
    };
}

// A gradient fill, half transparent at the bottom, with the texture.
CFillStyle TexturedFill(std::unique_ptr<CTextureEffect> texture, const char* name) {
    CFillStyle fill;
    fill.kind = 1;
    CGradientFill gradient;
    gradient.stopCount = 2;
    gradient.colours[0] = 0xFF3060A0;
    gradient.colours[1] = 0x80C09040;
    gradient.positions[0] = 0.0f;
    gradient.positions[1] = 1.0f;
    gradient.angle = 90.0f;
    fill.SetGradient(gradient);
    fill.texture.name = name;
    fill.texture.texture = std::move(texture);
    return fill;
}

CArgbImage RenderTextured(const CTextureCase& c) {
    const CFillStyle fill = TexturedFill(c.make(), c.name);
    CArgbImage image(RECT{0, 0, 64, 48});
    RenderFill(fill, image, false, nullptr, nullptr);
    return image;
}

class TextureGolden : public ::testing::TestWithParam<CTextureCase> {};

// Tolerance: 1 level per channel, for float rounding of sin, exp and sqrt
// between builds.
TEST_P(TextureGolden, FillMatchesTheStoredPicture) {
    const CArgbImage image = RenderTextured(GetParam());
    EXPECT_TRUE(MatchesGolden(std::string("texture_") + GetParam().name, image,
                              CGoldenTolerance{1, 0, 0.0}));
}

TEST_P(TextureGolden, TwoThreadsAtOnceRenderTheSamePixels) {
    const CArgbImage alone = RenderTextured(GetParam());
    CArgbImage first, second;
    std::thread a([&] { first = RenderTextured(GetParam()); });
    std::thread b([&] { second = RenderTextured(GetParam()); });
    a.join();
    b.join();
    EXPECT_TRUE(first.ComparePixels(alone));
    EXPECT_TRUE(second.ComparePixels(alone));
}

INSTANTIATE_TEST_SUITE_P(Textures, TextureGolden, ::testing::ValuesIn(CpuTextures()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// On a picture rasterised at another scale, a texture laid out over the
// canvas-size picture puts at every pixel that falls on a canvas pixel's
// corner exactly what the canvas-size picture has there, wherever the
// larger picture's own corner lies, and between corners a blend of theirs;
// a layout that is no number or not above 0 lays the texture on the image
// itself.
TEST(Textures, LaidOutOnTheCanvasPictureAtAnyScale) {
    std::vector<std::pair<const char*, std::unique_ptr<CTextureEffect>>> textures;
    textures.emplace_back("cellular", std::make_unique<CCellularTexture>());
    textures.emplace_back("marble", std::make_unique<CMarbleTexture>());
    textures.emplace_back("stone", std::make_unique<CStoneTexture>());
    textures.emplace_back("wood", std::make_unique<CWoodTexture>());
    constexpr int kW = 40, kH = 30;
    for (const auto& [name, texture] : textures) {
        CArgbImage canvas = Grey(kW, kH, 100);
        texture->Apply(canvas);
        for (int scale : {2, 3}) {
            // The canvas-size picture's corner lies 3 and 5 pixels in.
            CTextureLayout layout;
            layout.scale = float(scale);
            layout.originX = 3.0f;
            layout.originY = 5.0f;
            layout.width = kW;
            layout.height = kH;
            CArgbImage larger = Grey(scale * kW + 6, scale * kH + 8, 100);
            texture->Apply(larger, layout);
            int same = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    same += larger.Row(5 + scale * y)[3 + scale * x] == canvas.Row(y)[x];
            EXPECT_EQ(same, kW * kH) << name << " at " << scale;
        }
        // Between two canvas pixels' corners a larger picture blends their
        // texture: no detail finer than the canvas pixels shows.
        {
            CTextureLayout layout;
            layout.scale = 2.0f;
            layout.width = kW;
            layout.height = kH;
            CArgbImage larger = Grey(2 * kW, 2 * kH, 100);
            texture->Apply(larger, layout);
            int outside = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x + 1 < kW; ++x) {
                    const int a = int(Level(canvas, x, y)), b = int(Level(canvas, x + 1, y));
                    const int between = int(Level(larger, 2 * x + 1, 2 * y));
                    outside += between < std::min(a, b) || between > std::max(a, b);
                }
            EXPECT_EQ(outside, 0) << name;
        }
        for (float bad : {0.0f, -2.0f, std::nanf("")}) {
            CTextureLayout layout;
            layout.scale = bad;
            layout.originX = 7.0f;
            CArgbImage image = Grey(kW, kH, 100);
            texture->Apply(image, layout);
            EXPECT_TRUE(image.ComparePixels(canvas)) << name << " at " << bad;
        }
    }
}
