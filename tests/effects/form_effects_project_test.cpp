// Figures carrying each 2-D form effect, keyed over their phases: stored
// in a project and read back byte for byte, and rendered as frames.
#include "builtins/builtins.h"
#include "command_runner.h"
#include "effect_projects.h"
#include "effects/circle_form.h"
#include "effects/core/effect_ids.h"
#include "effects/core/effect_keys.h"
#include "effects/core/effect_registry.h"
#include "effects/fly_effect.h"
#include "effects/librate_form.h"
#include "effects/skew_effect.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/compound_object.h"
#include "figures/kinds/star_object.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/raster/argb_image.h"
#include "scene/frame_renderer.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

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

    EXPECT_EQ(HeadlessFrameDifference(project, home.Path(), 5, here), 0);
}

namespace {

constexpr int kPage = 112;

// A white star of radius 30 in the middle of a 112 x 112 page carrying the
// effect, drawn as an output frame of side kPage x factor, and read back at
// page size: each page pixel is the mean brightness of its factor x factor
// block.
std::vector<int> RenderPageAt(std::unique_ptr<CFormEffect> effect, int factor) {
    CSceneManager scene{SceneSettingsFiles::Ignore};
    scene.SetCanvasSize(POINT{kPage, kPage});
    if (!scene.AttachWindow(nullptr, kPage, kPage))
        return {};
    AddEffectStar(scene, std::move(effect), CFPoint(kPage / 2, kPage / 2), 30, false);
    const int side = kPage * factor;
    CArgbImage picture(RECT{0, 0, side, side});
    EXPECT_TRUE(scene.GetFrameRenderer()->RenderFrame(0, picture));
    std::vector<int> page(size_t(kPage * kPage));
    for (int y = 0; y < kPage; ++y)
        for (int x = 0; x < kPage; ++x) {
            int sum = 0;
            for (int j = 0; j < factor; ++j)
                for (int i = 0; i < factor; ++i)
                    sum += int(picture.Row(y * factor + j)[x * factor + i] & 0xff);
            page[size_t(y * kPage + x)] = sum / (factor * factor);
        }
    return page;
}

// Mean row of the lit pixels of columns x0..x1 of a page.
double MeanLitRow(const std::vector<int>& page, int x0, int x1) {
    double rows = 0;
    int count = 0;
    for (int y = 0; y < kPage; ++y)
        for (int x = x0; x <= x1; ++x)
            if (page[size_t(y * kPage + x)] > 128) {
                rows += y;
                ++count;
            }
    return count > 0 ? rows / count : -1;
}

} // namespace

// A frame written larger than the page rasterises the pictures larger; the
// lengths an effect takes in canvas units must grow with them, so that the
// frame is the page's frame, only finer.
TEST_F(FormEffectProject, LargerFramesKeepTheLengthsOfTheEffects) {
    const auto rotateCircle = [] {
        auto effect = std::make_unique<CRotateCircleEffect>();
        effect->Key().value = 50;
        return effect;
    };
    // One wave across the picture, 20 pixels high, standing still.
    const auto librate = [] {
        auto effect = std::make_unique<CLibrateFormEffect>();
        effect->Key().value = 100;
        effect->wave.strength = 20;
        effect->wave.frequency = 1;
        effect->wave.velocity = 0;
        return effect;
    };
    for (int factor : {1, 3}) {
        SCOPED_TRACE(factor);
        const std::vector<int> ring = RenderPageAt(rotateCircle(), factor);
        if (ring.empty())
            GTEST_SKIP() << "no off-screen OpenGL context";
        // The ring's hole, 10 pixels across its centre, stays empty.
        int lit = 0;
        for (int y = 49; y <= 61; ++y)
            for (int x = 50; x <= 62; ++x)
                lit += std::hypot(x - 56, y - 55) <= 6 && ring[size_t(y * kPage + x)] > 128;
        EXPECT_EQ(lit, 0);
    }
    const std::vector<int> flat = RenderPageAt(librate(), 1);
    const std::vector<int> fine = RenderPageAt(librate(), 3);
    ASSERT_FALSE(flat.empty());
    // The quarter columns swing up and down by the same 20 pixels.
    for (int x0 : {37, 69}) {
        SCOPED_TRACE(x0);
        const double a = MeanLitRow(flat, x0, x0 + 5), b = MeanLitRow(fine, x0, x0 + 5);
        ASSERT_GE(a, 0);
        EXPECT_NEAR(a, b, 2.0);
    }
    EXPECT_GT(MeanLitRow(flat, 69, 74) - MeanLitRow(flat, 37, 42), 25.0);
}

