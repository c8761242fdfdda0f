// Frames of the scene rendered off screen into pictures, judged by their
// pixels and by what the render did to the figures and the GL state.
#include "builtins/builtins.h"
#include "effects/core/no_effect.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/star_object.h"
#include "foundation/geometry/transform.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/raster/argb_image.h"
#include "scene/frame_renderer.h"
#include "scene/sample_project.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace {

// A star that counts the texture passes that had to upload.
class CCountingStar : public CStarObject {
public:
    CCountingStar() {
        radius = 30;
        SetStarParams(0.5f, 5, 0.0f, 0.0f, 1);
        auto face = std::make_unique<CFaceAdron>();
        face->fill.SetSolidColour(0xffffffffu);
        decorations->decorations.push_back(std::move(face));
        SetSpan(0, 50);
        GetTransform().position = CFPoint(64, 48);
    }
    int UpdateTexture() override {
        if (IsTextureModified())
            ++uploads;
        return CStarObject::UpdateTexture();
    }
    int uploads = 0;
};

class FrameRender : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterBuiltins();
        scene.SetCanvasSize(POINT{128, 96});
        scene.GetProjectSettings()[ProjectWord::FillColor] = int32_t(0xff204060u);
        if (!scene.AttachWindow(nullptr, 128, 96))
            GTEST_SKIP() << "no off-screen OpenGL context";
        renderer = scene.GetFrameRenderer();
    }

    CCountingStar& AddStar() {
        auto star = std::make_unique<CCountingStar>();
        CCountingStar& ref = *star;
        scene.AddObject(std::move(star));
        return ref;
    }
    // A star keyed opaque at frame 0 and clear at frame 20.
    CCountingStar& AddFadingStar() {
        CCountingStar& star = AddStar();
        star.GetOpacity() = 1.0f;
        star.ApplyKeys(0, KeyMode::Record);
        star.GetOpacity() = 0.0f;
        star.ApplyKeys(20, KeyMode::Record);
        return star;
    }

    static bool AllPixelsAre(const CArgbImage& image, uint32_t colour) {
        return std::all_of(image.Pixels(), image.Pixels() + image.PixelCount(),
                           [colour](uint32_t p) { return p == colour; });
    }

    CTempHome home;
    CSceneManager scene{SceneSettingsFiles::Ignore};
    CFrameRenderer* renderer = nullptr;
};

} // namespace

TEST_F(FrameRender, AnEmptyProjectIsTheFillColourAtTheOutputSize) {
    scene.GetProjectSettings()[ProjectWord::OutputWidth] = 64;
    CArgbImage* picture = renderer->RenderCurrentFrame(0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->rect, (RECT{0, 0, 64, 48}));
    EXPECT_TRUE(AllPixelsAre(*picture, 0xff204060u));
    // The picture is kept while the output size stays.
    EXPECT_EQ(renderer->RenderCurrentFrame(1), picture);
}

TEST_F(FrameRender, TheReadBackIsTopDownArgb) {
    constexpr int kW = 24, kH = 10;
    CArgbImage frame(RECT{0, 0, kW, kH});
    // The frame's top four rows in one colour (frame coordinates run y
    // down), the rest left clear.
    renderer->GetRenderer()->SetupFrame(CFrameRequest::Output(kW, kH));
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glColor4ub(0x11, 0x22, 0x33, 0xff);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(kW, 0);
    glVertex2f(kW, 4);
    glVertex2f(0, 4);
    glEnd();
    ASSERT_TRUE(ReadFramePixels(frame));
    for (int y = 0; y < kH; ++y) {
        const uint32_t expected = y < 4 ? 0xff112233u : 0u;
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(frame.Row(y)[x], expected) << "pixel " << x << ", " << y;
    }
}

TEST(FrameRenderWithoutRenderer, RendersNothing) {
    CSceneManager scene(SceneSettingsFiles::Ignore);
    CFrameRenderer renderer(scene);
    CArgbImage frame(RECT{0, 0, 4, 4});
    EXPECT_FALSE(renderer.RenderFrame(0, frame));
    EXPECT_FALSE(renderer.RenderCanvas());
    EXPECT_EQ(scene.GetFrameRenderer(), nullptr);
}

