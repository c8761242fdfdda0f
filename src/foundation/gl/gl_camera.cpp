/*
 * Keeps one set of window, viewport and frustum values and uses it in two ways: the Setup methods
 * load it into OpenGL's matrices and viewport, while the mapping methods work on the numbers alone
 * and make no GL calls. The setters only store and derive, so they must run before either use.
 * CameraForFrame does this in one go from a request.
 */
#include "foundation/gl/gl_camera.h"

#include "foundation/geometry/angles.h"
#include "foundation/gl/frame_request.h"
#include "foundation/gl/gl_renderer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <memory>

// Without this the derived frustum fields would stay 0, and ScreenToEye divides by depthFactor.
CGLCamera::CGLCamera() {
    SetPerspectiveParams(fov, zNear, zFar, aspect);
}

void CGLCamera::SetPerspectiveParams(float newFov, float newNear, float newFar, float newAspect) {
    fov = newFov;
    zNear = newNear;
    zFar = newFar;
    aspect = newAspect;
    frustumHeight = std::tan(fov * kHalfDegToRad) * 2.0f * zNear;
    frustumWidth = frustumHeight * aspect;
    // Negative while zNear < zFar: depths 1 and 10000 give about -2.0002. The signs in the two
    // mappings count on that.
    depthFactor = 2.0f * zNear * zFar / (zNear - zFar);
}

void CGLCamera::SetWindowSize(const CFPoint& size) {
    windowWidth = size.x;
    windowHeight = size.y;
}

void CGLCamera::SetViewport(const RECT& rect, int windowHeight) {
    viewport = rect;
    viewportWindowHeight = windowHeight;
}

void CGLCamera::SetOutputScale(bool output, float scale) {
    forOutput = output;
    outputScale = scale;
}

void CGLCamera::SetupOrtho() const {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is the window height and top is 0, which makes y run down. The model-view matrix
    // keeps its contents here, unlike in SetupPerspective.
    glOrtho(0, windowWidth, windowHeight, 0, -10, 10000);
    float width = windowWidth, height = windowHeight;
    if (forOutput) {
        width *= outputScale;
        height *= outputScale;
    }
    SetGLViewport(0, 0, int(width), int(height));
    glMatrixMode(GL_MODELVIEW);
}

void CGLCamera::SetupPerspective() const {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const int width = RectWidth(viewport);
    const int height = RectHeight(viewport);
    int viewWidth = width, viewHeight = height;
    int extraPixel = 0;
    if (forOutput) {
        const float s = outputScale;
        // Makes up for the truncation below: 101 units at scale 1.5 are 151.5 pixels, so the view
        // gets 152 and SetGLViewport is told 151.
        extraPixel = std::fabs(s - 1.0f) < 0.0001f ? 0 : 1;
        viewWidth = int(float(width) * s) + extraPixel;
        viewHeight = int(float(height) * s) + extraPixel;
    }
    // An output frame's extra pixel lies beyond the frame: the surface stays
    // the one the frame is being drawn on (a larger one would be a new
    // surface, without what the frame already holds).
    const int x = viewport.left, y = viewportWindowHeight - viewport.bottom;
    SetGLViewport(x, y, viewWidth - extraPixel, viewHeight - extraPixel);
    // Comes second so that the larger viewport is the one left in force.
    if (extraPixel != 0)
        glViewport(x, y, viewWidth, viewHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // An empty frame area has no aspect; the projection stays the identity.
    if (height != 0)
        gluPerspective(fov, double(width) / double(height), zNear, zFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Takes the point to -1..1 across the viewport, then out to the frustum's size at that depth; y
// changes sign because eye space points up. The viewport needs non-zero sides.
void CGLCamera::ScreenToEye(const CFPoint& point, CVector3& eye) const {
    const float depth = eye.z;
    const float nx = (point.x - float(viewport.left)) / float(RectWidth(viewport)) * 2.0f - 1.0f;
    const float ny = (point.y - float(viewport.top)) / float(RectHeight(viewport)) * 2.0f - 1.0f;
    eye.x = nx / depthFactor * (-1.0f / zNear) * frustumWidth * depth;
    eye.y = depth * (ny / depthFactor / zNear * frustumHeight);
    eye.z = -depth;
}

// The exact inverse of ScreenToEye, as depthFactor cancels out. It expects the negative eye.z left
// there, and never 0.
void CGLCamera::EyeToScreen(CFPoint& point, const CVector3& eye) const {
    const float f = -(zNear / eye.z * depthFactor);
    point.x = float(RectWidth(viewport)) * (1.0f - f / frustumWidth * eye.x) * 0.5f +
              float(viewport.left);
    point.y = float(RectHeight(viewport)) * (f / frustumHeight * eye.y + 1.0f) * 0.5f +
              float(viewport.top);
}

// The two points lie 2 x pixels apart, hence the half; taking their difference drops the
// viewport's left edge.
float CGLCamera::ScreenToEyeLength(float pixels, float depth) const {
    CVector3 left(0, 0, depth), right(0, 0, depth);
    ScreenToEye(CFPoint(-pixels, 0), left);
    ScreenToEye(CFPoint(pixels, 0), right);
    return std::fabs(right.x - left.x) * 0.5f;
}

CGLCamera CameraForFrame(const CFrameRequest& request) {
    const POINT units = request.Units();
    const RECT& page = request.page;
    CGLCamera camera;
    camera.SetWindowSize(CFPoint(float(units.x), float(units.y)));
    // Stays 1 when page and frame both have no height.
    float aspect = 1.0f;
    if (RectHeight(page) != 0)
        aspect = float(RectWidth(page)) / float(RectHeight(page));
    else if (units.y != 0)
        aspect = float(units.x) / float(units.y);
    camera.SetPerspectiveParams(45.0f, 1.0f, 10000.0f, aspect);
    camera.SetViewport(page, units.y);
    camera.SetOutputScale(request.IsOutput(), request.scale);
    return camera;
}
