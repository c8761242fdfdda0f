// The paint filters: the menu table, the pixel arithmetic of every filter
// with the worked values, and a run on a Painter of the scene (Cancel puts
// the bytes back without an undo step, OK and the filters without a dialog
// are one undo step each, a floating layer is all that changes).
#include "../scene/undo_fixture.h"
#include "figures/kinds/painter_object.h"
#include "imagefx/filters/adjust_filters.h"
#include "imagefx/filters/image_filters.h"
#include "imagefx/filters/paint_filter_manager.h"
#include "imagefx/filters/paint_filter_run.h"
#include "scene/undo_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// The arguments are shifted without masking, so a value outside 0..255 would spill into the
// neighbouring channel; callers pass bytes or mask first. Argb(10, 200, 100, 0) is 0x0AC86400.
uint32_t Argb(int a, int r, int g, int b) {
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// The pixels are given row by row from the top. The copy runs over the whole vector, so it must
// not hold more than w x h entries, or it would write past the image.
CArgbImage Picture(int w, int h, const std::vector<uint32_t>& pixels) {
    CArgbImage image(RECT{0, 0, w, h});
    std::copy(pixels.begin(), pixels.end(), image.Pixels());
    return image;
}

// A w x h picture of varied colours and alphas.
CArgbImage Varied(int w, int h) {
    CArgbImage image(RECT{0, 0, w, h});
    // Red depends on x alone, green on y alone and blue on both, so a swap of columns or of rows
    // shows. Pixel (1, 1) is alpha 48, red 29, green 53, blue 7, while (0, 0) is fully transparent
    // black. The same size gives the same picture again, which lets tests rebuild it.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.Row(y)[x] = Argb((x * 37 + y * 11) & 0xFF, (x * 29) & 0xFF, (y * 53) & 0xFF,
                                   (x * y * 7) & 0xFF);
    return image;
}

// The filter's result on the picture with the parameters it has been given.
CArgbImage Filtered(CPaintFilter& filter, const CArgbImage& picture) {
    // The pass runs on the calling thread with no worker, so the result is complete when it is
    // copied. SetSource leaves the parameters alone, which is why callers may set them first and
    // run one filter on several pictures in turn.
    filter.SetSource(picture);
    filter.ProcessRequested();
    return filter.CopyResult();
}

// A vector copy can be compared as a whole, alpha included, and stays as it was when the image is
// changed later.
std::vector<uint32_t> Pixels(const CArgbImage& image) {
    return std::vector<uint32_t>(image.Pixels(), image.Pixels() + image.PixelCount());
}

} // namespace

TEST(PaintFilterTable, NineteenFiltersFromThirtyThousandInMenuOrder) {
    const CPaintFilterManager& manager = GetPaintFilterManager();
    EXPECT_EQ(manager.GetBaseCommandId(), 30000);
    // The position in the three lists is the offset from command id 30000: "Mirror" at index 6 is
    // command 30006. Adding or moving a filter means changing all three lists at the same index.
    const char* const names[] = {"Blur",          "Fill",         "Saturation/Hue Adjust",
                                 "Curve Adjust",  "Color Emboss", "Brightness/Contrast",
                                 "Mirror",        "Flip",         "Negative",
                                 "Pseudo Color",  "Emboss",       "Threshold",
                                 "Gamma",         "Gray",         "Edge",
                                 "Soften",        "Sharpen",      "Reverse Alpha",
                                 "Color Quantize"};
    const int kinds[] = {0, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1, 0, 1};
    const bool dialogs[] = {true,  true, true, true,  true,  true, false, false, false, false,
                            false, true, true, false, false, true, true,  false, true};
    // The loop below walks the lists, not the table, so an extra table entry would go unnoticed
    // without this comparison of sizes.
    ASSERT_EQ(manager.Entries().size(), std::size(names));
    int colour = 0;
    for (int i = 0; i < int(std::size(names)); ++i) {
        const CPaintFilterEntry* entry = manager.Find(30000 + i);
        // An assertion that ends the test, because the entry is dereferenced straight after.
        ASSERT_NE(entry, nullptr) << i;
        EXPECT_STREQ(entry->name, names[i]);
        EXPECT_EQ(entry->menuKind, kinds[i]) << names[i];
        std::unique_ptr<CPaintFilter> filter = manager.Create(30000 + i);
        ASSERT_NE(filter, nullptr);
        EXPECT_STREQ(filter->GetName(), names[i]) << "the table and the class agree";
        EXPECT_EQ(filter->GetMenuKind(), kinds[i]) << names[i];
        EXPECT_EQ(filter->HasDialog(), dialogs[i]) << names[i];
        // A kind is 0 or 1 here, with 1 for the Color sub-menu, so the sum is the number of
        // entries in that sub-menu.
        colour += kinds[i];
    }
    EXPECT_EQ(colour, 11) << "the Color sub-menu lists 11 entries";
    // The ids run from 30000 to 30018; the neighbours on both sides must find nothing, and an
    // unknown id must create nothing.
    EXPECT_EQ(manager.Find(29999), nullptr);
    EXPECT_EQ(manager.Find(30019), nullptr);
    EXPECT_EQ(manager.Create(30030), nullptr);
}

