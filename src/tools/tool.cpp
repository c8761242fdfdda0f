/*
 * Passes the tools' requests on to the canvas host or the program's services, with a fixed answer
 * or no action where neither is set. The rest is what gestures share: a rubber band runs from
 * Begin through Move to End, a press becomes an edit event, and figures are selected or committed.
 * Notify tells the scene's observers first and then redraws the canvas.
 */
#include "tools/tool.h"

#include "figures/animation/key_mode.h"
#include "figures/editing/path_editor.h"
#include "figures/kinds/graph.h"
#include "scene/scene_manager.h"
#include "scene/undo_commands.h"
#include "tools/tool_panel_link.h"

#include <algorithm>

namespace {

// The client size assumed without a canvas window.
constexpr POINT kDefaultClientSize{640, 480};

} // namespace

POINT CToolSite::GetClientSize() const {
    return m_host ? m_host->GetClientSize() : kDefaultClientSize;
}

// Without a host this is the site's own view, so a reference kept across SetHost is no longer the
// view the tools work on.
CViewTransform& CToolSite::View() {
    return m_host ? m_host->View() : m_view;
}

void CToolSite::Redraw() const {
    if (m_host)
        m_host->Redraw();
}

void CToolSite::UpdateScrollBars(bool keepPan) const {
    if (m_host)
        m_host->UpdateScrollBars(keepPan);
}

void CToolSite::ZoomChanged() const {
    if (m_host)
        m_host->ZoomChanged();
}

void CToolSite::ShowRubberBand(const RECT* band) const {
    if (m_host)
        m_host->ShowRubberBand(band);
}

void CToolSite::ShowStatusText(const std::string& text) const {
    if (m_host)
        m_host->ShowStatusText(text);
}

bool CToolSite::ReadScreenPixel(int x, int y, uint32_t& rgb) const {
    return m_host && m_host->ReadScreenPixel(x, y, rgb);
}

void CToolSite::SetToolTimer(int periodMs) const {
    if (m_host)
        m_host->SetToolTimer(periodMs);
}

void CToolSite::Notify(int hint) const {
    m_scene.NotifyObservers(hint);
    Redraw();
}

void CToolSite::ShowOptionPanel(CTool& tool) const {
    if (m_services.panelPresenter)
        m_services.panelPresenter->ShowPanel(tool);
}

void CToolSite::HideOptionPanel(CTool& tool) const {
    if (m_services.panelPresenter)
        m_services.panelPresenter->HidePanel(tool);
}

void CToolSite::OfferNextAction() const {
    if (m_services.offerNextAction)
        m_services.offerNextAction();
}

// Runs when the edit's scope ends, so the setting and the current figure count as they are then,
// not as they were at the start.
CKeyRecordScope::~CKeyRecordScope() {
    if (!m_scene.GetToolManager().GetSettings().recordKeyFrames)
        return;
    // A step of 0 would leave the current frame where it is, hence at least 1.
    const int step = std::max(1, int(m_scene.GetSystemSettings()[SystemWord::KeyStep]));
    // The end frame is exclusive: from frame 10 with step 5 next is 15, and a figure ending at 15
    // or earlier is stretched to end at 16.
    const int next = m_scene.GetCurrentFrame() + step;
    if (CGraph* figure = m_scene.GetCurrentObject(); figure && next >= figure->GetEndFrame())
        figure->SetSpan(figure->GetStartFrame(), std::max(next + 1, figure->GetStartFrame() + 1));
    int first = 0, count = 0;
    m_scene.GetFrameRange(first, count);
    // Frames count from 0, so frame 15 needs 16 of them; the project grows before that frame is
    // made current.
    if (next >= count)
        m_scene.EnsureFrameCount(next + 1);
    m_scene.SetCurrentFrame(next, true);
}

void CRubberBand::Begin(const CToolSite& site, const POINT& start) {
    m_active = true;
    m_start = m_last = start;
    const RECT band{start.x, start.y, start.x, start.y};
    site.ShowRubberBand(&band);
}

void CRubberBand::Move(const CToolSite& site, const POINT& to) {
    if (!m_active)
        return;
    m_last = to;
    const RECT band{m_start.x, m_start.y, to.x, to.y};
    site.ShowRubberBand(&band);
}

// Only moves update the last point, so a caller that wants the release point in the rectangle
// calls Move first.
RECT CRubberBand::End(const CToolSite& site) {
    m_active = false;
    site.ShowRubberBand(nullptr);
    return RECT{m_start.x, m_start.y, m_last.x, m_last.y};
}

// A drag up and to the left, {50, 40, 10, 20}, becomes {10, 20, 50, 40}.
RECT NormalizedRect(const RECT& r) {
    return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                std::max(r.top, r.bottom)};
}

CEditEvent ToEditEvent(const CToolEvent& event) {
    CEditEvent edit;
    edit.point = POINT{event.x, event.y};
    edit.keys.leftShift = (event.flags & CToolEvent::kShift) != 0;
    edit.keys.control = (event.flags & CToolEvent::kControl) != 0;
    edit.view = event.view;
    return edit;
}

int PressPathEditor(CPathEditor& editor, const CToolEvent& event) {
    const CEditEvent edit = ToEditEvent(event);
    const int result = editor.Press(edit);
    // An editor that asks for no cursor leaves the event's own in place.
    if (edit.cursor)
        event.cursor = edit.cursor;
    return result;
}

CGraph* SelectFigureAtPoint(const CToolSite& site, const CToolEvent& event) {
    CSceneManager& scene = site.Scene();
    int code = kFigureHitOutside;
    CGraph* figure = scene.ObjectFromPoint(POINT{event.x, event.y}, event.view, &code);
    if (!figure) {
        scene.DeselectAll();
        scene.NotifyObservers(kHintProject);
    } else if (!figure->IsSelected()) {
        // Reached only for an unselected figure, so a press on one of several selected figures
        // keeps them all selected.
        if (!(event.flags & CToolEvent::kControl))
            scene.DeselectAll();
        figure->SetSelected(1);
        scene.NotifyObservers(kHintProject);
    }
    site.Redraw();
    return figure;
}

CGraph* CommitNewFigure(const CToolSite& site, std::unique_ptr<CGraph> figure) {
    if (!figure)
        return nullptr;
    CSceneManager& scene = site.Scene();
    // Taken before the move below, which empties the pointer.
    CGraph* added = figure.get();
    scene.DeselectAll();
    added->SetSelected(1);
    scene.AddObject(std::move(figure));
    // Keyed before it is recorded, so that a redo brings the key back too.
    added->ApplyKeys(scene.GetCurrentFrame(), KeyMode::Record);
    CObjectListCmd(scene, *added);
    site.Notify(kHintProject);
    return added;
}
