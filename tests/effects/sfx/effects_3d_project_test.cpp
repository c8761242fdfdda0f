// Figures carrying each 3-D form effect, keyed over their phases: stored in
// a project and read back byte for byte, rendered as frames by the frame
// renderer and by quorvane-render alike, the same after a reload and
// whatever the canvas window's size.
#include "builtins/builtins.h"
#include "command_runner.h"
#include "effect_projects.h"
#include "effects/core/effect_ids.h"
#include "effects/core/effect_keys.h"
#include "effects/core/effect_registry.h"
#include "effects/sfx/tile.h"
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
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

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

namespace {

constexpr int kPage = 112;

// The page of a project of one white star of radius 30 carrying the effect
// (keyed 10 frames in, 20 staying, 10 out), rendered by quorvane-render at
// frame as an output frame of side kPage x factor and read back at page
// size: each page pixel is the mean red of its factor x factor block. The
// renderer runs alone, as a user's export does.
std::vector<int> RenderedPage(CTempHome& home, int id, int frame, int factor) {
    const std::string project = home.Path() + "/one.qrv";
    {
        CSceneManager scene{SceneSettingsFiles::Ignore};
        scene.SetCanvasSize(POINT{kPage, kPage});
        AddEffectStar(scene, CreateFormEffect(id), CFPoint(kPage / 2, kPage / 2), 30);
        EXPECT_TRUE(scene.SaveFile(project));
    }
    const int side = kPage * factor;
    const std::string at = std::to_string(frame);
    const CCommandResult run =
        RunCommand({QUORVANE_RENDER_BIN, project, "-o", home.Path() + "/p_%d.png", "--frames",
                    at + "-" + at, "--size", std::to_string(side) + "x" + std::to_string(side)});
    EXPECT_EQ(run.status, 0) << run.err;
    CImageFileReader reader;
    if (reader.Open(home.Path() + "/p_" + at + ".png") != 1)
        return {};
    int x = 0, y = 0, w = 0, h = 0;
    if (reader.GetInfo(x, y, w, h) != 1 || w != side || h != side)
        return {};
    CArgbImage picture(RECT{0, 0, w, h});
    if (reader.ReadPixels(picture.Pixels(), w, h) != 1)
        return {};
    std::vector<int> page(size_t(kPage * kPage));
    for (int py = 0; py < kPage; ++py)
        for (int px = 0; px < kPage; ++px) {
            int sum = 0;
            for (int j = 0; j < factor; ++j)
                for (int i = 0; i < factor; ++i)
                    sum += int((picture.Row(py * factor + j)[px * factor + i] >> 16) & 0xff);
            page[size_t(py * kPage + px)] = sum / (factor * factor);
        }
    return page;
}

} // namespace

// A frame written larger than the page rasterises the pictures larger; the
// 3-D effects lay them out in space at their size on the page, so that the
// larger frame shows the page's frame, only finer: the same shape, in
// perspective, strips and pieces alike.
TEST_F(Effects3DProject, LargerFramesKeepTheShapeOfTheEffects) {
    if (!scene.AttachWindow(nullptr, kCanvasWidth, kCanvasHeight))
        GTEST_SKIP() << "no off-screen OpenGL context";
    // Flag, Twist, Cylinder and Sphere on their way in.
    for (int id : {5, 200, 302, 303}) {
        SCOPED_TRACE(id);
        const std::vector<int> page = RenderedPage(home, id, 3, 1);
        const std::vector<int> fine = RenderedPage(home, id, 3, 2);
        ASSERT_FALSE(page.empty());
        ASSERT_FALSE(fine.empty());
        int64_t difference = 0, covered = 0, coveredFine = 0;
        int lit = 0;
        for (size_t i = 0; i < page.size(); ++i) {
            difference += std::abs(page[i] - fine[i]);
            lit += page[i] > 128;
            covered += page[i];
            coveredFine += fine[i];
        }
        ASSERT_GT(lit, 50);
        // Only the edges differ, by their finer sampling.
        EXPECT_LT(double(difference) / double(page.size()), 3.0);
        // The figure covers as much of the page. Counting the pixels above
        // half would not tell: a pixel the figure half covers comes out at
        // 127 from four samples and at 128 from one, and an almost edge-on
        // sliver is mostly such pixels.
        EXPECT_NEAR(double(coveredFine) / double(covered), 1.0, 0.1);
    }
}