TEST(PaintFilterPixels, BrightnessAndContrastWorkedValues) {
    const CArgbImage picture = Picture(
        4, 1,
        {Argb(10, 200, 100, 0), Argb(255, 128, 160, 255), Argb(0, 27, 28, 155), Argb(99, 1, 2, 3)});
    CBrightContrastPaintFilter filter;
    // Brightness 50 adds 100 to each colour channel and clamps at 255: 100 becomes 200, 160 would
    // be 260 and becomes 255. The third pixel shows that a fully transparent pixel is changed like
    // the others.
    filter.SetParams({50, 0});
    EXPECT_EQ(Pixels(Filtered(filter, picture)),
              (std::vector<uint32_t>{Argb(10, 255, 200, 100), Argb(255, 228, 255, 255),
                                     Argb(0, 127, 128, 255), Argb(99, 101, 102, 103)}));
    // Contrast 100 doubles the distance from 128: 160 lies 32 above and becomes 192, 100 lies 28
    // below and becomes 72, 200 would be 272 and is clamped to 255. 128 itself stays.
    filter.SetParams({0, 100});
    const CArgbImage contrast = Filtered(filter, picture);
    EXPECT_EQ(contrast.Pixels()[0], Argb(10, 255, 72, 0)) << "200 -> 255, 100 -> 72, alpha kept";
    EXPECT_EQ(contrast.Pixels()[1], Argb(255, 128, 192, 255));
    filter.SetParams({0, 0});
    EXPECT_EQ(Pixels(Filtered(filter, picture)), Pixels(picture)) << "0, 0 changes nothing";
}

TEST(PaintFilterPixels, CurveAdjustTakesTheChannelCurveThenTheMaster) {
    CCurveParams curves;
    // Red: 2x up to 127, then flat at 255 (a polyline).
    curves.curves[1].linear = 1;
    // The corner at 127.5 puts the slope at 2 up to there, so level 50 maps to 100. Index 1 is the
    // red curve, index 0 the master that all three channels pass through.
    const CFPoint red[3] = {CFPoint(0, 0), CFPoint(127.5f, 255), CFPoint(255, 255)};
    curves.curves[1].SetPoints(red, 3);
    // Master: the negative.
    curves.curves[0].linear = 1;
    const CFPoint negative[2] = {CFPoint(0, 255), CFPoint(255, 0)};
    curves.curves[0].SetPoints(negative, 2);
    // Each table maps a channel byte to its new byte. Building them here lets the filter be
    // checked against the same tables, apart from its order of lookups.
    const std::array<uint8_t, 256> master = ToneCurveTable(curves.curves[0]);
    const std::array<uint8_t, 256> redTable = ToneCurveTable(curves.curves[1]);
    EXPECT_EQ(redTable[50], 100);
    EXPECT_EQ(master[100], 155);

    CCurvePaintFilter filter;
    filter.SetCurves(curves);
    const CArgbImage out = Filtered(filter, Picture(1, 1, {Argb(77, 50, 50, 50)}));
    // Red through its own curve, then the master; green and blue only
    // through the master.
    EXPECT_EQ(out.Pixels()[0], Argb(77, master[redTable[50]], master[50], master[50]));
    // The literal values pin the order: red goes 50 -> 100 -> 155. With the master first it would
    // go 50 -> 205 and then 255 on the flat part of the red curve.
    EXPECT_EQ(out.Pixels()[0], Argb(77, 155, 205, 205));

    // No curves are set on this filter, so it runs with the ones it was constructed with.
    CCurvePaintFilter identity;
    const CArgbImage varied = Varied(16, 16);
    EXPECT_EQ(Pixels(Filtered(identity, varied)), Pixels(varied))
        << "the default curves change nothing";
}

TEST(PaintFilterPixels, CurveTablesStayWithinTheLevels) {
    CToneCurve steep;
    steep.SetRange(0, 255, 0, 255);
    const CFPoint points[3] = {CFPoint(0, 0), CFPoint(20, 255), CFPoint(255, 0)};
    steep.SetPoints(points, 3); // a spline that overshoots above 255 and below 0
    for (uint8_t v : ToneCurveTable(steep))
        EXPECT_LE(v, 255);
    CCurveParams a, b;
    EXPECT_TRUE(a == b);
    // Only curve 3 is replaced, so a comparison that stopped at the master curve would still call
    // the two equal.
    b.curves[3] = steep;
    EXPECT_FALSE(a == b) << "any one curve tells the parameters apart";
}

