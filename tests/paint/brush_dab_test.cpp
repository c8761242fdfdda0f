/*
 * Builds dabs and stamps and compares their pixels with values worked out by hand, with a second
 * calculation of the curve, or with another render of the same brush. The brush's fields are set
 * first, then PrepareDab builds the image that GetDab returns. Tests of the effects of a single
 * stamp go on to ApplyStampEffects and read GetStampImage, which holds the latest stamp only.
 * Textures come from a loader that ServicesScope must install before PrepareDab.
 */
#include "paint/paint_brush.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

int Alpha(const CArgbImage& image, int x, int y) {
    return int(image.Row(y)[x] >> 24);
}

// Bounds (in pixel indices) of the non-clear pixels.
RECT AlphaBounds(const CArgbImage& image) {
    // Starts inside out so that the first pixel found sets all four sides. Right and bottom are
    // exclusive, and an image with nothing painted keeps the -1 values, which gives a negative
    // width.
    RECT r{image.Width(), image.Height(), -1, -1};
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (Alpha(image, x, y) > 0)
                r = RECT{std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1),
                         std::max(r.bottom, y + 1)};
    return r;
}

TEST(BrushDab, SizeOneMakesOneOpaquePixel) {
    CPaintBrush brush;
    brush.size = 1;
    brush.PrepareDab();
    const CArgbImage* dab = brush.GetDab();
    ASSERT_NE(dab, nullptr);
    // At size one there is no clear margin around the tip, unlike the larger dabs below.
    EXPECT_EQ(dab->Width(), 1);
    EXPECT_EQ(dab->Height(), 1);
    EXPECT_EQ(dab->Row(0)[0], 0xFF0000FFu);
}

TEST(BrushDab, SixteenPixelsGiveACentredDabWithAClearMargin) {
    CPaintBrush brush;
    brush.PrepareDab();
    const CArgbImage& dab = *brush.GetDab();
    // The default size of 16 plus a margin of one pixel on each side makes 18, from -9 to 9.
    EXPECT_EQ(dab.rect, (RECT{-9, -9, 9, 9}));
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(Alpha(dab, i, 0), 0);
        EXPECT_EQ(Alpha(dab, 0, i), 0);
        EXPECT_EQ(Alpha(dab, i, 17), 0);
        EXPECT_EQ(Alpha(dab, 17, i), 0);
    }
    // The falling curve: nearly opaque at the centre, symmetric, clear at the rim.
    EXPECT_GT(Alpha(dab, 8, 8), 200);
    // Column 2 is nearer the rim than column 5 on the same row, so it must be fainter.
    EXPECT_LT(Alpha(dab, 2, 9), Alpha(dab, 5, 9));
    for (int y = 1; y < 17; ++y)
        for (int x = 1; x < 17; ++x) {
            // The mirror of column x is 17 - x, and swapping x and y must change nothing either:
            // the tip is round.
            ASSERT_EQ(Alpha(dab, x, y), Alpha(dab, 17 - x, y)) << x << "," << y;
            ASSERT_EQ(Alpha(dab, x, y), Alpha(dab, y, x)) << x << "," << y;
        }
    EXPECT_EQ(dab.Row(9)[9] & 0xFFFFFF, 0x0000FFu);
}

// The opacity a polyline transparency curve (x, y on 0..255) gives at a
// distance d from the centre of a tip of width w: the curve is stretched
// over 0..w/2 and truncated.
int CurveOpacity(const std::vector<CFPoint>& curve, double d, int w) {
    const double half = w / 2.0;
    for (size_t i = 0; i + 1 < curve.size(); ++i) {
        const double x0 = curve[i].x * half / 255.0, x1 = curve[i + 1].x * half / 255.0;
        // A distance beyond the last point falls through to 0. The points must rise in x, as two
        // at the same x would divide by zero below.
        if (d < x0 || d > x1)
            continue;
        // On the straight curve from 255 to 0 with w = 16, a distance of 4 is half of the 8-pixel
        // radius: 255 - 255 x 4 / 8 = 127.5, which is cut to 127.
        const double y = curve[i].y + (curve[i + 1].y - curve[i].y) * (d - x0) / (x1 - x0);
        return int(std::clamp(y, 0.0, 255.0));
    }
    return 0;
}