// A frame written at another size draws the pictures rasterised at that
// size and back down to canvas units; the figure's bounds afterwards are
// still those of the figure on the canvas, up to the picture's margins of
// a few of its own pixels (more canvas units on a smaller picture, and
// drawn out further by the rings and the shear).
TEST_F(FormEffectProject, BoundsAfterAFrameOfAnotherSizeStayOnTheCanvas) {
    for (int id : kIds) {
        SCOPED_TRACE(id);
        CSceneManager one{SceneSettingsFiles::Ignore};
        one.SetCanvasSize(POINT{kPage, kPage});
        if (!one.AttachWindow(nullptr, kPage, kPage))
            GTEST_SKIP() << "no off-screen OpenGL context";
        AddEffectStar(one, CreateFormEffect(id), CFPoint(kPage / 2, kPage / 2), 30);
        const auto boundsAfter = [&one](int side) {
            CArgbImage picture(RECT{0, 0, side, side});
            EXPECT_TRUE(one.GetFrameRenderer()->RenderFrame(5, picture));
            return GetSceneBounds(*one.GetObjectAt(0));
        };
        const RECT page = boundsAfter(kPage);
        ASSERT_LT(page.left, page.right);
        for (int side : {kPage * 3, kPage / 2}) {
            SCOPED_TRACE(side);
            const RECT other = boundsAfter(side);
            constexpr int kMargins = 8;
            EXPECT_NEAR(other.left, page.left, kMargins);
            EXPECT_NEAR(other.top, page.top, kMargins);
            EXPECT_NEAR(other.right, page.right, kMargins);
            EXPECT_NEAR(other.bottom, page.bottom, kMargins);
        }
    }
}

namespace {

// The brightness of a frame of side kPage / divisor in all (in page pixels of
// white), and its brightness-weighted mean distance from the page's centre
// and mean position, in canvas units.
struct CLightMoments {
    double amount = 0;
    double radius = 0;
    CFPoint centroid{0, 0};
};

CLightMoments MomentsOf(const std::vector<int>& frame, int divisor) {
    const int side = kPage / divisor;
    double sum = 0, radius = 0, x = 0, y = 0;
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            const double b = frame[size_t(j * side + i)];
            const double px = (i + 0.5) * divisor - kPage / 2.0;
            const double py = (j + 0.5) * divisor - kPage / 2.0;
            sum += b;
            radius += b * std::hypot(px, py);
            x += b * px;
            y += b * py;
        }
    if (!(sum > 0))
        return {};
    return CLightMoments{sum * divisor * divisor / 255.0, radius / sum,
                         CFPoint(float(x / sum), float(y / sum))};
}

// The star of RenderPageAt drawn as an output frame of side kPage / divisor
// (brightness per frame pixel), and the page-size frame read back at that
// size: each pixel the mean brightness of its divisor x divisor block.
struct CSmallAndShrunk {
    std::vector<int> small;
    std::vector<int> shrunk;
};

CSmallAndShrunk RenderSmallAndShrunk(const std::function<std::unique_ptr<CFormEffect>()>& effect,
                                     int divisor) {
    const std::vector<int> page = RenderPageAt(effect(), 1);
    CSceneManager scene{SceneSettingsFiles::Ignore};
    scene.SetCanvasSize(POINT{kPage, kPage});
    if (page.empty() || !scene.AttachWindow(nullptr, kPage, kPage))
        return {};
    AddEffectStar(scene, effect(), CFPoint(kPage / 2, kPage / 2), 30, false);
    const int side = kPage / divisor;
    CArgbImage picture(RECT{0, 0, side, side});
    EXPECT_TRUE(scene.GetFrameRenderer()->RenderFrame(0, picture));
    CSmallAndShrunk out;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            out.small.push_back(int(picture.Row(y)[x] & 0xff));
            int sum = 0;
            for (int j = 0; j < divisor; ++j)
                for (int i = 0; i < divisor; ++i)
                    sum += page[size_t((y * divisor + j) * kPage + x * divisor + i)];
            out.shrunk.push_back(sum / (divisor * divisor));
        }
    return out;
}

} // namespace

// A frame written smaller than the page rasterises the pictures smaller,
// each with margins of a few of its own pixels; the effects that shape the
// picture by its size are laid out as on the page all the same, so that
// the frame is the page's frame, only coarser: the light lies as far from
// the centre and about the same point.
TEST_F(FormEffectProject, SmallerFramesKeepTheLayoutOfTheEffects) {
    const auto rotateCircle = []() -> std::unique_ptr<CFormEffect> {
        auto effect = std::make_unique<CRotateCircleEffect>();
        effect->Key().value = 50;
        return effect;
    };
    const auto circleForm = []() -> std::unique_ptr<CFormEffect> {
        auto effect = std::make_unique<CCircleFormEffect>();
        effect->Key().value = 50;
        return effect;
    };
    const auto circleFormRolled = [] { return CreateFormEffect(kCircleFormEffectId); };
    const struct {
        const char* name;
        std::function<std::unique_ptr<CFormEffect>()> effect;
    } cases[] = {
        {"rotate circle", rotateCircle},
        {"circle form, half rolled", circleForm},
        {"circle form, rolled", circleFormRolled},
    };
    for (const auto& c : cases) {
        for (int divisor : {2, 4}) {
            SCOPED_TRACE(testing::Message() << c.name << ", 1/" << divisor);
            const CSmallAndShrunk frames = RenderSmallAndShrunk(c.effect, divisor);
            if (frames.small.empty())
                GTEST_SKIP() << "no off-screen OpenGL context";
            const CLightMoments small = MomentsOf(frames.small, divisor);
            const CLightMoments shrunk = MomentsOf(frames.shrunk, divisor);
            ASSERT_GT(shrunk.amount, 500.0);
            EXPECT_NEAR(small.amount, shrunk.amount, shrunk.amount * 0.06);
            EXPECT_NEAR(small.radius, shrunk.radius, 0.75);
            EXPECT_NEAR(small.centroid.x, shrunk.centroid.x, 1.0);
            EXPECT_NEAR(small.centroid.y, shrunk.centroid.y, 1.0);
        }
    }
}