TEST(PaintFilterPixels, InvolutionsTwiceAreTheIdentity) {
    const CArgbImage picture = Varied(7, 5); // odd width and height
    CMirrorFilter mirror;
    CFlipFilter flip;
    CNegativeFilter negative;
    CReverseAlphaFilter reverse;
    // The loop goes through base class pointers, so one body serves four filter classes; the
    // filters live on the stack and outlast it.
    for (CPaintFilter* filter :
         std::initializer_list<CPaintFilter*>{&mirror, &flip, &negative, &reverse}) {
        const CArgbImage once = Filtered(*filter, picture);
        // Without this check a filter that did nothing at all would pass the test of being its own
        // inverse.
        EXPECT_NE(Pixels(once), Pixels(picture)) << filter->GetName();
        EXPECT_EQ(Pixels(Filtered(*filter, once)), Pixels(picture)) << filter->GetName();
    }
    const CArgbImage mirrored = Filtered(mirror, picture);
    const CArgbImage flipped = Filtered(flip, picture);
    // With width 7, column x comes from column 6 - x, so column 3 maps to itself and column 0
    // takes column 6. With height 5, row y comes from row 4 - y, and row 2 stays.
    for (int y = 0; y < 5; ++y) {
        EXPECT_EQ(mirrored.Row(y)[3], picture.Row(y)[3]) << "the middle column stays";
        EXPECT_EQ(mirrored.Row(y)[0], picture.Row(y)[6]);
    }
    for (int x = 0; x < 7; ++x) {
        EXPECT_EQ(flipped.Row(2)[x], picture.Row(2)[x]) << "the middle row stays";
        EXPECT_EQ(flipped.Row(0)[x], picture.Row(4)[x]);
    }
    // Each colour channel becomes 255 - v, so 100 gives 155, and alpha 9 is kept. Reverse Alpha
    // does the opposite: 255 - 9 = 246 with the colour kept.
    EXPECT_EQ(Filtered(negative, Picture(1, 1, {Argb(9, 0, 100, 255)})).Pixels()[0],
              Argb(9, 255, 155, 0));
    EXPECT_EQ(Filtered(reverse, Picture(1, 1, {Argb(9, 0, 100, 255)})).Pixels()[0],
              Argb(246, 0, 100, 255));
}

TEST(PaintFilterPixels, ThresholdGammaAndGray) {
    // Grey 124 and grey 125 (R = G = B).
    const CArgbImage picture = Picture(2, 1, {Argb(200, 124, 124, 124), Argb(40, 125, 125, 125)});
    CThresholdFilter threshold;
    // The default level is 124. A grey equal to the level already turns black, and one above it
    // keeps its colour rather than turning white; alpha stays in both cases.
    threshold.ResetToDefault();
    EXPECT_EQ(Pixels(Filtered(threshold, picture)),
              (std::vector<uint32_t>{Argb(200, 0, 0, 0), Argb(40, 125, 125, 125)}));

    const CArgbImage varied = Varied(16, 16);
    CGammaFilter gamma;
    // The exponent is 100 / value, so 100 gives exponent 1, 200 gives 0.5 and 0 has no finite
    // exponent.
    gamma.SetValue(100);
    EXPECT_EQ(Pixels(Filtered(gamma, varied)), Pixels(varied)) << "gamma 100 is the identity";
    gamma.SetValue(0);
    // The mask drops alpha, which differs from pixel to pixel in this picture.
    for (uint32_t p : Pixels(Filtered(gamma, varied)))
        EXPECT_EQ(p & 0x00FFFFFFu, 0u) << "an infinite exponent: every channel 0";
    gamma.SetValue(200); // e = 0.5: 64 -> sqrt(64) x 255 / sqrt(255) = 127.8
    // The fraction of 127.8 is cut off, so the result is 127 and not 128. Levels 0 and 255 are
    // fixed points of the power curve.
    EXPECT_EQ(Filtered(gamma, Picture(1, 1, {Argb(1, 64, 0, 255)})).Pixels()[0],
              Argb(1, 127, 0, 255));

    // The weighted sum is 12450, and the integer division drops the half of 124.5. All three
    // channels get the same level and alpha 5 is kept.
    CGrayFilter gray;
    // (200 x 30 + 100 x 59 + 50 x 11) / 100 = 124
    EXPECT_EQ(Filtered(gray, Picture(1, 1, {Argb(5, 200, 100, 50)})).Pixels()[0],
              Argb(5, 124, 124, 124));
}

