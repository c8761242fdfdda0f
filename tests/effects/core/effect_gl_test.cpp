// The form effects drawn off screen.
#include "effects/core/gl_display_lists.h"
#include "effects/core/no_effect.h"
#include "foundation/gl/frame_request.h"
#include "foundation/gl/gl_context.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/gl/gl_texture.h"
#include "foundation/raster/argb_image.h"
#include "test_effects.h"
#include "test_support.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kFrameWidth = 160;
constexpr int kFrameHeight = 120;

// The frame as 0xAARRGGBB rows, top row first.
CArgbImage ReadFrame() {
    CArgbImage frame(RECT{0, 0, kFrameWidth, kFrameHeight});
    ReadFramePixels(frame);
    return frame;
}

// The output frame the tests draw into.
const CFrameRequest kFrame = CFrameRequest::Output(kFrameWidth, kFrameHeight);

// Opaque noise, so that any misplaced texel shows.
CArgbImage NoisePicture(const RECT& rect, uint32_t seed) {
    CArgbImage picture(rect);
    // A fixed seed gives the same noise on each run. The alpha byte is forced to 0xFF, so the
    // alpha in the frame follows the opacity drawn with.
    std::mt19937 random(seed);
    for (size_t i = 0; i < picture.PixelCount(); ++i)
        picture.Pixels()[i] = 0xFF000000u | (random() & 0xFFFFFFu);
    return picture;
}

// The filters the frame renderer sets before it draws a figure.
void NearestFiltering(const CGLTexture& texture) {
    glBindTexture(GL_TEXTURE_2D, GLuint(texture.GetTextureName()));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// A figure's picture on its texture, as the figure hands it to its effect.
struct CFigurePicture {
    CArgbImage picture;
    CGLTexture texture;

    void Upload(CFormEffect& effect) {
        texture.SetMipmaps(0);
        const RECT& r = picture.rect;
        // A failing ASSERT_EQ leaves only Upload; the calling test goes on with an effect that was
        // not given this picture.
        ASSERT_EQ(texture.SetImage(picture.Pixels(), r.left, r.top, r.right, r.bottom, 1), 1);
        NearestFiltering(texture);
        CFPoint u, v;
        texture.GetTexCoordRange(u, v);
        // The effect gets the picture by address, so the figure must stay alive and in place while
        // the effect draws.
        effect.SetSourceImage(&picture);
        effect.SetRect(r);
        effect.SetTexCoordRange(u.x, u.y, v.x, v.y);
        effect.SetTexture(unsigned(texture.GetTextureName()));
        // Marks the mesh as out of date, so the next Render builds it from the new rectangle and
        // texture range.
        effect.SetModified(1);
    }
};

class FormEffectGL : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_renderer.Create(nullptr, kFrameWidth, kFrameHeight, 0))
            GTEST_SKIP() << "no off-screen OpenGL context: " << m_reports.entries.size();
        SetGLRenderer(&m_renderer);
        StartFrame();
    }
    // Runs after a skipped SetUp as well. It withdraws the pointer given to SetGLRenderer before
    // m_renderer is destroyed with the fixture.
    void TearDown() override { SetGLRenderer(nullptr); }
    void StartFrame() {
        m_renderer.SetupFrame(kFrame);
        glEnable(GL_TEXTURE_2D);
        // With blending off, the texture colour multiplied by the drawing colour reaches the frame
        // as it is, alpha included. The pixel comparisons and the opacity test depend on this.
        glDisable(GL_BLEND);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }

    CCapturingReportSink m_reports;
    CGLRenderer m_renderer;
};

// Compares each picture pixel with the frame pixel at its own place moved by dx and dy. The frame
// is indexed without a range check, so the moved rectangle must lie within 160 x 120: {-20, -10,
// 37, 19} moved by 50 and 40 covers 30 to 87 across and 30 to 59 down.
int CountDifferences(const CArgbImage& frame, const CArgbImage& picture, int dx = 0, int dy = 0) {
    int differences = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const int fx = picture.rect.left + x + dx, fy = picture.rect.top + y + dy;
            if (frame.Row(fy)[fx] != picture.Row(y)[x])
                ++differences;
        }
    return differences;
}

TEST_F(FormEffectGL, NoFormEffectDrawsThePicturePixelForPixel) {
    struct Case {
        RECT rect;
        CFPoint position;
    };
    // The sizes are 97 x 61, 64 x 64, 1 x 1 and 57 x 29, so powers of two and odd sizes both
    // occur. The last rectangle has a negative corner and comes into the frame only through its
    // position.
    const Case cases[] = {
        {{13, 7, 110, 68}, {0, 0}},
        {{0, 0, 64, 64}, {40, 30}},
        {{5, 5, 6, 6}, {0, 0}},
        {{-20, -10, 37, 19}, {50, 40}},
    };
    for (const Case& c : cases) {
        StartFrame();
        CNoFormEffect effect;
        CFigurePicture figure{NoisePicture(c.rect, uint32_t(c.rect.right)), {}};
        figure.Upload(effect);
        CTransform2D t;
        t.position = c.position;
        effect.SetTransform(t);
        effect.SetRenderFlags(0);
        effect.Render(255, kFrame);
        const CArgbImage frame = ReadFrame();
        EXPECT_EQ(CountDifferences(frame, figure.picture, int(c.position.x), int(c.position.y)), 0)
            << c.rect.left << "," << c.rect.top;
        // Nothing outside the rectangle.
        EXPECT_EQ(frame.Row(kFrameHeight - 1)[kFrameWidth - 1], 0u);
    }
}

