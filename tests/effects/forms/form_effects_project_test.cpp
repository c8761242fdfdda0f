// Figures carrying each 2-D form effect, keyed over their phases: stored
// in a project and read back byte for byte, and rendered as frames.
#include "builtins/builtins.h"
#include "command_runner.h"
#include "effect_projects.h"
#include "effects/core/effect_keys.h"
#include "effects/core/effect_registry.h"
#include "effects/fly_effect.h"
#include "effects/skew_effect.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/star_object.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/raster/argb_image.h"
#include "scene/frame_renderer.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int kIds[] = {3008, 20, 204, 3007, 3010, 1200, 1201, 3009, 36};

class FormEffectProject : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltins(); }

    // A white star per effect, the effect keyed over in, stay and out.
    void AddFigures() {
        int n = 0;
        for (int id : kIds) {
            std::unique_ptr<CFormEffect> effect = CreateFormEffect(id);
            if (auto* fly = dynamic_cast<CFlyEffect*>(effect.get()))
                fly->direction = kFlyCentreToAround;
            AddEffectStar(scene, std::move(effect),
                          CFPoint(float(20 + 36 * (n % 3)), float(20 + 36 * (n / 3))));
            ++n;
        }
    }

    CTempHome home;
    CSceneManager scene{SceneSettingsFiles::Ignore};
};

} // namespace

TEST_F(FormEffectProject, EveryEffectRoundTripsByteForByte) {
    AddFigures();
    scene.SetCurrentFrame(5, false);
    ExpectEffectProjectRoundTrip(SavedProject(scene), kIds);
}

TEST_F(FormEffectProject, FramesRenderEveryEffectThroughThePhases) {
    scene.SetCanvasSize(POINT{112, 112});
    if (!scene.AttachWindow(nullptr, 112, 112))
        GTEST_SKIP() << "no off-screen OpenGL context";
    AddFigures();
    CFrameRenderer* renderer = scene.GetFrameRenderer();
    CArgbImage picture(RECT{0, 0, 112, 112});
    // Entering (picture away or deformed), standing whole, and leaving.
    for (int frame : {0, 5, 20, 38}) {
        ASSERT_TRUE(renderer->RenderFrame(frame, picture)) << frame;
        const CArgbImage again = picture;
        ASSERT_TRUE(renderer->RenderFrame(frame, picture)) << frame;
        EXPECT_TRUE(
            std::equal(picture.Pixels(), picture.Pixels() + picture.PixelCount(), again.Pixels()))
            << "frame " << frame << " renders the same twice";
    }
    // During the stay every star stands whole, white at its centre, but for
    // the two circle members, which stay rolled into their rings.
    ASSERT_TRUE(renderer->RenderFrame(20, picture));
    const uint32_t background = picture.Row(0)[0];
    for (int n = 0; n < int(std::size(kIds)); ++n) {
        if (kIds[n] == 3007 || kIds[n] == 3010)
            continue;
        const uint32_t centre = picture.Row(20 + 36 * (n / 3))[20 + 36 * (n % 3)];
        EXPECT_NE(centre, background) << kIds[n];
        EXPECT_EQ(centre & 0xFFFFFFu, 0xFFFFFFu) << kIds[n];
    }
}

// The headless renderer draws the effects as the frame renderer does here.
TEST_F(FormEffectProject, TheHeadlessRendererDrawsTheSameFrame) {
    scene.SetCanvasSize(POINT{112, 112});
    if (!scene.AttachWindow(nullptr, 112, 112))
        GTEST_SKIP() << "no off-screen OpenGL context";
    AddFigures();
    const std::string project = home.Path() + "/effects.qrv";
    ASSERT_TRUE(scene.SaveFile(project));
    CArgbImage here(RECT{0, 0, 112, 112});
    ASSERT_TRUE(scene.GetFrameRenderer()->RenderFrame(5, here));

    const CCommandResult run =
        RunCommand({QUORVANE_RENDER_BIN, project, "-o", home.Path() + "/f_%d.png", "--frames",
                    "5-5", "--size", "112x112"});
    ASSERT_EQ(run.status, 0) << run.err;
    CImageFileReader reader;
    ASSERT_EQ(reader.Open(home.Path() + "/f_5.png"), 1) << reader.GetError();
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(reader.GetInfo(x, y, w, h), 1);
    ASSERT_EQ(w, 112);
    ASSERT_EQ(h, 112);
    CArgbImage there(RECT{0, 0, w, h});
    ASSERT_EQ(reader.ReadPixels(there.Pixels(), w, h), 1);
    int differing = 0;
    for (size_t i = 0; i < here.PixelCount(); ++i)
        differing += here.Pixels()[i] != there.Pixels()[i];
    EXPECT_EQ(differing, 0);
}
