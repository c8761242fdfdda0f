// Rotate Blur and Zoom Blur keyed over their phases and drawn off screen:
// beside a twin without the effect, a blurred figure is smeared while its
// Degree is up and drawn exactly like the twin during the stay.
#include "builtins/builtins.h"
#include "effects/core/effect_keys.h"
#include "effects/core/effect_registry.h"
#include "effects/sfx/rotate_zoom_blur.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/elipse_object.h"
#include "figures/kinds/star_object.h"
#include "foundation/raster/argb_image.h"
#include "scene/frame_renderer.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

constexpr int kSize = 80;
// The twins stand 40 pixels apart: the plain one left, the blurred one
// right.
constexpr int kApart = 40;

class BlurCopiesRender : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltins(); }

    template <class TFigure>
    void AddTwins(std::unique_ptr<TFigure> plain, std::unique_ptr<TFigure> blurred, int blurId,
                  CFPoint at) {
        for (auto* figure : {plain.get(), blurred.get()}) {
            auto face = std::make_unique<CFaceAdron>();
            face->fill.SetSolidColour(0xFFFFFFFFu);
            figure->decorations->decorations.push_back(std::move(face));
            figure->SetSpan(0, 40);
        }
        plain->GetTransform().position = at;
        blurred->GetTransform().position = CFPoint(at.x + kApart, at.y);
        CGraph& keyed = *blurred;
        scene.AddObject(std::move(plain));
        scene.AddObject(std::move(blurred));
        // Degree up at frame 0, down to 0 over the in phase, 0 in the stay.
        const CEffectTiming timing{10, 20, 10};
        keyed.SetFormEffect(CreateFormEffect(blurId), &timing);
    }

    // The pixels of the band of rows [top, bottom) over the columns
    // [left, left + kApart).
    static std::vector<uint32_t> Band(const CArgbImage& picture, int left, int top, int bottom) {
        std::vector<uint32_t> pixels;
        for (int y = top; y < bottom; ++y)
            pixels.insert(pixels.end(), picture.Row(y) + left, picture.Row(y) + left + kApart);
        return pixels;
    }

    CTempHome home;
    CSceneManager scene{SceneSettingsFiles::Ignore};
};

TEST_F(BlurCopiesRender, BlurredWhileTheDegreeIsUpAndWholeInTheStay) {
    scene.SetCanvasSize(POINT{kSize + kApart, kSize});
    if (!scene.AttachWindow(nullptr, kSize + kApart, kSize))
        GTEST_SKIP() << "no off-screen OpenGL context";
    auto star = [] {
        auto figure = std::make_unique<CStarObject>();
        figure->radius = 14;
        figure->SetStarParams(0.5f, 5, 0.0f, 0.0f, 1);
        return figure;
    };
    AddTwins(star(), star(), kRotateBlurEffectId, CFPoint(20, 20));
    auto circle = [] {
        auto figure = std::make_unique<CElipseObject>();
        const RECT rect{0, 0, 20, 20};
        figure->RebuildPath(&rect);
        return figure;
    };
    AddTwins(circle(), circle(), kZoomBlurEffectId, CFPoint(10, 50));

    CFrameRenderer* renderer = scene.GetFrameRenderer();
    CArgbImage picture(RECT{0, 0, kSize + kApart, kSize});
    // The stars lie in rows 0..39, the circles in rows 40..79.
    ASSERT_TRUE(renderer->RenderFrame(20, picture));
    EXPECT_EQ(Band(picture, 0, 0, 40), Band(picture, kApart, 0, 40)) << "Rotate Blur, stay";
    EXPECT_EQ(Band(picture, 0, 40, 80), Band(picture, kApart, 40, 80)) << "Zoom Blur, stay";
    const uint32_t background = picture.Row(0)[0];
    // The plain circle's leftmost lit column on its middle row.
    int row = -1, left = kApart;
    for (int y = 40; y < 80; ++y)
        for (int x = 0; x < kApart; ++x)
            if (picture.Row(y)[x] != background && x < left) {
                left = x;
                row = y;
            }
    ASSERT_GE(row, 0) << "the circle is drawn";
    ASSERT_GE(left, 4);

    ASSERT_TRUE(renderer->RenderFrame(5, picture));
    const CArgbImage first = picture;
    ASSERT_TRUE(renderer->RenderFrame(5, picture));
    EXPECT_EQ(std::vector<uint32_t>(first.Pixels(), first.Pixels() + first.PixelCount()),
              std::vector<uint32_t>(picture.Pixels(), picture.Pixels() + picture.PixelCount()))
        << "the same frame twice";
    EXPECT_NE(Band(picture, 0, 0, 40), Band(picture, kApart, 0, 40)) << "Rotate Blur, in";
    // The zoomed copies reach past the circle: left of it the plain twin
    // shows the background, the blurred one white.
    EXPECT_EQ(picture.Row(row)[left - 3], background);
    EXPECT_NE(picture.Row(row)[left - 3 + kApart], background) << "Zoom Blur, in";
}

} // namespace
