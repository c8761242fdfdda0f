/*
 * Turns a flat picture in space and, in the scrolling effect, first cuts it to a window. Each
 * renderer gets a new CRotate3DMesh: percent settings become fractions, Build lays out the quad,
 * then PlaceRotated puts it on the canvas and turns it, each step working on what the one before
 * left. Dragging takes another path: CRotateDrag adds pointer steps to the angles in the effect's
 * key, from which the next mesh is made.
 */
#include "effects/sfx/rotate_3d.h"

#include "effects/core/canvas_window.h"
#include "foundation/io/archive.h"

#include <GL/gl.h>

#include <cmath>

void CRotate3DMesh::SetParams(const CFPoint& pivot, const CVector3& rotation) {
    m_pivot = pivot;
    m_rotation = rotation;
}

// Must come before Build, which reads these values; once set, the window stays on for the life of
// the mesh.
void CRotate3DMesh::SetScroll(float length, float position, int32_t direction) {
    m_scroll = true;
    m_length = length;
    m_position = position;
    m_direction = direction;
}

int CRotate3DMesh::Build() {
    Clear();
    const float w = eyeWidth, h = eyeHeight, d = cameraDistance;
    // The corners run bottom left, bottom right, top right, top left. The cuts and the two faces
    // below rely on this order.
    CMeshVertex c[4] = {Vertex(-w / 2, -h / 2, -d, 0, 1), Vertex(w / 2, -h / 2, -d, 1, 1),
                        Vertex(w / 2, h / 2, -d, 1, 0), Vertex(-w / 2, h / 2, -d, 0, 0)};
    CMeshVertex v[4] = {c[0], c[1], c[2], c[3]};
    if (m_scroll) {
        const bool across = m_direction == kScrollLeftToRight || m_direction == kScrollRightToLeft;
        const float side = across ? w : h;
        // The window travels from just before the picture to just past it, so both ends show
        // nothing; at is its far edge, measured from the left or bottom. With w 200, length 0.5
        // and position 0.5, a is 100, total 300 and at 150, so start is 0.25 and end 0.75.
        const float a = m_length * side;
        const float total = side + a;
        const bool forward = m_direction == kScrollLeftToRight || m_direction == kScrollTopToBottom;
        const float at = total * (forward ? m_position : 1 - m_position);
        // A side of no length shows nothing.
        const float start = side > 0 && at >= a ? (at - a) / side : 0;
        const float end = side > 0 ? (at + a <= total ? at / side : 1) : 0;
        auto lerp = [](const CMeshVertex& p, const CMeshVertex& q, float t) {
            CMeshVertex r;
            InterpolateMeshVertex(p, q, r, t);
            return r;
        };
        // The shift holds the window still while the picture slides through it: at the top edge
        // here, at the left edge when across. In the example above it is -50 and takes x from
        // -50..50 to -100..0.
        CVector3 shift(0, h - at, 0);
        if (across) {
            v[0] = lerp(c[0], c[1], start);
            v[1] = lerp(c[0], c[1], end);
            v[2] = lerp(c[3], c[2], end);
            v[3] = lerp(c[3], c[2], start);
            shift = CVector3(a - at, 0, 0);
        } else {
            v[0] = lerp(c[0], c[3], start);
            v[3] = lerp(c[0], c[3], end);
            v[1] = lerp(c[1], c[2], start);
            v[2] = lerp(c[1], c[2], end);
        }
        for (CMeshVertex& p : v)
            p.position += shift;
    }
    for (const CMeshVertex& p : v)
        AddVertex(p);
    AddFace(0, 1, 2);
    AddFace(2, 3, 0);
    MapTexCoords();
    return 1;
}

// Changes the vertices in place, so it needs a Build before it; a second call on the same vertices
// would turn them again.
void CRotate3DMesh::PlaceRotated() {
    const float d = cameraDistance;
    const CVector3 pivot = PlaceOnCanvas(
        CVector3((m_pivot.x - 0.5f) * eyeWidth, (m_pivot.y - 0.5f) * eyeHeight, -d), false);
    PlaceAll(false);
    CMatrix4 m;
    m.SetTranslation(CVector3(-pivot.x, -pivot.y, -pivot.z));
    m.Multiply(RotationXYZ(m_rotation));
    CMatrix4 back;
    back.SetTranslation(pivot);
    m.Multiply(back);
    for (CMeshVertex& v : vertices) {
        CVector3 p;
        m.TransformPoint(v.position, p);
        v.position = p;
    }
}