// Every pixel of direct-case dabs against opacities worked out here: the
// elliptical tip by the distance of each pixel centre from the tip centre
// (clear beyond the radius), the rectangular one by its square ring; a
// clear one-pixel margin; the paint's colour under it all.
TEST(BrushDab, DirectDabsMatchTheirCurveAtEveryPixel) {
    const std::vector<std::vector<CFPoint>> curves = {
        {CFPoint(0, 255), CFPoint(255, 0)},
        {CFPoint(0, 255), CFPoint(100, 230), CFPoint(200, 40), CFPoint(255, 0)},
    };
    for (int shape : {0, 1})
        for (const auto& curve : curves)
            for (int w : {2, 5, 16, 33}) {
                CPaintBrush brush;
                // 0 is the elliptical tip and 1 the rectangular one, as the two branches below
                // take them.
                brush.shape = shape;
                brush.size = float(w);
                brush.transparencyLinear = 1;
                // The count has to match the points copied in, which go over the front of the
                // brush's own array.
                brush.transparencyCount = int32_t(curve.size());
                std::copy(curve.begin(), curve.end(), brush.transparencyPoints.begin());
                brush.paint.SetSolidColour(0xFF336699);
                brush.PrepareDab();
                const CArgbImage& dab = *brush.GetDab();
                const int f = w + 2;
                // With an odd size the extra pixel goes to the right and the bottom: w = 5 gives f
                // = 7 and a rectangle from -3 to 4.
                ASSERT_EQ(dab.rect, (RECT{-(f / 2), -(f / 2), f - f / 2, f - f / 2})) << w;
                for (int y = 0; y < f; ++y)
                    for (int x = 0; x < f; ++x) {
                        int expected = 0;
                        const int i = y - 1, j = x - 1; // tip pixel under the margin
                        if (i >= 0 && j >= 0 && i < w && j < w) {
                            if (shape == 0) {
                                // The 0.5 moves from a pixel's corner to its centre: for w = 16
                                // the first column lies at -7.5 and the last at 7.5.
                                const double dx = j - w / 2.0 + 0.5, dy = i - w / 2.0 + 0.5;
                                const double d = std::sqrt(dx * dx + dy * dy);
                                expected = d <= w / 2.0 ? CurveOpacity(curve, d, w) : 0;
                            } else {
                                // The ring is the distance in pixels to the nearest edge, 0 on the
                                // outermost. For w = 5 the rings 0, 1 and 2 lie at 2, 1 and 0 from
                                // the centre, so on the straight curve the outermost still has 255
                                // x 0.5 / 2.5 = 51.
                                const int ring = std::min({i, j, w - 1 - i, w - 1 - j});
                                const double a = std::max((w - 1) / 2.0 - ring, 0.0);
                                expected = CurveOpacity(curve, a, w);
                            }
                        }
                        const uint32_t pixel = dab.Row(y)[x];
                        ASSERT_EQ(int(pixel >> 24), expected)
                            << "shape " << shape << " curve " << curve.size() << " size " << w
                            << " at " << x << "," << y;
                        // Clear pixels carry the colour as well, margin included, so it is checked
                        // whatever the opacity.
                        ASSERT_EQ(pixel & 0xFFFFFF, 0x336699u);
                    }
            }
}

TEST(BrushDab, RectangularTipFollowsTheLargestAxisDistance) {
    CPaintBrush brush;
    brush.shape = 1;
    brush.size = 9;
    brush.BuildTipMask();
    const CByteMask& tip = *brush.GetTipMask();
    // The mask is the bare tip: 9 wide, without the margin that the dab adds.
    ASSERT_EQ(tip.width, 9);
    auto at = [&](int x, int y) { return tip.Data()[y * 9 + x]; };
    // A corner and the middle of an edge are in the same ring, so they are equally opaque; by
    // straight distance the corner would be fainter.
    EXPECT_EQ(at(0, 0), at(4, 0));
    EXPECT_EQ(at(0, 0), at(8, 8));
    EXPECT_EQ(at(2, 2), at(2, 6));
    EXPECT_LT(at(0, 4), at(1, 4));
    EXPECT_EQ(at(4, 4), 255);
}