TEST_F(FrameRender, TheFrameIsRenderedAtItsOwnTimeAndTheCurrentFrameStays) {
    CCountingStar& star = AddFadingStar();
    scene.SetFrameRange(0, 50);
    scene.SetCurrentFrame(5, true);
    CArgbImage picture(RECT{0, 0, 128, 96});
    ASSERT_TRUE(renderer->RenderFrame(17, picture));
    EXPECT_EQ(scene.GetCurrentFrame(), 5);
    EXPECT_NEAR(star.GetOpacity(), 3.0f / 20.0f, 1e-4);
    // The faint star still shows over the fill in the middle.
    EXPECT_NE(picture.Row(48)[64], 0xff204060u);
    EXPECT_EQ(picture.Row(0)[0], 0xff204060u);
}

TEST_F(FrameRender, AHiddenRowOrAFrameOutsideTheSpanKeepsTheFigureOut) {
    CCountingStar& star = AddStar();
    CArgbImage picture(RECT{0, 0, 128, 96});
    ASSERT_TRUE(renderer->RenderFrame(10, picture));
    EXPECT_FALSE(AllPixelsAre(picture, 0xff204060u));
    star.SetVisible(0);
    ASSERT_TRUE(renderer->RenderFrame(10, picture));
    EXPECT_TRUE(AllPixelsAre(picture, 0xff204060u));
    star.SetVisible(1);
    ASSERT_TRUE(renderer->RenderFrame(50, picture)); // the end frame is outside
    EXPECT_TRUE(AllPixelsAre(picture, 0xff204060u));
}

TEST_F(FrameRender, TexturesUploadOncePerTargetKind) {
    CCountingStar& star = AddStar();
    CArgbImage picture(RECT{0, 0, 128, 96});
    EXPECT_EQ(renderer->GetLastRenderTarget(), -1);
    ASSERT_TRUE(renderer->RenderFrame(0, picture));
    ASSERT_TRUE(renderer->RenderFrame(1, picture));
    EXPECT_EQ(star.uploads, 1);
    EXPECT_EQ(renderer->GetLastRenderTarget(), 1);
    ASSERT_TRUE(renderer->RenderCanvas());
    EXPECT_EQ(renderer->GetLastRenderTarget(), 0);
    EXPECT_EQ(star.uploads, 2);
    ASSERT_TRUE(renderer->RenderFrame(2, picture));
    EXPECT_EQ(star.uploads, 3);
}

TEST_F(FrameRender, TheQualitySetsTheMeshTolerances) {
    struct Case {
        int quality;
        float split, split2, minimum;
    };
    const Case cases[] = {{2, 0.75f, 0.15f, 0.0001f},
                          {0, 3.0f, 0.6f, 0.01f},
                          {1, 1.5f, 0.3f, 0.005f},
                          {7, 2.0f, 0.3f, 0.0002f}}; // any other: the defaults
    for (const Case& c : cases) {
        scene.SetQuality(c.quality);
        for (const CFrameRequest& request :
             {renderer->OutputRequest(0, 16, 12), renderer->CanvasRequest()}) {
            EXPECT_FLOAT_EQ(request.tolerances.split, c.split) << c.quality;
            EXPECT_FLOAT_EQ(request.tolerances.split2, c.split2) << c.quality;
            EXPECT_FLOAT_EQ(request.tolerances.minimum, c.minimum) << c.quality;
        }
    }
}