TEST_F(FormEffectGL, LinearFilteringFollowsRenderFlagBit2) {
    CFigurePicture figure{NoisePicture(RECT{0, 0, 40, 40}, 7), {}};
    CTransform2D doubled;
    doubled.scale = CFPoint(2, 2);
    struct Case {
        int flags;
        bool blocky;
    };
    // Flags 3 set bits 0 and 1 but not bit 2, so the drawing stays blocky; 4 is bit 2 alone. At
    // double size a texel covers two pixels each way, so the first pixel of a block is compared
    // with the one diagonally across it: equal under nearest sampling, while linear sampling mixes
    // in the neighbouring noise.
    for (const Case c : {Case{0, true}, Case{3, true}, Case{4, false}}) {
        StartFrame();
        CNoFormEffect effect;
        // Upload sets nearest filtering on the shared texture again, so no case inherits the
        // filters of the one before.
        figure.Upload(effect);
        effect.SetTransform(doubled);
        effect.SetRenderFlags(c.flags);
        effect.Render(255, kFrame);
        const CArgbImage frame = ReadFrame();
        // Nearest sampling repeats each texel over a 2 x 2 block.
        int blockPixelsDiffering = 0;
        for (int y = 0; y < 80; y += 2)
            for (int x = 0; x < 80; x += 2)
                if (frame.Row(y)[x] != frame.Row(y + 1)[x + 1])
                    ++blockPixelsDiffering;
        EXPECT_EQ(blockPixelsDiffering == 0, c.blocky) << c.flags;
    }
}

TEST_F(FormEffectGL, OpacityChangeShowsWithoutARebuild) {
    CTestFormEffect effect;
    CFigurePicture figure{NoisePicture(RECT{10, 10, 30, 30}, 3), {}};
    figure.Upload(effect);
    effect.Render(255, kFrame);
    EXPECT_EQ(effect.renderers, 1);
    EXPECT_EQ(effect.IsModified(), 0);
    EXPECT_EQ(ReadFrame().Row(20)[20] >> 24, 255u);
    StartFrame();
    // The opacity must not be fixed in what was built for the first drawing: alpha goes from 255
    // to 128 while the count of renderers stays at 1.
    effect.Render(128, kFrame);
    EXPECT_EQ(effect.renderers, 1);
    EXPECT_NEAR(int(ReadFrame().Row(20)[20] >> 24), 128, 1);
}

TEST_F(FormEffectGL, BoundsBuildTheMeshThatRenderRebuildsOnce) {
    CTestFormEffect effect;
    CFigurePicture figure{NoisePicture(RECT{0, 0, 8, 8}, 5), {}};
    figure.Upload(effect);
    effect.GetBounds(CTransform2D());
    EXPECT_EQ(effect.renderers, 1);
    // GetBounds built the first mesh but left the modified flag set, so Render builds a second one
    // and clears the flag. The two calls after that reuse it.
    effect.Render(255, kFrame);
    EXPECT_EQ(effect.renderers, 2);
    EXPECT_EQ(effect.IsModified(), 0);
    effect.Render(255, kFrame);
    effect.Render(255, kFrame);
    EXPECT_EQ(effect.renderers, 2);
}