TEST(PaintFilterPixels, ValueFiltersStartAtTheirDefaultEveryRun) {
    struct CCase {
        std::unique_ptr<CValuePaintFilter> filter;
        // Written as default, minimum, maximum: Color Quantize starts at 8 within 2..255.
        CValuePaintFilter::CRange range;
    };
    CCase cases[] = {{std::make_unique<CBlurPaintFilter>(), {1, 0, 50}},
                     {std::make_unique<CThresholdFilter>(), {124, 0, 255}},
                     {std::make_unique<CGammaFilter>(), {123, 0, 200}},
                     {std::make_unique<CSoftenFilter>(), {1, 0, 10}},
                     {std::make_unique<CSharpenFilter>(), {1, 0, 10}},
                     {std::make_unique<CColorQuantizeFilter>(), {8, 2, 255}}};
    // Taken by reference, since the unique_ptr member makes a case movable but not copyable.
    for (CCase& c : cases) {
        CValuePaintFilter& filter = *c.filter;
        EXPECT_EQ(filter.Range().defaultValue, c.range.defaultValue) << filter.GetName();
        EXPECT_EQ(filter.Range().minimum, c.range.minimum) << filter.GetName();
        EXPECT_EQ(filter.Range().maximum, c.range.maximum) << filter.GetName();
        // In each case the maximum differs from the default, so the reset has something to undo; a
        // ResetToDefault that did nothing would leave 50 instead of 1 for the blur.
        filter.SetValue(c.range.maximum);
        filter.ResetToDefault();
        EXPECT_EQ(filter.GetRequested(), c.range.defaultValue)
            << filter.GetName() << ": an earlier run's value is not kept";
    }
    EXPECT_TRUE(CThresholdFilter().ShowsHistogram());
    EXPECT_FALSE(CGammaFilter().ShowsHistogram());
}

TEST(PaintFilterPixels, BlurRadiusZeroLeavesThePixels) {
    const CArgbImage picture = Varied(12, 9);
    CBlurPaintFilter blur;
    blur.SetValue(0);
    EXPECT_EQ(Pixels(Filtered(blur, picture)), Pixels(picture));
    // The second half shows that the value reaches the pass; otherwise a blur that never changed
    // anything would satisfy the check for radius 0.
    blur.SetValue(3);
    EXPECT_NE(Pixels(Filtered(blur, picture)), Pixels(picture));
}

TEST(PaintFilterPixels, ConvolutionKeepsAlphaAndTheLastRowAndColumn) {
    // A flat colour stays flat through Soften (its weights sum to the
    // divisor), alpha stays where it was, the edges are filtered too.
    CArgbImage flat(RECT{0, 0, 6, 4});
    // The alphas run from 5 to 175, so they fit a byte, and adjacent pixels differ. A pass that
    // averaged alpha along with the colours would therefore show.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            flat.Row(y)[x] = Argb(10 * x + 40 * y + 5, 90, 120, 30);
    CSoftenFilter soften;
    EXPECT_EQ(Pixels(Filtered(soften, flat)), Pixels(flat));
    CSharpenFilter sharpen;
    // The value is the number of passes. Sharpen's weights sum to 15 - 8 = 7, its divisor, so a
    // flat 90 gives 630 / 7 = 90 on each of the three passes.
    sharpen.SetValue(3);
    EXPECT_EQ(Pixels(Filtered(sharpen, flat)), Pixels(flat));

    // One bright pixel in the middle of black: Soften spreads it to its
    // eight neighbours, each from the unfiltered picture.
    CArgbImage dot(RECT{0, 0, 3, 3});
    dot.Fill(Argb(255, 0, 0, 0));
    dot.Row(1)[1] = Argb(255, 160, 160, 160);
    const CArgbImage soft = Filtered(soften, dot);
    EXPECT_EQ(soft.Row(1)[1], Argb(255, 80, 80, 80)); // 160 x 8 / 16
    // Index 4 is the centre, checked above. Repeating the edge pixels repeats only black ones, so
    // each neighbour counts the bright pixel once. A pass that read its own output in row order
    // would find 80 instead of 160 in the centre when it came to the pixel on its right, and end
    // below 10.
    for (int i : {0, 1, 2, 3, 5, 6, 7, 8})
        EXPECT_EQ(soft.Pixels()[i], Argb(255, 10, 10, 10)) << i; // 160 / 16
    soften.SetValue(0);
    EXPECT_EQ(Pixels(Filtered(soften, dot)), Pixels(dot)) << "value 0 changes nothing";

    int kernel[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
    CArgbImage varied = Varied(9, 7);
    const std::vector<uint32_t> before = Pixels(varied);
    // The height comes before the width in this call: the picture is 9 wide and 7 high. After the
    // kernel come its side length 3, the divisor 1 and the offset 0. The pass overwrites its
    // input, hence the copy taken before it.
    Convolve3x3InPlace(varied.Pixels(), 7, 9, kernel, 3, 1, 0);
    EXPECT_EQ(Pixels(varied), before) << "the identity kernel keeps every byte";
}

TEST(PaintFilterPixels, KitEmbossAndEdgeCountOutsideAsBlack) {
    CArgbImage flat(RECT{0, 0, 4, 4});
    flat.Fill(Argb(200, 50, 60, 70));
    CEmbossFilter emboss;
    const CArgbImage embossed = Filtered(emboss, flat);
    EXPECT_EQ(embossed.Row(1)[1], Argb(200, 127, 127, 127)) << "inside: upper-left - lower-right";
    // The missing upper-left pixel counts as 0, so only the lower-right one is subtracted from the
    // offset 127. At the opposite corner nothing is subtracted and the upper-left pixel is added:
    // 127 + 50 = 177.
    EXPECT_EQ(embossed.Row(0)[0], Argb(200, 127 - 50, 127 - 60, 127 - 70)) << "no upper-left";
    EXPECT_EQ(embossed.Row(3)[3], Argb(200, 177, 187, 197)) << "no lower-right";
    CEdgeFilter edge;
    const CArgbImage edges = Filtered(edge, flat);
    // Inside a flat area the centre weight 8 cancels the eight neighbours, which leaves 0.
    EXPECT_EQ(edges.Row(1)[2], Argb(200, 0, 0, 0));
    // Only three neighbours lie inside, so five times the level remains: 50 gives 250, while 60
    // and 70 give 300 and 350 and are clamped to 255.
    EXPECT_EQ(edges.Row(0)[0], Argb(200, 250, 255, 255)) << "5 neighbours outside: 8x - 3x";
}

namespace {

// A 3 x 3 pass one output pixel at a time from a copy of the picture:
// beyond the edge black (zeroEdge) or the edge pixel repeated.
std::vector<uint32_t> ReferenceConvolve(const CArgbImage& picture, const int k[9], int divisor,
                                        int offset, bool zeroEdge) {
    const int w = picture.Width(), h = picture.Height();
    // The output is separate from the picture, so every sum reads unfiltered pixels whatever the
    // order of the loops.
    std::vector<uint32_t> out(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sums[3] = {0, 0, 0};
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int sx = x + dx, sy = y + dy;
                    // Decided before the clamping below, which would hide that the position was
                    // outside. Skipping such a position is the same as adding its weight times
                    // black.
                    const bool outside = sx < 0 || sy < 0 || sx >= w || sy >= h;
                    if (outside && zeroEdge)
                        continue;
                    sx = std::clamp(sx, 0, w - 1);
                    sy = std::clamp(sy, 0, h - 1);
                    const uint32_t p = picture.Row(sy)[sx];
                    // The kernel is stored row by row: k[0] weighs the upper-left neighbour, k[4]
                    // the pixel itself and k[8] the lower-right neighbour.
                    const int weight = k[(dx + 1) + 3 * (dy + 1)];
                    // Channels 0, 1 and 2 are red, green and blue at shifts 16, 8 and 0; alpha
                    // takes no part in the sums.
                    for (int c = 0; c < 3; ++c)
                        sums[c] += weight * int((p >> (16 - 8 * c)) & 0xFF);
                }
            // Alpha comes from the pixel itself, never from its neighbours.
            uint32_t result = picture.Row(y)[x] & 0xFF000000u;
            for (int c = 0; c < 3; ++c) {
                // Divisor 0 means no division. Otherwise the sum is divided first, cut towards
                // zero, and then the offset is added: a sum of -7 with divisor 3 and offset 20
                // gives -2 + 20 = 18. Clamping comes last, so a negative sum can still end inside
                // the range.
                const int v = std::clamp(offset + (divisor ? sums[c] / divisor : sums[c]), 0, 255);
                result |= uint32_t(v) << (16 - 8 * c);
            }
            out[size_t(y) * size_t(w) + size_t(x)] = result;
        }
    return out;
}

} // namespace