// What the form effect is handed to draw with: the request of the frame
// being rendered, whatever the scene's current frame.
TEST_F(FrameRender, EffectsDrawTheFrameTheyAreAskedFor) {
    class CRecordingEffect : public CNoFormEffect {
    public:
        void Render(int alpha, const CFrameRequest& frame) override {
            drawn.push_back(frame);
            CNoFormEffect::Render(alpha, frame);
        }
        std::vector<CFrameRequest> drawn;
    };
    CCountingStar& star = AddStar();
    auto effect = std::make_unique<CRecordingEffect>();
    CRecordingEffect& recorded = *effect;
    star.SetFormEffect(std::move(effect), nullptr);
    scene.SetFrameRange(0, 50);
    scene.SetCurrentFrame(3, false);
    GetViewTransform().SetZoom(1.5f);

    CArgbImage picture(RECT{0, 0, 256, 192});
    ASSERT_TRUE(renderer->RenderFrame(17, picture));
    ASSERT_TRUE(renderer->RenderCanvas());
    GetViewTransform().SetZoom(1.0f);
    ASSERT_EQ(recorded.drawn.size(), 2u);
    const CFrameRequest& output = recorded.drawn[0];
    EXPECT_EQ(output.frame, 17);
    EXPECT_TRUE(output.IsOutput());
    EXPECT_FLOAT_EQ(output.scale, 2.0f);
    EXPECT_EQ(output.Units().x, 128);
    EXPECT_EQ(output.view.GetZoom(), 1.0f); // no view on output
    EXPECT_EQ(output.background, 0xff204060u);
    const CFrameRequest& canvas = recorded.drawn[1];
    EXPECT_EQ(canvas.frame, 3);
    EXPECT_FALSE(canvas.IsOutput());
    EXPECT_EQ(canvas.view.GetZoom(), 1.5f);
    EXPECT_EQ(scene.GetCurrentFrame(), 3);
}

// Playback prepares the figures once, moves the current frame with every
// step and forgets the preparation at the end.
TEST_F(FrameRender, PlaybackPreparesOnceAndStepsTheCurrentFrame) {
    CCountingStar& star = AddFadingStar();
    CCountingStar& hidden = AddStar();
    hidden.SetVisible(0);
    scene.SetFrameRange(0, 50);
    renderer->BeginPlayback(0);
    EXPECT_TRUE(scene.IsPlaying());
    EXPECT_TRUE(star.IsPrepared());
    EXPECT_EQ(star.uploads, 1);
    // A figure whose row is off is neither prepared nor drawn.
    EXPECT_FALSE(hidden.IsPrepared());
    EXPECT_EQ(hidden.IsModified(), 1);
    renderer->ShowPlaybackFrame(10);
    EXPECT_EQ(scene.GetCurrentFrame(), 10);
    EXPECT_NEAR(star.GetOpacity(), 0.5f, 1e-4);
    // The texture goes up again on the canvas, once; the steps after it
    // draw what is there.
    const int uploads = star.uploads;
    renderer->ShowPlaybackFrame(11);
    renderer->ShowPlaybackFrame(12);
    EXPECT_EQ(star.uploads, uploads);
    EXPECT_EQ(hidden.uploads, 0);
    renderer->EndPlayback();
    EXPECT_FALSE(scene.IsPlaying());
    EXPECT_FALSE(star.IsPrepared());
}

// The sample's frames do not depend on the order they are rendered in:
// rendered again in a shuffled order (seed printed) they equal a forward
// render.
TEST_F(FrameRender, SampleFramesDoNotDependOnTheRenderOrder) {
    BuildSampleProject(scene);
    constexpr int kW = 160, kH = 120;
    std::vector<CArgbImage> forward;
    for (int frame = 0; frame < kSampleFrames; frame += 3) {
        CArgbImage picture(RECT{0, 0, kW, kH});
        ASSERT_TRUE(renderer->RenderFrame(frame, picture));
        forward.push_back(std::move(picture));
    }
    std::vector<int> order(forward.size());
    std::iota(order.begin(), order.end(), 0);
    const unsigned seed = std::random_device{}();
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    CArgbImage picture(RECT{0, 0, kW, kH});
    for (int i : order) {
        ASSERT_TRUE(renderer->RenderFrame(i * 3, picture));
        EXPECT_TRUE(picture.ComparePixels(forward[size_t(i)]))
            << "frame " << i * 3 << ", seed " << seed;
    }
}
