// A few layouts whose look no property says fully, against stored pictures.
// A pixel counts as different when it lies more than kPixelTolerance outside
// the range of the other picture's 3 x 3 neighbourhood around it (either
// way round), so that a glyph edge landing a rounding step away in another
// build does not count; up to kDifferentShare of the pixels may differ.
#include "figures/text/text_model.h"
#include "foundation/raster/byte_mask.h"
#include "golden_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kPixelTolerance = 24;
constexpr double kDifferentShare = 0.005;

CBezierNode Corner(float x, float y) {
    return CBezierNode{{x, y}, {x, y}, {x, y}, 0, 0};
}

// The model's mask over its bounds as grey pixels, ink white on black.
CArgbImage Render(CTextModel& model) {
    const RECT b = model.GetBounds();
    CByteMask mask(RectWidth(b), RectHeight(b));
    mask.left = b.left;
    mask.top = b.top;
    model.RasterizeToMask(mask, 1, 0, 0, 0);
    CArgbImage picture(RECT{0, 0, mask.width, mask.height});
    for (size_t i = 0; i < picture.PixelCount(); ++i)
        picture.Pixels()[i] = 0xFF000000u | uint32_t(mask.Data()[i]) * 0x010101u;
    return picture;
}

void CompareWithGolden(const std::string& name, CTextModel& model) {
    EXPECT_TRUE(MatchesGolden(
        name, Render(model),
        {.channel = kPixelTolerance, .neighbourhood = 1, .differingShare = kDifferentShare}));
}

TEST(TextGolden, MotionOnACircle) {
    CTextAttrib a;
    a.fontStyle.height = 48;
    a.fontStyle.width = 48;
    a.arrangement = kArrangeCircle;
    a.reverseCharOrder = 1;
    a.baseline = {Corner(-120, 0), Corner(0, -120), Corner(120, 0)};
    CTextModel model;
    model.SetTextAttrib(a);
    model.Rebuild();
    CompareWithGolden("text_circle_motion", model);
}

TEST(TextGolden, MotionInTwoVerticalColumns) {
    CTextAttrib a;
    a.text = "Motion\n\xCE\xA9\xCE\xB1!";
    a.fontStyle.height = 48;
    a.fontStyle.width = 48;
    a.vertical = 1;
    a.alignment = kAlignCenter;
    CTextModel model;
    model.SetTextAttrib(a);
    model.Rebuild();
    CompareWithGolden("text_vertical_motion", model);
}

} // namespace
