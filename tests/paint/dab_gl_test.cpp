// Turned dabs drawn through the off-screen OpenGL context against the
// software drawing of the same quad: the two paths must agree.
#include "foundation/gl/gl_renderer.h"
#include "paint/brush_dab_p.h"
#include "paint/paint_brush.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class TurnedDabGL : public ::testing::Test {
protected:
    void SetUp() override {
        if (renderer.Create(nullptr, 64, 64, 0) != 1)
            GTEST_SKIP() << "no off-screen OpenGL context";
        SetGLRenderer(&renderer);
        renderer.SetSettings(&settings);
    }
    void TearDown() override { SetGLRenderer(nullptr); }

    class CSettings : public IGLRendererSettings {
    public:
        bool UseIndependentRenderDevice() const override { return independent; }
        bool ShowCanvasGrid() const override { return false; }
        bool independent = false;
    } settings;
    CGLRenderer renderer;
};

// A shape texture dark at the top and clear at the bottom: a tip that shows
// a flip.
std::unique_ptr<CByteMask> VerticalRamp(const std::string&, float, int, float, bool) {
    auto mask = std::make_unique<CByteMask>(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            mask->Data()[y * 16 + x] = uint8_t(y * 17);
    return mask;
}

CArgbImage TurnedDab(float size, float aspect, float angle, const char* shapeTexture = "") {
    CPaintBrush brush;
    brush.shapeTexture.path = shapeTexture;
    brush.size = size;
    brush.aspect = aspect;
    brush.angle = angle;
    brush.paint.SetSolidColour(0xFF3060C0);
    brush.PrepareDab();
    return *brush.GetDab();
}

TEST_F(TurnedDabGL, AgreesWithTheSoftwareDrawing) {
    CBrushServices services;
    services.loadTextureImage = VerticalRamp;
    SetBrushServices(services);
    struct Case {
        float size, aspect, angle;
        const char* shapeTexture;
    } cases[] = {{16, 0.999f, 0, ""},   {16, 1, 0.5f, ""},   {32, 0.5f, 30, ""},
                 {21, 0.3f, 135, ""},   {40, 0.8f, 270, ""}, {24, 0.9f, 0.5f, "ramp"},
                 {30, 0.6f, 20, "ramp"}};
    for (const Case& c : cases) {
        const CArgbImage gl = TurnedDab(c.size, c.aspect, c.angle, c.shapeTexture);
        SetGLRenderer(nullptr);
        const CArgbImage software = TurnedDab(c.size, c.aspect, c.angle, c.shapeTexture);
        SetGLRenderer(&renderer);
        ASSERT_EQ(gl.rect, software.rect) << c.angle;
        // Filtering precision differs a little between the two; no pixel
        // may be off by more than a few levels, and the opacity total must
        // match closely.
        int worst = 0;
        long totalGl = 0, totalSoftware = 0;
        for (size_t i = 0; i < gl.PixelCount(); ++i) {
            const int a = int(gl.Pixels()[i] >> 24), b = int(software.Pixels()[i] >> 24);
            worst = std::max(worst, std::abs(a - b));
            totalGl += a;
            totalSoftware += b;
            if (a > 0) {
                ASSERT_EQ(gl.Pixels()[i] & 0xFFFFFF, 0x3060C0u) << i;
            }
        }
        EXPECT_LE(worst, 4) << "size " << c.size << " angle " << c.angle;
        EXPECT_NEAR(double(totalGl), double(totalSoftware), 0.01 * double(totalSoftware) + 8);
    }
    SetBrushServices(CBrushServices{});
}

TEST_F(TurnedDabGL, DrawsThroughTheContextOnlyWhenARendererIsInstalled) {
    CPaintBrush brush;
    const CArgbImage texture = brush.BuildDabTextureImage();
    const CDabQuad quad = MakeDabQuad(16, 0.5f, 10);
    CArgbImage dab;
    EXPECT_TRUE(RenderTurnedDabGL(quad, texture, dab));
    EXPECT_EQ(dab.rect, quad.Bounds());
    SetGLRenderer(nullptr);
    CArgbImage untouched;
    EXPECT_FALSE(RenderTurnedDabGL(quad, texture, untouched));
    EXPECT_FALSE(untouched.HasPixels());
}

// With the independent render device the dab draws in a context of its own
// and gives the canvas's back.
TEST_F(TurnedDabGL, GivesTheCanvasContextBack) {
    settings.independent = true;
    renderer.SelectContext(GLContextSlot::Canvas);
    TurnedDab(24, 0.5f, 45);
    EXPECT_EQ(renderer.GetCurrentContext(), GLContextSlot::Canvas);
    EXPECT_EQ(CGLContext::GetCurrent(), renderer.GetContext(GLContextSlot::Canvas));
}

} // namespace
