// One project per family of image effects, stored under projects/ and
// rendered by quorvane-render: each renders, its effects' keys change the
// frame, and a frame rendered alone is the frame rendered inside the whole
// run.
// The stored projects are the ones the code below builds; to write them
// again after a change:
//
//   QUORVANE_UPDATE_GOLDEN=1 build/dev/tests/imagefx/quorvane_imagefx_tests
//       --gtest_filter='ImageFxProjects.*'   (one command line)
#include "builtins/builtins.h"
#include "command_runner.h"
#include "effects/core/effect_registry.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/elipse_object.h"
#include "foundation/fill/fill_style.h"
#include "imagefx/blur_effect.h"
#include "imagefx/colour_effects.h"
#include "imagefx/emboss_effect.h"
#include "imagefx/light_effect.h"
#include "imagefx/mosaic_effect.h"
#include "png_file.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Frames run from 0 to 2, which the frame ranges passed to the renderer further down repeat as
// text.
constexpr int kWidth = 160, kHeight = 96, kFrames = 3;

// The effect's key at the first and at the last frame.
using KeySetter = std::function<void(CImageEffect&, int frame)>;

// One figure of a project. The setter in keys casts to a concrete effect class, so effectId must
// name that same class.
struct CFigurePlan {
    int effectId;
    CFPoint at;
    KeySetter keys;
};

struct CProjectPlan {
    const char* name;
    std::vector<CFigurePlan> figures;
};

// Wraps a typed setter so that plans for different effects fit in one list. The static_cast is
// unchecked: the caller must pair TEffect with the matching effect id.
template <class TEffect> KeySetter Keys(std::function<void(TEffect&, int)> set) {
    return [set](CImageEffect& effect, int frame) { set(static_cast<TEffect&>(effect), frame); };
}

// Two contrasting colours at an angle give the effects varying pixels to work on; in a flat fill,
// blurring or mosaic would change nothing away from the outline.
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

// Turns a plan into a figure with two recorded keys. The effect has to be set before the loop,
// which writes the plan's values into the figure's own effect and then records them at that frame.
std::unique_ptr<CGraph> EffectFigure(const CFigurePlan& plan) {
    auto figure = std::make_unique<CElipseObject>();
    const RECT rect{0, 0, 60, 40};
    figure->RebuildPath(&rect);
    figure->decorations->decorations.push_back(GradientFace());
    figure->SetSpan(0, kFrames);
    figure->SetPosition(plan.at);
    figure->SetImageEffect(CreateImageEffect(plan.effectId), nullptr);
    for (int frame : {0, kFrames - 1}) {
        plan.keys(*figure->GetImageEffect(), frame);
        figure->ApplyKeys(frame, KeyMode::Record);
    }
    // The loop leaves the effect holding the last frame's values; evaluating at frame 0 brings
    // back the first key's before the figure joins the scene.
    figure->ApplyKeys(0, KeyMode::Evaluate);
    return figure;
}

// Three columns 52 pixels apart and two rows 48 apart, on the 160 by 96 canvas.
const CFPoint kSlots[] = {{2, 4}, {54, 4}, {106, 4}, {2, 52}, {54, 52}, {106, 52}};

