// Frames of the scene rendered off screen into pictures, judged by their
// pixels and by what the render did to the figures and the GL state.
#include "builtins/builtins.h"
#include "effects/core/no_effect.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/compound_object.h"
#include "figures/kinds/curver_object.h"
#include "figures/kinds/image_object.h"
#include "figures/kinds/painter_object.h"
#include "figures/kinds/star_object.h"
#include "figures/kinds/text_object.h"
#include "figures/text/text_attrib.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/geometry/transform.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/gl/premultiplied.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/imagefile/image_io.h"
#include "foundation/raster/argb_image.h"
#include "foundation/raster/colour.h"
#include "gradient_fills.h"
#include "scene/frame_renderer.h"
#include "scene/sample_project.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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
    int UpdateTexture(const CFrameRequest& frame) override {
        if (IsTextureModified())
            ++uploads;
        return CStarObject::UpdateTexture(frame);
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
        view.SetZoomCenter(CFPoint(64, 48));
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
    // The canvas's view as a window starts with it: zoom 1 about the page's
    // centre.
    CViewTransform view;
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

namespace {

// The box of the frame's pure white pixels.
RECT WhiteBox(const CArgbImage& picture) {
    RECT box{picture.Width(), picture.Height(), 0, 0};
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            if (picture.Row(y)[x] != 0xffffffffu)
                continue;
            box = RECT{std::min<int>(box.left, x), std::min<int>(box.top, y),
                       std::max<int>(box.right, x + 1), std::max<int>(box.bottom, y + 1)};
        }
    }
    return box;
}

} // namespace

TEST_F(FrameRender, APictureBlockCoversTheSamePartOfEveryOutputSize) {
    // Two 20 x 10 white blocks side by side, centred on the canvas points
    // (54, 48) and (74, 48): Painters alone, or in a group.
    for (const bool grouped : {false, true}) {
        scene.ClearProject();
        for (const float x : {54.0f, 74.0f}) {
            auto painter = std::make_unique<CPainterObject>();
            const std::vector<uint32_t> white(20 * 10, 0xffffffffu);
            ASSERT_TRUE(painter->SetPixels(white.data(), 20, 10));
            painter->GetTransform().position = CFPoint(x, 48);
            painter->SetSpan(0, 50);
            painter->SetSelected(1);
            scene.AddObject(std::move(painter));
        }
        if (grouped) {
            scene.GroupSelection();
            ASSERT_EQ(scene.GetObjectCount(), 1);
        }
        for (const int scale : {1, 2, 3}) {
            scene.GetProjectSettings()[ProjectWord::OutputWidth] = 128 * scale;
            scene.GetProjectSettings()[ProjectWord::OutputHeight] = 96 * scale;
            const CArgbImage* picture = renderer->RenderCurrentFrame(0);
            ASSERT_NE(picture, nullptr);
            ASSERT_EQ(picture->Width(), 128 * scale);
            const RECT box = WhiteBox(*picture);
            // The canvas rectangle (44, 43, 84, 53) at the output's scale; a
            // filtered edge may lose its outer pixel.
            const std::string what =
                std::string(grouped ? "group" : "painters") + " at scale " + std::to_string(scale);
            EXPECT_NEAR(box.left, 44 * scale, 1) << what;
            EXPECT_NEAR(box.top, 43 * scale, 1) << what;
            EXPECT_NEAR(box.right, 84 * scale, 1) << what;
            EXPECT_NEAR(box.bottom, 53 * scale, 1) << what;
        }
    }
}

TEST(FrameRenderWithoutRenderer, RendersNothing) {
    CSceneManager scene(SceneSettingsFiles::Ignore);
    CFrameRenderer renderer(scene);
    CArgbImage frame(RECT{0, 0, 4, 4});
    EXPECT_FALSE(renderer.RenderFrame(0, frame));
    EXPECT_FALSE(renderer.RenderCanvas(CViewTransform{}));
    EXPECT_EQ(scene.GetFrameRenderer(), nullptr);
}

