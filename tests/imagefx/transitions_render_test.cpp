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
#include <functional>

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

// The pass at the effect's own output size, run twice into buffers
// prefilled differently: they must agree (no pixel left unwritten).
CArgbImage OutputOf(CImageEffect& effect, const CTestPicture& source) {
    effect.Prepare(source.pixels.data(), source.size, 0);
    CPixelSize size = effect.GetOutputSize();
    if (size.cx <= 0 || size.cy <= 0)
        size = source.size;
    CArgbImage outputs[2] = {CArgbImage(RECT{0, 0, size.cx, size.cy}),
                             CArgbImage(RECT{0, 0, size.cx, size.cy})};
    outputs[0].Fill(0);
    outputs[1].Fill(0xA5C3E7F1u);
    for (CArgbImage& out : outputs)
        effect.Process(source.pixels.data(), source.size, out.Pixels(), size);
    EXPECT_EQ(outputs[0].ComparePixels(outputs[1]), 1) << "the pass left pixels unwritten";
    return outputs[0];
}

struct CGoldenCase {
    const char* name;
    // Made with the folder its files may go to.
    std::function<std::unique_ptr<CImageEffect>(const std::string&)> make;
};

template <class TEffect>
std::function<std::unique_ptr<CImageEffect>(const std::string&)>
Made(std::function<void(TEffect&, const std::string&)> set) {
    return [set](const std::string& folder) {
        auto effect = std::make_unique<TEffect>();
        set(*effect, folder);
        return std::unique_ptr<CImageEffect>(std::move(effect));
    };
}

std::vector<CGoldenCase> Cases() {
    return {
        {"dissolve_degree50", Made<CDissolveEffect>([](auto& e, const std::string&) {
             e.direction = 30;
             e.Key().value = 50.0f;
         })},
        {"wipe_line_degree50", Made<CWipeTransition>([](auto& e, const std::string&) {
             e.type = kWipeLine;
             e.edge = 30;
             e.direction = 20.0f;
             e.Key().value = 50.0f;
         })},
        {"wipe_blocks_degree50", Made<CWipeTransition>([](auto& e, const std::string&) {
             e.blockSize = 8;
             e.edge = 50;
             e.Key().value = 50.0f;
         })},
        {"color_wipe_replace_degree50",
         Made<CColorWipeEffect>([](auto& e, const std::string& folder) {
             e.maskPath = WriteRingMask(folder);
             e.replaceColor = 1;
             e.colour.SetSolidColour(0xFFFFD040);
             e.Key().value = 50.0f;
         })},
        {"ripple_frame20", Made<CRippleEffect>([](auto& e, const std::string&) {
             e.weight = 150;
             e.SetFrame(20);
         })},
        {"crack_progress50", Made<CCrackEffect>([](auto& e, const std::string&) {
             e.radius = 6;
             e.crackDegree = 6;
             e.Key().value = 50.0f;
         })},
    };
}

class TransitionGolden : public ::testing::TestWithParam<CGoldenCase> {};

TEST_P(TransitionGolden, MidpointMatchesTheStoredPicture) {
    CTempHome home;
    const std::unique_ptr<CImageEffect> effect = GetParam().make(home.Path());
    EXPECT_TRUE(
        MatchesGolden(GetParam().name, OutputOf(*effect, MixedPicture(48, 32)), kTolerance));
}