// The 3 x 3 filters and Convolve3x3InPlace agree with the pass worked out
// pixel by pixel, over sizes that put every pixel on an edge, and kernels
// with divisors the pass knows and others.
TEST(PaintFilterPixels, ConvolutionsAgreeWithThePixelByPixelPass) {
    struct CKernel {
        const char* name;
        int k[9];
        int divisor;
        int offset;
    };
    // The lopsided kernel has no symmetry, so a pass that turned or mirrored the weights would
    // differ from the reference. The last two cover a divisor below zero and the divisor 0.
    const CKernel kernels[] = {
        {"soften", {1, 1, 1, 1, 8, 1, 1, 1, 1}, 16, 0},
        {"sharpen", {-1, -1, -1, -1, 15, -1, -1, -1, -1}, 7, 0},
        {"lopsided", {3, -2, 0, 5, 1, -4, 0, 2, -1}, 3, 20},
        {"negative divisor", {0, 1, 0, 1, -4, 1, 0, 1, 0}, -5, 128},
        {"no divisor", {0, 0, 1, 0, 0, 0, -1, 0, 0}, 0, 64},
    };
    // Width, then height. At 1 x 1 all nine reads land on the same pixel; in the pictures one or
    // two pixels wide or high each pixel has neighbours outside.
    const int sizes[][2] = {{1, 1}, {1, 7}, {7, 1}, {2, 2}, {3, 3}, {11, 13}, {67, 5}};
    for (const auto& size : sizes) {
        const CArgbImage picture = Varied(size[0], size[1]);
        for (const CKernel& kernel : kernels) {
            // The pass works in place, so it gets a copy and the untouched picture stays for the
            // reference.
            CArgbImage work = picture;
            Convolve3x3InPlace(work.Pixels(), size[1], size[0], kernel.k, 3, kernel.divisor,
                               kernel.offset);
            EXPECT_EQ(Pixels(work),
                      ReferenceConvolve(picture, kernel.k, kernel.divisor, kernel.offset, false))
                << kernel.name << " " << size[0] << "x" << size[1];
        }
        const int emboss[9] = {1, 0, 0, 0, 0, 0, 0, 0, -1};
        const int edge[9] = {-1, -1, -1, -1, 8, -1, -1, -1, -1};
        CEmbossFilter embossFilter;
        EXPECT_EQ(Pixels(Filtered(embossFilter, picture)),
                  ReferenceConvolve(picture, emboss, 0, 127, true))
            << "emboss " << size[0] << "x" << size[1];
        CEdgeFilter edgeFilter;
        EXPECT_EQ(Pixels(Filtered(edgeFilter, picture)),
                  ReferenceConvolve(picture, edge, 0, 0, true))
            << "edge " << size[0] << "x" << size[1];
        // Two passes of Sharpen are the pass twice.
        const int sharpen[9] = {-1, -1, -1, -1, 15, -1, -1, -1, -1};
        CArgbImage once(picture.rect);
        // The first result is rounded and clamped to bytes before the second pass reads it, so the
        // reference runs twice over stored pixels; one combined kernel would not give the same
        // bytes.
        const std::vector<uint32_t> first = ReferenceConvolve(picture, sharpen, 7, 0, false);
        std::copy(first.begin(), first.end(), once.Pixels());
        CSharpenFilter sharpenFilter;
        sharpenFilter.SetValue(2);
        EXPECT_EQ(Pixels(Filtered(sharpenFilter, picture)),
                  ReferenceConvolve(once, sharpen, 7, 0, false))
            << "sharpen twice " << size[0] << "x" << size[1];
    }
}