// The bounds a figure shows before it is first drawn (a new figure, or one
// read back from its record, as Undo does) are those it has once drawn.
TEST_F(FrameRender, SceneBoundsBeforeTheFirstDrawAreThoseOfTheDrawnFigure) {
    struct Case {
        const char* name;
        float radius;
        CFPoint position;
        float angle;
        bool shadow;
    };
    const Case cases[] = {
        {"small star", 30, CFPoint(64, 48), 0, false},
        {"shadowed star", 90, CFPoint(530, 170), 0, true},
        {"turned star", 41, CFPoint(60.5f, 40.25f), 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (scene.GetObjectCount() > 0)
            scene.RemoveObjectAt(0);
        CCountingStar& star = AddStar();
        star.radius = c.radius;
        star.SetStarParams(0.45f, 5, 0.0f, 0.0f, 1);
        star.GetTransform().position = c.position;
        star.GetTransform().angle = c.angle;
        if (c.shadow) {
            auto shadow = std::make_unique<CShadowAdron>();
            shadow->distance = 8.0f;
            shadow->blur = 6;
            star.decorations->decorations.push_back(std::move(shadow));
        }
        const RECT fresh = GetSceneBounds(star);
        auto copy = std::make_unique<CStarObject>();
        ASSERT_TRUE(copy->CopyFrom(star));
        CStarObject& readBack = *copy;
        scene.AddObject(std::move(copy));
        const RECT loaded = GetSceneBounds(readBack);

        CArgbImage picture(RECT{0, 0, 128, 96});
        ASSERT_TRUE(renderer->RenderFrame(0, picture));
        const RECT drawn = GetSceneBounds(star);
        ASSERT_FALSE(IsRectEmpty(drawn));
        EXPECT_EQ(GetSceneBounds(readBack), drawn);
        for (const RECT& before : {fresh, loaded}) {
            EXPECT_EQ(before.left, drawn.left);
            EXPECT_EQ(before.top, drawn.top);
            EXPECT_EQ(before.right, drawn.right);
            EXPECT_EQ(before.bottom, drawn.bottom);
        }
    }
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

// A rectangle made as the rectangle tool makes one takes its decorations
// from the scene's current list: without one it is a bare outline that
// draws nothing; with a plain face it covers its rectangle in opaque black.
TEST_F(FrameRender, ANewFigureDrawsWithTheCurrentDecorations) {
    for (const bool plainFace : {false, true}) {
        SCOPED_TRACE(plainFace ? "plain face" : "no current list");
        CSceneManager fresh(SceneSettingsFiles::Ignore);
        fresh.SetCanvasSize(POINT{128, 96});
        fresh.GetProjectSettings()[ProjectWord::FillColor] = int32_t(0xff204060u);
        ASSERT_TRUE(fresh.AttachWindow(nullptr, 128, 96));
        if (plainFace) {
            CAdronList list;
            list.decorations.push_back(std::make_unique<CFaceAdron>());
            fresh.SetCurrentAdronList(list);
        }
        CBezierPath path;
        const RECT r{20, 16, 84, 56};
        path.CreateShape(0, &r, 0.0f);
        path.SetClosed(1);
        auto figure = std::make_unique<CCurverObject>(path, 1);
        ASSERT_TRUE(figure->PostLoad());
        figure->CenterPath();
        fresh.AddObject(std::move(figure));
        CArgbImage picture(RECT{0, 0, 128, 96});
        ASSERT_TRUE(fresh.GetFrameRenderer()->RenderFrame(0, picture));
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 128; ++x) {
                // The edge pixels are anti-aliased.
                const bool inside = x > r.left && x < r.right - 1 && y > r.top && y < r.bottom - 1;
                const bool outside = x < r.left - 1 || x > r.right || y < r.top - 1 || y > r.bottom;
                const uint32_t expected = inside && plainFace ? 0xff000000u : 0xff204060u;
                if (inside || outside) {
                    ASSERT_EQ(picture.Row(y)[x], expected) << "pixel " << x << ", " << y;
                }
            }
    }
}

TEST_F(FrameRender, TexturesUploadOncePerTargetKind) {
    CCountingStar& star = AddStar();
    CArgbImage picture(RECT{0, 0, 128, 96});
    EXPECT_EQ(renderer->GetLastRenderTarget(), -1);
    ASSERT_TRUE(renderer->RenderFrame(0, picture));
    ASSERT_TRUE(renderer->RenderFrame(1, picture));
    EXPECT_EQ(star.uploads, 1);
    EXPECT_EQ(renderer->GetLastRenderTarget(), 1);
    ASSERT_TRUE(renderer->RenderCanvas(view));
    EXPECT_EQ(renderer->GetLastRenderTarget(), 0);
    EXPECT_EQ(star.uploads, 2);
    ASSERT_TRUE(renderer->RenderFrame(2, picture));
    EXPECT_EQ(star.uploads, 3);
}

// Frames as a movie opened as a project makes them: a Painter on each
// frame. An output frame keeps no texture of a figure it does not show,
// and the figure is drawn whole again on the next frame or canvas that
// shows it.
TEST_F(FrameRender, AFigureNotShownLetsItsTextureGoAndShowsAgain) {
    const uint32_t colours[] = {0xffff0000u, 0xff00ff00u};
    std::vector<CPainterObject*> frames;
    for (int i = 0; i < 2; ++i) {
        auto painter = std::make_unique<CPainterObject>();
        const std::vector<uint32_t> pixels(128 * 96, colours[i]);
        ASSERT_TRUE(painter->SetPixels(pixels.data(), 128, 96));
        painter->GetTransform().position = CFPoint(64, 48);
        painter->SetSpan(i, i + 1);
        frames.push_back(painter.get());
        scene.AddObject(std::move(painter));
    }
    // The middle, away from the filtered edges.
    const auto middleIs = [](const CArgbImage& picture, uint32_t colour) {
        for (int y = 8; y < 88; ++y)
            for (int x = 8; x < 120; ++x)
                if (picture.Row(y)[x] != colour)
                    return false;
        return true;
    };
    CArgbImage picture(RECT{0, 0, 128, 96});
    for (const int frame : {0, 1, 0, 1}) {
        ASSERT_TRUE(renderer->RenderFrame(frame, picture));
        EXPECT_TRUE(middleIs(picture, colours[frame])) << "frame " << frame;
        EXPECT_NE(frames[size_t(frame)]->texture.GetTextureName(), -1) << "frame " << frame;
        EXPECT_EQ(frames[size_t(1 - frame)]->texture.GetTextureName(), -1) << "frame " << frame;
    }
    // The canvas at frame 0 after an output frame without its figure.
    scene.SetCurrentFrame(0, true);
    ASSERT_TRUE(renderer->RenderCanvas(view));
    ASSERT_TRUE(ReadFramePixels(picture));
    EXPECT_TRUE(middleIs(picture, colours[0]));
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
             {renderer->OutputRequest(0, 16, 12), renderer->CanvasRequest(view)}) {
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
    view.SetZoom(1.5f);

    CArgbImage picture(RECT{0, 0, 256, 192});
    ASSERT_TRUE(renderer->RenderFrame(17, picture));
    ASSERT_TRUE(renderer->RenderCanvas(view));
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

namespace {

// No Form FX counting the quads it builds and the lists it compiles.
class CCountingQuadEffect : public CNoFormEffect {
public:
    std::unique_ptr<CFormMesh> CreateRenderer() override {
        ++quads;
        return CNoFormEffect::CreateRenderer();
    }
    int quads = 0;
    int compiles = 0;

protected:
    void DrawMesh(uint32_t colour) override {
        ++compiles;
        CNoFormEffect::DrawMesh(colour);
    }
};

} // namespace

// A figure without a form effect keeps the quad of its picture while it
// only moves, turns or fades: its frames come out as those drawn with a
// quad built for them, and a new picture brings a new quad.
TEST_F(FrameRender, AFigureThatMovesTurnsOrFadesKeepsItsQuad) {
    struct Case {
        const char* name;
        bool fades;
    };
    const Case cases[] = {{"moves and turns", false}, {"moves, turns and fades", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.ClearProject();
        scene.SetCanvasSize(POINT{128, 96});
        CCountingStar& star = AddStar();
        auto owned = std::make_unique<CCountingQuadEffect>();
        CCountingQuadEffect& effect = *owned;
        star.SetFormEffect(std::move(owned), nullptr);
        star.ApplyKeys(0, KeyMode::Record);
        star.GetTransform().position = CFPoint(76, 40);
        star.GetTransform().angle = 90;
        if (c.fades)
            star.GetOpacity() = 0.3f;
        star.ApplyKeys(20, KeyMode::Record);

        CArgbImage first(RECT{0, 0, 128, 96});
        ASSERT_TRUE(renderer->RenderFrame(0, first));
        EXPECT_EQ(effect.quads, 1);
        for (const int frame : {4, 11, 20}) {
            SCOPED_TRACE(frame);
            CArgbImage kept(RECT{0, 0, 128, 96});
            ASSERT_TRUE(renderer->RenderFrame(frame, kept));
            EXPECT_EQ(effect.quads, 1);
            EXPECT_FALSE(kept.ComparePixels(first));
            // The same frame with the quad built again.
            const int compiles = effect.compiles;
            effect.SetModified(1);
            CArgbImage rebuilt(RECT{0, 0, 128, 96});
            ASSERT_TRUE(renderer->RenderFrame(frame, rebuilt));
            EXPECT_EQ(effect.quads, 2);
            EXPECT_EQ(effect.compiles, compiles + 1);
            EXPECT_TRUE(kept.ComparePixels(rebuilt));
            effect.quads = 1;
        }
        // Only a change of opacity compiles the list again.
        const int compiles = effect.compiles;
        CArgbImage again(RECT{0, 0, 128, 96});
        ASSERT_TRUE(renderer->RenderFrame(7, again));
        ASSERT_TRUE(renderer->RenderFrame(8, again));
        EXPECT_EQ(effect.compiles, compiles + (c.fades ? 2 : 0));

        // A new picture: the star turns red.
        star.decorations->decorations.clear();
        auto face = std::make_unique<CFaceAdron>();
        face->fill.SetSolidColour(0xffff0000u);
        star.decorations->decorations.push_back(std::move(face));
        star.SetModified(1);
        CArgbImage red(RECT{0, 0, 128, 96});
        ASSERT_TRUE(renderer->RenderFrame(0, red));
        EXPECT_EQ(effect.quads, 2);
        EXPECT_EQ(red.Row(48)[64], 0xffff0000u);
    }
}

// Playback prepares the figures once, moves the current frame with every
// step and forgets the preparation at the end.
TEST_F(FrameRender, PlaybackPreparesOnceAndStepsTheCurrentFrame) {
    CCountingStar& star = AddFadingStar();
    CCountingStar& hidden = AddStar();
    hidden.SetVisible(0);
    scene.SetFrameRange(0, 50);
    renderer->BeginPlayback(0, view);
    EXPECT_TRUE(scene.IsPlaying());
    EXPECT_TRUE(star.IsPrepared());
    EXPECT_EQ(star.uploads, 1);
    // A figure whose row is off is neither prepared nor drawn.
    EXPECT_FALSE(hidden.IsPrepared());
    EXPECT_EQ(hidden.IsModified(), 1);
    renderer->ShowPlaybackFrame(10, view);
    EXPECT_EQ(scene.GetCurrentFrame(), 10);
    EXPECT_NEAR(star.GetOpacity(), 0.5f, 1e-4);
    // The texture goes up again on the canvas, once; the steps after it
    // draw what is there.
    const int uploads = star.uploads;
    renderer->ShowPlaybackFrame(11, view);
    renderer->ShowPlaybackFrame(12, view);
    EXPECT_EQ(star.uploads, uploads);
    EXPECT_EQ(hidden.uploads, 0);
    renderer->EndPlayback();
    EXPECT_FALSE(scene.IsPlaying());
    EXPECT_FALSE(star.IsPrepared());
}

// While playing, the canvas frame is the window's, as when editing: a
// project canvas smaller than the window neither moves nor crops it.
TEST_F(FrameRender, PlaybackDrawsTheCanvasWhereEditingDoes) {
    AddStar();
    scene.SetCanvasSize(POINT{64, 48});
    const auto canvasPixels = [this] {
        CArgbImage picture(RECT{0, 0, 128, 96});
        EXPECT_TRUE(renderer->RenderCanvas(view));
        EXPECT_TRUE(ReadFramePixels(picture));
        return std::vector<uint32_t>(picture.Pixels(), picture.Pixels() + picture.PixelCount());
    };
    const std::vector<uint32_t> editing = canvasPixels();
    renderer->BeginPlayback(0, view);
    const std::vector<uint32_t> playing = canvasPixels();
    renderer->EndPlayback();
    ASSERT_EQ(playing.size(), editing.size());
    size_t differing = 0;
    for (size_t i = 0; i < playing.size(); ++i)
        differing += playing[i] != editing[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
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

namespace {

// The pixels of a picture file through the program's reader; empty when it
// cannot be read.
std::vector<uint32_t> FilePixels(const std::string& path, int width, int height) {
    CImageFileReader reader;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    if (!reader.Open(path) || !reader.ReadPixels(pixels.data(), width, height))
        return {};
    return pixels;
}

} // namespace

// A frame too large to hold twice is read back from its surface a band of
// rows at a time and written as its rows come: the rows, straight or
// flattened over black, and the file of every format frames go to, are
// those of the frame read whole, however the bands fall.
TEST_F(FrameRender, AFrameReadInBandsIsTheFrameReadWhole) {
    BuildSampleProject(scene);
    // Half-clear where no figure lies: the straight colour of the read-back
    // and the flattening both change those pixels.
    scene.GetProjectSettings()[ProjectWord::FillColor] = int32_t(0x80204060u);
    constexpr int kW = 161, kH = 123, kFrame = 12;
    CArgbImage whole(RECT{0, 0, kW, kH});
    ASSERT_TRUE(renderer->RenderFrame(kFrame, whole));
    for (const bool overBlack : {false, true}) {
        CArgbImage expected = whole;
        if (overBlack)
            FlattenOverBlack(expected.Pixels(), expected.PixelCount());
        for (const int band : {1, 10, kH}) {
            SCOPED_TRACE(std::string(overBlack ? "over black" : "straight") + ", bands of " +
                         std::to_string(band));
            ASSERT_TRUE(renderer->DrawOutput(renderer->OutputRequest(kFrame, kW, kH)));
            CFrameSurfaceRows rows(*renderer, kW, kH, overBlack, int64_t(band) * kW * 4);
            ASSERT_EQ(rows.BandRows(), band);
            // Bottom band first, as a bitmap and the palette mapping take
            // them.
            for (int end = kH; end > 0; end -= band) {
                const int top = std::max(0, end - band);
                const uint32_t* got = rows.Rows(top, end - top);
                ASSERT_NE(got, nullptr) << rows.Error();
                for (int y = top; y < end; ++y)
                    ASSERT_TRUE(std::equal(got + size_t(y - top) * kW,
                                           got + size_t(y - top + 1) * kW, expected.Row(y)))
                        << "row " << y;
            }
            EXPECT_EQ(rows.Rows(kH - 1, 2), nullptr);
        }
    }
    for (const char* extension : {"png", "bmp", "tga", "jpg"}) {
        SCOPED_TRACE(extension);
        const std::string wholeFile = home.Path() + "/whole." + extension;
        const std::string bandFile = home.Path() + "/bands." + extension;
        CImageFileReader writer;
        ASSERT_TRUE(writer.Save(wholeFile, 0, 0, kW, kH, whole.Pixels(), 0)) << writer.GetError();
        ASSERT_TRUE(renderer->DrawOutput(renderer->OutputRequest(kFrame, kW, kH)));
        CFrameSurfaceRows rows(*renderer, kW, kH, false, int64_t(7) * kW * 4);
        CImageToWrite picture;
        picture.width = kW;
        picture.height = kH;
        picture.rows = &rows;
        CImageIO io;
        ASSERT_TRUE(io.SaveByExtension(bandFile, picture)) << io.GetError();
        const std::vector<uint32_t> expected = FilePixels(wholeFile, kW, kH);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(FilePixels(bandFile, kW, kH), expected);
    }
}

// A frame's pixels do not depend on the frames rendered before it: a taller
// or a wider frame in between leaves it as it was.
TEST_F(FrameRender, AFrameDoesNotDependOnTheSizesRenderedBefore) {
    BuildSampleProject(scene);
    constexpr int kW = 160, kH = 120, kFrame = 12;
    CArgbImage first(RECT{0, 0, kW, kH});
    ASSERT_TRUE(renderer->RenderFrame(kFrame, first));
    const POINT between[] = {{kW, 300}, {700, kH}, {400, 1000}, {kW, kH + 1}};
    for (const POINT& size : between) {
        CArgbImage other(RECT{0, 0, size.x, size.y});
        ASSERT_TRUE(renderer->RenderFrame(kFrame, other));
        CArgbImage again(RECT{0, 0, kW, kH});
        ASSERT_TRUE(renderer->RenderFrame(kFrame, again));
        EXPECT_TRUE(again.ComparePixels(first)) << "after " << size.x << " x " << size.y;
    }
}

namespace {

// No Form FX drawing its texture with the filter the frame renderer set (the
// project's smoothing), as the mesh effects do, instead of its own.
class CFilteredEffect : public CNoFormEffect {
protected:
    void DrawMesh(uint32_t colour) override { CFormEffect::DrawMesh(colour); }
};

// Exact source over an opaque destination, both straight 0xAARRGGBB, the
// source's alpha first scaled by alpha (0..255), rounded per channel.
uint32_t ExactOver(uint32_t source, uint32_t destination, int alpha) {
    const double a = double(source >> 24) / 255.0 * double(alpha) / 255.0;
    uint32_t out = 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const double s = double((source >> shift) & 0xFF),
                     d = double((destination >> shift) & 0xFF);
        out |= uint32_t(std::lround(s * a + d * (1.0 - a))) << shift;
    }
    return out;
}

int ChannelDistance(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

} // namespace

class ExactFrames : public FrameRender {
protected:
    static constexpr uint32_t kFill = 0xff204060u;

    // A figure filled with one colour whose outline is the rectangle, at the
    // origin of its own coordinates.
    CCurverObject& AddRectangle(const RECT& r, uint32_t colour) {
        auto figure = std::make_unique<CCurverObject>();
        CBezierPath path;
        path.CreateShape(kShapeRectangle, &r, 0.0f);
        path.SetClosed(1);
        figure->outline = std::make_unique<CShape>();
        figure->SetOutlinePath(path);
        figure->decorations->decorations.clear();
        auto face = std::make_unique<CFaceAdron>();
        face->fill.SetSolidColour(colour);
        figure->decorations->decorations.push_back(std::move(face));
        figure->SetSpan(0, 50);
        CCurverObject& ref = *figure;
        scene.AddObject(std::move(figure));
        return ref;
    }
    // The figure draws its texture with the project's smoothing (linear).
    static void UseFilteredEffect(CGraph& figure) {
        figure.SetFormEffect(std::make_unique<CFilteredEffect>(), nullptr);
    }
    // The 128 x 96 canvas at scale output pixels per canvas unit.
    CArgbImage Render(int scale = 1) {
        CArgbImage frame(RECT{0, 0, 128 * scale, 96 * scale});
        EXPECT_TRUE(renderer->RenderFrame(0, frame));
        return frame;
    }
};

// The centre of a radial gradient in a frame, in frame pixels (pixel x
// covers x .. x + 1): the least-squares fit of a cone v^2 = k^2 |p - c|^2
// over the pixels the mask marks, written as v^2 = a |p|^2 + b x + c y + e.
CFPoint FitConeCentre(const CArgbImage& frame, const std::vector<bool>& inside) {
    double m[4][5] = {};
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = 0; x < frame.Width(); ++x) {
            if (!inside[size_t(y) * size_t(frame.Width()) + size_t(x)])
                continue;
            const double px = x + 0.5, py = y + 0.5;
            const double v = ArgbRed(frame.Row(y)[x]);
            const double row[5] = {px * px + py * py, px, py, 1.0, v * v};
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 5; ++j)
                    m[i][j] += row[i] * row[j];
        }
    // Gauss-Jordan with partial pivoting on the 4 x 4 normal equations.
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[pivot][c]))
                pivot = r;
        std::swap(m[c], m[pivot]);
        for (int r = 0; r < 4; ++r) {
            if (r == c || m[c][c] == 0.0)
                continue;
            const double f = m[r][c] / m[c][c];
            for (int j = c; j < 5; ++j)
                m[r][j] -= f * m[c][j];
        }
    }
    const double a = m[0][4] / m[0][0], b = m[1][4] / m[1][1], c = m[2][4] / m[2][2];
    return CFPoint(float(-b / (2 * a)), float(-c / (2 * a)));
}

