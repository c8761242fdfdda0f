// The base of the 3-D form effects' meshes: a picture laid out in eye space
// in front of the camera, whose vertices are then placed on the canvas under
// the figure (its centre, object transform and the view zoom).
#pragma once

#include "effects/core/form_mesh_3d.h"
#include "foundation/geometry/transform.h"

class CProjectedMesh3D : public CFormMesh3D {
public:
    // The mesh of a frame with this camera and the view's zoom. The camera
    // distance follows the camera: (window height / tan(fov / 2)) x 0.125.
    explicit CProjectedMesh3D(const CGLCamera& frameCamera = CGLCamera(), float zoom = 1.0f);

    // The picture size in canvas units; the eye size is what covers it at
    // the camera distance.
    void SetSize(float unitWidth, float unitHeight);
    void SetCenter(const CFPoint& c) { center = c; }
    void SetTransform(const CTransform2D& t) { transform = t; }
    void SetTexCoordRange(float u0, float u1, float v0, float v1);
    // Builds the vertices and faces; 1 on success.
    virtual int Build() = 0;

    // The canvas rectangle the placed vertices are drawn over. They carry
    // the figure's transform already, so the one passed is not applied
    // again; vertices behind the eye are not drawn and do not count.
    RECT GetBounds(const CTransform2D& figureTransform) const override;

    float GetCameraDistance() const { return cameraDistance; }
    float GetEyeWidth() const { return eyeWidth; }
    float GetEyeHeight() const { return eyeHeight; }

protected:
    // The eye-space point moved under the figure: projected to the window,
    // mapped through the figure's centre, object transform and the view zoom
    // about the perspective viewport, and taken back to eye space at its
    // depth. divideByZoom first divides x and y by the zoom.
    CVector3 PlaceOnCanvas(const CVector3& eye, bool divideByZoom) const;
    // Texture coordinate of the unrotated eye-space point (x, y) of the
    // picture: its left edge at texU0, its top edge (y = eyeHeight / 2) at
    // texV0.
    CFPoint TexCoordAt(float x, float y) const;

    float texU0 = 0;
    float texU1 = 1;
    float texV0 = 0;
    float texV1 = 1;
    float eyeWidth = 0;
    float eyeHeight = 0;
    float width = 0;
    float height = 0;
    float spacing = 0;
    CFPoint center{0, 0};
    CTransform2D transform;
    float cameraDistance = 0;
    float viewZoom = 1.0f;
};
