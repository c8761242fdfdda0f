// Each 3-D form effect, and Spray Light, drawn off screen at the middle of
// its range, against a stored picture checked by eye once, and the GL state
// each leaves.
#include "builtins/builtins.h"
#include "effect_pictures.h"
#include "effects/core/effect_registry.h"
#include "effects/sfx/flag.h"
#include "effects/sfx/page_curl.h"
#include "effects/sfx/rotate_3d.h"
#include "effects/sfx/spray_light.h"
#include "effects/sfx/tile.h"
#include "foundation/gl/frame_request.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/gl/gl_texture.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/raster/argb_image.h"
#include "foundation/raster/shape.h"
#include "golden_image.h"
#include "polygon_outline.h"
#include "test_support.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Frames are square, so this one value is width, height and row length; a whole frame is 128 x 128
// = 16,384 pixels.
constexpr int kFrameSize = 128;
// 64 x 48 pixels centred on (64, 64), the middle of the frame, which leaves a clear margin of 32
// columns and 40 rows on either side.
const RECT kPictureRect{32, 40, 96, 88};

// What a 3-D effect must leave as it found it.
struct CGLStateSnapshot {
    // One flag for each entry of caps in Take(), in the same order; the array size, caps and the
    // loop bound there have to change together.
    std::array<GLboolean, 9> enabled{};
    std::array<GLfloat, 16> projection{};
    std::array<GLfloat, 16> modelview{};
    std::array<GLint, 4> viewport{};
    GLint matrixMode = 0;
    GLint shadeModel = 0;
    GLint frontFace = 0;

    // Reads the state of the current context, so it only means something once the renderer has
    // been created.
    static CGLStateSnapshot Take() {
        CGLStateSnapshot s;
        const GLenum caps[9] = {GL_LIGHTING,  GL_LIGHT0,    GL_LIGHT1,     GL_LIGHT2, GL_DEPTH_TEST,
                                GL_CULL_FACE, GL_NORMALIZE, GL_TEXTURE_2D, GL_BLEND};
        for (size_t i = 0; i < 9; ++i)
            s.enabled[i] = glIsEnabled(caps[i]);
        glGetFloatv(GL_PROJECTION_MATRIX, s.projection.data());
        glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview.data());
        glGetIntegerv(GL_VIEWPORT, s.viewport.data());
        glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
        glGetIntegerv(GL_SHADE_MODEL, &s.shadeModel);
        glGetIntegerv(GL_FRONT_FACE, &s.frontFace);
        return s;
    }
    // Compares member by member, the matrices as exact floats: an effect that undoes its transform
    // by multiplying with an inverse can fail here through rounding, while a push and pop passes.
    // A field added to the struct joins the comparison by itself.
    bool operator==(const CGLStateSnapshot&) const = default;
};

// Owns the renderer and the test picture; the tests set up an effect and pass it to Draw(), which
// returns the finished pixels.
class Effects3DPictures : public ::testing::Test {
protected:
    // The skip returns from here before the renderer is published, and the test body is then not
    // run.
    void SetUp() override {
        RegisterBuiltins();
        if (!m_renderer.Create(nullptr, kFrameSize, kFrameSize, 0))
            GTEST_SKIP() << "no off-screen OpenGL context";
        SetGLRenderer(&m_renderer);
    }
    // Runs before the fixture's members are destroyed, so the global pointer is cleared while
    // m_renderer still exists. It also runs after a skip.
    void TearDown() override { SetGLRenderer(nullptr); }