namespace {

// The page evened out over 3 x 3 pixels: the edges of a picture sampled
// once per pixel and of one sampled finer then weigh alike.
std::vector<double> EvenedOut(const std::vector<int>& page) {
    std::vector<double> out(page.size());
    for (int y = 0; y < kPage; ++y)
        for (int x = 0; x < kPage; ++x) {
            double sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int sx = std::clamp(x + dx, 0, kPage - 1);
                    const int sy = std::clamp(y + dy, 0, kPage - 1);
                    sum += page[size_t(sy * kPage + sx)];
                }
            out[size_t(y * kPage + x)] = sum / 9;
        }
    return out;
}

} // namespace

// Frames two and four times the page's size show each effect's shape as
// the page's frame does while the figure waves, twists or turns: the waves,
// wraps and twists are measured on the picture's rectangle on the page, not
// on its larger raster, whose margins of a few of its own pixels are
// narrower on the page. Evened out over a pixel's neighbours, the pages
// differ by little more than a plain figure's do.
TEST_F(Effects3DProject, LargerFramesShowTheShapeOfThePageFrame) {
    if (!scene.AttachWindow(nullptr, kCanvasWidth, kCanvasHeight))
        GTEST_SKIP() << "no off-screen OpenGL context";
    struct CCase {
        int id;
        int frame;
    };
    // Flag, Twist, Cylinder and Sphere on their way in and out.
    const CCase cases[] = {{5, 3},   {5, 6},   {5, 35},   {200, 3}, {200, 6}, {200, 35},
                           {302, 3}, {302, 6}, {302, 35}, {303, 3}, {303, 6}, {303, 35}};
    for (const CCase& c : cases) {
        const std::vector<int> raw = RenderedPage(home, c.id, c.frame, 1);
        ASSERT_EQ(raw.size(), size_t(kPage * kPage)) << c.id;
        const std::vector<double> page = EvenedOut(raw);
        // A plain figure's pages differ by about 0.2 %; the page frame's
        // own sampling of the effects' edges adds up to 2 % more.
        for (const auto& [factor, most] : {std::pair{2, 2.5}, std::pair{4, 2.0}}) {
            SCOPED_TRACE(std::to_string(c.id) + " at frame " + std::to_string(c.frame) + ", x" +
                         std::to_string(factor));
            const std::vector<int> rawFine = RenderedPage(home, c.id, c.frame, factor);
            ASSERT_EQ(rawFine.size(), raw.size());
            const std::vector<double> fine = EvenedOut(rawFine);
            double squares = 0;
            for (size_t i = 0; i < page.size(); ++i)
                squares += (page[i] - fine[i]) * (page[i] - fine[i]);
            const double rms = std::sqrt(squares / double(page.size())) / 255 * 100;
            EXPECT_LT(rms, most);
        }
    }
}

