// Each effect's own output on a small mixed picture against its stored
// picture (golden/<effect>_<case>.png, checked by eye once). The pixels are
// the pass's, not a rendered frame's, so they hold whatever the frame
// rendering around them does. Tolerance: 1 level per channel, for float
// rounding between compilers; no pixel may differ more.
#include "effect_pass.h"
#include "golden_image.h"
#include "imagefx/blur_effect.h"
#include "imagefx/colour_effects.h"
#include "imagefx/emboss_effect.h"
#include "imagefx/light_effect.h"
#include "imagefx/mosaic_effect.h"
#include "imagefx/recursive_gaussian_blur.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct CGoldenCase {
    // Serves both as the stored picture's name and as the test's name suffix, so it has to be
    // unique and use only letters, digits and underscores.
    const char* name;
    // Makes the effect when the test runs, so each case starts from a fresh one.
    std::function<std::unique_ptr<CImageEffect>()> make;
};

// The effect type is named explicitly because it cannot be deduced from a lambda. The setter is
// captured by value, since the returned function outlives this call.
template <class TEffect>
std::function<std::unique_ptr<CImageEffect>()> Made(std::function<void(TEffect&)> set) {
    return [set]() {
        auto effect = std::make_unique<TEffect>();
        set(*effect);
        return std::unique_ptr<CImageEffect>(std::move(effect));
    };
}

const CGoldenTolerance kTolerance{1, 0, 0.0};

// Settings a case does not mention keep the effect's defaults, so changing a default can change
// the output compared with a stored picture.
std::vector<CGoldenCase> Cases() {
    return {
        {"gray_degree60", Made<CGrayEffect>([](auto& e) { e.Key().value = 60; })},
        {"bright_contrast_light30_contrast60", Made<CBrightContrastEffect>([](auto& e) {
             e.Key().light = 30;
             e.Key().contrast = 60;
         })},
        {"color_change_hue120", Made<CColorChangeEffect>([](auto& e) { e.Key().hue = 120; })},
        {"noise_degree50", Made<CNoiseEffect>([](auto& e) { e.Key().value = 50; })},
        {"flare_degree70", Made<CFlareEffect>([](auto& e) {
             e.colour = 0xFFFFE060;
             e.Key().value = 70;
         })},
        {"blur_direction30_degree6", Made<CBlurEffect>([](auto& e) {
             e.direction = 30;
             e.Key().value = 6;
         })},
        {"mosaic_degree40", Made<CMosaicEffect>([](auto& e) { e.Key().value = 40; })},
        {"emboss_degree80", Made<CEmbossEffect>([](auto& e) { e.Key().value = 80; })},
        {"light_style2_position40", Made<CLightEffect>([](auto& e) {
             e.Key().width = 30;
             e.Key().position = 40;
         })},
        {"light_style0_frequency3", Made<CLightEffect>([](auto& e) {
             e.style = kLightLeftToRight;
             e.frequency = 3;
             e.Key().colour = 0xFF40A0FF;
         })},
    };
}

class ImageFxGolden : public ::testing::TestWithParam<CGoldenCase> {};

TEST_P(ImageFxGolden, PassMatchesTheStoredPicture) {
    const std::unique_ptr<CImageEffect> effect = GetParam().make();
    // At 48 by 32 the half-transparent stripe covers rows 16 to 18, and the noise covers columns 0
    // to 11 from row 24 down. Changing the size or MixedPicture invalidates all the stored
    // pictures, the blur's below included.
    const CTestPicture out = RunEffectPass(*effect, MixedPicture(48, 32));
    EXPECT_TRUE(MatchesGolden(GetParam().name, ToImage(out), kTolerance));
}

INSTANTIATE_TEST_SUITE_P(Effects, ImageFxGolden, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecursiveGaussianBlurGolden, Radius4MatchesTheStoredPicture) {
    CTestPicture picture = MixedPicture(48, 32);
    // The blur is a plain function that works in place, so it bypasses RunEffectPass and the
    // picture cannot be const.
    GaussianBlurImage(picture.pixels.data(), 48, 32, CGaussianBlurParams{4.0, 1, 1});
    EXPECT_TRUE(MatchesGolden("gaussian_radius4", ToImage(picture), kTolerance));
}

} // namespace
