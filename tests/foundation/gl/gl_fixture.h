// A headless renderer for each test: its canvas context is an off-screen EGL
// context, current and set up with a cleared output frame of the fixture's
// size.
#pragma once

#include "foundation/gl/frame_request.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/raster/argb_image.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <vector>

// The two system settings, as a test wants them.
class CTestRendererSettings : public IGLRendererSettings {
public:
    bool UseIndependentRenderDevice() const override { return independent; }
    bool ShowCanvasGrid() const override { return grid; }

    bool independent = false;
    bool grid = false;
};

class HeadlessGL : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override {
        ASSERT_EQ(renderer.Create(nullptr, kWidth, kHeight, 0), 1);
        SetGLRenderer(&renderer);
        renderer.SetSettings(&settings);
        renderer.SetupFrame(CFrameRequest::Output(kWidth, kHeight));
    }
    void TearDown() override { SetGLRenderer(nullptr); }

    CTestRendererSettings settings;
    CGLRenderer renderer;
};

// The width x height frame read back as a top-down 0xAARRGGBB picture.
inline CArgbImage ReadFrame(int width, int height) {
    CArgbImage frame(RECT{0, 0, width, height});
    ReadFramePixels(frame);
    return frame;
}

// The vertices of the lines drawn, in window coordinates (y up), from the
// feedback buffer; each line gives two.
template <typename Draw> std::vector<CFPoint> FeedbackLines(Draw draw) {
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_2D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint count = glRenderMode(GL_RENDER);
    std::vector<CFPoint> vertices;
    for (GLint i = 0; i < count;) {
        const GLint token = GLint(buffer[size_t(i)]);
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            vertices.emplace_back(buffer[size_t(i + 1)], buffer[size_t(i + 2)]);
            vertices.emplace_back(buffer[size_t(i + 3)], buffer[size_t(i + 4)]);
            i += 5;
        } else if (token == GL_POLYGON_TOKEN) {
            i += 2 + 2 * GLint(buffer[size_t(i + 1)]);
        } else if (token == GL_POINT_TOKEN) {
            i += 3;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 2;
        } else {
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
    }
    return vertices;
}