// The setters are called with frame 0 or kFrames - 1, so "f ?" picks the last key's value when f
// is not 0 and the first key's otherwise.
std::vector<CProjectPlan> Plans() {
    return {
        {"colour_effects",
         {{kGrayEffectId, kSlots[0],
           Keys<CGrayEffect>([](CGrayEffect& e, int f) { e.Key().value = f ? 100.0f : 20.0f; })},
          {kBrightContrastEffectId, kSlots[1], Keys<CBrightContrastEffect>([](auto& e, int f) {
               // The same at both keys, so contrast alone animates this figure.
               e.Key().light = 20;
               e.Key().contrast = f ? 80.0f : -50.0f;
           })},
          {kColorChangeEffectId, kSlots[2],
           Keys<CColorChangeEffect>([](auto& e, int f) { e.Key().hue = f ? 180.0f : 30.0f; })},
          {kNoiseEffectId, kSlots[3],
           Keys<CNoiseEffect>([](auto& e, int f) { e.Key().value = f ? 60.0f : 30.0f; })},
          {kFlareEffectId, kSlots[4], Keys<CFlareEffect>([](auto& e, int f) {
               e.colour = 0xFFFFF080;
               e.Key().value = f ? 100.0f : 40.0f;
           })}}},
        {"blur_mosaic",
         {{kBlurEffectId, kSlots[0], Keys<CBlurEffect>([](auto& e, int f) {
               e.direction = 30;
               e.Key().value = f ? 12.0f : 2.0f;
           })},
          {kMosaicEffectId, kSlots[1],
           Keys<CMosaicEffect>([](auto& e, int f) { e.Key().value = f ? 60.0f : 30.0f; })}}},
        {"emboss", {{kEmbossEffectId, kSlots[0], Keys<CEmbossEffect>([](auto& e, int f) {
                         // Set on the effect itself and not through Key(), so it stays constant
                         // over the run. The same holds for the styles, directions and frequencies
                         // in these plans.
                         e.relief.depth = 3;
                         e.Key().value = f ? 100.0f : 30.0f;
                     })}}},
        {"light",
         {{kLightEffectId, kSlots[0], Keys<CLightEffect>([](auto& e, int f) {
               e.style = kLightLeftToRight;
               e.Key().width = 40;
               e.Key().position = f ? 100.0f : 0.0f;
           })},
          {kLightEffectId, kSlots[1], Keys<CLightEffect>([](auto& e, int f) {
               e.style = kLightLeftBottomToRightTop;
               e.frequency = 2;
               e.Key().colour = 0xFFFFD040;
               e.Key().position = f ? 80.0f : 20.0f;
           })}}},
    };
}

// Fills the scene from a plan, starting from a cleared project. The result is saved and compared
// byte for byte, so any setting changed here makes the stored projects out of date.
void BuildProject(CSceneManager& scene, const CProjectPlan& plan) {
    scene.ClearProject();
    scene.SetCanvasSize(POINT{kWidth, kHeight});
    CProjectSettings& settings = scene.GetProjectSettings();
    // The colour is above the largest int32_t, so the cast stores the same 32 bits as a negative
    // number.
    settings[ProjectWord::FillColor] = int32_t(0xFF203040u);
    settings[ProjectWord::OutputWidth] = kWidth;
    settings[ProjectWord::OutputHeight] = kHeight;
    scene.SetFrameRange(0, kFrames);
    for (const CFigurePlan& figure : plan.figures)
        scene.AddObject(EffectFigure(figure));
    scene.SetCurrentFrame(0, true);
    scene.SetModified(0);
}

// Points into the source tree, not the temporary home, so an update run rewrites the stored files
// themselves. The macro must expand to a string literal for the two literals to join.
std::string StoredProject(const std::string& name) {
    return QUORVANE_TEST_SOURCE_DIR "/projects/" + name + ".QRV";
}

// A frame as libpng reads it.
std::vector<uint8_t> ReadFrame(const std::string& path) {
    // A function that returns a value cannot use ASSERT, so a failed read is recorded as a test
    // failure and the caller carries on with whatever was read.
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    EXPECT_TRUE(ReadRgbaPng(path, rgba, width, height)) << path;
    EXPECT_EQ(width, kWidth) << path;
    EXPECT_EQ(height, kHeight) << path;
    return rgba;
}

class ImageFxProjects : public ::testing::TestWithParam<CProjectPlan> {
protected:
    // Runs before each test body, and so before the bodies create effects by id or open a project.
    // The plans themselves are built earlier and hold just ids and setters.
    void SetUp() override { RegisterBuiltins(); }

    CCommandResult Render(const std::string& project, const std::string& out,
                          const std::string& frames) {
        // The output names carry a folder such as run/ or alone/, which is created here before the
        // renderer is started.
        fs::create_directories(fs::path(home.Path() + "/" + out).parent_path());
        return RunCommand(
            {QUORVANE_RENDER_BIN, project, "-o", home.Path() + "/" + out, "--frames", frames},
            home.Path());
    }

