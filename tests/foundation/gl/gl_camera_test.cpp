/*
 * Checks the camera from both sides: the values it takes over from a frame request, and the OpenGL
 * state and pixels it produces. Viewports are read back from the driver, and the camera's own
 * eye-to-screen arithmetic is compared with gluProject. The reverse mapping is tested by drawing
 * points and finding them in the frame. Screen positions count y down from the top, while OpenGL
 * windows count it up, so several tests flip y by the window height.
 */
#include "foundation/gl/gl_camera.h"
#include "gl_fixture.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectViewport(int x, int y, int width, int height) {
    // GL_VIEWPORT yields x, y, width and height in that order, with y measured from the bottom of
    // the window.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], x);
    EXPECT_EQ(viewport[1], y);
    EXPECT_EQ(viewport[2], width);
    EXPECT_EQ(viewport[3], height);
}

TEST_F(HeadlessGL, SetupFrameRefreshesTheCamera) {
    CFrameRequest frame = CFrameRequest::Output(800, 600);
    // The page is 400 x 200, so the aspect must be 2 and not the 800 / 600 of the whole frame.
    frame.page = RECT{10, 20, 410, 220};
    renderer.SetupFrame(frame);
    const CGLCamera& camera = renderer.GetCamera();
    EXPECT_EQ(camera.GetWindowSize(), CFPoint(800, 600));
    EXPECT_EQ(camera.aspect, 2.0f);
    EXPECT_EQ(camera.fov, 45.0f);
    EXPECT_EQ(camera.viewport, (RECT{10, 20, 410, 220}));
    EXPECT_EQ(camera.viewportWindowHeight, 600);
    // A page without height takes the frame's aspect.
    frame.page = RECT{0, 0, 0, 0};
    EXPECT_EQ(CameraForFrame(frame).aspect, 800.0f / 600.0f);
    // Output frames are laid out in canvas units: 400 x 300 at scale 2.
    frame.scale = 2.0f;
    EXPECT_EQ(CameraForFrame(frame).GetWindowSize(), CFPoint(400, 300));
}

TEST_F(HeadlessGL, OrthoViewportFollowsTheOutputScale) {
    struct Case {
        int output;
        float scale;
        int width, height;
    };
    // The scale counts only when output is set: 800 x 0.5 gives 400, while the last case has the
    // same scale without output and keeps 800 x 600.
    const Case cases[] = {{1, 0.5f, 400, 300}, {1, 1.5f, 1200, 900}, {0, 0.5f, 800, 600}};
    for (const Case& c : cases) {
        CGLCamera camera;
        camera.SetOutputScale(c.output != 0, c.scale);
        camera.SetWindowSize(CFPoint(800, 600));
        camera.SetupOrtho();
        ExpectViewport(0, 0, c.width, c.height);
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
    }
}

TEST_F(HeadlessGL, PerspectiveViewportSitsOnTheFrameArea) {
    struct Case {
        int output;
        float scale;
        int width, height;
    };
    // 400 x 300 at (10, 600 - 320); output adds one pixel unless the scale
    // is 1 within 0.0001.
    const Case cases[] = {{0, 2.0f, 400, 300},
                          {1, 1.0f, 400, 300},
                          {1, 1.00005f, 400, 300},
                          {1, 2.0f, 801, 601},
                          {1, 0.5f, 201, 151}};
    for (const Case& c : cases) {
        CGLCamera camera;
        camera.SetOutputScale(c.output != 0, c.scale);
        camera.SetViewport(RECT{10, 20, 410, 320}, 600);
        camera.SetupPerspective();
        ExpectViewport(10, 280, c.width, c.height);
    }
}

// The camera's own projection and OpenGL's (gluPerspective) put eye points
// on the same window pixels, up to the 1e-4 relative difference of the
// camera's depth factor.
TEST_F(HeadlessGL, EyeToScreenAgreesWithOpenGL) {
    CGLCamera camera;
    const RECT area{0, 0, 640, 480};
    camera.SetPerspectiveParams(45, 1, 10000, 640.0f / 480.0f);
    camera.SetViewport(area, 480);
    camera.SetupPerspective();
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Eye space looks down the negative z axis, so these points all lie in front of the eye. They
    // range from close by to far off, on both sides of the centre.
    const CVector3 points[] = {
        {0, 0, -5}, {1, 0.5f, -5}, {-30, 20, -100}, {120, -80, -400}, {0.2f, -0.1f, -1.5f}};
    for (const CVector3& p : points) {
        CFPoint screen;
        camera.EyeToScreen(screen, p);
        GLdouble wx = 0, wy = 0, wz = 0;
        ASSERT_TRUE(gluProject(p.x, p.y, p.z, model, projection, viewport, &wx, &wy, &wz));
        // A relative error of 1e-4 at the picture's edge, 320 pixels from the centre, is 0.032
        // pixels, which leaves room within 0.1.
        EXPECT_NEAR(screen.x, wx, 0.1) << p.x << ", " << p.y << ", " << p.z;
        EXPECT_NEAR(screen.y, 480.0 - wy, 0.1) << p.x << ", " << p.y << ", " << p.z;
    }
}

// A point placed with ScreenToEye is drawn by the perspective on that pixel.
TEST_F(HeadlessGL, ScreenToEyePlacesPointsUnderThePixel) {
    const int w = 200, h = 100;
    renderer.SetupFrame(CFrameRequest::Output(w, h));
    const CGLCamera& camera = renderer.GetCamera();
    camera.SetupPerspective();
    glColor4ub(255, 255, 255, 255);
    const POINT pixels[] = {{20, 10}, {150, 75}, {100, 50}};
    for (const POINT& p : pixels) {
        CVector3 eye(0, 0, 300);
        // Half a pixel is added to aim at the pixel's centre; on a pixel boundary a tiny rounding
        // error could light the neighbour instead.
        camera.ScreenToEye(CFPoint(float(p.x) + 0.5f, float(p.y) + 0.5f), eye);
        glBegin(GL_POINTS);
        glVertex3f(eye.x, eye.y, eye.z);
        glEnd();
    }
    camera.SetupOrtho();
    const CArgbImage frame = ReadFrame(w, h);
    int lit = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            lit += frame.Row(y)[x] != 0;
    // Counting every lit pixel also catches a point that landed elsewhere, which the checks of the
    // three expected pixels would not report as a stray.
    EXPECT_EQ(lit, int(std::size(pixels)));
    for (const POINT& p : pixels)
        EXPECT_EQ(frame.Row(p.y)[p.x], 0xFFFFFFFFu) << p.x << ", " << p.y;
}

} // namespace
