// The water effects, Lens Form, Illusion and PathForm drawn off screen: each
// at the middle of its range against a stored picture checked by eye once,
// and as figures of a project, stored byte for byte, rendered alike twice,
// frame by frame alone as in a run, and by the headless renderer.
#include "builtins/builtins.h"
#include "command_runner.h"
#include "effect_pictures.h"
#include "effect_projects.h"
#include "effects/core/effect_registry.h"
#include "effects/illusion_effect.h"
#include "effects/lens_form.h"
#include "effects/path_form.h"
#include "effects/sfx/water_effects.h"
#include "form_effect_pictures_fixture.h"
#include "foundation/gl/frame_request.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/gl/gl_texture.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/raster/argb_image.h"
#include "golden_image.h"
#include "scene/frame_renderer.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class WaterLensPathPictures : public CFormEffectPicturesTest {};

// Each effect set up at the middle of its range.
std::unique_ptr<CFormEffect> AtMidpoint(int id) {
    std::unique_ptr<CFormEffect> effect = CreateFormEffect(id);
    // Done before the branches below, so what a branch sets afterwards, such as the path's
    // position, stands.
    SetKeyMidpoint(*effect->GetParamKey());
    if (auto* lens = dynamic_cast<CLensFormEffect*>(effect.get())) {
        CLensTracker enlarge, shrink;
        // The enlarging lens covers x 36 to 68 and the shrinking one 66 to 94, so they overlap in
        // a strip two pixels wide and the picture also shows how two lenses meet.
        enlarge.rect.SetRect(36, 44, 68, 76);
        shrink.rect.SetRect(66, 52, 94, 84);
        shrink.mode = kLensShrink;
        lens->lenses.lenses = {enlarge, shrink};
    } else if (auto* illusion = dynamic_cast<CIllusionEffect*>(effect.get())) {
        illusion->trailAlpha = 100;
        illusion->SetAnchor(CFPoint(1, 1));
    } else if (auto* path = dynamic_cast<CPathFormEffect*>(effect.get())) {
        // An arch twice as long as the picture, half of it covered.
        path->SetRect(kFormPictureRect);
        // The arch is one cubic curve, symmetric about x = 64. Halfway along, its height is (100 -
        // 30 - 30 + 100) / 8 = 17.5, so the top is at (64, 17.5). The outer handles sit on their
        // anchors, as nothing continues beyond the two ends.
        CBezierNode a{}, b{};
        a.anchor = CFPoint(20, 100);
        a.inHandle = a.anchor;
        a.outHandle = CFPoint(30, -10);
        b.anchor = CFPoint(108, 100);
        b.inHandle = CFPoint(98, -10);
        b.outHandle = b.anchor;
        path->Key().nodes = {a, b};
        path->Key().position = 50;
    }
    return effect;
}

} // namespace

TEST_F(WaterLensPathPictures, EachEffectAtItsMidpoint) {
    struct Case {
        int id;
        const char* golden;
    };
    const Case cases[] = {
        {3, "water_wobble_5"}, {7, "water_wave_5"},   {6, "circle_water_wave_5"},
        {4, "lens_form_two"},  {1000, "illusion_50"}, {20000, "path_form_arch_50"},
    };
    for (const Case& c : cases) {
        // A new effect for every case, so nothing set up for one picture reaches the next.
        std::unique_ptr<CFormEffect> effect = AtMidpoint(c.id);
        const CArgbImage frame = Draw(*effect);
        EXPECT_TRUE(MatchesGolden(c.golden, frame,
                                  {.channel = 2, .neighbourhood = 1, .differingShare = 0.002}))
            << c.golden;
        // The effect leaves the GL state as the frame set it.
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING)) << c.golden;
        // GL state outlives the effect that changed it, so a flag left on here would alter the
        // drawing of whatever comes next.
        EXPECT_FALSE(glIsEnabled(GL_NORMALIZE)) << c.golden;
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST)) << c.golden;
    }
}

TEST_F(WaterLensPathPictures, StrengthZeroDrawsThePictureUndistorted) {
    // The reference is drawn through the same fixture with no effect, so only the distortion can
    // make a difference.
    auto plain = CreateFormEffect(kNoEffectId);
    const CArgbImage expected = Draw(*plain);
    for (int id : {3, 7}) {
        std::unique_ptr<CFormEffect> effect = CreateFormEffect(id);
        // Both ids must create a CWaterWobbleEffect or a class derived from it; the cast to a
        // reference throws otherwise and the test fails.
        dynamic_cast<CWaterWobbleEffect&>(*effect).wave.wave.strength = 0;
        const CArgbImage frame = Draw(*effect);
        // Counts whole pixels, however small the difference in each, and up to 40 of them may
        // differ.
        int differing = 0;
        for (size_t i = 0; i < frame.PixelCount(); ++i)
            differing += frame.Pixels()[i] != expected.Pixels()[i];
        EXPECT_LE(differing, 40) << id;
    }
}

namespace {

// The order decides where AddFigures places each figure, and the round trip check is given the
// same list.
constexpr int kIds[] = {3, 7, 6, 4, 1000, 20000};

class WaterLensPathProject : public ::testing::Test {
protected:
    // Runs before each test body, since AddFigures creates its effects by id and needs them
    // registered.
    void SetUp() override { RegisterBuiltins(); }