TEST_F(FormEffectGL, ScissorIsLeftAloneWhileRenderingForOutput) {
    CNoFormEffect effect;
    CFigurePicture figure{NoisePicture(RECT{0, 0, 8, 8}, 5), {}};
    figure.Upload(effect);
    glEnable(GL_SCISSOR_TEST);
    // The box covers the whole frame and cuts nothing off, so only the enabled state matters here.
    glScissor(0, 0, kFrameWidth, kFrameHeight);
    effect.Render(255, kFrame);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    CFrameRequest canvas = kFrame;
    canvas.mode = FrameMode::Canvas;
    effect.Render(255, canvas);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

// Each effect reserves only the list it draws with: a project of thousands
// of figures would otherwise hold the driver's record of a thousand names
// per figure and context. Effects drawn one after another keep their own
// lists and each still draws its own picture.
TEST_F(FormEffectGL, EachEffectReservesOnlyTheListItDraws) {
    constexpr int kEffects = 3;
    std::vector<std::unique_ptr<CTestFormEffect>> effects;
    std::vector<std::unique_ptr<CFigurePicture>> pictures;
    for (int i = 0; i < kEffects; ++i) {
        effects.push_back(std::make_unique<CTestFormEffect>());
        // make_unique initialises with parentheses, which an aggregate does not take before C++20,
        // hence the plain new. Holding pointers keeps each picture at a fixed address while the
        // vector grows. The seeds differ, so a list that drew another effect's picture would show.
        pictures.push_back(std::unique_ptr<CFigurePicture>(
            new CFigurePicture{NoisePicture(RECT{10, 10, 50, 40}, 21 + i), {}}));
    }
    std::vector<unsigned> bases;
    for (int i = 0; i < kEffects; ++i) {
        pictures[size_t(i)]->Upload(*effects[size_t(i)]);
        StartFrame();
        effects[size_t(i)]->Render(255, kFrame);
        bases.push_back(effects[size_t(i)]->ListBase());
        ASSERT_NE(bases.back(), 0u);
        EXPECT_TRUE(glIsList(bases.back()));
    }
    for (int i = 0; i < kEffects; ++i) {
        for (int j = 0; j < kEffects; ++j) {
            if (j != i) {
                EXPECT_NE(bases[size_t(i)], bases[size_t(j)]);
            }
        }
        // Names reserved by glGenLists count as lists even while they are empty, so a reservation
        // larger than one would show up at the next name. That name may still be another effect's
        // base: with bases 1, 2 and 3, list 2 exists rightly, but list 4 must not.
        const unsigned next = bases[size_t(i)] + 1;
        const bool anotherEffects = std::find(bases.begin(), bases.end(), next) != bases.end();
        EXPECT_EQ(glIsList(next) == GL_TRUE, anotherEffects) << "list " << next;
    }
    // Drawn again in reverse order, from their compiled lists.
    for (int i = kEffects - 1; i >= 0; --i) {
        // From the second drawing on, the texture bound last belongs to another effect, so each
        // Render has to bind its own.
        StartFrame();
        effects[size_t(i)]->Render(255, kFrame);
        EXPECT_EQ(CountDifferences(ReadFrame(), pictures[size_t(i)]->picture), 0) << i;
    }
}

// An effect drawn in two contexts compiles its list in each; lists of an
// effect that dies elsewhere are freed when their context is next current.
TEST_F(FormEffectGL, ListsBelongToEachContext) {
    std::unique_ptr<CGLContext> second = CreateOffscreenGLContext(kFrameWidth, kFrameHeight);
    ASSERT_TRUE(second->IsCreated());
    // Read after the second context is made. The later check that the key changes can hold only if
    // making it left the fixture's context current.
    CGLContext* first = CGLContext::GetCurrent();
    ASSERT_NE(first, nullptr);

    // Held by pointer so that the test can destroy it while a chosen context is current.
    auto effect = std::make_unique<CTestFormEffect>();
    CFigurePicture one{NoisePicture(RECT{10, 10, 50, 40}, 11), {}};
    one.Upload(*effect);
    effect->Render(255, kFrame);
    EXPECT_EQ(CountDifferences(ReadFrame(), one.picture), 0);
    const unsigned firstBase = effect->ListBase();
    const uint64_t firstKey = CurrentGLContextKey();
    EXPECT_NE(firstKey, 0u);

    ASSERT_EQ(second->MakeCurrent(), 1);
    EXPECT_NE(CurrentGLContextKey(), firstKey);
    // The fixture's renderer does not set up this context, so the test does it by hand. The
    // projection puts y = 0 at the top, as the pictures expect. Blending off and GL_MODULATE are
    // the defaults of a new context, so only texturing has to be enabled.
    second->ReserveFrame(kFrameWidth, kFrameHeight);
    glViewport(0, 0, kFrameWidth, kFrameHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kFrameWidth, kFrameHeight, 0, -10, 10000);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    CGLTexture secondTexture;
    secondTexture.SetMipmaps(0);
    ASSERT_EQ(secondTexture.SetImage(one.picture.Pixels(), 10, 10, 50, 40, 1), 1);
    NearestFiltering(secondTexture);
    effect->SetTexture(unsigned(secondTexture.GetTextureName()));
    // Not modified: the mesh stays, the list is compiled here on first use.
    effect->Render(255, kFrame);
    EXPECT_EQ(CountDifferences(ReadFrame(), one.picture), 0);
    // Each context numbers its own lists, so this base may equal firstBase. The two are therefore
    // not compared, and glIsList is asked only while the matching context is current.
    const unsigned secondBase = effect->ListBase();
    EXPECT_TRUE(glIsList(secondBase));

    // Dies while the second context is current: its first-context lists wait.
    ASSERT_EQ(first->MakeCurrent(), 1);
    EXPECT_TRUE(glIsList(firstBase));
    ASSERT_EQ(second->MakeCurrent(), 1);
    // Deleting a list acts on the current context, so only the second context's list can go at
    // once.
    effect.reset();
    EXPECT_FALSE(glIsList(secondBase));
    ASSERT_EQ(first->MakeCurrent(), 1);
    EXPECT_TRUE(glIsList(firstBase));
    // Making the first context current did not free the list, as the check above shows; this call
    // carries out the waiting deletions.
    FlushGLListDeletions();
    EXPECT_FALSE(glIsList(firstBase));
}

} // namespace
