// An output frame larger than the canvas shows each image effect and each
// texture as the canvas does: rendered by quorvane-render at the canvas
// size and at twice it, the two frames agree block by block, up to the
// smoothing of a picture drawn at another size.
#include "builtins/builtins.h"
#include "command_runner.h"
#include "effects/core/effect_registry.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/elipse_object.h"
#include "foundation/fill/texture_ref.h"
#include "imagefx/blur_effect.h"
#include "imagefx/dissolve_crack_transitions.h"
#include "imagefx/emboss_effect.h"
#include "imagefx/light_effect.h"
#include "imagefx/wipe_transitions.h"
#include "png_file.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 96, kHeight = 64;

struct COutputCase {
    const char* name;
    int effectId; // -1: none
    std::function<void(CImageEffect&)> set;
    const char* texture = nullptr; // laid over the figure's fill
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
        {"cellular", -1, [](CImageEffect&) {}, "Cellular"},
        {"marble", -1, [](CImageEffect&) {}, "Marble"},
        {"stone", -1, [](CImageEffect&) {}, "Stone"},
        {"wood", -1, [](CImageEffect&) {}, "Wood"},
    };
}

// A figure of two colours with a hard edge between them, so that every
// effect has something to blur, light, raise, wipe or break; with a texture
// over its fill when the case names one.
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
    if (c.texture) {
        face->fill.texture.name = c.texture;
        face->fill.texture.texture = GetTextureRegistry().Create(c.texture);
    }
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

    // The frame at the given size, read back by libpng.
    std::vector<uint8_t> Render(const std::string& project, const std::string& size) {
        const std::string out = home.Path() + "/" + size + "_%d.png";
        const CCommandResult result =
            RunCommand({QUORVANE_RENDER_BIN, project, "-o", out, "--frames", "0-0", "--size", size},
                       home.Path());
        EXPECT_EQ(result.status, 0) << result.err;
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        EXPECT_TRUE(ReadRgbaPng(home.Path() + "/" + size + "_0.png", rgba, width, height));
        return rgba;
    }

    CTempHome home;
};

TEST_P(OutputSize, TwiceTheCanvasShowsTheEffectAsTheCanvasDoes) {
    CSceneManager scene{SceneSettingsFiles::Ignore};
    scene.ClearProject();
    scene.SetCanvasSize(POINT{kWidth, kHeight});
    CProjectSettings& settings = scene.GetProjectSettings();
    settings[ProjectWord::FillColor] = int32_t(0xFF203040u);
    settings[ProjectWord::OutputWidth] = kWidth;
    settings[ProjectWord::OutputHeight] = kHeight;
    scene.SetFrameRange(0, 1);
    scene.AddObject(EffectFigure(GetParam()));
    scene.SetCurrentFrame(0, true);
    const std::string project = home.Path() + "/effect.QRV";
    ASSERT_TRUE(scene.SaveFile(project));

    const std::vector<uint8_t> small =
        Render(project, std::to_string(kWidth) + "x" + std::to_string(kHeight));
    const std::vector<uint8_t> large =
        Render(project, std::to_string(2 * kWidth) + "x" + std::to_string(2 * kHeight));
    ASSERT_EQ(small.size(), size_t(kWidth) * kHeight * 4);
    ASSERT_EQ(large.size(), small.size() * 4);
    // Blocks of 2 x 2 canvas pixels whose mean differs by more than 20
    // levels in some channel between the two frames, at most 1 in 100:
    // drawing a picture at twice its size smooths it, which moves single
    // pixels, not the means of blocks, unless the effect or the texture
    // drew something else.
    const auto mean = [](const std::vector<uint8_t>& rgba, int width, int x0, int y0, int side,
                         int c) {
        int sum = 0;
        for (int y = y0; y < y0 + side; ++y)
            for (int x = x0; x < x0 + side; ++x)
                sum += rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(c)];
        return sum / (side * side);
    };
    int off = 0;
    for (int y = 0; y < kHeight; y += 2) {
        for (int x = 0; x < kWidth; x += 2) {
            for (int c = 0; c < 4; ++c) {
                if (std::abs(mean(small, kWidth, x, y, 2, c) -
                             mean(large, 2 * kWidth, 2 * x, 2 * y, 4, c)) > 20) {
                    ++off;
                    break;
                }
            }
        }
    }
    EXPECT_LE(off, kWidth * kHeight / 4 / 100) << off << " blocks differ";
}

INSTANTIATE_TEST_SUITE_P(Effects, OutputSize, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