// The 3-D effects draw on a larger output frame without taking away what
// the frame already holds: its background and the figures drawn before.
TEST_F(Effects3DProject, LargerFramesKeepWhatIsDrawnBeforeA3DEffect) {
    CSceneManager page{SceneSettingsFiles::Ignore};
    page.SetCanvasSize(POINT{kPage, kPage});
    if (!page.AttachWindow(nullptr, kPage, kPage))
        GTEST_SKIP() << "no off-screen OpenGL context";
    AddEffectStar(page, CreateFormEffect(kNoEffectId), CFPoint(30, 56));
    AddEffectStar(page, CreateFormEffect(kRotate3DEffectId), CFPoint(82, 56));
    CArgbImage one(RECT{0, 0, kPage, kPage});
    ASSERT_TRUE(page.GetFrameRenderer()->RenderFrame(20, one));
    for (int factor : {2, 3}) {
        SCOPED_TRACE(factor);
        const int side = kPage * factor;
        CArgbImage larger(RECT{0, 0, side, side});
        ASSERT_TRUE(page.GetFrameRenderer()->RenderFrame(20, larger));
        int notOpaque = 0, differing = 0;
        for (int y = 0; y < kPage; ++y)
            for (int x = 0; x < kPage; ++x) {
                int sum = 0;
                for (int j = 0; j < factor; ++j)
                    for (int i = 0; i < factor; ++i) {
                        const uint32_t p = larger.Row(y * factor + j)[x * factor + i];
                        notOpaque += (p >> 24) != 0xff;
                        sum += int((p >> 16) & 0xff);
                    }
                const int mean = sum / (factor * factor);
                differing += std::abs(mean - int((one.Row(y)[x] >> 16) & 0xff)) > 128;
            }
        EXPECT_EQ(notOpaque, 0);
        // Only along the edges of the stars.
        EXPECT_LT(differing, 200);
    }
}

// The rectangle the canvas uses to select a figure and to size a group
// holds what the frame shows of it, wherever the figure stands, and not
// much more: a figure that carries a 3-D effect is found where it is drawn.
TEST_F(Effects3DProject, TheFigureBoundsHoldWhatIsDrawn) {
    for (int id : kIds) {
        for (const CFPoint& at : {CFPoint(60, 40), CFPoint(130, 56)}) {
            SCOPED_TRACE(testing::Message() << id << " at " << at.x << ", " << at.y);
            CSceneManager one(SceneSettingsFiles::Ignore);
            one.SetCanvasSize(POINT{kCanvasWidth, kCanvasHeight});
            if (!one.AttachWindow(nullptr, kCanvasWidth, kCanvasHeight))
                GTEST_SKIP() << "no off-screen OpenGL context";
            AddEffectStar(one, CreateFormEffect(id), at);
            CArgbImage frame(RECT{0, 0, kCanvasWidth, kCanvasHeight});
            // On the way in: turned, rolled, wrapped or scattered.
            ASSERT_TRUE(one.GetFrameRenderer()->RenderFrame(6, frame));
            RECT lit{kCanvasWidth, kCanvasHeight, -1, -1};
            for (int y = 0; y < kCanvasHeight; ++y)
                for (int x = 0; x < kCanvasWidth; ++x)
                    if ((frame.Row(y)[x] & 0xFFFFFFu) != 0) {
                        lit.left = std::min<int32_t>(lit.left, x);
                        lit.top = std::min<int32_t>(lit.top, y);
                        lit.right = std::max<int32_t>(lit.right, x + 1);
                        lit.bottom = std::max<int32_t>(lit.bottom, y + 1);
                    }
            ASSERT_LT(lit.left, lit.right);
            const RECT bounds = GetSceneBounds(*one.GetObjectAt(0));
            // The corners are rounded to whole pixels: a pixel may be lit
            // up to one beyond them.
            EXPECT_LE(bounds.left - 1, lit.left);
            EXPECT_LE(bounds.top - 1, lit.top);
            EXPECT_GE(bounds.right + 1, lit.right);
            EXPECT_GE(bounds.bottom + 1, lit.bottom);
            // Within the canvas the rectangle ends near the drawing's edges.
            constexpr int32_t kSlack = 6;
            EXPECT_LE(std::max<int32_t>(bounds.left, 0), lit.left + kSlack);
            EXPECT_LE(std::max<int32_t>(bounds.top, 0), lit.top + kSlack);
            EXPECT_GE(std::min<int32_t>(bounds.right, kCanvasWidth), lit.right - kSlack);
            EXPECT_GE(std::min<int32_t>(bounds.bottom, kCanvasHeight), lit.bottom - kSlack);
        }
    }
}