CRotateDrag::CRotateDrag(const CViewTransform& view, const POINT& press,
                         const CTransform2D& transform, CVector3& rotation,
                         EffectChangeCallback changed)
    : m_view(view), m_transform(transform), m_rotation(rotation), m_changed(changed) {
    m_transform.MapPointToScreen(m_last, press, 1, m_view);
}

// Adds only the step since the last point, so m_last must follow or earlier steps would count
// again. Moving 10 right and 5 up adds 10 to y and takes 5 from x; the angles are not wrapped at
// 360.
void CRotateDrag::MoveTo(const POINT& point) {
    POINT now;
    m_transform.MapPointToScreen(now, point, 1, m_view);
    m_rotation.y += float(now.x - m_last.x);
    m_rotation.x += float(now.y - m_last.y);
    m_last = now;
    if (m_changed)
        m_changed();
}

int CRotateDrag::Track(ICanvasWindow& window, const POINT& press, const CTransform2D& transform,
                       CVector3& rotation, EffectChangeCallback changed) {
    CRotateDrag drag(window.GetView(), press, transform, rotation, changed);
    window.BeginTracking(0);
    for (;;) {
        const ICanvasWindow::CTrackEvent event = window.NextTrackEvent();
        if (event.kind == ICanvasWindow::ETrackEvent::Timer)
            continue;
        // Any event but a timer or a move ends the drag; its point is not applied, and the angles
        // reached stay.
        if (event.kind != ICanvasWindow::ETrackEvent::MouseMove)
            break;
        drag.MoveTo(event.point);
    }
    window.EndTracking();
    return 1;
}

int CRotate3DEffect::TrackMouse(uint32_t flags, ICanvasWindow& window, const POINT& point) {
    (void)flags;
    return CRotateDrag::Track(window, point, transform, key.rotation, changeCallback);
}

void CRotate3DEffect::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << center;
    else
        ar >> center;
    key.Serialize(ar);
}

std::unique_ptr<CFormMesh> CRotate3DEffect::CreateRenderer() {
    auto quad = NewMesh<CRotate3DMesh>();
    quad->SetParams(center * 0.01f, key.rotation);
    quad->Build();
    quad->PlaceRotated();
    return quad;
}

int CScrollRotate3DEffect::TrackMouse(uint32_t flags, ICanvasWindow& window, const POINT& point) {
    (void)flags;
    return CRotateDrag::Track(window, point, transform, key.rotation, changeCallback);
}

void CScrollRotate3DEffect::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << center << direction << scrollLength;
    else
        ar >> center >> direction >> scrollLength;
    key.Serialize(ar);
}

std::unique_ptr<CRotate3DMesh> CScrollRotate3DEffect::MakeMesh(float position) const {
    auto quad = NewMesh<CRotate3DMesh>();
    quad->SetParams(center * 0.01f, key.rotation);
    quad->SetScroll(scrollLength * 0.01f, position, direction);
    quad->Build();
    quad->PlaceRotated();
    return quad;
}

std::unique_ptr<CFormMesh> CScrollRotate3DEffect::CreateRenderer() {
    return MakeMesh(key.position * 0.01f);
}

void CScrollRotate3DEffect::DrawOverlay(const CViewTransform& view) {
    // The wire is drawn by the frame's camera, not through the view.
    (void)view;
    // At 0.5 the window lies over the middle of the picture, so opposite directions give the same
    // outline; at either end the cut would be empty.
    const std::unique_ptr<CRotate3DMesh> outline = MakeMesh(0.5f);
    const C3DDrawScope scope(CameraForFrame(frame));
    glDisable(GL_TEXTURE_2D);
    outline->RenderWire(0xFFFF0000u);
}