// A radial gradient is centred where the outline's centre is drawn: a
// four-pointed star (symmetric about its centre, so the centroid of its
// covered pixels is its centre) is rendered once white and once with a
// black-to-white radial fill, at the canvas size and at twice it.
TEST_F(FrameRender, ARadialGradientIsCentredOnItsOutline) {
    struct Case {
        CFPoint position;
        int scale;
    };
    const Case cases[] = {{CFPoint(64, 48), 1},        {CFPoint(64, 48), 2},
                          {CFPoint(60.5f, 40.25f), 1}, {CFPoint(60.5f, 40.25f), 2},
                          {CFPoint(63, 47), 1},        {CFPoint(63, 47), 2}};
    for (const Case& c : cases) {
        const auto render = [&](bool radial) {
            scene.ClearProject();
            scene.GetProjectSettings()[ProjectWord::FillColor] = int32_t(0xff000000u);
            auto star = std::make_unique<CStarObject>();
            star->radius = 30;
            star->SetStarParams(0.5f, 4, 0.0f, 0.0f, 1);
            auto face = std::make_unique<CFaceAdron>();
            if (radial) {
                face->fill.kind = 1;
                CGradientFill gradient = GradientOf({{0.0f, 0xff000000u}, {1.0f, 0xffffffffu}});
                gradient.shapeKind = 1;
                face->fill.SetGradient(gradient);
            } else {
                face->fill.SetSolidColour(0xffffffffu);
            }
            star->decorations->decorations.clear();
            star->decorations->decorations.push_back(std::move(face));
            star->SetSpan(0, 50);
            star->GetTransform().position = c.position;
            scene.AddObject(std::move(star));
            CArgbImage frame(RECT{0, 0, 128 * c.scale, 96 * c.scale});
            EXPECT_TRUE(renderer->RenderFrame(0, frame));
            return frame;
        };
        const CArgbImage solid = render(false);
        const CArgbImage shaded = render(true);

        const int width = solid.Width(), height = solid.Height();
        double sum = 0, sx = 0, sy = 0;
        int wholeCount = 0;
        std::vector<bool> inside(size_t(width) * size_t(height), false);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const double cover = ArgbRed(solid.Row(y)[x]) / 255.0;
                sum += cover;
                sx += cover * (x + 0.5);
                sy += cover * (y + 0.5);
                // Whole pixels away from the anti-aliased edge.
                bool whole = x > 0 && y > 0 && x + 1 < width && y + 1 < height;
                for (int dy = -1; whole && dy <= 1; ++dy)
                    for (int dx = -1; whole && dx <= 1; ++dx)
                        whole = ArgbRed(solid.Row(y + dy)[x + dx]) >= 250;
                inside[size_t(y) * size_t(width) + size_t(x)] = whole;
                wholeCount += whole;
            }
        ASSERT_GT(sum, 100.0);
        ASSERT_GT(wholeCount, 100)
            << "centre pixel 0x" << std::hex << solid.Row(height / 2)[width / 2];
        const CFPoint outline(float(sx / sum), float(sy / sum));
        // The outline's centre is the figure's position, drawn at the scale.
        EXPECT_NEAR(outline.x, c.position.x * float(c.scale), 0.05f);
        EXPECT_NEAR(outline.y, c.position.y * float(c.scale), 0.05f);
        const CFPoint centre = FitConeCentre(shaded, inside);
        EXPECT_NEAR(centre.x, outline.x, 0.05f)
            << "star at " << c.position.x << "," << c.position.y << ", scale " << c.scale;
        EXPECT_NEAR(centre.y, outline.y, 0.05f)
            << "star at " << c.position.x << "," << c.position.y << ", scale " << c.scale;
    }
}