TEST(PaintFilterPixels, PseudoColourFollowsTheGreyLevelsHue) {
    CPseudoColorFilter pseudo;
    const CArgbImage out = Filtered(
        pseudo, Picture(3, 1, {Argb(1, 0, 0, 0), Argb(2, 85, 85, 85), Argb(3, 170, 170, 170)}));
    // Hue 0: red; 120 degrees: green; 240 degrees: blue; alpha kept.
    auto dominant = [](uint32_t p) {
        const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        // Returns 0, 1 or 2 for red, green or blue, the same numbers as the positions of the
        // pixels, so pixel i must give i. The grey level spans the colour circle: 85 / 255 x 360 =
        // 120 degrees.
        return r > g && r > b ? 0 : g > b ? 1 : 2;
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dominant(out.Pixels()[i]), i);
        EXPECT_EQ(out.Pixels()[i] >> 24, uint32_t(i + 1));
    }
}

TEST(PaintFilterPixels, QuantizeDepthsAndColourCounts) {
    // The depths are 1, 4 and 8 bits, the smallest whose 2, 16 or 256 entries hold the count.
    // There is no step of 2 bits, so 3 colours already need 4.
    EXPECT_EQ(QuantizeBitDepth(2), 1);
    EXPECT_EQ(QuantizeBitDepth(3), 4);
    EXPECT_EQ(QuantizeBitDepth(16), 4);
    EXPECT_EQ(QuantizeBitDepth(17), 8);
    EXPECT_EQ(QuantizeBitDepth(255), 8);
    const CArgbImage picture = Varied(32, 32);
    // The counts include both sides of the change from 4 to 8 bits, at 16 and 17.
    for (int n : {2, 5, 16, 17, 64}) {
        CColorQuantizeFilter quantize;
        quantize.SetValue(n);
        const CArgbImage out = Filtered(quantize, picture);
        std::set<uint32_t> colours;
        for (size_t i = 0; i < out.PixelCount(); ++i) {
            // Colours are counted without alpha, because alpha is carried over from the picture
            // and would multiply the distinct values.
            colours.insert(out.Pixels()[i] & 0x00FFFFFFu);
            ASSERT_EQ(out.Pixels()[i] >> 24, picture.Pixels()[i] >> 24) << "alpha kept";
        }
        EXPECT_LE(int(colours.size()), n) << n;
        EXPECT_GE(int(colours.size()), 2) << n;
    }
    // One colour only: a palette of one entry still maps every pixel.
    CArgbImage one(RECT{0, 0, 5, 5});
    one.Fill(Argb(255, 10, 20, 30));
    CColorQuantizeFilter quantize;
    quantize.SetValue(2);
    for (uint32_t p : Pixels(Filtered(quantize, one)))
        EXPECT_EQ(p, Argb(255, 10, 20, 30));
}

TEST(PaintFilterPixels, HueSaturationAtZeroChangesNothingAndHueTurns) {
    const CArgbImage picture = Picture(1, 1, {Argb(128, 200, 40, 40)});
    CHueSatPaintFilter filter;
    EXPECT_EQ(Pixels(Filtered(filter, picture)), Pixels(picture));
    filter.SetParams({0, 50, 0, 0});
    const uint32_t turned = Filtered(filter, picture).Pixels()[0];
    // 0x00C82828 is the picture's own colour (200, 40, 40). Its channels differ, so it has a hue
    // to turn; a grey would stay the same.
    EXPECT_NE(turned & 0x00FFFFFFu, 0x00C82828u);
    EXPECT_EQ(turned >> 24, 128u);
}

