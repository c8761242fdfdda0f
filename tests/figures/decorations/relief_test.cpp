#include "figure_fixture.h"
#include "figures/decorations/adron_part.h"
#include "figures/decorations/decoration_compose.h"
#include "figures/decorations/relief.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

CByteMask SquareMask(int size, int inset) {
    CByteMask mask(size, size);
    for (int y = inset; y < size - inset; ++y)
        for (int x = inset; x < size - inset; ++x)
            mask.Data()[size_t(y) * size_t(size) + size_t(x)] = 255;
    return mask;
}

CArgbImage Filled(int size, uint32_t colour) {
    CArgbImage image(RECT{0, 0, size, size});
    image.Fill(colour);
    return image;
}

uint32_t Alpha(uint32_t p) {
    return p >> 24;
}

int Brightness(uint32_t p) {
    return int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
}

// One light from the left, low over the surface; the others off.
CReliefPart LeftLit(int kind) {
    CReliefPart part(kind);
    part.lights[0].extraValue = 1;
    part.lights[0].direction = CVector3(-2.0f, 0.5f, 20.0f);
    part.lights[0].red = part.lights[0].green = part.lights[0].blue = 1.0f;
    part.lights[1].extraValue = 0;
    part.lights[2].extraValue = 0;
    part.specularColour = 0;
    return part;
}

TEST(RenderBevelFromMask, SlopesFacingTheLightAreBrighter) {
    const CByteMask mask = SquareMask(32, 6);
    CArgbImage colours = Filled(32, 0xFFC0C0C0);
    CArgbImage picture = Filled(32, 0);
    RenderBevelFromMask(LeftLit(CAdronPart::kStyle3D), colours, mask, picture);
    // A raised square: its left slope faces the light, its right slope away.
    EXPECT_GT(Brightness(picture.Row(16)[8]), Brightness(picture.Row(16)[23]));
    // "3D Style" shows only inside the mask.
    EXPECT_EQ(picture.Row(16)[3], 0u);
    EXPECT_EQ(Alpha(picture.Row(16)[16]), 255u);

    // "Drill" is a dip: the slopes change sides.
    CArgbImage dip = Filled(32, 0);
    CArgbImage colours2 = Filled(32, 0xFFC0C0C0);
    RenderBevelFromMask(LeftLit(CAdronPart::kDrill), colours2, mask, dip);
    EXPECT_LT(Brightness(dip.Row(16)[8]), Brightness(dip.Row(16)[23]));
    // "Drill" and "Emboss" light the whole rectangle.
    EXPECT_NE(Alpha(dip.Row(16)[3]), 0u);
}

TEST(RenderBevelFromMask, AllLightsOffGiveBlack) {
    CReliefPart part(CAdronPart::kStyle3D);
    for (CLightParams& l : part.lights)
        l.extraValue = 0;
    part.specularColour = 0xFFFFFFFF;
    const CByteMask mask = SquareMask(20, 4);
    CArgbImage colours = Filled(20, 0xFFFFFFFF);
    CArgbImage picture = Filled(20, 0);
    RenderBevelFromMask(part, colours, mask, picture);
    EXPECT_EQ(picture.Row(10)[10], 0xFF000000u);
    EXPECT_EQ(picture.Row(10)[1], 0u);
}

TEST(RenderBevelFromMask, PicturePixelsHideOrShowTheRelief) {
    const CByteMask mask = SquareMask(20, 4);
    CArgbImage colours = Filled(20, 0xFF808080);
    CArgbImage under = Filled(20, 0);
    RenderBevelFromMask(LeftLit(CAdronPart::kStyle3D), colours, mask, under);
    CArgbImage colours2 = Filled(20, 0xFF808080);
    CArgbImage covered = Filled(20, 0xFF0000FF);
    RenderBevelFromMask(LeftLit(CAdronPart::kStyle3D), colours2, mask, covered);
    EXPECT_EQ(covered.Row(10)[10], 0xFF0000FFu);
    EXPECT_NE(under.Row(10)[10], 0u);
}

TEST(RenderBevelFromMask, EmptyMaskAndFullSoftnessAreDefined) {
    CArgbImage colours = Filled(16, 0xFF808080);
    CArgbImage picture = Filled(16, 0x11223344);
    RenderBevelFromMask(LeftLit(CAdronPart::kEmboss), colours, CByteMask(16, 16), picture);
    EXPECT_EQ(picture.Row(8)[8], 0x11223344u);

    // Softness 100 and beyond draw as the softest relief the divisor allows.
    const CByteMask mask = SquareMask(24, 5);
    CArgbImage soft = Filled(24, 0), softest = Filled(24, 0);
    CReliefPart part = LeftLit(CAdronPart::kStyle3D);
    part.softness = 99.0f;
    CArgbImage c1 = Filled(24, 0xFF808080), c2 = Filled(24, 0xFF808080);
    RenderBevelFromMask(part, c1, mask, soft);
    part.softness = 150.0f;
    RenderBevelFromMask(part, c2, mask, softest);
    for (size_t i = 0; i < soft.PixelCount(); ++i)
        ASSERT_EQ(soft.Pixels()[i], softest.Pixels()[i]) << i;
}

