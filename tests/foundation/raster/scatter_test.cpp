/*
 * Drives the sparkle generator through spawning, ageing and blending, with fixed seeds where runs
 * must repeat. The first tests work on the sparkle list directly: size it, spawn, update, then
 * spawn again to refill. The later ones go through a helper that renders several frames onto one
 * destination and hands back the pictures for comparison with the source, pixel by pixel.
 */
#include "foundation/raster/argb_image.h"
#include "foundation/raster/colour.h"
#include "foundation/raster/scatter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Scatter, UpdateRefillsThenRetiresExpiredAndBorderSparkles) {
    CScatter scatter(3);
    scatter.Resize(64, 64);
    scatter.Spawn();
    // 64 x 64 x 0.5 / 32 + 1.
    EXPECT_EQ(scatter.Count(), 65);
    // Retired sparkles leave the list during Update, so the count may fall below 65 until Spawn
    // fills the gaps at the end of the round. 300 rounds outlast the longest life of about 100
    // updates several times over, so replacements get tested as well.
    for (int round = 0; round < 300; ++round) {
        scatter.Update();
        ASSERT_LE(scatter.Count(), 65);
        for (const CScatter::Sparkle& s : scatter.Sparkles()) {
            ASSERT_GE(s.x, 1);
            ASSERT_GE(s.y, 1);
            ASSERT_LT(s.x, 62);
            ASSERT_LT(s.y, 62);
            // A sparkle with some life left loses a whole unit.
            ASSERT_GT(s.life, -1);
            // Base life 50.1, up to twice that, one less per update.
            ASSERT_LE(s.life, 100.2f);
            ASSERT_GE(s.size, 0);
            ASSERT_LE(s.size, 7);
        }
        scatter.Spawn();
        ASSERT_EQ(scatter.Count(), 65);
    }
    scatter.SetDensity(2);
    scatter.Spawn();
    EXPECT_EQ(scatter.Count(), 257);
    scatter.Resize(10, 10);
    EXPECT_EQ(scatter.Count(), 0);
}

TEST(Scatter, AbsurdDensityIsLimitedToOneSparklePerPixel) {
    CScatter scatter;
    scatter.Resize(8, 8);
    scatter.SetDensity(1e30f);
    scatter.Spawn();
    EXPECT_EQ(scatter.Count(), 65);
}

struct Rendered {
    CArgbImage destination;
    CArgbImage source;
    std::vector<CScatterColour> colours;
};

Rendered Render(uint64_t seed, uint32_t colour, int frames) {
    Rendered r;
    r.source.Allocate(RECT{0, 0, 40, 30});
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            // The left column is transparent.
            r.source.Row(y)[x] =
                x == 0 ? 0x00FFFFFFu : MakeArgb(255, uint32_t(x * 6), uint32_t(y * 8), 100);
    // One entry per source pixel, 40 x 30 = 1200, because Render receives a bare pointer and no
    // length.
    r.colours.assign(r.source.PixelCount(), CScatterColour{colour, 0});
    CScatter scatter(seed);
    scatter.SetDensity(4);
    for (int i = 0; i < frames; ++i)
        scatter.Render(r.destination, r.source, r.colours.data());
    return r;
}

TEST(Scatter, LitPixelsBlendTheSourceTowardsTheColour) {
    const Rendered r = Render(11, 0xFFFF0000u, 3);
    ASSERT_EQ(r.destination.rect, r.source.rect);
    int lit = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const uint32_t d = r.destination.Row(y)[x], s = r.source.Row(y)[x];
            if (d == 0)
                continue;
            ++lit;
            EXPECT_NE(x, 0) << "transparent source pixels stay clear";
            // Somewhere between the source and pure red, with the source's
            // alpha: brightness is 196 .. 255 of 255.
            EXPECT_GE(ArgbRed(d), ArgbRed(s));
            EXPECT_LE(ArgbGreen(d), ArgbGreen(s));
            // With red 60 in the source the gap to 255 is 195, and a brightness of 196 closes 149
            // of it. The check asks for 190 / 255, here 145, which leaves room for rounding.
            EXPECT_GE(ArgbRed(d) - ArgbRed(s), (255 - ArgbRed(s)) * 190 / 255);
            EXPECT_EQ(ArgbAlpha(d), 255u);
        }
    EXPECT_GT(lit, 20);
    EXPECT_LT(lit, 40 * 30);
}

TEST(Scatter, SameSeedSamePicture) {
    const Rendered a = Render(5, 0xFF00FF00u, 4), b = Render(5, 0xFF00FF00u, 4),
                   c = Render(6, 0xFF00FF00u, 4);
    // ComparePixels gives 1 for equal pictures and 0 for different ones, so changing the seed from
    // 5 to 6 has to show.
    EXPECT_EQ(a.destination.ComparePixels(b.destination), 1);
    EXPECT_EQ(a.destination.ComparePixels(c.destination), 0);
}

TEST(Scatter, TransparentColourLeavesLitPixelsAsTheSource) {
    const Rendered r = Render(8, 0x00FF0000u, 2);
    for (size_t i = 0; i < r.source.PixelCount(); ++i) {
        const uint32_t d = r.destination.Pixels()[i];
        if (d) {
            EXPECT_EQ(d, r.source.Pixels()[i]);
        }
    }
}

} // namespace
