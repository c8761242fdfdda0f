// Frames of the scene rendered off screen into pictures, judged by their
// pixels and by what the render did to the figures and the GL state.
#include "effects/core/no_effect.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/figure_factory.h"
#include "figures/kinds/star_object.h"
#include "foundation/geometry/bicubic_patch.h"
#include "foundation/geometry/transform.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/gl/render_flags.h"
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
        RegisterNoEffectPlaceholders();
        RegisterBuiltinFigures();
        scene.SetCanvasSize(POINT{128, 96});
        scene.GetProjectSettings()[ProjectWord::FillColor] = int32_t(0xff204060u);
        if (!scene.AttachWindow(nullptr, 128, 96))
            GTEST_SKIP() << "no off-screen OpenGL context";
    }

    CCountingStar& AddStar() {
        auto star = std::make_unique<CCountingStar>();
        CCountingStar& ref = *star;
        scene.AddObject(std::move(star));
        return ref;
    }

    static bool AllPixelsAre(const CArgbImage& image, uint32_t colour) {
        return std::all_of(image.Pixels(), image.Pixels() + image.PixelCount(),
                           [colour](uint32_t p) { return p == colour; });
    }

    CTempHome home;
    CSceneManager scene{SceneSettingsFiles::Ignore};
};

} // namespace

TEST_F(FrameRender, AnEmptyProjectIsTheFillColourAtTheOutputSize) {
    scene.GetProjectSettings()[ProjectWord::OutputWidth] = 64;
    CFrameRenderer& renderer = *scene.GetFrameRenderer();
    CArgbImage* picture = renderer.RenderCurrentFrame(0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->rect, (RECT{0, 0, 64, 48}));
    EXPECT_TRUE(AllPixelsAre(*picture, 0xff204060u));
    // The picture is kept while the output size stays.
    EXPECT_EQ(renderer.RenderCurrentFrame(1), picture);
    EXPECT_FLOAT_EQ(GetViewTransform().GetScale(), 1.0f);
}

TEST_F(FrameRender, TheReadBackIsTopDownArgb) {
    constexpr int kW = 24, kH = 10;
    CArgbImage frame(RECT{0, 0, kW, kH});
    // The frame's top four rows in one colour (frame coordinates run y
    // down), the rest left clear.
    const CRenderForOutputScope output;
    GetGLRenderer()->SetupFrame(kW, kH, -1, -1, 0);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glColor4ub(0x11, 0x22, 0x33, 0xff);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(kW, 0);
    glVertex2f(kW, 4);
    glVertex2f(0, 4);
    glEnd();
    ASSERT_TRUE(ReadFrameBack(frame));
    for (int y = 0; y < kH; ++y) {
        const uint32_t expected = y < 4 ? 0xff112233u : 0u;
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(frame.Row(y)[x], expected) << "pixel " << x << ", " << y;
    }
}

TEST(FrameRenderWithoutRenderer, RendersNothing) {
    CSceneManager scene(SceneSettingsFiles::Ignore);
    CArgbImage frame(RECT{0, 0, 4, 4});
    EXPECT_FALSE(scene.RenderScene(&frame, 0));
    EXPECT_EQ(scene.GetFrameRenderer(), nullptr);
}

TEST_F(FrameRender, TheFrameIsRenderedAtItsOwnTimeAndTheCurrentFrameStays) {
    CCountingStar& star = AddStar();
    star.GetOpacity() = 1.0f;
    star.ApplyKeys(0, 1);
    star.GetOpacity() = 0.0f;
    star.ApplyKeys(20, 1);
    scene.SetFrameRange(0, 50);
    scene.SetCurrentFrame(5, true);
    CArgbImage picture(RECT{0, 0, 128, 96});
    ASSERT_TRUE(scene.RenderScene(&picture, 17));
    EXPECT_EQ(scene.GetCurrentFrame(), 5);
    EXPECT_NEAR(star.GetOpacity(), 3.0f / 20.0f, 1e-4);
    // The faint star still shows over the fill in the middle.
    EXPECT_NE(picture.Row(48)[64], 0xff204060u);
    EXPECT_EQ(picture.Row(0)[0], 0xff204060u);
}

TEST_F(FrameRender, AHiddenRowOrAFrameOutsideTheSpanKeepsTheFigureOut) {
    CCountingStar& star = AddStar();
    CArgbImage picture(RECT{0, 0, 128, 96});
    ASSERT_TRUE(scene.RenderScene(&picture, 10));
    EXPECT_FALSE(AllPixelsAre(picture, 0xff204060u));
    star.SetVisible(0);
    ASSERT_TRUE(scene.RenderScene(&picture, 10));
    EXPECT_TRUE(AllPixelsAre(picture, 0xff204060u));
    star.SetVisible(1);
    ASSERT_TRUE(scene.RenderScene(&picture, 50)); // the end frame is outside
    EXPECT_TRUE(AllPixelsAre(picture, 0xff204060u));
}

TEST_F(FrameRender, TexturesUploadOncePerTargetKind) {
    CCountingStar& star = AddStar();
    CArgbImage picture(RECT{0, 0, 128, 96});
    EXPECT_EQ(scene.GetLastRenderTarget(), -1);
    ASSERT_TRUE(scene.RenderScene(&picture, 0));
    ASSERT_TRUE(scene.RenderScene(&picture, 1));
    EXPECT_EQ(star.uploads, 1);
    EXPECT_EQ(scene.GetLastRenderTarget(), 1);
    ASSERT_TRUE(scene.RenderScene(nullptr, 0));
    EXPECT_EQ(scene.GetLastRenderTarget(), 0);
    EXPECT_EQ(star.uploads, 2);
    ASSERT_TRUE(scene.RenderScene(&picture, 2));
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
                          {7, 1.5f, 0.3f, 0.005f}}; // any other keeps them
    CArgbImage picture(RECT{0, 0, 16, 12});
    for (const Case& c : cases) {
        scene.SetQuality(c.quality);
        ASSERT_TRUE(scene.RenderScene(&picture, 0));
        EXPECT_FLOAT_EQ(GetWarpMeshSplitTolerance(), c.split) << c.quality;
        EXPECT_FLOAT_EQ(GetWarpMesh2SplitTolerance(), c.split2) << c.quality;
        EXPECT_FLOAT_EQ(GetWarpMeshMinTolerance(), c.minimum) << c.quality;
    }
}

// The sample's frames do not depend on the order they are rendered in:
// rendered again in a shuffled order (seed printed) they equal a forward
// render.
TEST_F(FrameRender, SampleFramesDoNotDependOnTheRenderOrder) {
    BuildSampleProject(scene);
    constexpr int kW = 160, kH = 120;
    std::vector<CArgbImage> forward;
    CFrameRenderer& renderer = *scene.GetFrameRenderer();
    for (int frame = 0; frame < kSampleFrames; frame += 3) {
        CArgbImage picture(RECT{0, 0, kW, kH});
        ASSERT_TRUE(renderer.RenderFrame(frame, picture));
        forward.push_back(std::move(picture));
    }
    std::vector<int> order(forward.size());
    std::iota(order.begin(), order.end(), 0);
    const unsigned seed = std::random_device{}();
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    CArgbImage picture(RECT{0, 0, kW, kH});
    for (int i : order) {
        ASSERT_TRUE(renderer.RenderFrame(i * 3, picture));
        EXPECT_TRUE(picture.ComparePixels(forward[size_t(i)]))
            << "frame " << i * 3 << ", seed " << seed;
    }
}
