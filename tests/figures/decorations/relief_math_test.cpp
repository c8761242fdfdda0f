#include "figures/decorations/relief.h"
#include "foundation/raster/blend_over.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(ChamferDistance, LonePositiveValueBecomesOneStep) {
    std::vector<float> field(5 * 5, 0.0f);
    field[2 * 5 + 2] = 700.0f;
    EXPECT_FLOAT_EQ(ChamferDistance(field.data(), 5, 5, true), 41.0f);
    EXPECT_FLOAT_EQ(field[2 * 5 + 2], 41.0f);
    EXPECT_FLOAT_EQ(field[0], 0.0f); // background stays
}

TEST(ChamferDistance, FilledSquareRisesRingByRingInBothScanOrders) {
    // A 9 x 9 square of large values in a 13 x 13 field: after both passes
    // each ring lies one orthogonal step further in, whichever order ran.
    for (const bool rowWise : {true, false}) {
        std::vector<float> field(13 * 13, 0.0f);
        for (int y = 2; y <= 10; ++y)
            for (int x = 2; x <= 10; ++x)
                field[size_t(y * 13 + x)] = 5000.0f;
        EXPECT_FLOAT_EQ(ChamferDistance(field.data(), 13, 13, rowWise), 205.0f) << rowWise;
        for (int ring = 0; ring < 5; ++ring)
            EXPECT_FLOAT_EQ(field[size_t((2 + ring) * 13 + 6)], 41.0f * float(ring + 1))
                << "ring " << ring << (rowWise ? " rows" : " columns");
        // Symmetric about the centre.
        EXPECT_FLOAT_EQ(field[3 * 13 + 4], field[9 * 13 + 8]);
    }
}

TEST(ChamferDistance, OuterRingIsOneStepWhateverItHeld) {
    std::vector<float> field(4 * 4, 1.0f);
    ChamferDistance(field.data(), 4, 4, true);
    for (int x = 0; x < 4; ++x) {
        EXPECT_FLOAT_EQ(field[size_t(x)], 41.0f);
        EXPECT_FLOAT_EQ(field[size_t(12 + x)], 41.0f);
    }
}

TEST(MaskToHeights, ScalesBytesByFortyOneOverTheDivisor) {
    const uint8_t bytes[3] = {0, 10, 255};
    float field[3];
    MaskToHeights(bytes, field, 3, 1, 10);
    EXPECT_FLOAT_EQ(field[0], 0.0f);
    EXPECT_FLOAT_EQ(field[1], 41.0f);
    EXPECT_FLOAT_EQ(field[2], 1045.5f);
}

TEST(BoxBlur3x3, AveragesInnerValuesFromTheOriginal) {
    std::vector<float> field(4 * 3, 0.0f);
    field[1 * 4 + 1] = 9.0f;
    field[0] = 5.0f;
    BoxBlur3x3(field.data(), 4, 3);
    EXPECT_FLOAT_EQ(field[1 * 4 + 1], (9.0f + 5.0f) / 9.0f);
    EXPECT_FLOAT_EQ(field[1 * 4 + 2], 1.0f); // read from the copy, not the new 14/9
    EXPECT_FLOAT_EQ(field[0], 5.0f);         // outer ring kept
}

struct ProfileCase {
    int profile;
    float x;
    float expected;
};

TEST(ReliefProfile, CurvesAtKnownPoints) {
    const ProfileCase cases[] = {
        {0, 0.3f, 0.3f},
        {1, 0.0f, 0.0f},
        {1, 1.0f, 1.0f},
        {1, 0.5f, std::sqrt(0.75f)},
        {2, 0.5f, 1.0f - std::sqrt(0.75f)},
        {2, 1.0f, 1.0f},
        {3, 0.5f, 0.5f},
        {3, 0.25f, 0.15625f},
        {3, -0.1f, 0.0f},
        {3, 1.0f, 1.0f},
        {9, 0.7f, 0.7f},
    };
    for (const ProfileCase& c : cases)
        EXPECT_NEAR(ApplyReliefProfile(c.profile, c.x), c.expected, 1e-6f)
            << "profile " << c.profile << " at " << c.x;
}

struct HsvCase {
    uint32_t colour;
    double h, s, v;
};

TEST(ColorToHsv, PrimariesAndGreys) {
    const HsvCase cases[] = {
        {0xFFFFFFFF, -1.0, 0.0, 1.0},
        {0xFF000000, -1.0, 0.0, 0.0},
        {0xFFFF0000, 0.0, 1.0, 1.0},
        {0xFF00FF00, 120.0, 1.0, 1.0},
        {0xFF0000FF, 240.0, 1.0, 1.0},
        {0xFFFF00FF, 300.0, 1.0, 1.0},
        {0xFF808080, -1.0, 0.0, 128.0 / 255.0},
    };
    for (const HsvCase& c : cases) {
        double h, s, v;
        ColorToHsv(c.colour, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-9) << std::hex << c.colour;
        EXPECT_NEAR(s, c.s, 1e-9) << std::hex << c.colour;
        EXPECT_NEAR(v, c.v, 1e-9) << std::hex << c.colour;
    }
}

