// Figures carrying each 3-D form effect, keyed over their phases: stored in
// a project and read back byte for byte, rendered as frames by the frame
// renderer and by quorvane-render alike, the same after a reload and
// whatever the canvas window's size.
#include "builtins/builtins.h"
#include "command_runner.h"
#include "effect_projects.h"
#include "effects/core/effect_keys.h"
#include "effects/core/effect_registry.h"
#include "effects/special/tile.h"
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

constexpr int kIds[] = {5, 10, 15, 30, 200, 203, 302, 303, 1001, 10000};
constexpr int kCanvasWidth = 192;
constexpr int kCanvasHeight = 96;

CFPoint Place(int n) {
    return CFPoint(float(20 + 38 * (n % 5)), float(24 + 48 * (n / 5)));
}

bool SamePixels(const CArgbImage& a, const CArgbImage& b) {
    return a.PixelCount() == b.PixelCount() &&
           std::equal(a.Pixels(), a.Pixels() + a.PixelCount(), b.Pixels());
}

class Effects3DProject : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterBuiltins();
        scene.SetCanvasSize(POINT{kCanvasWidth, kCanvasHeight});
    }

    // A white star per effect, the effect keyed over in, stay and out.
    void AddFigures(CSceneManager& into) {
        int n = 0;
        for (int id : kIds) {
            std::unique_ptr<CFormEffect> effect = CreateFormEffect(id);
            if (auto* transition = dynamic_cast<CTileTransitionEffect*>(effect.get()))
                transition->SetImagePath(home.Path() + "/none.png");
            AddEffectStar(into, std::move(effect), Place(n++));
        }
    }

    CTempHome home;
    CCapturingReportSink reports;
    CSceneManager scene{SceneSettingsFiles::Ignore};
};

} // namespace

TEST_F(Effects3DProject, EveryEffectRoundTripsByteForByte) {
    AddFigures(scene);
    scene.SetCurrentFrame(5, false);
    ExpectEffectProjectRoundTrip(SavedProject(scene), kIds);
}

TEST_F(Effects3DProject, FramesAreTheSameAloneAfterAReloadAndForAnyWindow) {
    if (!scene.AttachWindow(nullptr, kCanvasWidth, kCanvasHeight))
        GTEST_SKIP() << "no off-screen OpenGL context";
    AddFigures(scene);
    const std::string project = home.Path() + "/effects.qrv";
    ASSERT_TRUE(scene.SaveFile(project));

    const int frames[] = {0, 5, 20, 33, 38};
    std::vector<CArgbImage> forward;
    for (int frame : frames) {
        forward.emplace_back(RECT{0, 0, kCanvasWidth, kCanvasHeight});
        ASSERT_TRUE(scene.GetFrameRenderer()->RenderFrame(frame, forward.back())) << frame;
    }
    // During the stay each figure shows something at its place, but for
    // Explode, scattered furthest then, and Scroll With Rotate 3D, whose
    // picture has scrolled through its window by then.
    const CArgbImage& stay = forward[2];
    for (int n = 0; n < int(std::size(kIds)); ++n) {
        if (kIds[n] == 203 || kIds[n] == 30)
            continue;
        const CFPoint p = Place(n);
        bool drawn = false;
        for (int dy = -12; dy <= 12 && !drawn; ++dy)
            for (int dx = -12; dx <= 12 && !drawn; ++dx)
                drawn = stay.Row(int(p.y) + dy)[int(p.x) + dx] != stay.Row(0)[0];
        EXPECT_TRUE(drawn) << kIds[n];
    }

    // Reloaded into a scene whose canvas window has another size, in
    // another order: the same pixels.
    CSceneManager reloaded(SceneSettingsFiles::Ignore);
    ASSERT_TRUE(reloaded.AttachWindow(nullptr, 300, 220));
    ASSERT_TRUE(reloaded.OpenFile(project, RECT{0, 0, 0, 0}));
    for (int i = int(std::size(frames)) - 1; i >= 0; --i) {
        CArgbImage again(RECT{0, 0, kCanvasWidth, kCanvasHeight});
        ASSERT_TRUE(reloaded.GetFrameRenderer()->RenderFrame(frames[i], again));
        EXPECT_TRUE(SamePixels(again, forward[size_t(i)])) << "frame " << frames[i];
    }
}

// The headless renderer draws the effects as the frame renderer does here.
TEST_F(Effects3DProject, TheHeadlessRendererDrawsTheSameFrame) {
    if (!scene.AttachWindow(nullptr, kCanvasWidth, kCanvasHeight))
        GTEST_SKIP() << "no off-screen OpenGL context";
    AddFigures(scene);
    const std::string project = home.Path() + "/effects.qrv";
    ASSERT_TRUE(scene.SaveFile(project));
    CArgbImage here(RECT{0, 0, kCanvasWidth, kCanvasHeight});
    ASSERT_TRUE(scene.GetFrameRenderer()->RenderFrame(6, here));

    const CCommandResult run = RunCommand(
        {QUORVANE_RENDER_BIN, project, "-o", home.Path() + "/f_%d.png", "--frames", "6-6"});
    // The Tile Transition's picture is missing on purpose: status 3.
    ASSERT_TRUE(run.status == 0 || run.status == 3) << run.err;
    CImageFileReader reader;
    ASSERT_EQ(reader.Open(home.Path() + "/f_6.png"), 1) << reader.GetError();
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(reader.GetInfo(x, y, w, h), 1);
    ASSERT_EQ(w, kCanvasWidth);
    ASSERT_EQ(h, kCanvasHeight);
    CArgbImage there(RECT{0, 0, w, h});
    ASSERT_EQ(reader.ReadPixels(there.Pixels(), w, h), 1);
    EXPECT_TRUE(SamePixels(here, there));
}
