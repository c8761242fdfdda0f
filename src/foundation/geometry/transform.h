// The object transform every figure carries, the canvas view transform and
// the perspective point mapper.
#pragma once

#include "foundation/geometry/matrix.h"

class CArchive;
class CViewTransform;

class CTransform2D {
public:
    CFPoint position{0, 0};
    CFPoint pivot{0, 0}; // centre of rotation, in the scaled object space
    float angle = 0;     // degrees
    CFPoint scale{1, 1};
    CFPoint reserved1{0, 0}; // kept and archived; nothing reads them
    CFPoint reserved2{0, 0};

    // Compares position, scale, angle and pivot only.
    bool operator==(const CTransform2D& o) const;
    bool operator!=(const CTransform2D& o) const { return !(*this == o); }

    // M = M x (scale, -pivot, rotate, +pivot, position).
    void BuildMatrix(CMatrix3& m) const;
    // The same chain followed by the view's matrix: object to the canvas
    // window that shows it through that view.
    void BuildScreenMatrix(CMatrix3& m, const CViewTransform& view) const;

    void MapPointToScreen(POINT& out, const POINT& in, int inverse,
                          const CViewTransform& view) const;
    void MapFPointToScreenInt(POINT& out, const CFPoint& in, int inverse,
                              const CViewTransform& view) const;
    void MapFPointToSceneInt(POINT& out, const CFPoint& in, int inverse) const;
    void MapFPointToScreen(CFPoint& out, const CFPoint& in, int inverse,
                           const CViewTransform& view) const;

    // Eleven floats: position, reserved2, reserved1, scale, angle, pivot.
    void Serialize(CArchive& ar);

    // (1 - t) a + t b for position, scale, pivot and angle.
    void Interpolate(const CTransform2D& a, const CTransform2D& b, float t);

    // Edits by dragging; from and to are points of a canvas window that
    // shows the scene through view.
    void TranslateByDrag(const POINT& from, const POINT& to, const CViewTransform& view);
    void MovePivotByDrag(const POINT& from, const POINT& to, const CViewTransform& view);
    void RotateByDrag(const POINT& from, const POINT& to, const CViewTransform& view);
    // points: the four corners of the transformed frame and the rotation
    // handle, canvas-window coordinates; converted to scene ones in place.
    // objectCorners, when given, are the same four corners in the figure's
    // own space: a frame scaled to 0 on an axis cannot be mapped back to
    // them, and the drag then sizes it from them all the same.
    void ResizeByHandle(CFPoint* points, int handle, const POINT& from, const POINT& to,
                        const CViewTransform& view, const CFPoint* objectCorners = nullptr);
};

// The canvas view: zoom about a centre, then pan. A default view is the
// identity, which is what every output frame draws with.
class CViewTransform {
public:
    bool operator==(const CViewTransform& o) const {
        return m_zoom == o.m_zoom && m_zoomCenter == o.m_zoomCenter &&
               m_panOffset == o.m_panOffset && m_outputScale == o.m_outputScale;
    }
    bool operator!=(const CViewTransform& o) const { return !(*this == o); }

    void SetZoom(float zoom) { m_zoom = zoom; }
    float GetZoom() const { return m_zoom; }
    void SetZoomCenter(const CFPoint& c) { m_zoomCenter = c; }
    CFPoint GetZoomCenter() const { return m_zoomCenter; }
    void SetPanOffset(const CFPoint& p) { m_panOffset = p; }
    CFPoint GetPanOffset() const { return m_panOffset; }
    // The output scale the window layer keeps in "Scene Form"; frames take
    // theirs from their request.
    void SetScale(float s) { m_outputScale = s; }
    float GetScale() const { return m_outputScale; }

    // M becomes the view matrix (or its inverse).
    void BuildMatrix(CMatrix3& m) const;
    void BuildInverseMatrix(CMatrix3& m) const;
    void MapRectToScreen(RECT& out, const RECT& in) const;
    void MapRectToScene(RECT& out, const RECT& in) const;

    // "Scene Form": zoom, output scale, pan x, pan y (16 bytes).
    void LoadSceneForm(const CFPoint& defaultPan);
    void SaveSceneForm() const;

private:
    float m_zoom = 1.0f;
    CFPoint m_zoomCenter{0, 0};
    CFPoint m_panOffset{0, 0};
    float m_outputScale = 1.0f;
};

// Tapers a shape inside its bounding rectangle.
class CPerspectiveWarp {
public:
    virtual ~CPerspectiveWarp() = default;
    virtual void Init(float kx, float ky, const RECT& rect);
    virtual void MapPoint(CFPoint& out, const CFPoint& in) const;

    float kx = 0;
    float ky = 0;
    RECT rect{0, 0, 0, 0};
};