// Even an aspect of 0.999 counts as squashed. A direct dab of the default size is 16 + 2 = 18
// pixels wide, while the turned quad has a half-side of 8 + 3 = 11, so the width tells which path
// was taken.
TEST(BrushDab, SquashedOrTurnedBrushesTakeTheTurnedPath) {
    struct Case {
        float aspect, angle;
        bool turned;
    } cases[] = {{1.0f, 0.0f, false}, {0.999f, 0.0f, true}, {1.0f, 0.5f, true}};
    for (const Case& c : cases) {
        CPaintBrush brush;
        brush.aspect = c.aspect;
        brush.angle = c.angle;
        brush.PrepareDab();
        // The turned path draws onto the quad of half-side size/2 + 3.
        const bool turned = brush.GetDab()->Width() != 18;
        EXPECT_EQ(turned, c.turned) << c.aspect << " " << c.angle;
    }
}

TEST(BrushDab, TurnedDabKeepsTheSquashOnTheTurnedAxis) {
    CPaintBrush brush;
    brush.size = 32;
    brush.aspect = 0.5f;
    brush.angle = 90;
    brush.PrepareDab();
    // Half the aspect makes the tip about 32 by 16, and the quarter turn stands it upright. The
    // limits are loose because the faint rim may round to clear.
    const RECT painted = AlphaBounds(*brush.GetDab());
    const int w = painted.right - painted.left, h = painted.bottom - painted.top;
    EXPECT_GE(h, 28);
    EXPECT_LE(w, 20);
    EXPECT_GE(w, 12);

    // An angle this small turns nothing visibly but is not zero, so the same squash lies flat:
    // wide and low.
    brush.angle = 0.0001f;
    brush.PrepareDab();
    const RECT flat = AlphaBounds(*brush.GetDab());
    EXPECT_GE(flat.right - flat.left, 28);
    EXPECT_LE(flat.bottom - flat.top, 20);
}

TEST(BrushDab, SpacingIsAShareOfTheSizeAndNeverBelowOnePixel) {
    struct Case {
        float size, spacing, expected;
    } cases[] = {{16, 30, 4.8f}, {2, 1, 1.0f}, {100, 250, 250.0f}};
    // Spacing is in percent of the size: 16 x 30 / 100 = 4.8. For size 2 at 1 percent the share is
    // 0.02, which is raised to 1.
    for (const Case& c : cases) {
        CPaintBrush brush;
        brush.size = c.size;
        brush.spacing = c.spacing;
        EXPECT_FLOAT_EQ(brush.GetSpacing(1.0f), c.expected) << c.size << " " << c.spacing;
    }
    CPaintBrush brush; // size sensitivity rising: half pressure, half spacing
    brush.sizeSensitivity.linear = 1;
    brush.sizeSensitivity.Rebuild();
    // The default brush has 4.8 at full pressure, so half of it gives 2.4.
    EXPECT_NEAR(brush.GetSpacing(0.5f), 2.4f, 1e-4);
}