struct AdjustCase {
    const char* name;
    uint32_t in;
    float params[4];
    uint32_t out;
};

TEST(AdjustImageHsv, ChangesColoursAndKeepsAlpha) {
    const AdjustCase cases[] = {
        {"hue half turn", 0xFFFF0000, {0, 1.0f, 0, 0}, 0xFF00FFFF},
        {"brighten black", 0x80000000, {0.5f, 0, 0, 0}, 0x807F7F7F},
        {"darken white", 0xFFFFFFFF, {-0.5f, 0, 0, 0}, 0xFF7F7F7F},
        {"desaturate red", 0xFFFF0000, {0, 0, -1.0f, 0}, 0xFFFFFFFF},
        {"hue back a third", 0xFF00FF00, {0, -2.0f / 3.0f, 0, 0}, 0xFFFF0000},
    };
    for (const AdjustCase& c : cases) {
        uint32_t pixel = c.in;
        CPixelArea area{&pixel, 1, 1, 1};
        EXPECT_EQ(AdjustImageHsv(area, area, RECT{0, 0, 1, 1}, c.params), 1) << c.name;
        EXPECT_EQ(pixel, c.out) << c.name << std::hex << " got " << pixel;
    }
}

TEST(AdjustImageHsv, ContrastSpreadsAroundTheMeanBrightness) {
    uint32_t pixels[2] = {0xFF404040, 0xFFC0C0C0}; // mean value 0.5
    CPixelArea area{pixels, 2, 1, 2};
    const float params[4] = {0, 0, 0, 1.0f};
    ASSERT_EQ(AdjustImageHsv(area, area, RECT{0, 0, 2, 1}, params), 1);
    EXPECT_EQ(pixels[0], 0xFF000000u);
    EXPECT_EQ(pixels[1], 0xFFFFFFFFu);
}

TEST(AdjustImageHsv, CopiesTheRegionAndStopsWhenNothingIsAsked) {
    const uint32_t source[3 * 2] = {1, 2, 3, 4, 5, 6};
    uint32_t target[4 * 2] = {0, 0, 0, 0, 0, 0, 0, 0};
    const CPixelArea from{const_cast<uint32_t*>(source), 3, 2, 3};
    CPixelArea to{target, 4, 2, 4};
    const float none[4] = {0, 0, 0, 0};
    EXPECT_EQ(AdjustImageHsv(from, to, RECT{1, 0, 3, 2}, none), 0);
    const uint32_t expected[8] = {0, 2, 3, 0, 0, 5, 6, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(target[i], expected[i]) << i;
    // The last column and row of the region are adjusted like the others.
    uint32_t grey[2 * 2] = {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000};
    CPixelArea area{grey, 2, 2, 2};
    const float brighten[4] = {0.5f, 0, 0, 0};
    AdjustImageHsv(area, area, RECT{0, 0, 2, 2}, brighten);
    for (uint32_t p : grey)
        EXPECT_EQ(p, 0xFF7F7F7Fu);
}

TEST(ShadePixel, FlatSurfaceUnderOneLight) {
    const float specular[3] = {160, 160, 160};
    CShadeLight light{CVector3(0, 0, 1000), 0.5f, 0.5f, 0.5f};
    const CVector3 eye(0, 0, 100), position(0, 0, 0), up(0, 0, 1);
    // Diffuse 0.5 x colour, highlight 1^exponent x 160 x 0.5.
    EXPECT_EQ(ShadePixel(0xFF64C800, specular, 30.0f, position, up, &light, 1, eye), 0x0082B450u);
    // No lights: black, alpha 0.
    EXPECT_EQ(ShadePixel(0xFF64C800, specular, 30.0f, position, up, &light, 0, eye), 0u);
    // A surface turned away gets neither term.
    const CVector3 down(0, 0, -1);
    EXPECT_EQ(ShadePixel(0xFFFFFFFF, specular, 30.0f, position, down, &light, 1, eye), 0u);
}

struct PlaceCase {
    const char* name;
    uint32_t source;
    uint32_t destination;
    uint32_t under;
    uint32_t over;
};

TEST(PlacePixel, UnderAndOverRules) {
    const PlaceCase cases[] = {
        {"clear destination", 0x80102030, 0x00FFFFFF, 0x80102030, 0x80102030},
        {"opaque destination", 0x80102030, 0xFF405060, 0xFF405060, 0xFF283848},
        {"clear source", 0x00102030, 0x80405060, 0x80405060, 0x80405060},
        // Half white over opaque black, and opaque black over half white.
        {"half over opaque", 0xFF000000, 0x80FFFFFF, 0xFF7F7F7F, 0xFF000000},
    };
    for (const PlaceCase& c : cases) {
        EXPECT_EQ(PlacePixelUnder(c.source, c.destination), c.under) << c.name;
        EXPECT_EQ(BlendPixelOver(c.source, c.destination), c.over) << c.name;
    }
    // Two half-covered pixels give their union.
    EXPECT_EQ(PlacePixelUnder(0x80000000, 0x80FFFFFF) >> 24, 255u - ((127u * 127u) >> 8));
}

} // namespace
