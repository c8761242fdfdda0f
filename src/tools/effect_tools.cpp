#include "tools/effect_tools.h"

#include "effects/core/effect_ids.h"
#include "effects/core/feature_line_edit.h"
#include "effects/core/form_effect.h"
#include "effects/core/image_effect.h"
#include "figures/animation/key_mode.h"
#include "figures/kinds/graph.h"
#include "foundation/io/archive.h"
#include "scene/scene_manager.h"
#include "scene/scene_observer.h"
#include "scene/undo_command.h"

ICanvasWindow::CTrackEvent CReplayCanvasWindow::NextTrackEvent() {
    if (m_next < m_events.size())
        return m_events[m_next++];
    return {ETrackEvent::CaptureLost, POINT{0, 0}};
}

namespace {

// The effect's own input flags from the tool's: MK_LBUTTON, MK_SHIFT and
// MK_CONTROL as the effects read them, and the held Tab and M of the
// feature-line edits.
uint32_t EffectFlags(const CToolEvent& event) {
    uint32_t flags = 0x0001;
    if (event.flags & CToolEvent::kShift)
        flags |= 0x0004;
    if (event.flags & CToolEvent::kControl)
        flags |= 0x0008;
    if (event.flags & CToolEvent::kTabKey)
        flags |= kFeatureTab;
    if (event.flags & CToolEvent::kMaskKey)
        flags |= kFeatureMaskKey;
    return flags;
}

} // namespace

CFormEffectEditTool::CFormEffectEditTool(CToolSite& site)
    : CNamedTool(kToolFormEffectEdit, "FFD", "Form Effect Edit Tool",
                 "Modify Form Effect's Visual Features of the Selected Object"),
      m_site(site) {}

CFormEffectEditTool::~CFormEffectEditTool() = default;

CGraph* CFormEffectEditTool::EditableFigure() const {
    CSceneManager& scene = m_site.Scene();
    CGraph* figure = scene.GetCurrentObject();
    if (!figure || !figure->IsVisible() || !scene.IsObjectVisible(figure))
        return nullptr;
    return figure;
}

bool CFormEffectEditTool::OnButtonDown(const CToolEvent& event) {
    if (m_figure)
        return true;
    CSceneManager& scene = m_site.Scene();
    const POINT point{event.x, event.y};
    int code = 0;
    CGraph* figure = scene.ObjectFromPoint(point, event.view, &code);
    if (figure && !figure->IsSelected()) {
        if (!(event.flags & CToolEvent::kControl))
            scene.DeselectAll();
        figure->SetSelected(1);
        scene.NotifyObservers(kHintProject);
    }
    if (!figure)
        figure = scene.GetCurrentObject();
    if (!figure)
        return false;
    CFormEffect* effect = figure->GetFormEffect();
    if (!effect)
        return true;

    m_figure = figure;
    m_pressFlags = EffectFlags(event);
    m_press = point;
    // The figure as it was goes on record before the drag begins, since a
    // drag may change it on the press (a new lens); a press that only sets
    // an edit setting records nothing.
    m_recording = effect->PressEditsFigure(m_pressFlags);
    if (m_recording) {
        m_keyScope = std::make_unique<CKeyRecordScope>(scene);
        scene.RecordObjectChange(*figure, 0, 0);
    }
    m_session = effect->BeginDrag(m_pressFlags, event.view, point);
    effect->SetEditing(1);
    if (!m_session)
        m_replay = std::make_unique<CReplayCanvasWindow>(event.view);
    return true;
}

bool CFormEffectEditTool::OnMouseMove(const CToolEvent& event) {
    const POINT point{event.x, event.y};
    if (!m_figure) {
        CGraph* figure = EditableFigure();
        if (!figure || !figure->GetFormEffect())
            return false;
        CReplayCanvasWindow window(event.view);
        if (figure->GetFormEffect()->OnMouseMove(window, point) == 0)
            return false;
        // The effect's overlay follows the mouse.
        m_site.Redraw();
        return true;
    }
    if (m_session) {
        m_session->MoveTo(point);
        m_site.Redraw();
    } else if (m_replay) {
        m_replay->Add(ICanvasWindow::ETrackEvent::MouseMove, point);
    }
    return true;
}

bool CFormEffectEditTool::OnButtonUp(const CToolEvent& event) {
    if (!m_figure)
        return false;
    Finish(&event);
    return true;
}

bool CFormEffectEditTool::OnCancel() {
    if (!m_figure)
        return false;
    Finish(nullptr);
    return true;
}

void CFormEffectEditTool::Finish(const CToolEvent* release) {
    CSceneManager& scene = m_site.Scene();
    CGraph* figure = m_figure;
    m_figure = nullptr;
    // The drag may have outlived its figure (an undo from a key, a delete):
    // nothing of it stays to record.
    const bool present = scene.FindObject(figure) >= 0;
    CFormEffect* effect = present ? figure->GetFormEffect() : nullptr;
    if (effect && m_replay) {
        m_replay->Add(release ? ICanvasWindow::ETrackEvent::LeftButtonUp
                              : ICanvasWindow::ETrackEvent::CaptureLost,
                      release ? POINT{release->x, release->y} : m_press);
        // Whatever the effect answers, key recording stays as the user set
        // it: an edit that changed nothing is still an edit.
        effect->TrackMouse(m_pressFlags, *m_replay, m_press);
    }
    m_session.reset();
    m_replay.reset();
    if (effect && !m_recording) {
        effect->SetEditing(0);
        m_site.Notify(kHintCanvasEdit);
    } else if (effect) {
        effect->SetEditing(0);
        figure->ApplyKeys(scene.GetCurrentFrame(), KeyMode::Record);
        figure->SetModified(1);
        scene.RecordObjectChange(*figure, 1, 0);
        scene.SetModified(1);
        m_site.Notify(kHintCanvasEdit);
    }
    // In key-frame recording the frame moves on after the edit.
    m_keyScope.reset();
}

