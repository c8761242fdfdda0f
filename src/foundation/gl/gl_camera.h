// The OpenGL projection camera of a frame: the flat frame projection the
// canvas draws with, the perspective the 3-D form effects draw with, and the
// mappings between window pixels and eye space that place their meshes. A
// frame's camera follows from its request alone (CameraForFrame); the
// renderer keeps the one of the frame it set up last.
#pragma once

#include "foundation/geometry/geometry.h"

struct CFrameRequest;

class CGLCamera {
public:
    CGLCamera();

    // Stores the four values and derives the frustum: fov is the vertical
    // field of view in degrees, aspect width / height of the frame area.
    void SetPerspectiveParams(float fov, float zNear, float zFar, float aspect);
    void SetWindowSize(const CFPoint& size);
    CFPoint GetWindowSize() const { return CFPoint(windowWidth, windowHeight); }
    // rect: the frame area inside the window, y down; windowHeight turns its
    // y into OpenGL's bottom-up y.
    void SetViewport(const RECT& rect, int windowHeight);
    // Output frames scale the window's units to their pixels; the canvas
    // shows them one to one.
    void SetOutputScale(bool forOutput, float scale);

    // Parallel projection over the window (y down, depth -10 to 10000), the
    // viewport from the origin (scaled for output); leaves the model-view
    // matrix selected.
    void SetupOrtho() const;
    // The perspective over the frame area (scaled for output, one pixel more
    // unless the scale is 1); leaves an identity model-view matrix selected.
    void SetupPerspective() const;

    // point: window pixels; eye.z holds the depth on entry and gets -depth.
    void ScreenToEye(const CFPoint& point, CVector3& eye) const;
    void EyeToScreen(CFPoint& point, const CVector3& eye) const;
    // The eye-space length of a horizontal run of pixels at that depth.
    float ScreenToEyeLength(float pixels, float depth) const;

    float fov = 45;
    float zNear = 1;
    float zFar = 10000;
    float aspect = 1;
    float windowWidth = 0;
    float windowHeight = 0;
    RECT viewport{0, 0, 0, 0};
    int viewportWindowHeight = 0;
    float frustumHeight = 0; // 2 zNear tan(fov / 2)
    float frustumWidth = 0;  // frustumHeight x aspect
    float depthFactor = 0;   // 2 zNear zFar / (zNear - zFar)
    bool forOutput = false;
    float outputScale = 1.0f;
};

// The camera of the frame: the window is the frame's units, the perspective
// (45 degrees, depth 1 to 10000) sits on the page with the page's aspect
// (the frame's own while the page has no height).
CGLCamera CameraForFrame(const CFrameRequest& request);
