/*
 * Changes the view's zoom and pan in answer to clicks and drags. Zoom changes pass through
 * FinishZoom, which recentres the zoom, lays out the scroll bars, updates the zoom display and
 * redraws. The zoom-in tool decides on release between a single step and a zoom to the dragged
 * rectangle, while panning changes the view on each move. The drag state set by a press makes
 * later moves and releases count; without it they return false.
 */
#include "tools/view_tools.h"

#include "foundation/geometry/cursor.h"
#include "foundation/geometry/transform.h"
#include "scene/scene_manager.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Puts the zoom centre on the canvas centre.
void CentreZoom(CToolSite& site) {
    const POINT canvas = site.Scene().GetCanvasSize();
    site.View().SetZoomCenter(CFPoint{float(canvas.x) * 0.5f, float(canvas.y) * 0.5f});
}

void FinishZoom(CToolSite& site, bool keepPan) {
    CentreZoom(site);
    site.UpdateScrollBars(keepPan);
    site.ZoomChanged();
    site.Redraw();
}

} // namespace

float ZoomStepIn(float zoom) {
    // From 1 upwards the steps are whole numbers: 1 gives 2, and 2.5 gives 3.
    if (zoom >= 1.0f)
        return std::floor(zoom) + 1.0f;
    // Finds the first step not below the zoom; one equal to it is passed over, or zooming in would
    // change nothing. The table must ascend and reach 1, because the result is read without a
    // check for the end.
    const float* next = std::lower_bound(std::begin(kZoomSteps), std::end(kZoomSteps), zoom);
    if (*next == zoom)
        ++next;
    return *next;
}

float ZoomStepOut(float zoom) {
    if (zoom <= kZoomSteps[0])
        return zoom;
    if (zoom > 1.0f) {
        // A fraction is dropped before a whole step is taken: 2.5 gives 2, and 3 also gives 2.
        const float whole = std::floor(zoom);
        return whole == zoom ? zoom - 1.0f : whole;
    }
    // The largest step not above the zoom, then the one before it.
    const float* at = std::upper_bound(std::begin(kZoomSteps), std::end(kZoomSteps), zoom) - 1;
    // A zoom between the first two steps has no earlier step to go to, so it drops to the first.
    return at == std::begin(kZoomSteps) ? kZoomSteps[0] : *(at - 1);
}

void StepCanvasZoom(CToolSite& site, bool in) {
    CViewTransform& view = site.View();
    view.SetZoom(in ? ZoomStepIn(view.GetZoom()) : ZoomStepOut(view.GetZoom()));
    FinishZoom(site, true);
}

CZoomInTool::CZoomInTool(CToolSite& site)
    : CNamedTool(kToolZoomIn, "ZOOMIN", "Zoom In Tool",
                 "Click to enlarge,Press Control key +Click to Shrink"),
      m_site(site) {}

bool CZoomInTool::OnButtonDown(const CToolEvent& event) {
    // Only a rectangle zoom sets the pan; a step keeps the bars' places.
    if (event.flags & CToolEvent::kControl) {
        // No band begins here, so the release that ends this press does not zoom in again.
        CViewTransform& view = m_site.View();
        view.SetZoom(ZoomStepOut(view.GetZoom()));
        FinishZoom(m_site, false);
        return true;
    }
    m_band.Begin(m_site, POINT{event.x, event.y});
    return true;
}

bool CZoomInTool::OnMouseMove(const CToolEvent& event) {
    if (!m_band.IsActive())
        return false;
    m_band.Move(m_site, POINT{event.x, event.y});
    return true;
}

bool CZoomInTool::OnButtonUp(const CToolEvent& event) {
    if (!m_band.IsActive())
        return false;
    // Takes in the release point even when no move came before it.
    m_band.Move(m_site, POINT{event.x, event.y});
    const RECT band = NormalizedRect(m_band.End(m_site));
    // A click, or a band without width or height, encloses nothing to zoom to and steps in
    // instead.
    if (band.right > band.left && band.bottom > band.top) {
        ZoomToRect(band);
        FinishZoom(m_site, true);
        return true;
    }
    CViewTransform& view = m_site.View();
    view.SetZoom(ZoomStepIn(view.GetZoom()));
    FinishZoom(m_site, false);
    return true;
}

bool CZoomInTool::OnCancel() {
    if (!m_band.IsActive())
        return false;
    m_band.End(m_site);
    return true;
}

bool CZoomInTool::OnSetCursor(const CToolEvent& event) {
    event.cursor =
        (event.flags & CToolEvent::kControl) ? CursorShape::ZoomOut : CursorShape::ZoomIn;
    return true;
}