bool CFormEffectEditTool::OnSetCursor(const CToolEvent& event) {
    CGraph* figure = EditableFigure();
    CFormEffect* effect = figure ? figure->GetFormEffect() : nullptr;
    if (!effect)
        return false;
    CReplayCanvasWindow window(event.view);
    if (effect->OnSetCursor(window, POINT{event.x, event.y}) == 0)
        return false;
    if (effect->DrawsOwnCursor())
        event.cursor = CursorShape::Hidden;
    return true;
}

int CFormEffectEditTool::DragTickPeriod() const {
    return m_session ? m_session->TickPeriod() : 0;
}

void CFormEffectEditTool::OnDragTick() {
    if (!m_session || !m_figure)
        return;
    m_session->Tick();
    m_site.Redraw();
}

// --- Image-effect edit tool ---

namespace {

// The figure's image effect, or null for none (or the empty one).
CImageEffect* SteppableEffect(CGraph& figure) {
    CImageEffect* effect = figure.GetImageEffect();
    return effect && effect->GetId() != kNoEffectId ? effect : nullptr;
}

std::vector<uint8_t> EffectRecord(CImageEffect& effect) {
    const CProgramVersionScope version;
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    effect.Serialize(ar);
    return file.Detach();
}

// The effect takes the record's settings again; false when it does not read.
bool ReadEffectRecord(CImageEffect& effect, const std::vector<uint8_t>& record) {
    const CProgramVersionScope version;
    CMemFile file(record.data(), record.size());
    CArchive ar(&file, CArchive::load);
    effect.Serialize(ar);
    return ar.IsOk();
}

} // namespace

CImageEffectEditTool::CImageEffectEditTool(CToolSite& site)
    : CNamedTool(kToolImageEffectEdit, "IMAGE_FX", "Image FX Edit Tool",
                 "Modify Image FX Effect's Visual Features of the Selected Object"),
      m_site(site) {}

bool CImageEffectEditTool::OnButtonDown(const CToolEvent& event) {
    if (m_figure)
        return true;
    CSceneManager& scene = m_site.Scene();
    CGraph* figure = scene.GetCurrentObject();
    if (!figure) {
        int code = 0;
        figure = scene.ObjectFromPoint(POINT{event.x, event.y}, event.view, &code);
    }
    if (!figure)
        return false;
    if (!figure->IsSelected()) {
        figure->SetSelected(1);
        m_site.Notify(kHintProject);
    }
    CImageEffect* effect = SteppableEffect(*figure);
    if (!effect)
        return true;
    m_figure = figure;
    m_before = EffectRecord(*effect);
    return true;
}

int CImageEffectEditTool::DragTickPeriod() const {
    return m_figure ? kStepPeriodMs : 0;
}

void CImageEffectEditTool::OnDragTick() {
    if (!m_figure)
        return;
    // The figure may have gone while the button was held (an undo by key).
    CImageEffect* effect =
        m_site.Scene().FindObject(m_figure) >= 0 ? SteppableEffect(*m_figure) : nullptr;
    if (!effect)
        return;
    effect->Step();
    m_figure->SetTextureModified(1);
    m_site.Redraw();
}

bool CImageEffectEditTool::OnButtonUp(const CToolEvent& event) {
    (void)event;
    if (!m_figure)
        return false;
    Finish();
    return true;
}

bool CImageEffectEditTool::OnCancel() {
    if (!m_figure)
        return false;
    Finish();
    return true;
}

void CImageEffectEditTool::Finish() {
    CSceneManager& scene = m_site.Scene();
    CGraph* figure = m_figure;
    m_figure = nullptr;
    const std::vector<uint8_t> before = std::move(m_before);
    m_before.clear();
    CImageEffect* effect = scene.FindObject(figure) >= 0 ? SteppableEffect(*figure) : nullptr;
    if (!effect) {
        m_site.Redraw();
        return;
    }
    const std::vector<uint8_t> after = EffectRecord(*effect);
    if (after == before) {
        m_site.Redraw();
        return;
    }
    // The undo step goes back to the effect as the press found it: the
    // figure is recorded with those settings, then takes the stepped ones.
    const bool recorded = ReadEffectRecord(*effect, before);
    if (recorded)
        scene.RecordObjectChange(*figure, 0, 0);
    ReadEffectRecord(*effect, after);
    {
        // In key-frame recording the frame moves on after the key.
        CKeyRecordScope keys(scene);
        figure->ApplyKeys(scene.GetCurrentFrame(), KeyMode::Record);
        figure->SetModified(1);
        figure->SetTextureModified(1);
        if (recorded)
            scene.RecordObjectChange(*figure, 1, 0);
        scene.SetModified(1);
    }
    m_site.Redraw();
    m_site.Notify(kHintCanvasEdit);
}