INSTANTIATE_TEST_SUITE_P(Transitions, TransitionGolden, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

constexpr int kWidth = 160, kHeight = 64, kFrames = 6;

// A face whose picture the transitions have something to move: a disc
// of a second colour inside the first.
std::unique_ptr<CFaceAdron> RingedFace() {
    auto face = std::make_unique<CFaceAdron>();
    face->fill.kind = 1;
    CGradientFill rings;
    rings.stopCount = 3;
    rings.colours[0] = 0xFFFFE040;
    rings.colours[1] = 0xFF40A0FF;
    rings.colours[2] = 0xFFFFE040;
    rings.positions[0] = 0.0f;
    rings.positions[1] = 0.5f;
    rings.positions[2] = 1.0f;
    rings.shapeKind = 1;
    face->fill.SetGradient(rings);
    return face;
}

// A figure whose effect's key runs from first to last over the frames.
std::unique_ptr<CGraph> TransitionFigure(int effectId, float x, float first, float last) {
    auto figure = std::make_unique<CElipseObject>();
    const RECT rect{0, 0, 44, 40};
    figure->RebuildPath(&rect);
    figure->decorations->decorations.push_back(RingedFace());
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

// An empty project of the tests' canvas, output, fill and length.
void ClearToTransitionProject(CSceneManager& scene) {
    scene.ClearProject();
    scene.SetCanvasSize(POINT{kWidth, kHeight});
    CProjectSettings& settings = scene.GetProjectSettings();
    settings[ProjectWord::FillColor] = int32_t(0xFF203040u);
    settings[ProjectWord::OutputWidth] = kWidth;
    settings[ProjectWord::OutputHeight] = kHeight;
    scene.SetFrameRange(0, kFrames);
}

// quorvane-render's frames of the project into folder/out/f_N.png.
void RenderFrames(const std::string& folder, const std::string& project, const std::string& out,
                  const std::vector<std::string>& options) {
    fs::create_directories(folder + "/" + out);
    std::vector<std::string> args{QUORVANE_RENDER_BIN, project, "-o",
                                  folder + "/" + out + "/f_%d.png"};
    args.insert(args.end(), options.begin(), options.end());
    const CCommandResult result = RunCommand(args, folder);
    EXPECT_EQ(result.status, 0) << result.err;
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
    ClearToTransitionProject(scene);
    scene.AddObject(TransitionFigure(kRippleEffectId, 4, 0, 0));
    scene.AddObject(TransitionFigure(kDissolveEffectId, 58, 10, 60));
    scene.AddObject(TransitionFigure(kCrackEffectId, 112, 10, 90));
    scene.SetCurrentFrame(0, true);
    const std::string project = home.Path() + "/transitions.QRV";
    ASSERT_TRUE(scene.SaveFile(project));

    const auto render = [&](const std::string& out, const std::string& frames) {
        RenderFrames(home.Path(), project, out, {"--frames", frames});
    };
    render("run", "0-5");
    render("alone", "4-4");
    const std::vector<uint8_t> inRun = ReadFrame(home.Path() + "/run/f_4.png");
    EXPECT_EQ(ReadFrame(home.Path() + "/alone/f_4.png"), inRun) << "frame 4 alone";
    EXPECT_NE(ReadFrame(home.Path() + "/run/f_5.png"), inRun) << "the transitions move";
}

// A transition whose output outgrows the largest mipmapped texture (Crack
// adds its radius on every side), drawn at half size: the first frame a
// run uploads is laid out like every later one, so a frame rendered first
// is the frame rendered after others.
TEST(TransitionRender, ALargeOutputDrawnSmallerIsTheSameAloneAndInARun) {
    RegisterBuiltins();
    CTempHome home;
    CSceneManager scene{SceneSettingsFiles::Ignore};
    ClearToTransitionProject(scene);
    std::unique_ptr<CGraph> figure = TransitionFigure(kCrackEffectId, 58, 0, 100);
    auto* crack = dynamic_cast<CCrackEffect*>(figure->GetImageEffect());
    ASSERT_NE(crack, nullptr);
    crack->radius = 300;
    scene.AddObject(std::move(figure));
    scene.SetCurrentFrame(0, true);
    const std::string project = home.Path() + "/large.QRV";
    ASSERT_TRUE(scene.SaveFile(project));

    const auto render = [&](const std::string& out, const std::string& frames) {
        RenderFrames(home.Path(), project, out, {"--frames", frames, "--size", "80x32"});
    };
    render("run", "0-5");
    for (int frame : {0, 2, 4}) {
        const std::string name = "/f_" + std::to_string(frame) + ".png";
        render("alone" + std::to_string(frame),
               std::to_string(frame) + "-" + std::to_string(frame));
        EXPECT_EQ(ReadFrame(home.Path() + "/alone" + std::to_string(frame) + name),
                  ReadFrame(home.Path() + "/run" + name))
            << "frame " << frame;
    }
}

} // namespace