TEST(BrushDab, RandomStylesRepeatForTheSameSeedAndOnlyUseTheDabsPixels) {
    for (int style : {CPaintBrush::kChalk, CPaintBrush::kCrayon, CPaintBrush::kCharCoal,
                      CPaintBrush::kOilPaint, CPaintBrush::kBristle, CPaintBrush::kChineseBrush}) {
        CPaintBrush brush;
        brush.size = 20;
        brush.style = style;
        brush.PrepareDab();
        // Two generators with the same seed, because the first stamp has already moved its own
        // generator on.
        CRandomGenerator first(7), second(7);
        brush.ApplyStampEffects(CStampParams{}, first);
        // A copy, since the next stamp overwrites the image; the second may stay a reference as
        // nothing is stamped after it.
        const CArgbImage one = *brush.GetStampImage();
        brush.ApplyStampEffects(CStampParams{}, second);
        const CArgbImage& two = *brush.GetStampImage();
        EXPECT_EQ(one.ComparePixels(two), 1) << style; // 1: equal
        const CArgbImage& pristine = *brush.GetPristineDab();
        for (size_t i = 0; i < one.PixelCount(); ++i) {
            const uint32_t p = one.Pixels()[i], q = pristine.Pixels()[i];
            // An effect may thin the dab but not add to it, pixel by pixel.
            ASSERT_LE(p >> 24, q >> 24) << "style " << style << " pixel " << i;
        }
    }
}

TEST(BrushDab, ChineseBrushDrawsHairsEvenWhenTiny) {
    CPaintBrush brush;
    brush.size = 4;
    brush.style = CPaintBrush::kChineseBrush;
    brush.PrepareDab();
    const CArgbImage& dab = *brush.GetDab();
    int lit = 0;
    // Counts pixels with any opacity at all: at size 4 the hairs may be faint, but some must be
    // there.
    for (size_t i = 0; i < dab.PixelCount(); ++i)
        lit += (dab.Pixels()[i] >> 24) != 0;
    EXPECT_GT(lit, 0);
}