    // The effect drawn with the picture at full opacity into a clear frame,
    // in the frame renderer's drawing state.
    CArgbImage Draw(CFormEffect& effect, CGLStateSnapshot* before = nullptr,
                    CGLStateSnapshot* after = nullptr) {
        const CFrameRequest request = CFrameRequest::Output(kFrameSize, kFrameSize);
        m_renderer.SetupFrame(request);
        ApplyDrawState();
        // Modulate multiplies the texture by the fragment's colour, so shading and opacity set
        // through the vertex colour or the lights show up on the picture.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        // Lives for this call only, so every Draw() hands the picture over again with a new
        // texture.
        CGLTexture texture;
        texture.SetPremultiplied(true);
        HandPictureToEffect(effect, m_picture, texture);
        // Taken after all the set-up and the hand-over, so any difference from the second snapshot
        // comes from Render() alone.
        if (before)
            *before = CGLStateSnapshot::Take();
        effect.Render(255, request);
        if (after)
            *after = CGLStateSnapshot::Take();
        CArgbImage frame(RECT{0, 0, kFrameSize, kFrameSize});
        // EXPECT and not ASSERT, since a fatal assertion needs a function returning void; on
        // failure the frame is still returned.
        EXPECT_TRUE(ReadFramePixels(frame));
        RestoreStraightBlend();
        return frame;
    }

    CTempHome m_home;
    CCapturingReportSink m_reports;
    CGLRenderer m_renderer;
    CArgbImage m_picture = EffectTestPicture(kPictureRect);
};

// A second picture: white and magenta stripes, smaller than the figure's.
std::string WriteSecondPicture(const std::string& folder) {
    // Stripes are four columns wide: x = 0..3 gives 0, magenta, x = 4..7 gives 1, white, and so
    // on.
    CArgbImage stripes(RECT{0, 0, 16, 12});
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            stripes.Row(y)[x] = (x / 4) % 2 ? 0xFFFFFFFFu : 0xFFC000C0u;
    const std::string path = folder + "/second.png";
    CImageFileReader writer;
    EXPECT_EQ(writer.Save(path, 0, 0, 16, 12, stripes.Pixels(), 0), 1);
    return path;
}

} // namespace

TEST_F(Effects3DPictures, EachEffectAtItsMidpoint) {
    struct Case {
        int id;
        const char* golden;
    };
    const Case cases[] = {
        {5, "flag_progress_5"},        {10, "rotate_3d_30_40_20"}, {15, "page_curl_50"},
        {30, "scroll_rotate_3d_50"},   {200, "twist_50"},          {203, "explode_50"},
        {302, "cylinder_40"},          {303, "sphere_30"},         {1001, "tile_50"},
        {10000, "tile_transition_50"},
    };
    const std::string second = WriteSecondPicture(m_home.Path());
    for (const Case& c : cases) {
        std::unique_ptr<CFormEffect> effect = CreateFormEffect(c.id);
        ASSERT_EQ(effect->GetId(), c.id);
        // Goes before the adjustments below, which would otherwise be overwritten by the midpoint.
        SetKeyMidpoint(*effect->GetParamKey());
        // Halfway Rotate 3D stands edge-on; a turn that shows the picture.
        if (auto* rotate = dynamic_cast<CRotate3DParam*>(effect->GetParamKey()))
            rotate->rotation = CVector3(30, 40, 20);
        if (auto* transition = dynamic_cast<CTileTransitionEffect*>(effect.get()))
            transition->SetImagePath(second);
        const CArgbImage frame = Draw(*effect);
        EXPECT_TRUE(MatchesGolden(c.golden, frame,
                                  {.channel = 2, .neighbourhood = 1, .differingShare = 0.002}))
            << c.golden;
    }
    // Also shows that the second picture was read, as a failed read adds a report.
    EXPECT_TRUE(m_reports.entries.empty());
}

TEST_F(Effects3DPictures, EveryEffectLeavesTheGLStateAsItFoundIt) {
    // Walks the registry rather than a list of ids, so a newly registered 3-D effect is covered
    // without a change here.
    for (const CEffectRegistry::CEntry& entry : GetFormEffectRegistry().List()) {
        if (entry.info->family != EEffectFamily::Form3D)
            continue;
        std::unique_ptr<CFormEffect> effect = CreateFormEffect(entry.id);
        SetKeyMidpoint(*effect->GetParamKey());
        // The lit effects with their lights on.
        if (auto* curl = dynamic_cast<CPageCurlEffect*>(effect.get()))
            curl->lightOn = 1;
        if (auto* flag = dynamic_cast<CFlagEffect*>(effect.get())) {
            // The flag's light is expected on by default; were that to change, this stops the test
            // instead of quietly checking the unlit path.
            ASSERT_EQ(flag->lightOn, 1);
        }
        CGLStateSnapshot before, after;
        Draw(*effect, &before, &after);
        EXPECT_TRUE(before == after) << entry.info->name;
        // Reading the error also clears it, so checking after each effect pins an error to the one
        // that raised it.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << entry.info->name;
    }
}

