// Behaviour that only a fresh process shows: each test runs its body in a
// new copy of this executable (GoogleTest's threadsafe death-test style) and
// passes when that copy exits with 0.
#include "foundation/gl/frame_request.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/gl/gl_texture.h"
#include "foundation/raster/argb_image.h"
#include "test_support.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

class FreshProcess : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Exit code: 0 when every check held, else the number of the first that
// failed.
int RunWithoutEglVendor() {
    // GLVND then finds no EGL driver at all.
    setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/quorvane.json", 1);
    CCapturingReportSink sink;
    CGLRenderer renderer;
    if (renderer.Create(nullptr, 32, 32, 0) != 0)
        return 1;
    SetGLRenderer(&renderer);
    if (sink.entries.empty() || sink.entries[0].text != "ChoosePixelFormat failed" ||
        sink.entries[0].kind != ReportKind::Error || sink.entries[0].detail.empty())
        return 2;
    if (CGLContext::GetCurrent() != nullptr ||
        renderer.GetContext(GLContextSlot::Canvas)->IsCreated())
        return 3;
    // Everything after goes on without drawing and without crashing.
    renderer.SetupFrame(CFrameRequest::Output(32, 32));
    renderer.SelectContext(GLContextSlot::Offscreen);
    renderer.SelectContext(GLContextSlot::Canvas);
    renderer.SwapBuffers();
    CArgbImage image(RECT{0, 0, 32, 32});
    image.Fill(0xFFFFFFFF);
    if (ReadGLBackBuffer(image) != 0 || image.Row(31)[31] != 0)
        return 4;
    CGLTexture texture;
    const uint32_t pixel = 0xFF000000;
    if (texture.SetImage(&pixel, 0, 0, 1, 1, 1) != 0 || texture.GetTextureName() != -1)
        return 5;
    if (CreateOffscreenGLContext(8, 8)->MakeCurrent() != 0)
        return 6;
    SetGLRenderer(nullptr);
    return 0;
}

TEST_F(FreshProcess, NoEglDriverIsReportedAndNothingDraws) {
    EXPECT_EXIT(std::exit(RunWithoutEglVendor()), ::testing::ExitedWithCode(0), "");
}

int RunFirstUpload() {
    CGLRenderer renderer;
    if (!renderer.Create(nullptr, 32, 32, 0))
        return 1;
    SetGLRenderer(&renderer);
    if (GetNonPowerOfTwoSupport() != -1)
        return 2;
    // A texture bound when the first upload probes the driver.
    std::vector<uint32_t> pixels(16 * 16);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(i) * 0x01020304u;
    const int bound = CreateTexture32(pixels.data(), 16, 16, 0);
    CGLTexture texture;
    const uint32_t pixel = 0xFF00FF00;
    if (texture.SetImage(&pixel, 0, 0, 1, 1, 1) != 1 || GetNonPowerOfTwoSupport() != 1)
        return 3;
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    std::vector<uint32_t> texels(16 * 16);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    if (width != 16 || texels != pixels)
        return 4;
    SetGLRenderer(nullptr);
    return 0;
}

TEST_F(FreshProcess, ProbeLeavesTheBoundTextureAlone) {
    EXPECT_EXIT(std::exit(RunFirstUpload()), ::testing::ExitedWithCode(0), "");
}

} // namespace
