/*
 * Checks the camera's conversions between window pixels and eye space, where the view runs along
 * -z. Perspective parameters give the frustum size at the near plane, and the viewport ties that
 * size to pixels, so both are set before a conversion. Most checks go to eye space and back, which
 * needs no hand-computed positions.
 */
#include "foundation/gl/gl_camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The aspect comes from the viewport itself, so a pixel covers the same eye length both ways. The
// casts matter: 800 / 600 in integers would give 1.
CGLCamera CameraOver(const RECT& viewport) {
    CGLCamera camera;
    camera.SetPerspectiveParams(45, 1, 10000,
                                float(RectWidth(viewport)) / float(RectHeight(viewport)));
    camera.SetViewport(viewport, 600);
    return camera;
}

TEST(GLCamera, StartsWithTheStandardPerspective) {
    const CGLCamera camera;
    EXPECT_EQ(camera.fov, 45.0f);
    EXPECT_EQ(camera.zNear, 1.0f);
    EXPECT_EQ(camera.zFar, 10000.0f);
    EXPECT_EQ(camera.aspect, 1.0f);
}

TEST(GLCamera, PerspectiveParamsDeriveTheFrustum) {
    CGLCamera camera;
    camera.SetPerspectiveParams(45, 1, 10000, 2);
    // 2 tan 22.5 degrees, and twice that for an aspect of 2.
    EXPECT_NEAR(camera.frustumHeight, 0.828427f, 1e-6);
    EXPECT_NEAR(camera.frustumWidth, 1.656854f, 1e-6);
    EXPECT_NEAR(camera.depthFactor, 2.0f * 10000.0f / (1.0f - 10000.0f), 1e-6);
    camera.SetPerspectiveParams(90, 2, 100, 1);
    // The frustum is measured at the near plane, so its height is 2 * 2 * tan 45 degrees = 4.
    EXPECT_NEAR(camera.frustumHeight, 4.0f, 1e-5);
}

TEST(GLCamera, ViewportCentreLiesOnTheAxis) {
    const CGLCamera camera = CameraOver(RECT{100, 50, 500, 350});
    // On input z holds the positive depth; ScreenToEye fills in x and y and negates z.
    CVector3 eye(0, 0, 5);
    // The centre is ((100 + 500) / 2, (50 + 350) / 2). A viewport away from the origin shows that
    // its left and top are counted.
    camera.ScreenToEye(CFPoint(300, 200), eye);
    EXPECT_NEAR(eye.x, 0.0f, 1e-6);
    EXPECT_NEAR(eye.y, 0.0f, 1e-6);
    EXPECT_EQ(eye.z, -5.0f);
    CFPoint back;
    camera.EyeToScreen(back, eye);
    EXPECT_NEAR(back.x, 300.0f, 1e-4);
    EXPECT_NEAR(back.y, 200.0f, 1e-4);
}

TEST(GLCamera, ScreenToEyeAndBackAreInverse) {
    const CGLCamera camera = CameraOver(RECT{0, 0, 800, 600});
    struct Case {
        CFPoint point;
        float depth;
    };
    // One point lies outside the viewport and one depth is nearer than the near plane of 1: the
    // conversions must not clip either.
    const Case cases[] = {{{0, 0}, 1},
                          {{800, 600}, 5},
                          {{123.5f, 456.25f}, 250},
                          {{-40, 700}, 3000},
                          {{799, 1}, 0.5f}};
    for (const Case& c : cases) {
        CVector3 eye(0, 0, c.depth);
        camera.ScreenToEye(c.point, eye);
        EXPECT_EQ(eye.z, -c.depth);
        CFPoint back;
        camera.EyeToScreen(back, eye);
        // The tolerance grows with the coordinate, as float error does: 0.001 at 0, about 0.8 at
        // 800.
        EXPECT_NEAR(back.x, c.point.x, 1e-3 * (1 + std::fabs(c.point.x))) << c.depth;
        EXPECT_NEAR(back.y, c.point.y, 1e-3 * (1 + std::fabs(c.point.y))) << c.depth;
    }
}

TEST(GLCamera, ScreenDirectionsFollowTheWindow) {
    const CGLCamera camera = CameraOver(RECT{0, 0, 800, 600});
    // Right on screen is +x in eye space, down on screen is -y.
    CVector3 eye(0, 0, 10);
    camera.ScreenToEye(CFPoint(800, 600), eye);
    EXPECT_GT(eye.x, 0.0f);
    EXPECT_LT(eye.y, 0.0f);
}

TEST(GLCamera, EyeLengthOfAPixelRunProjectsBackToThatRun) {
    const CGLCamera camera = CameraOver(RECT{0, 0, 640, 480});
    for (float depth : {1.0f, 10.0f, 700.0f}) {
        for (float pixels : {1.0f, 37.0f, 320.0f}) {
            // The length grows with depth: at depth 10 the view is about 8.284 high over 480
            // pixels, so 37 pixels span about 0.639.
            const float length = camera.ScreenToEyeLength(pixels, depth);
            CFPoint centre, offset;
            camera.EyeToScreen(centre, CVector3(0, 0, -depth));
            camera.EyeToScreen(offset, CVector3(length, 0, -depth));
            EXPECT_NEAR(offset.x - centre.x, pixels, 1e-3 * pixels) << depth;
        }
    }
}

} // namespace