// An axis-aligned rectangle at whole canvas units fills exactly the frame
// pixels inside it: none is touched outside, none half covered inside. An
// output twice the canvas rasterises the figure at its own size, so the
// edges stay as sharp (a magnified picture would be blurred by the filter).
TEST_F(ExactFrames, AFigureLiesOnItsOutlineAtEveryOutputScale) {
    struct Case {
        bool filtered;
        int scale;
    };
    for (const Case c : {Case{false, 1}, Case{true, 1}, Case{true, 2}, Case{false, 3}}) {
        scene.ClearProject();
        scene.GetProjectSettings()[ProjectWord::FillColor] = int32_t(kFill);
        CCurverObject& figure = AddRectangle(RECT{10, 10, 30, 20}, 0xffc08020u);
        figure.GetTransform().position = CFPoint(40, 30);
        if (c.filtered)
            UseFilteredEffect(figure);
        const CArgbImage frame = Render(c.scale);
        const int s = c.scale;
        for (int y = 35 * s; y < 55 * s; ++y) {
            for (int x = 45 * s; x < 75 * s; ++x) {
                const uint32_t p = frame.Row(y)[x];
                const bool inside = x >= 50 * s && x < 70 * s && y >= 40 * s && y < 50 * s;
                if (!inside) {
                    ASSERT_EQ(p, kFill)
                        << x << ", " << y << " at " << s << "x" << (c.filtered ? " filtered" : "");
                    continue;
                }
                // Covered to the rasteriser's sixteenth of a pixel.
                const double cover = (double(ArgbRed(p)) - 0x20) / (0xc0 - 0x20);
                ASSERT_GE(cover, 15.0 / 16.0 - 0.01)
                    << std::hex << p << " at " << std::dec << x << ", " << y << " at " << s << "x"
                    << (c.filtered ? " filtered" : "");
            }
        }
    }
}

