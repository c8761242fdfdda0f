/*
 * Draws a picture as a quad sheared by the key's percentages and lets the mouse change them. The
 * loop in TrackMouse and the object from BeginDrag both work through CSkewDrag, which converts
 * window points to figure points and hands the travel to DragBy.
 */
#include "effects/skew_effect.h"

#include "effects/core/canvas_window.h"
#include "foundation/geometry/matrix.h"
#include "foundation/io/archive.h"

std::unique_ptr<CFormMesh> CSkewEffect::CreateRenderer() {
    std::unique_ptr<CQuadMesh> quad = CreateQuadMesh();
    CMatrix3 shear;
    // A skew of 80 percent becomes a shear of 0.8.
    shear.SetShear(key.skew * 0.01f);
    quad->SetMatrix(shear);
    return quad;
}

void CSkewEffect::DragBy(float dx, float dy) {
    key.skew += CFPoint(dx, dy);
    modified = 1;
    if (changeCallback)
        changeCallback();
}

int CSkewEffect::TrackMouse(uint32_t flags, ICanvasWindow& window, const POINT& point) {
    (void)flags;
    window.BeginTracking(trackPeriod);
    CSkewDrag drag(*this, window.GetView(), point);
    for (;;) {
        const ICanvasWindow::CTrackEvent event = window.NextTrackEvent();
        if (event.kind == ICanvasWindow::ETrackEvent::MouseMove) {
            drag.MoveTo(event.point);
            continue;
        }
        // Timer ticks must not end the drag; any event other than a move or a tick does.
        if (event.kind == ICanvasWindow::ETrackEvent::Timer)
            continue;
        break;
    }
    window.EndTracking();
    return 1;
}

std::unique_ptr<CEffectDrag> CSkewEffect::BeginDrag(uint32_t flags, const CViewTransform& view,
                                                    const POINT& point) {
    (void)flags;
    return std::make_unique<CSkewDrag>(*this, view, point);
}

CSkewDrag::CSkewDrag(CSkewEffect& effect, const CViewTransform& view, const POINT& press)
    : m_effect(effect), m_view(view), m_last(ToFigure(press)) {}

POINT CSkewDrag::ToFigure(const POINT& point) const {
    POINT out{0, 0};
    m_effect.GetTransform().MapPointToScreen(out, point, 1, m_view);
    return out;
}

void CSkewDrag::MoveTo(const POINT& point) {
    const POINT p = ToFigure(point);
    m_effect.DragBy(float(p.x - m_last.x), float(p.y - m_last.y));
    // DragBy adds to the skew, so each move passes only the travel since the previous one.
    // Measured from the press, moves to 10 and then 20 would add 30.
    m_last = p;
}
