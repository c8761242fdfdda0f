/*
 * Checks the arithmetic behind relief drawing on inputs small enough to work out by hand: edge
 * distances, mask heights, blur, profile curves, HSV changes, the lighting of one pixel and the
 * placing of one pixel under or over another. Each test builds its own buffers, so they share no
 * state and can run in any order. Distances and heights use one scale, with 41 as a single
 * orthogonal step. For HSV, ReferenceHsvAdjust recomputes pixels one by one and must match
 * AdjustImageHsv exactly, so a change of rounding or step order in one has to be made in the
 * other.
 */
#include "figures/decorations/relief.h"
#include "foundation/raster/blend_over.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The field is rewritten in place and the return value is its new maximum. A positive input only
// marks a cell as inside: 700 drops to 41 because background lies one step away.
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
        // 5000 is far above the largest possible distance, so the input cannot limit the result.
        // The square covers 2 to 10, which puts the centre cell at 6 five steps from the
        // background at 1: 5 x 41 = 205.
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

// The input of 1 is below one step, so taking a minimum could not give 41; positive border cells
// are set outright. Border cells holding 0 stay 0, as the lone-value test shows.
TEST(ChamferDistance, OuterRingIsOneStepWhateverItHeld) {
    std::vector<float> field(4 * 4, 1.0f);
    ChamferDistance(field.data(), 4, 4, true);
    for (int x = 0; x < 4; ++x) {
        EXPECT_FLOAT_EQ(field[size_t(x)], 41.0f);
        EXPECT_FLOAT_EQ(field[size_t(12 + x)], 41.0f);
    }
}

// Each height is byte x 41 / divisor, so a byte equal to the divisor is one step high: 10 gives
// 41, and 255 gives 255 x 41 / 10 = 1045.5. The result is neither rounded nor capped at a byte.
TEST(MaskToHeights, ScalesBytesByFortyOneOverTheDivisor) {
    const uint8_t bytes[3] = {0, 10, 255};
    float field[3];
    MaskToHeights(bytes, field, 3, 1, 10);
    EXPECT_FLOAT_EQ(field[0], 0.0f);
    EXPECT_FLOAT_EQ(field[1], 41.0f);
    EXPECT_FLOAT_EQ(field[2], 1045.5f);
}

// In a 4 x 3 field only (1, 1) and (2, 1) have all eight neighbours. The first window holds both
// the 9 and the 5; the second holds just the 9, giving 9 / 9 = 1.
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

// The expected values fit x for profile 0, sqrt(1 - (1 - x)^2) for 1, 1 - sqrt(1 - x^2) for 2 and
// 3x^2 - 2x^3 for 3, where 0.25 gives 0.1875 - 0.03125 = 0.15625. Profile 3 also clamps negative
// input to 0, and the unlisted number 9 behaves like 0.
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

// Hue is in degrees, while saturation and value run from 0 to 1. Greys have no hue and report -1,
// so code that uses the hue has to allow for a negative one.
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

// The params are, in order, brightness, hue in half turns, saturation and contrast; a zero leaves
// that property alone.
struct AdjustCase {
    const char* name;
    uint32_t in;
    float params[4];
    uint32_t out;
};

// Brightening black by 0.5 gives 127.5, which greys truncate to 7F. Removing red's saturation
// gives white, not mid grey, because the value stays 1.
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

// The values are 64 and 192 of 255 with mean 128. Contrast 1 doubles the distance from the mean:
// 128 - 2 x 64 = 0 and 128 + 2 x 64 = 256, which is clamped to 255.
TEST(AdjustImageHsv, ContrastSpreadsAroundTheMeanBrightness) {
    uint32_t pixels[2] = {0xFF404040, 0xFFC0C0C0}; // mean value 0.5
    CPixelArea area{pixels, 2, 1, 2};
    const float params[4] = {0, 0, 0, 1.0f};
    ASSERT_EQ(AdjustImageHsv(area, area, RECT{0, 0, 2, 1}, params), 1);
    EXPECT_EQ(pixels[0], 0xFF000000u);
    EXPECT_EQ(pixels[1], 0xFFFFFFFFu);
}

// With all params zero the region is still copied and the call returns 0. The rect is half open
// and addresses the same coordinates in both areas: columns 1 and 2 of each row arrive, and the
// target's other pixels keep their 0.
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

