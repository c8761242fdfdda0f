// A Spray Light figure rendered by quorvane-render while its rays grow in:
// frames rendered alone equal the same frames of a full run and of a
// second run, and the rays animate.
#include "builtins/builtins.h"
#include "command_runner.h"
#include "effects/core/effect_keys.h"
#include "effects/core/effect_registry.h"
#include "effects/special/spray_light.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/elipse_object.h"
#include "png_file.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 80, kHeight = 64, kFrames = 24;

class SprayLightRender : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltins(); }

    std::string Project() {
        CSceneManager scene{SceneSettingsFiles::Ignore};
        scene.ClearProject();
        scene.SetCanvasSize(POINT{kWidth, kHeight});
        CProjectSettings& settings = scene.GetProjectSettings();
        // 0xFF102030 is above INT32_MAX; the cast keeps its 32 bits while giving the setting a
        // signed value.
        settings[ProjectWord::FillColor] = int32_t(0xFF102030u);
        settings[ProjectWord::OutputWidth] = kWidth;
        settings[ProjectWord::OutputHeight] = kHeight;
        scene.SetFrameRange(0, kFrames);
        auto figure = std::make_unique<CElipseObject>();
        const RECT rect{0, 0, 30, 20};
        figure->RebuildPath(&rect);
        auto face = std::make_unique<CFaceAdron>();
        face->fill.kind = 0;
        face->fill.colour = 0xFFE0C040;
        figure->decorations->decorations.push_back(std::move(face));
        figure->SetSpan(2, kFrames);
        // Rays grow over frames 2..14, stay, and go over 18..22.
        const CEffectTiming timing{12, 4, 4};
        figure->SetFormEffect(CreateFormEffect(kSprayLightEffectId), &timing);
        // The downcast holds because the effect set just above was created from
        // kSprayLightEffectId. The reference reaches the figure's own effect, so the two values
        // below need no second SetFormEffect.
        auto& effect = static_cast<CSprayLightEffect&>(*figure->GetFormEffect());
        effect.lightColour = 0x90FFFFA0u;
        effect.maxLength = 120;
        figure->SetPosition(CFPoint(40, 32));
        // Record mode takes the live values, so the effect's fields and the position have to be
        // set before this call. Frame 2 is where the span starts.
        figure->ApplyKeys(2, KeyMode::Record);
        scene.AddObject(std::move(figure));
        scene.SetCurrentFrame(0, true);
        const std::string path = home.Path() + "/spray.QRV";
        // EXPECT, not ASSERT: a fatal gtest assertion returns without a value, which does not
        // compile in a function returning a string. The path is returned even when saving failed.
        EXPECT_TRUE(scene.SaveFile(path));
        return path;
    }

    // Writes the given inclusive frame range as f_<frame>.png into a directory of its own under
    // home, so runs cannot overwrite one another's files. A failed ASSERT here leaves this helper
    // but not the calling test.
    void Render(const std::string& project, const std::string& out, const std::string& frames) {
        fs::create_directories(home.Path() + "/" + out);
        const CCommandResult result =
            RunCommand({QUORVANE_RENDER_BIN, project, "-o", home.Path() + "/" + out + "/f_%d.png",
                        "--frames", frames},
                       home.Path());
        ASSERT_EQ(result.status, 0) << result.err;
    }

    std::vector<uint8_t> Frame(const std::string& out, int frame) {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        const std::string path = home.Path() + "/" + out + "/f_" + std::to_string(frame) + ".png";
        EXPECT_TRUE(ReadRgbaPng(path, rgba, width, height)) << path;
        return rgba;
    }

    CTempHome home;
};

TEST_F(SprayLightRender, FramesAloneEqualAFullRunAndASecondRun) {
    const std::string project = Project();
    // The three runs start at frames 0, 8 and 9, so a frame whose picture depended on the frames
    // rendered before it would differ between them.
    Render(project, "run", "0-16");
    Render(project, "alone", "8-10");
    Render(project, "again", "9-10");
    for (int frame = 8; frame <= 10; ++frame) {
        const std::vector<uint8_t> run = Frame("run", frame);
        // Without this, frames that could not be read in either run would compare as two equal
        // empty vectors.
        ASSERT_FALSE(run.empty());
        EXPECT_EQ(Frame("alone", frame), run) << "frame " << frame << " alone";
        if (frame >= 9) {
            EXPECT_EQ(Frame("again", frame), run) << "frame " << frame << " in a second run";
        }
    }
    // Frames 8 and 10 both lie inside the growth over 2..14, so a picture that stood still there
    // would fail here even if the runs agreed.
    EXPECT_NE(Frame("run", 8), Frame("run", 10)) << "the rays grow";
    EXPECT_NE(Frame("run", 2), Frame("run", 14));
}

} // namespace
