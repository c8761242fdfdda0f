// An output frame larger than the canvas shows each image effect as the
// canvas does: rendered by quorvane-render at the canvas size and at twice
// it, the larger frame shrunk by 2 x 2 means is the smaller one, up to the
// smoothing of a picture drawn at another size.
#include "builtins/builtins.h"
#include "effects/core/effect_registry.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/elipse_object.h"
#include "imagefx/blur_effect.h"
#include "imagefx/dissolve_crack_transitions.h"
#include "imagefx/emboss_effect.h"
#include "imagefx/light_effect.h"
#include "imagefx/wipe_transitions.h"
#include "output_frames.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

constexpr int kWidth = 96, kHeight = 64;

struct COutputCase {
    const char* name;
    int effectId;
    std::function<void(CImageEffect&)> set;
};

std::vector<COutputCase> Cases() {
    return {
        {"blur", kBlurEffectId,
         [](CImageEffect& e) {
             auto& blur = static_cast<CBlurEffect&>(e);
             blur.direction = 30.0f;
             blur.Key().value = 8.0f;
         }},
        {"light", kLightEffectId,
         [](CImageEffect& e) {
             auto& light = static_cast<CLightEffect&>(e);
             light.style = kLightLeftToRight;
             light.Key().width = 16.0f;
             light.Key().position = 50.0f;
         }},
        {"emboss", kEmbossEffectId,
         [](CImageEffect& e) {
             auto& emboss = static_cast<CEmbossEffect&>(e);
             emboss.relief.depth = 4;
             emboss.Key().value = 100.0f;
         }},
        {"wipe_blocks", kWipeEffectId,
         [](CImageEffect& e) {
             auto& wipe = static_cast<CWipeTransition&>(e);
             wipe.blockSize = 8;
             wipe.Key().value = 50.0f;
         }},
        {"crack", kCrackEffectId,
         [](CImageEffect& e) {
             auto& crack = static_cast<CCrackEffect&>(e);
             crack.radius = 8;
             crack.crackDegree = 4;
             crack.Key().value = 60.0f;
         }},
    };
}

// A figure of two colours with a hard edge between them, so that every
// effect has something to blur, light, raise, wipe or break.
std::unique_ptr<CGraph> EffectFigure(const COutputCase& c) {
    auto figure = std::make_unique<CElipseObject>();
    const RECT rect{0, 0, 64, 44};
    figure->RebuildPath(&rect);
    auto face = std::make_unique<CFaceAdron>();
    face->fill.kind = 1;
    CGradientFill halves;
    halves.stopCount = 3;
    halves.colours[0] = 0xFFFF6020;
    halves.colours[1] = 0xFF2080FF;
    halves.colours[2] = 0xFF2080FF;
    halves.positions[0] = 0.0f;
    halves.positions[1] = 0.5f;
    halves.positions[2] = 1.0f;
    face->fill.SetGradient(halves);
    figure->decorations->decorations.push_back(std::move(face));
    figure->SetSpan(0, 1);
    figure->SetPosition(CFPoint{16, 10});
    figure->SetImageEffect(CreateImageEffect(c.effectId), nullptr);
    c.set(*figure->GetImageEffect());
    figure->ApplyKeys(0, KeyMode::Record);
    figure->ApplyKeys(0, KeyMode::Evaluate);
    return figure;
}

class OutputSize : public ::testing::TestWithParam<COutputCase> {
protected:
    void SetUp() override { RegisterBuiltins(); }

    CTempHome home;
};

TEST_P(OutputSize, TwiceTheCanvasShowsTheEffectAsTheCanvasDoes) {
    const std::string project = home.Path() + "/effect.QRV";
    SaveOneFrameProject(project, EffectFigure(GetParam()), kWidth, kHeight, 0xFF203040u);
    if (HasFatalFailure())
        return;

    const std::vector<uint8_t> small = RenderFirstFrameAt(home.Path(), project, kWidth, kHeight);
    const std::vector<uint8_t> large =
        RenderFirstFrameAt(home.Path(), project, 2 * kWidth, 2 * kHeight);
    ASSERT_EQ(small.size(), size_t(kWidth) * kHeight * 4);
    ASSERT_EQ(large.size(), small.size() * 4);
    // Pixels of the shrunk frame more than 48 levels off in some channel,
    // at most a fifth of a percent: a picture drawn at twice its size is
    // smoothed, which can move a hard edge by a fraction of a pixel.
    int off = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += large[(size_t(2 * y + dy) * 2 * kWidth + size_t(2 * x + dx)) * 4 +
                                     size_t(c)];
                const int smallValue = small[(size_t(y) * kWidth + size_t(x)) * 4 + size_t(c)];
                if (std::abs(sum / 4 - smallValue) > 48) {
                    ++off;
                    break;
                }
            }
        }
    }
    EXPECT_LE(off, kWidth * kHeight / 500) << off << " pixels differ";
}

INSTANTIATE_TEST_SUITE_P(Effects, OutputSize, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