TEST(PaintFilterPixels, FillPaintsTheFillAndEmbossLightsTheGreyLevels) {
    const CArgbImage varied = Varied(24, 16);
    CFillPaintFilter fill;
    CFillStyle colour;
    colour.SetSolidColour(0xFF336699);
    fill.SetFillStyle(colour);
    // The fill replaces alpha too: the picture's alphas vary, yet each pixel ends at 0xFF.
    for (uint32_t p : Pixels(Filtered(fill, varied)))
        ASSERT_EQ(p, 0xFF336699u);

    CColorEmbossParams a, b;
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.relief.kind, CAdronPart::kStyle3D);
    EXPECT_EQ(a.relief.lights[0].extraValue, 1);
    EXPECT_EQ(a.relief.lights[2].extraValue, 0) << "the third light starts off";
    b.relief.eye.x += 0.00001f;
    EXPECT_TRUE(a == b) << "the eye agrees within 0.0001";
    // The steps add up to 0.01001, well past the tolerance of 0.0001.
    b.relief.eye.x += 0.01f;
    EXPECT_FALSE(a == b);

    // A ramp of grey levels over a white background: lit, so not all one
    // colour, and not the picture itself.
    CArgbImage ramp(RECT{0, 0, 32, 32});
    // The level rises from 0 to 248 across the 32 columns, so it fits a byte and gives the relief
    // a slope.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ramp.Row(y)[x] = Argb(255, x * 8, x * 8, x * 8);
    CColorEmbossPaintFilter emboss;
    CColorEmbossParams params;
    params.background.SetSolidColour(0xFFFFFFFF);
    emboss.SetParams(params);
    const std::vector<uint32_t> out = Pixels(Filtered(emboss, ramp));
    EXPECT_NE(out, Pixels(ramp));
    EXPECT_GT(std::set<uint32_t>(out.begin(), out.end()).size(), 1u);
}

// A Painter of the scene and a filter run on it as the menu command runs
// it.
class PaintFilterRun : public UndoScene {
protected:
    void SetUp() override {
        // The base class comes first, since the scene used below is its member.
        UndoScene::SetUp();
        auto painter = std::make_unique<CPainterObject>();
        const CArgbImage picture = Varied(20, 10);
        ASSERT_TRUE(painter->SetPixels(picture.Pixels(), 20, 10));
        // Block (-10, -5)-(10, 5), the same in canvas space.
        painter->GetTransform().position = CFPoint{0, 0};
        // The local pointer is empty after the move; from here on the Painter is reached through
        // the scene.
        scene->AddObject(std::move(painter));
        // GetSelectedPainter finds the Painter by the selection, so Painter() and Block() depend
        // on it staying selected.
        scene->SelectOnly(*scene->GetObjectAt(0));
        ASSERT_NE(GetSelectedPainter(*scene), nullptr);
        // A copy of the bytes before a filter has run, the yardstick for what Cancel and undo must
        // bring back.
        original = Pixels(*Painter().GetBlock());
    }
    CPainterObject& Painter() { return *GetSelectedPainter(*scene); }
    std::vector<uint32_t> Block() { return Pixels(*Painter().GetBlock()); }

    std::vector<uint32_t> original;
};

TEST_F(PaintFilterRun, CancelAfterPreviewsRestoresTheBytesWithoutAnUndoStep) {
    // The state before the run is remembered instead of assumed, so steps recorded by the set-up
    // do not matter.
    const bool couldUndo = Undo().CanUndo();
    CBrightContrastPaintFilter filter;
    CPaintFilterRun run(*scene, Painter(), filter);
    ASSERT_TRUE(run.TakePixels());
    // Previews written in as the worker would finish them.
    for (int b : {10, -40, 70}) {
        filter.SetParams({b, 30});
        filter.ProcessRequested();
        filter.StartWorker({}); // the preview is live while the dialog runs
        filter.StopWorker();
    }
    filter.SetParams({70, 30});
    // This pass finishes on the test's own thread, so a result for 70, 30 exists before
    // ApplyPreview, however late the worker gets to run.
    filter.ProcessRequested();
    // ApplyPreview writes only while the preview is live, so the worker must be running at that
    // call. The empty callback means that no pass is posted.
    filter.StartWorker({});
    run.ApplyPreview();
    EXPECT_NE(Block(), original) << "the preview shows on the Painter";
    // Stopped before Restore: with the worker joined, no preview is live that could be written
    // over the restored bytes.
    filter.StopWorker();
    run.Restore();
    EXPECT_EQ(Block(), original);
    EXPECT_EQ(Undo().CanUndo(), couldUndo) << "Cancel records no undo step";
}

