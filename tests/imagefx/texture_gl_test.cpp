// "Scaratch" draws its lines through the off-screen OpenGL pass: scratches
// tint red and blue only, stay put from one Apply to the next, match their
// stored picture, and leave the caller's drawing state as it was.
#include "foundation/gl/gl_renderer.h"
#include "golden_image.h"
#include "imagefx/scaratch_texture.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

namespace {

class ScaratchGL : public ::testing::Test {
protected:
    void SetUp() override {
        if (renderer.Create(nullptr, 64, 64, 0) != 1)
            GTEST_SKIP() << "no off-screen OpenGL context";
        SetGLRenderer(&renderer);
    }
    void TearDown() override { SetGLRenderer(nullptr); }

    CGLRenderer renderer;
};

CArgbImage Picture() {
    CArgbImage image(RECT{0, 0, 80, 60});
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            image.Row(y)[x] = 0xC0000000u | uint32_t(x * 2) << 16 | uint32_t(y * 3) << 8 | 0x40u;
    return image;
}

TEST_F(ScaratchGL, ScratchesTintRedAndBlueAndStayPut) {
    CScaratchTexture scratch;
    scratch.strength = 60;
    scratch.penWidth = 10;
    const CArgbImage before = Picture();
    CArgbImage first = Picture(), second = Picture();
    scratch.Apply(first);
    scratch.Apply(second);
    EXPECT_TRUE(first.ComparePixels(second)) << "the scratches move between frames";
    size_t changed = 0;
    for (size_t i = 0; i < before.PixelCount(); ++i) {
        const uint32_t a = before.Pixels()[i], b = first.Pixels()[i];
        ASSERT_EQ(a & 0xFF00FF00u, b & 0xFF00FF00u) << "green or alpha changed at " << i;
        EXPECT_GE(b >> 16 & 0xFF, a >> 16 & 0xFF);
        EXPECT_GE(b & 0xFF, a & 0xFF);
        changed += a != b;
    }
    EXPECT_GT(changed, before.PixelCount() / 50);
    // Tolerance: 8 levels, a neighbour's range and 1 % of the pixels, for
    // the anti-aliased lines of another OpenGL driver.
    EXPECT_TRUE(MatchesGolden("texture_scaratch", first, CGoldenTolerance{8, 1, 0.01}));

    // Strength 0 draws black lines: nothing changes.
    scratch.strength = 0;
    CArgbImage none = Picture();
    scratch.Apply(none);
    EXPECT_TRUE(none.ComparePixels(before));
}

TEST_F(ScaratchGL, CallersStateContextAndClearColourStay) {
    renderer.SelectContext(GLContextSlot::Canvas);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 10, 0, 20, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(3, 4, 0);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glDisable(GL_BLEND);
    glLineWidth(2.0f);
    GLfloat projection[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);

    CScaratchTexture scratch;
    CArgbImage image = Picture();
    scratch.Apply(image);

    EXPECT_EQ(renderer.GetCurrentContext(), GLContextSlot::Canvas);
    GLfloat now[16], clear[4], width = 0;
    glGetFloatv(GL_PROJECTION_MATRIX, now);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(now[i], projection[i]) << i;
    glGetFloatv(GL_MODELVIEW_MATRIX, now);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(now[i], modelview[i]) << i;
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 0.25f);
    EXPECT_EQ(clear[2], 0.75f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 2.0f);
    // The clear colour the caller left is not taken for a scratch.
    CScaratchTexture faint;
    faint.density = 0.5f;
    CArgbImage sparse = Picture();
    faint.Apply(sparse);
    size_t changed = 0;
    for (size_t i = 0; i < sparse.PixelCount(); ++i)
        changed += sparse.Pixels()[i] != Picture().Pixels()[i];
    EXPECT_LT(changed, sparse.PixelCount() / 4);
}

} // namespace
