/*
 * Keeps the canvas at zoom 1 and forwards mouse input to the current maker. A press asks the maker
 * whether a drag begins; moves, release and cancel reach it only while one runs. m_dragging
 * implies a non-null m_maker, which is why those handlers call it without a test.
 */
#include "tools/sim_control_tool.h"

#include "figures/editing/tool_ids.h"
#include "foundation/geometry/transform.h"
#include "scene/scene_manager.h"

CSimControlTool::CSimControlTool(CToolSite& site)
    : CNamedTool(kToolSimControl, "SC", "Simulate Control Tool",
                 "Simulate Control Maker,Create dialog,button,progress etc windows controls "
                 "image"),
      m_site(site) {}

// A drag belongs to the maker that accepted its press, so another maker, or null, ends it without
// a Cancel call.
void CSimControlTool::SetMaker(ISimControlMaker* maker) {
    if (maker != m_maker)
        m_dragging = false;
    m_maker = maker;
}

// Scene changes during a drag are held back from the maker.
void CSimControlTool::OnSceneChanged() {
    if (m_maker && !m_dragging)
        m_maker->OnSceneChanged();
}

void CSimControlTool::Activate() {
    m_site.ShowOptionPanel(*this);
    CViewTransform& view = m_site.View();
    const POINT canvas = m_site.Scene().GetCanvasSize();
    view.SetZoom(1.0f);
    view.SetZoomCenter(CFPoint{float(canvas.x) * 0.5f, float(canvas.y) * 0.5f});
    m_site.UpdateScrollBars(true);
    m_site.ZoomChanged();
    m_site.Redraw();
}

void CSimControlTool::Deactivate() {
    OnCancel();
    m_site.HideOptionPanel(*this);
}

bool CSimControlTool::OnButtonDown(const CToolEvent& event) {
    CToolEvent press = event;
    CViewTransform& view = m_site.View();
    if (view.GetZoom() != 1.0f) {
        view.SetZoom(1.0f);
        m_site.ZoomChanged();
        m_site.UpdateScrollBars(true);
        m_site.Redraw();
        // The press lands where the canvas now shows it.
        press.view = view;
    }
    m_dragging = m_maker && m_maker->Press(press);
    return true;
}

bool CSimControlTool::OnMouseMove(const CToolEvent& event) {
    if (!m_dragging)
        return false;
    m_maker->Move(event);
    return true;
}

bool CSimControlTool::OnButtonUp(const CToolEvent& event) {
    if (!m_dragging)
        return false;
    // Cleared before Release, so scene changes made by the release do reach the maker through
    // OnSceneChanged.
    m_dragging = false;
    m_maker->Release(event);
    return true;
}

bool CSimControlTool::OnCancel() {
    if (!m_dragging)
        return false;
    m_dragging = false;
    m_maker->Cancel();
    return true;
}

bool CSimControlTool::OnSetCursor(const CToolEvent& event) {
    return m_maker && m_maker->SetCursor(event);
}