TEST_F(Effects3DPictures, ATransitionPictureThatCannotBeReadIsReportedOnce) {
    CTileTransitionEffect effect;
    effect.SetImagePath(m_home.Path() + "/missing.png");
    // The report is there before anything is drawn: the file is tried when the path is set.
    ASSERT_EQ(m_reports.entries.size(), 1u);
    EXPECT_NE(m_reports.entries[0].text.find("could not read!"), std::string::npos);
    SetKeyMidpoint(effect.Key());
    // The turned blocks show the figure's own picture; drawing again does
    // not try the file again.
    Draw(effect);
    Draw(effect);
    EXPECT_EQ(m_reports.entries.size(), 1u);
}

TEST_F(Effects3DPictures, SprayLightRaysHalfwayIntoTheStay) {
    CShape shape;
    shape.contours.push_back(Polygon(RectCorners(kPictureRect)));
    // A diamond inside the rectangle, centred on (64, 64) as well and reaching 16 pixels sideways
    // and 14 up and down.
    shape.contours.push_back(Polygon({{64, 50}, {80, 64}, {64, 78}, {48, 64}}));
    CSprayLightEffect effect;
    effect.SetShape(&shape);
    effect.lightColour = 0xC0FFE080u;
    SetKeyMidpoint(effect.Key());
    effect.Key().longitude = 30;
    effect.Key().latitude = 50;
    const CArgbImage frame = Draw(effect);
    EXPECT_TRUE(MatchesGolden("spray_light_50", frame,
                              {.channel = 2, .neighbourhood = 1, .differingShare = 0.002}));
    // Drawing the same frame again gives the same pixels.
    const CArgbImage again = Draw(effect);
    // Compared exactly, without the tolerance used against the stored picture.
    EXPECT_EQ(
        std::vector<uint32_t>(again.Pixels(), again.Pixels() + size_t(kFrameSize * kFrameSize)),
        std::vector<uint32_t>(frame.Pixels(), frame.Pixels() + size_t(kFrameSize * kFrameSize)));
}

TEST_F(Effects3DPictures, SprayLightWithoutRaysStillDrawsThePicture) {
    CShape shape;
    shape.contours.push_back(Polygon({{40, 40}, {80, 40}, {60, 80}}));
    CSprayLightEffect effect;
    effect.SetShape(&shape);
    effect.Key().latitude = 60;
    const CArgbImage frame = Draw(effect);
    // The picture's centre shows the picture, a corner outside it nothing.
    EXPECT_EQ(frame.Row(64)[64] >> 24, 0xFFu);
    // The whole pixel is zero, alpha included, so nothing was drawn there.
    EXPECT_EQ(frame.Row(4)[4], 0u);
    // With rays the area beside the picture lights up.
    CShape outline;
    outline.contours.push_back(Polygon(RectCorners(kPictureRect)));
    // The same effect goes on with a new outline, ray length and colour; its latitude of 60 stays.
    effect.SetShape(&outline);
    effect.Key().length = 100;
    effect.maxLength = 400;
    effect.lightColour = 0xFFFF0000u;
    const CArgbImage lit = Draw(effect);
    // Counts pixels that differ in any channel over the whole frame, the picture's own area
    // included; the limit of 100 is under 1% of them.
    size_t changed = 0;
    for (int y = 0; y < kFrameSize; ++y)
        for (int x = 0; x < kFrameSize; ++x)
            changed += lit.Row(y)[x] != frame.Row(y)[x];
    EXPECT_GT(changed, 100u);
}
