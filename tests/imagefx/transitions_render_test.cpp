// The transitions at their midpoints against stored pictures
// (golden/<effect>_<case>.png, checked by eye once; tolerance 1 level per
// channel for float rounding between compilers), and a project of the
// random and simulated ones rendered by quorvane-render: a frame rendered
// alone is the frame rendered inside a run (a second run in one process is
// the unit tests' business).
#include "builtins/builtins.h"
#include "command_runner.h"
#include "effect_pass.h"
#include "effects/core/effect_registry.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/elipse_object.h"
#include "foundation/imagefile/image_file_reader.h"
#include "golden_image.h"
#include "imagefx/dissolve_crack_transitions.h"
#include "imagefx/ripple_effect.h"
#include "imagefx/wipe_transitions.h"
#include "png_file.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

const CGoldenTolerance kTolerance{1, 0, 0.0};

// A grey mask picture with rings, brighter outward, for Color Wipe.
std::string WriteRingMask(const std::string& folder) {
    std::vector<uint32_t> grey(40 * 40);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const int d = int(std::hypot(x - 20, y - 20) * 6.0);
            const uint32_t g = uint32_t(std::min(d, 255));
            grey[size_t(y) * 40 + size_t(x)] = MakeArgb(255, g, g, g);
        }
    }
    const std::string path = folder + "/rings.png";
    CImageFileReader writer;
    EXPECT_EQ(writer.Save(path, 0, 0, 40, 40, grey.data(), 0), 1);
    return path;
}

TEST(TransitionGolden, MidpointsMatchTheStoredPictures) {
    const CTestPicture picture = MixedPicture(48, 32);
    CTempHome home;

    CDissolveEffect dissolve;
    dissolve.direction = 30;
    dissolve.Key().value = 50.0f;
    EXPECT_TRUE(
        MatchesGolden("dissolve_degree50", ToImage(RunEffectPass(dissolve, picture)), kTolerance));

    CWipeTransition wipe;
    wipe.type = kWipeLine;
    wipe.edge = 30;
    wipe.direction = 20.0f;
    wipe.Key().value = 50.0f;
    EXPECT_TRUE(
        MatchesGolden("wipe_line_degree50", ToImage(RunEffectPass(wipe, picture)), kTolerance));

    CWipeTransition blocks;
    blocks.blockSize = 8;
    blocks.edge = 50;
    blocks.Key().value = 50.0f;
    EXPECT_TRUE(
        MatchesGolden("wipe_blocks_degree50", ToImage(RunEffectPass(blocks, picture)), kTolerance));

    CColorWipeEffect colourWipe;
    colourWipe.maskPath = WriteRingMask(home.Path());
    colourWipe.replaceColor = 1;
    colourWipe.colour.SetSolidColour(0xFFFFD040);
    colourWipe.Key().value = 50.0f;
    EXPECT_TRUE(MatchesGolden("color_wipe_replace_degree50",
                              ToImage(RunEffectPass(colourWipe, picture)), kTolerance));

    CRippleEffect ripple;
    ripple.weight = 150;
    ripple.SetFrame(20);
    EXPECT_TRUE(
        MatchesGolden("ripple_frame20", ToImage(RunEffectPass(ripple, picture)), kTolerance));

    CCrackEffect crack;
    crack.radius = 6;
    crack.crackDegree = 6;
    crack.Key().value = 50.0f;
    crack.Prepare(picture.pixels.data(), picture.size, 0);
    const CPixelSize size = crack.GetOutputSize();
    CArgbImage out(RECT{0, 0, size.cx, size.cy});
    crack.Process(picture.pixels.data(), picture.size, out.Pixels(), size);
    EXPECT_TRUE(MatchesGolden("crack_progress50", out, kTolerance));
}

constexpr int kWidth = 160, kHeight = 64, kFrames = 6;

std::unique_ptr<CFaceAdron> GradientFace() {
    auto face = std::make_unique<CFaceAdron>();
    face->fill.kind = 1;
    CGradientFill gradient;
    gradient.stopCount = 2;
    gradient.colours[0] = 0xFFFF6020;
    gradient.colours[1] = 0xFF2080FF;
    gradient.positions[0] = 0.0f;
    gradient.positions[1] = 1.0f;
    gradient.angle = 30.0f;
    face->fill.SetGradient(gradient);
    return face;
}

// A figure whose effect's key runs from first to last over the frames.
std::unique_ptr<CGraph> TransitionFigure(int effectId, float x, float first, float last) {
    auto figure = std::make_unique<CElipseObject>();
    const RECT rect{0, 0, 44, 40};
    figure->RebuildPath(&rect);
    figure->decorations->decorations.push_back(GradientFace());
    figure->SetSpan(0, kFrames);
    figure->SetPosition(CFPoint{x, 12});
    figure->SetImageEffect(CreateImageEffect(effectId), nullptr);
    auto& value = static_cast<CSingleValueParam*>(figure->GetImageEffect()->GetParamKey())->value;
    value = first;
    figure->ApplyKeys(0, KeyMode::Record);
    value = last;
    figure->ApplyKeys(kFrames - 1, KeyMode::Record);
    figure->ApplyKeys(0, KeyMode::Evaluate);
    return figure;
}

std::vector<uint8_t> ReadFrame(const std::string& path) {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    EXPECT_TRUE(ReadRgbaPng(path, rgba, width, height)) << path;
    return rgba;
}

TEST(TransitionRender, AFrameAloneIsTheFrameInARun) {
    RegisterBuiltins();
    CTempHome home;
    CSceneManager scene{SceneSettingsFiles::Ignore};
    scene.ClearProject();
    scene.SetCanvasSize(POINT{kWidth, kHeight});
    CProjectSettings& settings = scene.GetProjectSettings();
    settings[ProjectWord::FillColor] = int32_t(0xFF203040u);
    settings[ProjectWord::OutputWidth] = kWidth;
    settings[ProjectWord::OutputHeight] = kHeight;
    scene.SetFrameRange(0, kFrames);
    scene.AddObject(TransitionFigure(kRippleEffectId, 4, 0, 0));
    scene.AddObject(TransitionFigure(kDissolveEffectId, 58, 10, 60));
    scene.AddObject(TransitionFigure(kCrackEffectId, 112, 10, 90));
    scene.SetCurrentFrame(0, true);
    const std::string project = home.Path() + "/transitions.QRV";
    ASSERT_TRUE(scene.SaveFile(project));

    const auto render = [&](const std::string& out, const std::string& frames) {
        fs::create_directories(home.Path() + "/" + out);
        const CCommandResult result =
            RunCommand({QUORVANE_RENDER_BIN, project, "-o", home.Path() + "/" + out + "/f_%d.png",
                        "--frames", frames},
                       home.Path());
        EXPECT_EQ(result.status, 0) << result.err;
    };
    render("run", "0-5");
    render("alone", "4-4");
    const std::vector<uint8_t> inRun = ReadFrame(home.Path() + "/run/f_4.png");
    EXPECT_EQ(ReadFrame(home.Path() + "/alone/f_4.png"), inRun) << "frame 4 alone";
    EXPECT_NE(ReadFrame(home.Path() + "/run/f_5.png"), inRun) << "the transitions move";
}

} // namespace