TEST_F(PaintFilterRun, PreviewsAfterTheStopAreIgnored) {
    CNegativeFilter filter;
    CPaintFilterRun run(*scene, Painter(), filter);
    ASSERT_TRUE(run.TakePixels());
    // A finished negative is ready to be written, so the block stays unchanged only because no
    // worker was started.
    filter.ProcessRequested();
    run.ApplyPreview(); // no worker: nothing is live
    EXPECT_EQ(Block(), original);
}

TEST_F(PaintFilterRun, OkAndFiltersWithoutADialogAreOneUndoStep) {
    CNegativeFilter negative;
    CPaintFilterRun run(*scene, Painter(), negative);
    ASSERT_TRUE(run.TakePixels());
    // No pass was run beforehand, so Apply has to compute the result itself as well as write and
    // record it.
    run.Apply();
    // Flipping the 24 colour bits is 255 - v in each channel and leaves alpha alone, which gives
    // the expected bytes without calling the filter.
    std::vector<uint32_t> expected = original;
    for (uint32_t& p : expected)
        p ^= 0x00FFFFFFu;
    EXPECT_EQ(Block(), expected);
    ASSERT_EQ(Undo().Undo(), 1);
    EXPECT_EQ(Block(), original) << "one step takes the whole filter back";
    ASSERT_EQ(Undo().Redo(), 1);
    EXPECT_EQ(Block(), expected);
}

TEST_F(PaintFilterRun, AFloatingLayerIsAllThatChanges) {
    // The scene's selection: the block's left half, lifted into a layer.
    CMaskArea area(RECT{-10, -5, 0, 5});
    // The area covers canvas x from -10 to 0, which is columns 0 to 9 of the block.
    scene->SetPaintSelectionArea(&area);
    ASSERT_TRUE(Painter().CreateFloatingLayer(nullptr));
    ASSERT_TRUE(Painter().HasFloatingLayer());
    // Copied before the run, since Apply changes the layer.
    const std::vector<uint32_t> layer = Pixels(*Painter().GetFloatingLayer());
    CNegativeFilter negative;
    CPaintFilterRun run(*scene, Painter(), negative);
    ASSERT_TRUE(run.TakePixels());
    // The filter is given the layer's pixels, not the whole block's.
    EXPECT_EQ(Pixels(negative.Source()), layer);
    run.Apply();
    const std::vector<uint32_t> filtered = Pixels(*Painter().GetFloatingLayer());
    ASSERT_EQ(filtered.size(), layer.size());
    for (size_t i = 0; i < layer.size(); ++i)
        EXPECT_EQ(filtered[i], layer[i] ^ 0x00FFFFFFu);
    // Not moved yet: the block shows the layer where it was lifted from.
    const std::vector<uint32_t> block = Block();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const size_t i = size_t(y) * 20 + size_t(x);
            // The ten lifted columns show the negative and the rest keep their bytes.
            EXPECT_EQ(block[i], x < 10 ? original[i] ^ 0x00FFFFFFu : original[i]) << x << "," << y;
        }

    // A cancelled run on the layer puts layer and block back byte for byte.
    CBrightContrastPaintFilter bright;
    // This run starts from the layer as the negative left it, so Restore must return to those
    // bytes and not to the original ones.
    CPaintFilterRun cancelled(*scene, Painter(), bright);
    ASSERT_TRUE(cancelled.TakePixels());
    bright.SetParams({40, 20});
    bright.StartWorker({});
    // As the parameters were set just before, this pass gives ApplyPreview a result without
    // waiting for the worker's thread.
    bright.ProcessRequested();
    cancelled.ApplyPreview();
    EXPECT_NE(Block(), block);
    bright.StopWorker();
    cancelled.Restore();
    EXPECT_EQ(Block(), block);
    EXPECT_EQ(Pixels(*Painter().GetFloatingLayer()), filtered);
    // The scene was given the address of a local area, so it is taken back before the area goes
    // out of scope.
    scene->SetPaintSelectionArea(nullptr);
}

TEST_F(PaintFilterRun, ASelectionLimitsTheChange) {
    CMaskArea area(RECT{0, -5, 10, 5});
    scene->SetPaintSelectionArea(&area);
    // Built after the area is set and before TakePixels, so the run sees the selection.
    Painter().BuildSelectionMask();
    CReverseAlphaFilter reverse;
    CPaintFilterRun run(*scene, Painter(), reverse);
    ASSERT_TRUE(run.TakePixels());
    // Canvas x from 0 to 10 is columns 10 to 19, so the source is half the block's width.
    EXPECT_EQ(reverse.Source().Width(), 10);
    run.Apply();
    const std::vector<uint32_t> after = Block();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const size_t i = size_t(y) * 20 + size_t(x);
            // Flipping the top eight bits is 255 - alpha; the colour bits must stay, and outside
            // the selection the whole pixel must.
            EXPECT_EQ(after[i], x >= 10 ? original[i] ^ 0xFF000000u : original[i]) << x << "," << y;
        }
    scene->SetPaintSelectionArea(nullptr);
}
