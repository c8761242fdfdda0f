/*
 * Checks offscreen rendering through the pixels that arrive in an image. The fixture creates a 24
 * x 10 renderer for each of its tests; one test counts clear pixels, another draws with raw GL
 * over a rendered frame and reads it back. The last skips creation and expects failure.
 */
#include "argb_image.h"
#include "headless_renderer.h"
#include "render_flags.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 24;
constexpr int kHeight = 10;

class HeadlessRenderer : public ::testing::Test {
protected:
    void SetUp() override {
        InitRenderFlags();
        ASSERT_TRUE(renderer.Create(kWidth, kHeight));
    }
    void TearDown() override { InitRenderFlags(); }
    CHeadlessRenderer renderer;
};

int CountPixels(const CArgbImage& image, uint32_t value) {
    int n = 0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            n += image.Row(y)[x] == value;
    return n;
}

} // namespace

TEST_F(HeadlessRenderer, EveryFrameIsEmptyAndTransparentAtTheTargetsSize) {
    // The target's own size, then one smaller and one larger than it; 70 x 33 must yield 2310 zero
    // pixels.
    for (const RECT& r : {RECT{0, 0, kWidth, kHeight}, RECT{0, 0, 7, 3}, RECT{0, 0, 70, 33}}) {
        CArgbImage frame(r);
        // A nonzero fill makes any pixel that rendering leaves untouched fail the count.
        frame.Fill(0xdeadbeefu);
        ASSERT_TRUE(renderer.RenderFrame(3, frame));
        EXPECT_EQ(CountPixels(frame, 0), frame.Width() * frame.Height())
            << frame.Width() << "x" << frame.Height();
    }
}

TEST_F(HeadlessRenderer, TheReadBackIsTopDownArgb) {
    CArgbImage frame(RECT{0, 0, kWidth, kHeight});
    ASSERT_TRUE(renderer.RenderFrame(0, frame));
    // The frame's top four rows in one colour (frame coordinates run y down),
    // the rest left clear.
    const CRenderForOutputScope output;
    GetGLRenderer()->SetupFrame(kWidth, kHeight, -1, -1, 0);
    // Blending or texturing could alter the colour, and the comparison is exact.
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glColor4ub(0x11, 0x22, 0x33, 0xff);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(kWidth, 0);
    glVertex2f(kWidth, 4);
    glVertex2f(0, 4);
    glEnd();
    ASSERT_TRUE(ReadFrameBack(frame));
    for (int y = 0; y < kHeight; ++y) {
        // Red 0x11, green 0x22, blue 0x33 and alpha 0xff pack to 0xff112233. A bottom-up read
        // would put the band in rows 6 to 9.
        const uint32_t expected = y < 4 ? 0xff112233u : 0u;
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(frame.Row(y)[x], expected) << "pixel " << x << ", " << y;
    }
}

TEST(HeadlessRendererUncreated, RendersNothing) {
    CHeadlessRenderer renderer;
    CArgbImage frame(RECT{0, 0, 4, 4});
    EXPECT_FALSE(renderer.RenderFrame(0, frame));
}