void CZoomInTool::ZoomToRect(const RECT& band) {
    CViewTransform& view = m_site.View();
    const POINT canvas = m_site.Scene().GetCanvasSize();
    if (canvas.x <= 0 || canvas.y <= 0)
        return;
    // The corner is mapped back through the old zoom and pan, so this must come before SetZoom. As
    // a fraction of the canvas it still holds at the new zoom.
    CMatrix3 inverse;
    view.BuildInverseMatrix(inverse);
    CFPoint corner = inverse.MapPoint(CFPoint{float(band.left), float(band.top)});
    corner.x = std::clamp(corner.x, 0.0f, float(canvas.x));
    corner.y = std::clamp(corner.y, 0.0f, float(canvas.y));
    const float fx = corner.x / float(canvas.x);
    const float fy = corner.y / float(canvas.y);

    const POINT client = m_site.GetClientSize();
    // Compares width plus height, not each side: a 160 x 120 band in a 640 x 480 client gives 1120
    // / 280, so the zoom grows fourfold up to the limit.
    const float ratio =
        float(client.x + client.y) / float((band.right - band.left) + (band.bottom - band.top));
    const float zoom = std::min(view.GetZoom() * ratio, kMaxRectZoom);
    view.SetZoom(zoom);
    // The pan is worked out for the centre the zoom ends with, so that the
    // corner lands on the window's corner whatever centre the view had.
    CentreZoom(m_site);

    RECT shown;
    view.MapRectToScreen(shown, RECT{0, 0, canvas.x, canvas.y});
    const float px = std::max(0.0f, float(shown.right - shown.left) * fx);
    const float py = std::max(0.0f, float(shown.bottom - shown.top) * fy);
    const CFPoint centre = view.GetZoomCenter();
    // The first term cancels the shift that scaling about the centre causes, the second brings the
    // corner to the window's edge. With a canvas 800 wide, zoom 2 and the corner at 200, the
    // centre is 400 and px is 400, so the pan is 400 - 400 = 0.
    view.SetPanOffset(CFPoint{-(centre.x * (1 - zoom)) - px, -(centre.y * (1 - zoom)) - py});
}

CZoomOutTool::CZoomOutTool(CToolSite& site)
    : CNamedTool(kToolZoomOut, "ZOOMOUT", "Zoom Out Tool", "Click to Shrink"), m_site(site) {}

bool CZoomOutTool::OnButtonDown(const CToolEvent& event) {
    (void)event;
    CViewTransform& view = m_site.View();
    view.SetZoom(ZoomStepOut(view.GetZoom()));
    FinishZoom(m_site, true);
    return true;
}

bool CZoomOutTool::OnSetCursor(const CToolEvent& event) {
    event.cursor = CursorShape::ZoomOut;
    return true;
}

bool CPanTool::CanvasFits() const {
    const POINT canvas = m_site.Scene().GetCanvasSize();
    RECT shown;
    m_site.View().MapRectToScreen(shown, RECT{0, 0, canvas.x, canvas.y});
    const POINT client = m_site.GetClientSize();
    // Both sides must be strictly smaller; a canvas exactly as wide as the client can still be
    // dragged.
    return shown.right - shown.left < client.x && shown.bottom - shown.top < client.y;
}

bool CPanTool::OnButtonDown(const CToolEvent& event) {
    // The press is still taken, but no drag starts.
    if (CanvasFits())
        return true;
    m_dragging = true;
    m_last = POINT{event.x, event.y};
    return true;
}

bool CPanTool::OnMouseMove(const CToolEvent& event) {
    if (!m_dragging)
        return false;
    CViewTransform& view = m_site.View();
    CFPoint pan = view.GetPanOffset();
    pan.x += float(event.x - m_last.x);
    pan.y += float(event.y - m_last.y);
    view.SetPanOffset(pan);
    // Each move adds only the distance since the previous one, so the last point must follow or
    // the pan would run ahead of the mouse.
    m_last = POINT{event.x, event.y};
    m_site.UpdateScrollBars(true);
    m_site.Redraw();
    return true;
}

bool CPanTool::OnButtonUp(const CToolEvent& event) {
    if (!m_dragging)
        return false;
    // Applies the last stretch while the drag is still on; with the flag cleared first, the move
    // would be ignored.
    OnMouseMove(event);
    m_dragging = false;
    return true;
}

// Ends the drag but leaves the pan where the moves have brought it.
bool CPanTool::OnCancel() {
    const bool was = m_dragging;
    m_dragging = false;
    return was;
}

bool CPanTool::OnSetCursor(const CToolEvent& event) {
    event.cursor = CursorShape::Pan;
    return true;
}
