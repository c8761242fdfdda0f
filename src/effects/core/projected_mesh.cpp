/*
 * Lays a picture out in eye space and moves its points to where the canvas shows them. The
 * constructor derives the camera distance and SetSize turns canvas units into eye units at that
 * distance, so a subclass that sets another distance must do so before SetSize. PlaceOnCanvas goes
 * to the window and back, keeping the depth.
 */
#include "effects/core/projected_mesh.h"

#include "foundation/geometry/angles.h"
#include "foundation/gl/gl_camera.h"
#include "foundation/mesh/form_mesh_2d.h"

#include <cmath>

CProjectedMesh3D::CProjectedMesh3D(const CGLCamera& frameCamera, float zoom) : viewZoom(zoom) {
    camera = frameCamera;
    const float halfFov = camera.fov * 0.5f * kDegToRad;
    // With a window 800 high and a fov of 90 this is 800 / 1 * 0.125 = 100.
    cameraDistance = camera.GetWindowSize().y / std::tan(halfFov) * 0.125f;
}

void CProjectedMesh3D::SetSize(float unitWidth, float unitHeight) {
    width = unitWidth;
    height = unitHeight;
    eyeWidth = camera.ScreenToEyeLength(width, cameraDistance);
    eyeHeight = camera.ScreenToEyeLength(height, cameraDistance);
}

void CProjectedMesh3D::SetTexCoordRange(float u0, float u1, float v0, float v1) {
    texU0 = u0;
    texU1 = u1;
    texV0 = v0;
    texV1 = v1;
}

CFPoint CProjectedMesh3D::TexCoordAt(float x, float y) const {
    // x = -eyeWidth / 2 gives s = 0 and x = 0 gives 0.5; a zero size falls back to the middle
    // instead of dividing by zero.
    const float s = eyeWidth != 0 ? x / eyeWidth + 0.5f : 0.5f;
    const float t = eyeHeight != 0 ? 0.5f - y / eyeHeight : 0.5f;
    return CFPoint(texU0 + s * (texU1 - texU0), texV0 + t * (texV1 - texV0));
}

RECT CProjectedMesh3D::GetBounds(const CTransform2D& figureTransform) const {
    (void)figureTransform;
    // PlaceOnCanvas left each vertex where the view shows it: about the
    // viewport's corner, scaled by the view zoom.
    const CFPoint corner(float(camera.viewport.left), float(camera.viewport.top));
    const float zoom = viewZoom != 0 ? viewZoom : 1.0f;
    CRoundedBounds bounds;
    for (const CMeshVertex& v : vertices) {
        // The eye looks down negative z, so only points beyond the near plane are projected.
        if (!(v.position.z < -camera.zNear))
            continue;
        CFPoint screen;
        camera.EyeToScreen(screen, v.position);
        bounds.Add((screen - corner) * (1.0f / zoom));
    }
    return bounds.Get();
}

CVector3 CProjectedMesh3D::PlaceOnCanvas(const CVector3& eye, bool divideByZoom) const {
    const RECT& viewport = camera.viewport;
    const CFPoint corner(float(viewport.left), float(viewport.top));
    // In a viewport 800 wide, a centre at x = 500 gives an offset of 100.
    const CFPoint offset =
        center - CFPoint(float(RectWidth(viewport)) / 2, float(RectHeight(viewport)) / 2);
    const float zoom = viewZoom;

    CMatrix3 m;
    m.SetTranslation(offset);
    transform.BuildMatrix(m);
    CMatrix3 zoomScale;
    zoomScale.SetScale(CFPoint(zoom, zoom));
    m.Multiply(zoomScale);

    CVector3 projected = eye;
    if (divideByZoom && zoom != 0) {
        projected.x /= zoom;
        projected.y /= zoom;
    }
    CFPoint screen;
    camera.EyeToScreen(screen, projected);
    // The matrix works from the viewport's corner, so the corner is taken off before the mapping
    // and put back for ScreenToEye.
    screen = m.MapPoint(screen - corner) + corner;
    CVector3 placed(0, 0, -eye.z);
    camera.ScreenToEye(screen, placed);
    return placed;
}