    CTempHome home;
    CSceneManager scene{SceneSettingsFiles::Ignore};
};

// Checks the stored project in two ways: its bytes must equal a fresh save of the plan, and
// opening it must give back the effects and their keys.
TEST_P(ImageFxProjects, StoredProjectIsTheOneTheCodeBuilds) {
    const CProjectPlan& plan = GetParam();
    BuildProject(scene, plan);
    const std::string built = home.Path() + "/" + plan.name + ".QRV";
    ASSERT_TRUE(scene.SaveFile(built));
    const std::string stored = StoredProject(plan.name);
    // The variable just has to exist; its value is not looked at. After the copy the comparison
    // below compares the new file with its own source.
    if (std::getenv("QUORVANE_UPDATE_GOLDEN")) {
        fs::create_directories(fs::path(stored).parent_path());
        fs::copy_file(built, stored, fs::copy_options::overwrite_existing);
    }
    // Comparing bytes also covers what the key comparison further down leaves out, such as styles
    // and colours set outside the key.
    EXPECT_EQ(ReadFileBytes(stored), ReadFileBytes(built))
        << stored << " is out of date: see the top of " << __FILE__;

    // It opens with every figure's effect and keys.
    CSceneManager opened{SceneSettingsFiles::Ignore};
    ASSERT_TRUE(opened.OpenFile(stored, RECT{0, 0, 0, 0}));
    // Stops the test on a wrong count, since the loop below indexes the opened figures by the
    // plan's positions.
    ASSERT_EQ(opened.GetObjectCount(), int(plan.figures.size()));
    for (size_t i = 0; i < plan.figures.size(); ++i) {
        CGraph* figure = opened.GetObjectAt(int(i));
        EXPECT_EQ(figure->GetImageEffect()->GetId(), plan.figures[i].effectId);
        for (int frame : {0, kFrames - 1}) {
            figure->ApplyKeys(frame, KeyMode::Evaluate);
            // A new effect given the plan's values for this frame serves as the reference.
            // Evaluating at the two recorded frames should return those keys exactly, with no
            // interpolation between them.
            const std::unique_ptr<CImageEffect> expected =
                CreateImageEffect(plan.figures[i].effectId);
            plan.figures[i].keys(*expected, frame);
            EXPECT_TRUE(figure->GetImageEffect()->GetParamKey()->IsEqual(*expected->GetParamKey()))
                << plan.name << " figure " << i << " frame " << frame;
        }
    }
}

// Renders the stored file, not a freshly built scene, through the separate render program. Frame 2
// is rendered once after frames 0 and 1 and once by itself, so state carried over from earlier
// frames would show as a difference.
TEST_P(ImageFxProjects, RendersHeadlessTheSameAloneAsInARunWithTheEffectsAnimated) {
    const CProjectPlan& plan = GetParam();
    const std::string stored = StoredProject(plan.name);
    const CCommandResult run = Render(stored, "run/f_%d.png", "0-2");
    // Without a successful run there are no frames to read, so the test stops here and shows the
    // renderer's error text.
    ASSERT_EQ(run.status, 0) << run.err;
    const CCommandResult alone = Render(stored, "alone/f_%d.png", "2-2");
    ASSERT_EQ(alone.status, 0) << alone.err;
    // Frames are compared as decoded pixels, so differences in how the PNG files are written do
    // not matter.
    const std::vector<uint8_t> last = ReadFrame(home.Path() + "/run/f_2.png");
    EXPECT_EQ(last, ReadFrame(home.Path() + "/alone/f_2.png"))
        << "frame 2 alone differs from frame 2 of the run";
    // The figures move nowhere: only their effects' keys change the frame.
    EXPECT_NE(last, ReadFrame(home.Path() + "/run/f_0.png"))
        << "the effects show and their keys animate them";
}

// The plan names become test name suffixes, which may hold only letters, digits and underscores,
// and they name the stored files too.
INSTANTIATE_TEST_SUITE_P(Families, ImageFxProjects, ::testing::ValuesIn(Plans()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