    void AddFigures() {
        int n = 0;
        for (int id : kIds) {
            std::unique_ptr<CFormEffect> effect = CreateFormEffect(id);
            // Three figures to a row: n = 4 is column 1 of row 1, at (56, 80). The last one is at
            // (92, 80), so all six positions fall inside the 112 pixel canvas.
            const CFPoint at(float(20 + 36 * (n % 3)), float(30 + 50 * (n / 3)));
            if (auto* lens = dynamic_cast<CLensFormEffect*>(effect.get())) {
                CLensTracker over;
                // A 20 pixel square whose middle is 2 pixels up and left of the figure's position,
                // so the lens does not sit symmetrically on it.
                over.rect.SetRect(at.x - 12, at.y - 12, at.x + 8, at.y + 8);
                lens->lenses.lenses = {over};
            }
            // The effect is moved away here, so anything to be set on it has to be set before this
            // call.
            AddEffectStar(scene, std::move(effect), at);
            ++n;
        }
    }

    // Declared before the scene, so the home exists when the scene is built and is removed only
    // after the scene is gone.
    CTempHome home;
    CSceneManager scene{SceneSettingsFiles::Ignore};
};

} // namespace

// A figure never drawn stores its grid over the default rectangle, which
// loading maps onto the picture's: the project as loaded stores back to
// the very bytes it was read from.
TEST_F(WaterLensPathProject, EveryEffectRoundTripsByteForByte) {
    AddFigures();
    scene.SetCurrentFrame(5, false);
    const std::vector<uint8_t> first = SavedProject(scene);
    // A second manager does the loading, so nothing still held by the first scene can hide a value
    // missing from the stream.
    CSceneManager loaded(SceneSettingsFiles::Ignore);
    CMemFile file(first.data(), first.size());
    CArchive ar(&file, CArchive::load);
    std::string error;
    ASSERT_TRUE(loaded.SerializeProject(ar, error)) << error;
    ExpectEffectProjectRoundTrip(SavedProject(loaded), kIds);
}

TEST_F(WaterLensPathProject, FramesAloneEqualTheSameFramesInARun) {
    scene.SetCanvasSize(POINT{112, 112});
    if (!scene.AttachWindow(nullptr, 112, 112))
        GTEST_SKIP() << "no off-screen OpenGL context";
    AddFigures();
    CFrameRenderer* renderer = scene.GetFrameRenderer();
    const int frames[] = {0, 5, 20, 38};
    std::vector<CArgbImage> run;
    for (int frame : frames) {
        // The reference from back() is used before the next image is added, so a vector that moves
        // its images while growing does no harm.
        run.emplace_back(RECT{0, 0, 112, 112});
        ASSERT_TRUE(renderer->RenderFrame(frame, run.back())) << frame;
    }
    // Backwards, each frame alone after another: the same pictures.
    for (int i = int(std::size(frames)) - 1; i >= 0; --i) {
        CArgbImage alone(RECT{0, 0, 112, 112});
        ASSERT_TRUE(renderer->RenderFrame(frames[i], alone));
        EXPECT_TRUE(std::equal(alone.Pixels(), alone.Pixels() + alone.PixelCount(),
                               run[size_t(i)].Pixels()))
            << "frame " << frames[i];
    }
}

TEST_F(WaterLensPathProject, TheHeadlessRendererDrawsTheSameFrame) {
    scene.SetCanvasSize(POINT{112, 112});
    if (!scene.AttachWindow(nullptr, 112, 112))
        GTEST_SKIP() << "no off-screen OpenGL context";
    AddFigures();
    const std::string project = home.Path() + "/water.qrv";
    // Saved before the loop, as the renderer below is a separate program and knows the scene only
    // through this file.
    ASSERT_TRUE(scene.SaveFile(project));
    for (int frame : {5, 20}) {
        CArgbImage here(RECT{0, 0, 112, 112});
        ASSERT_TRUE(scene.GetFrameRenderer()->RenderFrame(frame, here));
        const std::string index = std::to_string(frame);
        // The range "5-5" asks for a single frame, and the frame number replaces %d, so the
        // picture is read back from f_5.png.
        const CCommandResult run =
            RunCommand({QUORVANE_RENDER_BIN, project, "-o", home.Path() + "/f_%d.png", "--frames",
                        index + "-" + index, "--size", "112x112"});
        ASSERT_EQ(run.status, 0) << run.err;
        CImageFileReader reader;
        ASSERT_EQ(reader.Open(home.Path() + "/f_" + index + ".png"), 1) << reader.GetError();
        int x = 0, y = 0, w = 0, h = 0;
        ASSERT_EQ(reader.GetInfo(x, y, w, h), 1);
        // The size is settled before the pixels are compared: the loop below counts by the first
        // image and would run past the end of a smaller second one.
        ASSERT_EQ(w, 112);
        ASSERT_EQ(h, 112);
        CArgbImage there(RECT{0, 0, w, h});
        ASSERT_EQ(reader.ReadPixels(there.Pixels(), w, h), 1);
        // No pixel may differ, which PNG allows because it stores pixels without loss.
        int differing = 0;
        for (size_t i = 0; i < here.PixelCount(); ++i)
            differing += here.Pixels()[i] != there.Pixels()[i];
        EXPECT_EQ(differing, 0) << "frame " << frame;
    }
}