// An output smaller than the canvas shows a thin figure with the area it
// has there wherever it stands: a bar 2 units wide moving a unit at a time
// across a quarter-size output neither vanishes nor doubles.
TEST_F(ExactFrames, AThinFigureKeepsItsAreaInASmallerOutput) {
    constexpr int kOutW = 32, kOutH = 24; // a quarter of the canvas
    for (const bool filtered : {false, true}) {
        scene.ClearProject();
        scene.GetProjectSettings()[ProjectWord::FillColor] = int32_t(0xff000000u);
        CCurverObject& bar = AddRectangle(RECT{0, 0, 2, 48}, 0xffffffffu);
        if (filtered)
            UseFilteredEffect(bar);
        for (int x = 60; x < 68; ++x) {
            bar.GetTransform().position = CFPoint(float(x), 48);
            CArgbImage frame(RECT{0, 0, kOutW, kOutH});
            ASSERT_TRUE(renderer->RenderFrame(0, frame));
            double area = 0;
            for (int y = 0; y < kOutH; ++y)
                for (int i = 0; i < kOutW; ++i)
                    area += double(ArgbRed(frame.Row(y)[i])) / 255.0;
            // 2 x 48 canvas units are 6 output pixels; the rasteriser's
            // sixteenths leave a little less.
            EXPECT_NEAR(area, 2.0 * 48.0 / 16.0, 0.5)
                << "bar at " << x << (filtered ? " filtered" : "");
        }
    }
}