TEST(RenderBevelFromHeights, HeightsComeFromTheHeightMask) {
    // A ramp rising to the right: everything faces left, towards the light.
    CByteMask heights(24, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            heights.Data()[size_t(y) * 24 + size_t(x)] = uint8_t(x * 10);
    const CByteMask mask = SquareMask(24, 0);
    CArgbImage colours = Filled(24, 0xFF808080);
    CArgbImage picture = Filled(24, 0);
    RenderBevelFromHeights(LeftLit(CAdronPart::kStyle3D), colours, mask, heights, picture);
    CArgbImage flatColours = Filled(24, 0xFF808080);
    CArgbImage flat = Filled(24, 0);
    RenderBevelFromHeights(LeftLit(CAdronPart::kStyle3D), flatColours, mask, CByteMask(24, 24),
                           flat);
    EXPECT_GT(Brightness(picture.Row(12)[12]), 0);
    EXPECT_EQ(flat.Row(12)[12], 0u); // no heights at all: nothing drawn
}

CGradientPart RedToBlue(int profile) {
    CGradientPart part;
    part.profile = profile;
    part.gradient = TwoStopGradient(0xFFFF0000, 0xFF0000FF, 0);
    return part;
}

TEST(RenderContourGradient, ColoursFollowTheDistanceFromTheEdge) {
    const CByteMask mask = SquareMask(30, 3);
    CArgbImage target = Filled(30, 0xFF000000);
    RenderContourGradient(RedToBlue(0), target, mask);
    const uint32_t edge = target.Row(15)[3], middle = target.Row(15)[15];
    EXPECT_GT((edge >> 16) & 0xFF, (edge & 0xFF));
    EXPECT_GT((middle & 0xFF), 200u);
    EXPECT_EQ(target.Row(15)[1], 0xFF000000u); // outside the mask
    // The alpha is the target's own times the mask.
    CArgbImage half = Filled(30, 0x80000000);
    RenderContourGradient(RedToBlue(0), half, mask);
    EXPECT_EQ(Alpha(half.Row(15)[15]), (0x80u * 255) >> 8);
}

TEST(ComposeContourGradient, LaysTheGradientOverThePicture) {
    const CByteMask mask = SquareMask(20, 2);
    CArgbImage colours = Filled(20, 0xFF000000);
    CArgbImage picture = Filled(20, 0xFF00FF00);
    ComposeContourGradient(RedToBlue(0), colours, mask, picture);
    EXPECT_EQ(picture.Row(10)[10], colours.Row(10)[10]);
    EXPECT_EQ(picture.Row(10)[0], 0xFF00FF00u);
}

TEST(RenderHeightGradient, HeightBytesPickTheColours) {
    const CByteMask mask = SquareMask(20, 0);
    CByteMask heights(20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            heights.Data()[size_t(y) * 20 + size_t(x)] = 255;
    CArgbImage target = Filled(20, 0xFF000000);
    RenderHeightGradient(RedToBlue(0), target, mask, heights);
    // Height 0 takes the table's first entry; height 1 its last, entry 512
    // (the end of the 513-entry table, not one past it).
    EXPECT_EQ(target.Row(10)[3], 0xFFFF0000u);
    const uint32_t top = target.Row(10)[17];
    EXPECT_EQ(top >> 24, 0xFFu);
    EXPECT_LE((top >> 16) & 0xFF, 2u);
    EXPECT_GE(top & 0xFF, 253u);
}

TEST(MakeConcaveConvexMap, SamplesHalfTheOffsetEitherSide) {
    // Depth 5 at 45 degrees: offset (4, -3), halves (2, -1). A single dot
    // at (10, 10) shows up at the pixel half an offset after it (b) and
    // before it (a).
    CConcaveConvexPart part;
    part.depth = 5;
    part.angle = 45;
    part.blur = 0;
    CByteMask source(24, 24);
    source.Data()[10 * 24 + 10] = 255;
    const std::unique_ptr<uint8_t[]> map =
        MakeConcaveConvexMap(part, nullptr, source.Data(), 24, 24);
    ASSERT_TRUE(map);
    auto at = [&](int x, int y) { return int(map[size_t(y) * 24 + size_t(x)]); };
    EXPECT_EQ(at(12, 9), 0);   // a = 255, b = 0: (0 >> 1) - (255 >> 1) + 127
    EXPECT_EQ(at(8, 12), 254); // b = 255
    EXPECT_EQ(at(3, 3), 127);  // flat
    // With a mask: outside it 255, partial coverage scales the slope.
    CByteMask mask(24, 24);
    mask.Fill(255);
    mask.Data()[9 * 24 + 12] = 128;
    mask.Data()[0] = 0;
    const std::unique_ptr<uint8_t[]> masked =
        MakeConcaveConvexMap(part, mask.Data(), source.Data(), 24, 24);
    EXPECT_EQ(masked[0], 255);
    EXPECT_EQ(masked[9 * 24 + 12], 127 - ((255 * 128) >> 9));
    // Brightening mode: the size of the slope.
    part.mode = 1;
    const std::unique_ptr<uint8_t[]> bright =
        MakeConcaveConvexMap(part, nullptr, source.Data(), 24, 24);
    EXPECT_EQ(bright[9 * 24 + 12], 255);
    EXPECT_EQ(bright[3 * 24 + 3], 0);

    part.depth = 0;
    EXPECT_FALSE(MakeConcaveConvexMap(part, nullptr, source.Data(), 24, 24));
    part.depth = 5;
    part.kind = 0;
    EXPECT_FALSE(MakeConcaveConvexMap(part, nullptr, source.Data(), 24, 24));
}

} // namespace