// A picture loader for the texture layers: an 8 x 8 checker of 0 and 255
// for the tone, a flat 255 for the material texture.
std::unique_ptr<CByteMask> TestLoader(const std::string& path, float, int kind, float, bool) {
    auto mask = std::make_unique<CByteMask>(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            mask->Data()[y * 8 + x] = path == "flat" ? 255 : ((x + y) % 2 ? 255 : 0);
    (void)kind;
    return mask;
}

// Installs the test loader for the length of a test, also when an ASSERT leaves it early. The end
// puts in empty services and not the former ones, so scopes must not be nested.
class ServicesScope {
public:
    ServicesScope() {
        CBrushServices s;
        s.loadTextureImage = TestLoader;
        SetBrushServices(s);
    }
    ~ServicesScope() { SetBrushServices(CBrushServices{}); }
};

TEST(BrushDab, ToneTilesInCanvasPosition) {
    ServicesScope services;
    CPaintBrush brush;
    brush.size = 12;
    brush.tone.path = "checker";
    brush.PrepareDab();
    // Only shows that a path in tone gets a mask loaded; its effect appears in the stamps below.
    ASSERT_NE(brush.GetToneMask(), nullptr);
    CRandomGenerator random;
    // Returns a copy, so that base survives the stamps that follow it. Their equality also shows
    // that every stamp starts afresh from the dab and does not build on the one before.
    auto stampAt = [&](int x, int y) {
        brush.ApplyStampEffects(CStampParams{x, y, 0, 1}, random);
        return *brush.GetStampImage();
    };
    const CArgbImage base = stampAt(3, 5);
    // ComparePixels answers 1 for equal pixels.
    EXPECT_EQ(stampAt(11, 5).ComparePixels(base), 1);
    // 5 - 8 = -3: one whole tile upwards, across zero.
    EXPECT_EQ(stampAt(3, -3).ComparePixels(base), 1); // negative positions keep the tiling
    // A shift by one pixel swaps the clear and the kept squares.
    EXPECT_EQ(stampAt(4, 5).ComparePixels(base), 0);
    // The checker clears every other pixel of the dab.
    const CArgbImage& pristine = *brush.GetPristineDab();
    // The stamp's corner is at 3, 5, so the checker is looked up at x + 3, y + 5. An even sum
    // meets 0 and clears the pixel; an odd one meets 255, which takes an opacity of 255 to 255 x
    // 255 / 256 = 254.
    for (int y = 0; y < base.Height(); ++y)
        for (int x = 0; x < base.Width(); ++x)
            if ((x + 3 + y + 5) % 2 == 0)
                ASSERT_EQ(Alpha(base, x, y), 0);
            else
                ASSERT_EQ(Alpha(base, x, y), Alpha(pristine, x, y) * 255 / 256);
}

TEST(BrushDab, MaterialTextureLightensAboveMiddleGrey) {
    ServicesScope services;
    CPaintBrush brush;
    brush.size = 6;
    brush.paint.SetSolidColour(0xFF204080);
    brush.materialTexture.path = "flat";
    brush.PrepareDab();
    CRandomGenerator random;
    brush.ApplyStampEffects(CStampParams{}, random);
    const uint32_t centre = brush.GetStampImage()->Row(3)[3];
    // c + (255 - c) x 127 / 256 per channel.
    EXPECT_EQ(centre & 0xFFFFFF, 0x8E9EBFu);
}

TEST(BrushDab, SimulatedPressureScalesTheStampAndItsOpacity) {
    CPaintBrush brush;
    brush.size = 32;
    brush.pressureSimulation = 1;
    brush.alphaSensitivity.linear = 1;
    brush.sizeSensitivity.linear = 1;
    brush.PrepareDab();
    CRandomGenerator random;
    // The last field is the pressure: 1 for the full stamp, then 0.5 for the one compared with it.
    brush.ApplyStampEffects(CStampParams{0, 0, 0, 1.0f}, random);
    const CArgbImage full = *brush.GetStampImage();
    brush.ApplyStampEffects(CStampParams{0, 0, 0, 0.5f}, random);
    const CArgbImage half = *brush.GetStampImage();
    const RECT f = AlphaBounds(full), h = AlphaBounds(half);
    // Half the pressure must give about half the width; the 2 pixels allow for the soft rim and
    // the resampling.
    EXPECT_NEAR(double(h.right - h.left), (f.right - f.left) / 2.0, 2.0);
    // The strongest pixel stands for the opacity of the whole stamp. Each image is run over its
    // own count, so the two need not be the same size.
    int maxFull = 0, maxHalf = 0;
    for (size_t i = 0; i < full.PixelCount(); ++i)
        maxFull = std::max(maxFull, int(full.Pixels()[i] >> 24));
    for (size_t i = 0; i < half.PixelCount(); ++i)
        maxHalf = std::max(maxHalf, int(half.Pixels()[i] >> 24));
    EXPECT_NEAR(maxHalf, maxFull / 2, 2);
}

TEST(BrushDab, DabRectIsCentredOnTheOrigin) {
    CPaintBrush brush;
    brush.size = 20;
    RECT r;
    // No PrepareDab comes first: the rectangle follows from the size alone, 20 / 2 + 3 = 13.
    brush.GetDabRect(r);
    // Half-side 13: the quad spans 26 pixels.
    EXPECT_EQ(r, (RECT{-13, -13, 13, 13}));
}

TEST(BrushDab, PreviewShrinksABrushWiderThanItsCell) {
    CPaintBrush brush;
    brush.size = 100;
    CArgbImage cell(RECT{0, 0, 80, 40});
    cell.Fill(0xFFFFFFFF);
    EXPECT_EQ(brush.DrawStrokePreview(cell, RECT{0, 0, 40, 40}, 20), 3);
    // The brush is 100 wide and the cell 40, yet the size reads as before afterwards: shrinking
    // for the preview must not stick to the brush.
    EXPECT_EQ(brush.size, 100.0f);
    // The paint, unlike the size, is left black by the preview; a default brush paints 0xFF0000FF,
    // as the first test shows.
    EXPECT_EQ(brush.paint.colour, 0xFF000000u);
    EXPECT_LT(cell.Row(20)[20] & 0xFF, 0x80u); // dark paint at the centre
    CPaintBrush small;
    small.size = 8;
    // Draws over the first preview in the same cell, so only the result is checked here and not
    // the pixels.
    EXPECT_EQ(small.DrawDabPreview(cell, RECT{0, 0, 40, 40}), 1);
}

} // namespace