// The same for a picture block, alone or in a group with another, whose
// picture is made at canvas size whatever the output: moving a unit at a
// time across a quarter-size output, it shows its area every frame, centred
// where it stands to a fraction of an output pixel.
TEST_F(ExactFrames, APictureBlockKeepsItsAreaInASmallerOutput) {
    constexpr int kOutW = 32, kOutH = 24; // a quarter of the canvas
    struct Case {
        bool grouped;
        bool filtered;
    };
    for (const Case c :
         {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
        scene.ClearProject();
        scene.GetProjectSettings()[ProjectWord::FillColor] = int32_t(0xff000000u);
        // White bars 2 x 48 units, centred 10 units apart.
        for (const float x : {55.0f, 65.0f}) {
            if (!c.grouped && x != 55.0f)
                continue;
            auto painter = std::make_unique<CPainterObject>();
            const std::vector<uint32_t> white(2 * 48, 0xffffffffu);
            ASSERT_TRUE(painter->SetPixels(white.data(), 2, 48));
            painter->GetTransform().position = CFPoint(x, 48);
            painter->SetSpan(0, 50);
            painter->SetSelected(1);
            scene.AddObject(std::move(painter));
        }
        if (c.grouped) {
            scene.GroupSelection();
            ASSERT_EQ(scene.GetObjectCount(), 1);
        }
        CGraph& figure = *scene.GetObjectAt(0);
        if (c.filtered)
            UseFilteredEffect(figure);
        const CFPoint start = figure.GetTransform().position;
        // The canvas x of the bars' middle at the start.
        const double middle = c.grouped ? 60.0 : 55.0;
        const double bars = c.grouped ? 2.0 : 1.0;
        for (int step = 0; step < 8; ++step) {
            figure.GetTransform().position = CFPoint(start.x + float(step), start.y);
            CArgbImage frame(RECT{0, 0, kOutW, kOutH});
            ASSERT_TRUE(renderer->RenderFrame(0, frame));
            double area = 0, moment = 0;
            for (int y = 0; y < kOutH; ++y) {
                for (int i = 0; i < kOutW; ++i) {
                    const double cover = double(ArgbRed(frame.Row(y)[i])) / 255.0;
                    area += cover;
                    moment += cover * (double(i) + 0.5);
                }
            }
            const std::string what = std::string(c.grouped ? "group" : "painter") +
                                     (c.filtered ? " filtered" : "") + " moved by " +
                                     std::to_string(step);
            // Each bar is 2 x 48 canvas units: 6 output pixels.
            EXPECT_NEAR(area, bars * 6.0, 0.25) << what;
            // Within a tenth of a pixel; a texture drawn with the project's
            // filter lands on whole pixels, the nearest to within half.
            if (area > 0) {
                EXPECT_NEAR(moment / area, (middle + step) / 4.0, c.filtered ? 0.501 : 0.1) << what;
            }
        }
    }
}

// Decorations scale their geometry with the output, not their pixels: an
// edge 3 canvas units wide is 6 pixels wide at twice the canvas size, and as
// sharp.
TEST_F(ExactFrames, DecorationsFollowTheOutputScale) {
    constexpr uint32_t kEdge = 0xff00ff00u;
    int widths[2] = {0, 0};
    for (const int s : {1, 2}) {
        scene.ClearProject();
        scene.GetProjectSettings()[ProjectWord::FillColor] = int32_t(kFill);
        CCurverObject& figure = AddRectangle(RECT{20, 20, 60, 50}, 0xffc08020u);
        auto edge = std::make_unique<CEdgeAdron>();
        edge->width = 3.0f;
        edge->fill.SetSolidColour(kEdge);
        figure.decorations->decorations.push_back(std::move(edge));
        UseFilteredEffect(figure);
        const CArgbImage frame = Render(s);
        // Across the left side, through the middle of the rectangle.
        const uint32_t* row = frame.Row(35 * s);
        int mixed = 0;
        for (int x = 0; x < 40 * s; ++x) {
            widths[s - 1] += row[x] == kEdge;
            mixed += row[x] != kEdge && row[x] != kFill && row[x] != 0xffc08020u;
        }
        // The edge's two borders, each at most one blended pixel wide.
        EXPECT_LE(mixed, 2) << s << "x";
    }
    EXPECT_GE(widths[0], 2);
    EXPECT_NEAR(widths[1], 2 * widths[0], 1);
}

// A figure at whole units, not turned or scaled, puts each pixel of its
// picture on one frame pixel: the frame is the picture over the fill by the
// exact over operator, whatever the filter (within the 8-bit rounding of
// premultiplying, modulating and blending: 2 levels).
TEST_F(ExactFrames, PicturePixelsLandOnFramePixels) {
    struct Case {
        bool filtered;
        float opacity;
    };
    for (const Case c : {Case{false, 1.0f}, Case{true, 1.0f}, Case{true, 0.5f}}) {
        scene.ClearProject();
        scene.GetProjectSettings()[ProjectWord::FillColor] = int32_t(kFill);
        CCountingStar& star = AddStar();
        star.GetTransform().position = CFPoint(61, 45);
        star.GetOpacity() = c.opacity;
        if (c.filtered)
            UseFilteredEffect(star);
        const CArgbImage frame = Render();
        ASSERT_TRUE(star.picture && star.picture->HasPixels());
        const CArgbImage& picture = *star.picture;
        const int alpha = int(c.opacity * 255.0f);
        int edgePixels = 0;
        for (int y = picture.rect.top; y < picture.rect.bottom; ++y) {
            for (int x = picture.rect.left; x < picture.rect.right; ++x) {
                const uint32_t source = picture.Row(y - picture.rect.top)[x - picture.rect.left];
                const uint32_t expected = ExactOver(source, kFill, alpha);
                const uint32_t actual = frame.Row(y + 45)[x + 61];
                edgePixels += (source >> 24) > 0 && (source >> 24) < 255;
                ASSERT_LE(ChannelDistance(actual, expected), 2)
                    << std::hex << actual << " for " << expected << " at " << std::dec << x << ", "
                    << y << " opacity " << c.opacity << (c.filtered ? " filtered" : "");
            }
        }
        EXPECT_GT(edgePixels, 50); // the star's anti-aliased edges were compared
    }
}

// On an opaque fill every pixel of the frame is opaque: anti-aliased edges,
// a half-transparent figure, a turn and a move by a fraction of a pixel.
TEST_F(ExactFrames, AnOpaqueFillGivesAnOpaqueFrame) {
    CCountingStar& star = AddStar();
    star.GetOpacity() = 0.5f;
    star.GetTransform().position = CFPoint(60.5f, 44.25f);
    star.GetTransform().angle = 23.0f;
    UseFilteredEffect(star);
    CCountingStar& still = AddStar();
    still.GetOpacity() = 0.3f;
    const CArgbImage frame = Render();
    for (size_t i = 0; i < frame.PixelCount(); ++i)
        ASSERT_EQ(frame.Pixels()[i] >> 24, 0xffu) << "pixel " << i;
    EXPECT_NE(frame.Row(48)[64], kFill);
}

// On a transparent fill the frame holds the figure's true coverage: alpha
// is coverage x opacity, and the colour is the figure's own, not darkened.
TEST_F(ExactFrames, ATransparentFillGivesTheTrueCoverage) {
    scene.GetProjectSettings()[ProjectWord::FillColor] = 0;
    CCountingStar& star = AddStar();
    star.decorations->decorations.clear();
    auto face = std::make_unique<CFaceAdron>();
    face->fill.SetSolidColour(0xff3080c0u);
    star.decorations->decorations.push_back(std::move(face));
    star.GetOpacity() = 0.5f;
    star.GetTransform().position = CFPoint(64.5f, 48.5f);
    UseFilteredEffect(star);
    const CArgbImage frame = Render();
    EXPECT_NEAR(int(frame.Row(48)[64] >> 24), 127, 1);
    int partial = 0;
    for (size_t i = 0; i < frame.PixelCount(); ++i) {
        const uint32_t p = frame.Pixels()[i];
        ASSERT_LE(p >> 24, 128u) << "pixel " << i;
        if ((p >> 24) == 0) {
            ASSERT_EQ(p, 0u) << "pixel " << i;
            continue;
        }
        ++partial;
        // A step of the premultiplied colour is 255 / alpha straight levels;
        // premultiplying, modulating and blending may each round by one.
        const int tolerance = 2 * 255 / int(p >> 24) + 1;
        ASSERT_LE(ChannelDistance(p | 0xff000000u, 0xff3080c0u), tolerance)
            << std::hex << p << " at pixel " << std::dec << i;
    }
    EXPECT_GT(partial, 500);
}

// A flat-coloured figure moved by half a pixel and turned, drawn with linear
// filtering: its green, the same as the fill's, stays in every pixel, which
// filtering straight colour against transparent black would darken at every
// edge.
TEST_F(ExactFrames, AHalfPixelMoveLeavesNoDarkFringe) {
    constexpr uint32_t kGreenFill = 0xff0080ffu;
    for (const float angle : {0.0f, 17.0f}) {
        scene.ClearProject();
        scene.GetProjectSettings()[ProjectWord::FillColor] = int32_t(kGreenFill);
        CCountingStar& star = AddStar();
        star.decorations->decorations.clear();
        auto face = std::make_unique<CFaceAdron>();
        face->fill.SetSolidColour(0xffff8000u);
        star.decorations->decorations.push_back(std::move(face));
        star.GetTransform().position = CFPoint(64.5f, 48.5f);
        star.GetTransform().angle = angle;
        UseFilteredEffect(star);
        const CArgbImage frame = Render();
        int mixed = 0;
        for (size_t i = 0; i < frame.PixelCount(); ++i) {
            const uint32_t p = frame.Pixels()[i];
            ASSERT_NEAR(int(ArgbGreen(p)), 0x80, 1)
                << std::hex << p << " at pixel " << std::dec << i << ", angle " << angle;
            mixed += ArgbRed(p) > 8 && ArgbRed(p) < 247;
        }
        EXPECT_GT(mixed, 50) << angle; // the edges were blended
    }
}

// Pictures the project names that are away leave their figures without
// them: the user is told once, naming each file, and not again at every
// frame; a project opened again tells again.
TEST_F(FrameRender, PicturesThatAreAwayAreToldOnceEach) {
    ForgetMissingPictures();
    const std::string fill = home.Path() + "/away/fill.png";
    const std::string own = home.Path() + "/away/picture.png";
    CCountingStar& star = AddStar();
    auto& face = star.decorations->decorations.front()->fill;
    face.kind = 2;
    face.SetImageFile(fill);
    auto picture = std::make_unique<CImageObject>();
    ResetOutlineToSize(*picture, 20, 10);
    picture->SetFileName(own);
    picture->SetSpan(0, 50);
    scene.AddObject(std::move(picture));

    CCapturingReportSink reports;
    CArgbImage frame(RECT{0, 0, 128, 96});
    ASSERT_TRUE(renderer->RenderFrame(0, frame));
    ASSERT_EQ(reports.entries.size(), 1u);
    const CCapturingReportSink::Entry& told = reports.entries[0];
    EXPECT_EQ(told.kind, ReportKind::Warning);
    EXPECT_EQ(told.text.rfind(kMissingPicturesText, 0), 0u) << told.text;
    EXPECT_NE(told.text.find(fill), std::string::npos) << told.text;
    EXPECT_NE(told.text.find(own), std::string::npos) << told.text;

    scene.MarkAllModified();
    ASSERT_TRUE(renderer->RenderFrame(1, frame));
    ASSERT_TRUE(renderer->RenderCanvas(view));
    EXPECT_EQ(reports.entries.size(), 1u);

    const std::string path = home.Path() + "/p.QRV";
    ASSERT_TRUE(scene.SaveFile(path));
    ASSERT_TRUE(scene.OpenFile(path, RECT{0, 0, 0, 0}));
    ASSERT_TRUE(renderer->RenderFrame(0, frame));
    ASSERT_EQ(reports.entries.size(), 2u);
    EXPECT_NE(reports.entries[1].text.find(own), std::string::npos) << reports.entries[1].text;
    SetProjectFolder("");
}

namespace {

// A white line of 40-pixel Liberation Sans over frames 0 to 50, added to
// the scene; attrib is what the text was given.
CTextObject& AddWhiteText(CSceneManager& scene, CTextAttrib& attrib, const std::string& line) {
    auto owned = std::make_unique<CTextObject>();
    CTextObject& text = *owned;
    attrib.fontStyle.faceName = "Liberation Sans";
    attrib.fontStyle.width = attrib.fontStyle.height = 40;
    attrib.text = line;
    text.SetTextAttrib(attrib);
    auto face = std::make_unique<CFaceAdron>();
    face->fill.SetSolidColour(0xffffffffu);
    text.decorations->decorations.push_back(std::move(face));
    text.SetSpan(0, 50);
    scene.AddObject(std::move(owned));
    return text;
}

// Reports as the window's message box takes them: it paints the canvas
// again while it waits (the first few times).
class CCanvasPaintingSink : public CCapturingReportSink {
public:
    ReportAnswer Show(ReportKind kind, const std::string& text,
                      const std::string& detail) override {
        CCapturingReportSink::Show(kind, text, detail);
        if (entries.size() < 4 && renderer)
            renderer->RenderCanvas(CViewTransform{});
        return ReportAnswer::Ok;
    }
    CFrameRenderer* renderer = nullptr;
};

} // namespace

// A title line longer than the largest texture is squeezed into it and
// drawn blurred: the user is told once, naming the figure and the sizes,
// not at every frame, and again only after it fitted in between. A line
// that fits tells nothing.
TEST_F(FrameRender, ATextWiderThanTheLargestTextureIsToldOnce) {
    const int largest = GetMaxTextureSize();
    CTextAttrib attrib;
    CTextObject& text = AddWhiteText(scene, attrib, "Short line");
    text.GetTransform().position = CFPoint(64, 48);

    CCapturingReportSink reports;
    CArgbImage frame(RECT{0, 0, 128, 96});
    ASSERT_TRUE(renderer->RenderFrame(0, frame));
    EXPECT_TRUE(reports.entries.empty());

    // Every letter with its pitch is wider than 20 pixels.
    attrib.text = std::string(size_t(largest / 20 + 1), 'W');
    text.SetTextAttrib(attrib);
    text.SetModified(1);
    ASSERT_TRUE(renderer->RenderFrame(1, frame));
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_EQ(reports.entries[0].kind, ReportKind::Warning);
    const std::string& told = reports.entries[0].text;
    EXPECT_EQ(told.rfind("The figure Text is drawn blurred", 0), 0u) << told;
    RECT bounds;
    text.GetPictureRect(bounds);
    EXPECT_GT(RectWidth(bounds), largest);
    EXPECT_NE(told.find(std::to_string(RectWidth(bounds)) + " x "), std::string::npos) << told;
    EXPECT_NE(told.find(std::to_string(largest)), std::string::npos) << told;

    scene.MarkAllModified();
    ASSERT_TRUE(renderer->RenderFrame(2, frame));
    ASSERT_TRUE(renderer->RenderCanvas(view));
    EXPECT_EQ(reports.entries.size(), 1u);

    attrib.text = "Short again";
    text.SetTextAttrib(attrib);
    text.SetModified(1);
    ASSERT_TRUE(renderer->RenderFrame(3, frame));
    attrib.text = std::string(size_t(largest / 20 + 1), 'M');
    text.SetTextAttrib(attrib);
    text.SetModified(1);
    ASSERT_TRUE(renderer->RenderFrame(4, frame));
    EXPECT_EQ(reports.entries.size(), 2u);
}

// The window shows the message in a box that paints the canvas again while
// it waits: that paint tells nothing more.
TEST_F(FrameRender, AScaledTextureToldWhileTheCanvasPaintsAgainIsToldOnce) {
    CTextAttrib attrib;
    AddWhiteText(scene, attrib, std::string(size_t(GetMaxTextureSize() / 20 + 1), 'W'));

    CCanvasPaintingSink reports;
    reports.renderer = renderer;
    ASSERT_TRUE(renderer->RenderCanvas(view));
    EXPECT_EQ(reports.entries.size(), 1u);
}

// A line that fits the largest texture on the canvas but not in an output
// twice the canvas's size: the output frames tell of it once, though the
// message box paints the canvas, where it fits, between them. Grown past
// the texture on the canvas as well, it is told of once more.
TEST_F(FrameRender, APictureTooLargeOnlyForTheOutputIsToldOnce) {
    const int largest = GetMaxTextureSize();
    // Measured on the canvas: a line three quarters of the largest texture.
    CTextAttrib attrib;
    CTextObject& text = AddWhiteText(scene, attrib, "WWWWWWWWWW");
    ASSERT_TRUE(renderer->RenderCanvas(view));
    RECT ten;
    text.GetPictureRect(ten);
    ASSERT_GT(RectWidth(ten), 0);
    attrib.text = std::string(size_t(largest * 3 / 4 * 10 / RectWidth(ten)), 'W');
    text.SetTextAttrib(attrib);
    text.SetModified(1);

    CCanvasPaintingSink reports;
    reports.renderer = renderer;
    ASSERT_TRUE(renderer->RenderCanvas(view));
    RECT canvas;
    text.GetPictureRect(canvas);
    ASSERT_LT(RectWidth(canvas), largest);
    ASSERT_GT(RectWidth(canvas) * 2, largest);
    EXPECT_TRUE(reports.entries.empty());
    CArgbImage frame(RECT{0, 0, 256, 192});
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(renderer->RenderFrame(i, frame));
    EXPECT_EQ(reports.entries.size(), 1u);

    // Lengthened on the canvas past the largest texture there too: the
    // canvas is now blurred as well, which the user has not been told.
    attrib.text += attrib.text;
    text.SetTextAttrib(attrib);
    text.SetModified(1);
    ASSERT_TRUE(renderer->RenderCanvas(view));
    text.GetPictureRect(canvas);
    ASSERT_GT(RectWidth(canvas), largest);
    EXPECT_EQ(reports.entries.size(), 2u);
    // Painted again, and the output frames: nothing more to tell.
    ASSERT_TRUE(renderer->RenderCanvas(view));
    ASSERT_TRUE(renderer->RenderFrame(3, frame));
    EXPECT_EQ(reports.entries.size(), 2u);
}

// A cast shadow lies down as on the canvas at any output scale: on a frame
// smaller or larger than the canvas it covers as much of the canvas, about
// the same point, as on the canvas itself.
TEST_F(ExactFrames, ACastShadowKeepsItsShapeAtEveryOutputScale) {
    // The shadow's area, its centre and its spread across (the standard
    // deviation of x), in canvas units.
    struct CSpread {
        double area = 0, x = 0, y = 0, across = 0;
    };
    const auto shadowOf = [this](int width) {
        scene.ClearProject();
        scene.GetProjectSettings()[ProjectWord::FillColor] = int32_t(0xff000000u);
        CCurverObject& figure = AddRectangle(RECT{0, 0, 40, 30}, 0xff000000u);
        figure.GetTransform().position = CFPoint(44, 8);
        auto shadow = std::make_unique<CShadowAdron>();
        shadow->mode = 2;
        shadow->distance = 0;
        shadow->blur = 0;
        shadow->fill.SetSolidColour(0xffffffffu);
        figure.decorations->decorations.push_back(std::move(shadow));
        const int height = width * 96 / 128;
        CArgbImage frame(RECT{0, 0, width, height});
        EXPECT_TRUE(renderer->RenderFrame(0, frame));
        const double unit = 128.0 / double(width); // canvas units per pixel
        CSpread spread;
        double sum = 0, xx = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const double cover = double(ArgbRed(frame.Row(y)[x])) / 255.0;
                const double cx = (x + 0.5) * unit;
                sum += cover;
                spread.x += cover * cx;
                spread.y += cover * (y + 0.5) * unit;
                xx += cover * cx * cx;
            }
        if (sum > 0) {
            spread.area = sum * unit * unit;
            spread.x /= sum;
            spread.y /= sum;
            spread.across = std::sqrt(std::max(0.0, xx / sum - spread.x * spread.x));
        }
        return spread;
    };
    const CSpread canvas = shadowOf(128);
    // The rect 40 x 30 laid down below its bottom edge, wider further off.
    ASSERT_GT(canvas.area, 600.0);
    ASSERT_GT(canvas.y, 38.0);
    for (const int width : {64, 32, 256, 384}) {
        const CSpread other = shadowOf(width);
        const double pixel = 128.0 / double(width);
        // A smaller frame loses a little of the shadow's soft border.
        EXPECT_NEAR(other.area, canvas.area, canvas.area * 0.1) << width;
        EXPECT_NEAR(other.across, canvas.across, 1.25) << width;
        EXPECT_NEAR(other.x, canvas.x, pixel) << width;
        EXPECT_NEAR(other.y, canvas.y, pixel) << width;
    }
}