// AdjustImageHsv one pixel at a time, as the changes are defined:
// ColorToHsv, brightness, contrast, the hue turned round the circle with
// fmod, saturation, then the sector formula back to bytes.
uint32_t ReferenceHsvAdjust(uint32_t p, const float q[4], double mean) {
    double h, s, v;
    ColorToHsv(p, h, s, v);
    if (q[0] != 0.0f) {
        // Brightness shrinks saturation as well as value, so colours fade towards white or black.
        // At 0.5, v = 0.4 becomes 0.4 x 0.5 + 0.5 = 0.7.
        const double keep = 1.0 - std::fabs(double(q[0]));
        s *= keep;
        v *= keep;
        if (q[0] > 0.0f)
            v += q[0];
    }
    if (q[3] != 0.0f)
        v = std::clamp(mean + (v - mean) * (double(q[3]) + 1.0), 0.0, 1.0);
    if (q[1] != 0.0f) {
        // The result of fmod takes the sign of its dividend, hence the 360 added first. A grey's
        // -1 is turned like an angle: half a turn back gives -1 - 180 + 360 = 179, which shows
        // once saturation is raised.
        h = std::fmod(h + 180.0 * double(q[1]) + 360.0, 360.0);
        if (h < 0.0)
            h += 360.0;
    }
    if (q[2] != 0.0f)
        s = q[2] > 0.0f ? s + double(q[2]) * (1.0 - s) : s * (double(q[2]) + 1.0);
    auto byte = [](double x) { return uint32_t(std::clamp(x, 0.0, 255.0)); };
    const uint32_t alpha = p & 0xFF000000u;
    // Greys truncate while the colours below round to nearest, so v = 0.5 gives 127 here and 128
    // there. The byte comparison depends on keeping this difference.
    if (s == 0.0) {
        const uint32_t grey = byte(v * 255.0);
        return alpha | grey << 16 | grey << 8 | grey;
    }
    // A hue of 360 must become 0. Otherwise it would use the last row with f = 0, where Q equals
    // V, and pure red would turn magenta.
    const double hue = h == 360.0 ? 0.0 : h;
    const int i = int(hue / 60.0);
    const double f = hue / 60.0 - i;
    const uint32_t V = byte(v * 255.0 + 0.5), P = byte(v * (1.0 - s) * 255.0 + 0.5),
                   Q = byte(v * (1.0 - s * f) * 255.0 + 0.5),
                   T = byte(v * (1.0 - s * (1.0 - f)) * 255.0 + 0.5);
    // Rows give red, green and blue for each 60 degree sector. Hue 90 at full saturation and value
    // has i = 1 and f = 0.5, so {Q, V, P} is 128, 255, 0.
    const uint32_t sectors[6][3] = {{V, T, P}, {Q, V, P}, {P, V, T},
                                    {P, Q, V}, {T, P, V}, {V, P, Q}};
    const uint32_t* rgb = sectors[i >= 0 && i < 5 ? i : 5];
    return alpha | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
}

// Every change agrees with the one-pixel definition byte for byte over a
// picture of many colours, each twice with different alphas (a colour seen
// before still takes its own pixel's alpha), greys and the extremes.
TEST(AdjustImageHsv, AgreesWithTheDefinitionOnEveryColourOfAPicture) {
    std::vector<uint32_t> picture;
    for (int pass = 0; pass < 2; ++pass)
        for (uint32_t r = 0; r < 256; r += 7)
            for (uint32_t g = 0; g < 256; g += 7)
                for (uint32_t b = 0; b < 256; b += 7) {
                    const uint32_t alpha = pass == 0 ? (r * 3 + b) & 0xFF : 255 - ((g + b) & 0xFF);
                    picture.push_back(alpha << 24 | r << 16 | g << 8 | b);
                }
    for (uint32_t v : {0u, 1u, 127u, 128u, 254u, 255u})
        picture.push_back(0x5A000000u | v << 16 | v << 8 | v);
    const int width = 37, height = int(picture.size()) / width;
    picture.resize(size_t(width) * size_t(height));
    const float cases[][4] = {
        {0, 0.5f, 0, 0},    {0, -1.0f, 0, 0},      {0, 1.0f, 1.0f, 0}, {0, 0.3f, -0.4f, 0},
        {0.2f, 0.1f, 0, 0}, {-0.3f, 0, 0, 0},      {0, 0, 0, 0.5f},    {0.1f, -0.7f, 0.6f, -0.2f},
        {0, 0.99f, 0, 0},   {0, -0.01f, 0.25f, 0}, {0, 0, -1.0f, 0},   {0.9f, 0.6f, 0.3f, 1.0f},
    };
    for (const auto& params : cases) {
        // The mean comes from the untouched picture, before brightness is applied, and is needed
        // only when contrast is set.
        double mean = 0.0;
        if (params[3] != 0.0f) {
            for (uint32_t p : picture)
                mean += double(std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF})) / 255.0;
            mean /= double(width) * double(height);
        }
        std::vector<uint32_t> adjusted = picture;
        CPixelArea area{adjusted.data(), width, height, width};
        ASSERT_EQ(AdjustImageHsv(area, area, RECT{0, 0, width, height}, params), 1);
        int wrong = 0;
        for (size_t i = 0; i < picture.size() && wrong < 5; ++i) {
            const uint32_t expected = ReferenceHsvAdjust(picture[i], params, mean);
            if (adjusted[i] != expected) {
                ++wrong;
                ADD_FAILURE() << std::hex << picture[i] << " became " << adjusted[i]
                              << ", expected " << expected << " (params " << params[0] << ", "
                              << params[1] << ", " << params[2] << ", " << params[3] << ")";
            }
        }
    }
}

// Light, eye and normal all lie along z, so the highlight is full whatever the exponent. Red is
// 100 x 0.5 + 160 x 0.5 = 130, or 0x82.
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

// Under puts the source beneath the destination, over puts it on top. In the union check each
// pixel leaves 127 uncovered, so the joint alpha is 255 - (16129 >> 8) = 192.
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
