/*
 * Carries out the user's work on simulated controls: placing, moving, resizing, editing and
 * animating them. In select mode m_item is a copy of the current figure's item; otherwise it is
 * the pattern for the next control to be placed. A mouse gesture starts in Press, goes through
 * Move and ends in Release or Cancel, with m_drag telling whether it places or edits. A change to
 * an existing figure is enclosed by two RecordObjectChange calls, 0 before and 1 after, and the
 * picture is captured and the frame keyed between them.
 */
#include "app/simctl/sim_control_maker.h"

#include "app/simctl/sim_control_window.h"
#include "figures/animation/key_item.h"
#include "figures/animation/motion_path_track.h"
#include "foundation/io/archive.h"
#include "scene/scene_manager.h"
#include "scene/undo_command.h"
#include "scene/undo_commands.h"
#include "simctl/sim_common_kinds.h"
#include "simctl/sim_control_registry.h"

#include <algorithm>
#include <cstdlib>

namespace {

const char* const kSelectTip =
    "Click to Select,drag handles to move and scale simulate control object";

// Accepts null, so results of scene lookups can be passed in unchecked.
CSimControlObject* AsControl(CGraph* figure) {
    if (!figure || figure->GetTypeName() != kSimControlTypeName)
        return nullptr;
    return dynamic_cast<CSimControlObject*>(figure);
}

// The figure keyed at the current frame when it shows there: its values
// recorded, and a key frame there even where the values did not change, so
// the timeline shows where the control was changed.
void KeyAtCurrentFrame(CSceneManager& scene, CGraph& figure) {
    if (!scene.IsObjectVisible(&figure))
        return;
    const int frame = scene.GetCurrentFrame();
    figure.ApplyKeys(frame, KeyMode::Record);
    CMotionPathTrack* track = figure.GetKeyTracks().GetPositionTrack();
    if (!track)
        return;
    // ApplyKeys may already have left a key at this frame, and a second one at the same time must
    // not be added.
    for (int i = 0; i < track->GetKeyCount(); ++i)
        if (track->GetKey(i)->GetTime() == frame)
            return;
    track->AddKeyAt(frame);
}

// Opposite handles share a cursor. Handles 0 to 3 are the corners and 4 to 7 the sides, so 5 and 7
// reach the default.
CursorShape HandleCursor(int handle) {
    switch (handle) {
    case 0:
    case 2:
        return CursorShape::SizeNorthWestSouthEast;
    case 1:
    case 3:
        return CursorShape::SizeNorthEastSouthWest;
    case 4:
    case 6:
        return CursorShape::SizeNorthSouth;
    default:
        return CursorShape::SizeWestEast;
    }
}

// A figure of the same kind and state, made from its stream.
std::unique_ptr<CGraph> CopyFigure(CGraph& figure) {
    CMemFile out;
    {
        // The inner block ends the storing archive before Detach takes the bytes from the file
        // beneath it.
        CArchive ar(&out, CArchive::store);
        StoreFigureSnapshot(ar, figure);
    }
    CMemFile in(out.Detach());
    CArchive ar(&in, CArchive::load);
    return LoadFigureSnapshot(ar);
}

} // namespace

std::string SimControlButtonTip(int command) {
    if (command == kSimSelectCommand)
        return kSelectTip;
    if (command == kSimMessageBox)
        return {};
    const CSimControlRegInfo* info = GetSimControlRegistry().Find(unsigned(command));
    return info ? info->name : std::string();
}

CSimControlHit HitTestControl(const RECT& handleBounds, const POINT& point) {
    POINT handles[8];
    GetRectHandlePoints(handleBounds, handles);
    // Handles come before the body, so one wins where they overlap, even outside the rectangle. A
    // handle at x 100 catches 96 to 104. The difference is taken in 64 bits so that extreme
    // coordinates cannot overflow.
    for (int i = 0; i < 8; ++i)
        if (std::llabs(int64_t(point.x) - handles[i].x) <= 4 &&
            std::llabs(int64_t(point.y) - handles[i].y) <= 4)
            return {13, i};
    const RECT r = NormalizedRect(handleBounds);
    // The right and bottom edges lie outside. The -1 tells Move to shift the whole control.
    if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
        return {15, -1};
    return {};
}

CSimControlMaker::CSimControlMaker(CSceneManager& scene, CSimControlTool* tool)
    : m_scene(scene), m_tool(tool), m_item(GetSimControlRegistry().Create(kSimDialog)) {
    if (m_tool)
        m_tool->SetMaker(this);
    SelectMode();
}

CSimControlMaker::~CSimControlMaker() {
    // Another maker may have registered with the tool since, and its registration must stay.
    if (m_tool && m_tool->GetMaker() == this)
        m_tool->SetMaker(nullptr);
}

// Null unless the current object is a control that shows at the current frame.
CSimControlObject* CSimControlMaker::CurrentControl() const {
    CSimControlObject* figure = AsControl(m_scene.GetCurrentObject());
    return figure && m_scene.IsObjectVisible(figure) ? figure : nullptr;
}

void CSimControlMaker::ItemChanged() {
    if (m_itemChanged)
        m_itemChanged();
}

void CSimControlMaker::SelectMode() {
    m_selectMode = true;
    CSimControlObject* figure = CurrentControl();
    // A clone, so that edits to m_item leave the figure alone until ApplyToFigure.
    if (figure && figure->GetItem())
        m_item = figure->GetItem()->Clone();
    else
        m_item.reset();
    ItemChanged();
}

void CSimControlMaker::FollowCurrentFigure() {
    if (!m_selectMode)
        return;
    CSimControlObject* figure = CurrentControl();
    // Unlike SelectMode, this keeps the previous item when no suitable control is current.
    if (!figure || !figure->GetItem())
        return;
    m_item = figure->GetItem()->Clone();
    ItemChanged();
}

void CSimControlMaker::SelectKind(int kind) {
    m_selectMode = false;
    // An item of the same kind is kept with its settings, so values copied from a selected control
    // carry over to the next one placed. If the registry cannot make the kind, the old item stays
    // too.
    if (!m_item || m_item->GetKind() != kind) {
        std::unique_ptr<CSimControlItem> made = GetSimControlRegistry().Create(unsigned(kind));
        if (made)
            m_item = std::move(made);
    }
    ItemChanged();
}

// A failed capture is only reported, not returned: callers carry on with the figure.
void CSimControlMaker::Capture(CSimControlObject& figure, bool recenter) {
    if (CaptureSimControl(figure, recenter))
        return;
    if (m_tool && figure.GetItem())
        m_tool->Site().ShowStatusText(figure.GetItem()->GetName() +
                                      ": no picture can be taken of this control");
}

void CSimControlMaker::Notify() {
    m_scene.NotifyObservers(kHintProject);
    if (m_tool)
        m_tool->Site().Redraw();
}

bool CSimControlMaker::ApplyToFigure() {
    CSimControlObject* figure = CurrentControl();
    if (!m_selectMode || !m_item || !figure)
        return false;
    // Has to come before SetItem, while the figure still holds its old state.
    m_scene.RecordObjectChange(*figure, 0, 0);
    figure->SetItem(m_item->Clone());
    Capture(*figure, false);
    figure->SetModified(1);
    KeyAtCurrentFrame(m_scene, *figure);
    m_scene.RecordObjectChange(*figure, 1, 0);
    Notify();
    return true;
}

int CSimControlMaker::Animate(int count) {
    CSimControlObject* figure = AsControl(m_scene.GetCurrentObject());
    if (!figure || !figure->GetItem())
        return 0;
    // The animation is of the figure's own control, whatever kind the
    // panel was set to for placing.
    m_selectMode = true;
    // At least two steps, so the animation has a start and an end. The figure itself is step 0 and
    // the copies take the rest.
    const int frames = std::max(count, 2);
    const int current = m_scene.GetCurrentFrame();

    std::unique_ptr<CSimControlItem> first = figure->GetItem()->Clone();
    first->Animate(0);
    m_scene.RecordObjectChange(*figure, 0, 0);
    figure->SetItem(first->Clone());
    m_item = std::move(first);
    Capture(*figure, false);
    figure->SetModified(1);
    KeyAtCurrentFrame(m_scene, *figure);
    m_scene.RecordObjectChange(*figure, 1, 0);
    ItemChanged();

    int made = 1;
    for (int b = 1; b < frames; ++b) {
        // With the current frame 10, a count of 5 and a figure ending at frame 13, copies are made
        // for 11 and 12, the loop stops at 13 and the result is 3.
        const int frame = current + b;
        // Each copy shows one frame, and only where the figure itself
        // shows: the figure's span bounds its animation.
        if (frame < figure->GetStartFrame() || frame >= figure->GetEndFrame())
            break;
        std::unique_ptr<CGraph> copy = CopyFigure(*figure);
        auto* control = AsControl(copy.get());
        if (!control || !control->GetItem())
            break;
        // The end frame is exclusive, so this span is a single frame.
        control->SetSpan(frame, frame + 1);
        if (m_scene.GetFrameCount() < frame + 1)
            m_scene.EnsureFrameCount(frame + 1);
        CSimControlItem& item = *control->GetItem();
        // A toggling control gets the step number itself, the others a percentage worked out from
        // the step and the total.
        item.Animate(item.IsToggleAnimation() ? b : SimAnimationPercent(b, frames));
        Capture(*control, false);
        control->SetModified(1);
        control->SetSelected(0);
        // control stays valid after the move: ownership passes on, but the figure keeps its
        // address.
        m_scene.AddObject(std::move(copy));
        CObjectListCmd(m_scene, *control);
        ++made;
    }
    Notify();
    return made;
}

void CSimControlMaker::OnSceneChanged() {
    FollowCurrentFigure();
}

bool CSimControlMaker::Press(const CToolEvent& event) {
    const POINT point{event.x, event.y};
    if (m_selectMode) {
        // Runs from the last object back, so where controls overlap the later one in the list is
        // picked.
        for (int i = m_scene.GetObjectCount() - 1; i >= 0; --i) {
            CSimControlObject* figure = AsControl(m_scene.GetObjectAt(i));
            if (!figure || !figure->GetItem() || !m_scene.IsObjectVisible(figure))
                continue;
            const CSimControlHit hit = HitTestControl(figure->GetHandleBounds(event.view), point);
            if (hit.code == 10)
                continue;
            // Opens the change that EndControlDrag closes with the matching 1, so every control
            // drag has to end there.
            m_scene.RecordObjectChange(*figure, 0, 0);
            m_scene.SelectOnly(*figure);
            m_dragged = figure;
            m_hit = hit;
            m_last = point;
            m_drag = Drag::Control;
            figure->SetDragOutline(1);
            FollowCurrentFigure();
            if (m_tool)
                m_tool->Site().Redraw();
            return true;
        }
        return false;
    }
    // Placing starts only with a tool present, which is why Move and Release use m_tool unchecked
    // while m_drag is Place.
    if (!m_item || !m_tool)
        return false;
    m_drag = Drag::Place;
    m_band.Begin(m_tool->Site(), point);
    return true;
}

void CSimControlMaker::Move(const CToolEvent& event) {
    const POINT point{event.x, event.y};
    if (m_drag == Drag::Place) {
        m_band.Move(m_tool->Site(), point);
        return;
    }
    // The figure may have left the scene during the drag, so the pointer is looked up before it is
    // used.
    if (m_drag != Drag::Control || m_scene.FindObject(m_dragged) < 0)
        return;
    if (m_hit.handle >= 0)
        m_dragged->MoveHandle(m_hit.handle, m_last.x, m_last.y, point.x, point.y);
    else
        m_dragged->OffsetControl(m_last.x, m_last.y, point.x, point.y);
    // Each move is relative to the one before: going from 10 to 14 to 20 shifts by 4 and then 6.
    m_last = point;
    if (m_tool)
        m_tool->Site().Redraw();
}

void CSimControlMaker::Release(const CToolEvent& event) {
    if (m_drag == Drag::Control) {
        // Applies the last stretch up to the point of release before the drag is closed.
        Move(event);
        EndControlDrag();
        return;
    }
    if (m_drag != Drag::Place)
        return;
    m_drag = Drag::None;
    // The band may have been dragged up or to the left, and the mapping may turn the sides round
    // again, so it is normalized both before and after.
    RECT band = NormalizedRect(m_band.End(m_tool->Site()));
    RECT scene{};
    event.view.MapRectToScene(scene, band);
    scene = NormalizedRect(scene);
    if (!m_item)
        return;
    std::unique_ptr<CSimControlItem> item = m_item->Clone();
    item->rect = scene;
    auto figure = std::make_unique<CSimControlObject>();
    figure->SetItem(std::move(item));
    Capture(*figure, true);
    figure->SetModified(1);
    CommitNewFigure(m_tool->Site(), std::move(figure));
    // The next press edits what was placed.
    SelectMode();
}

void CSimControlMaker::Cancel() {
    if (m_drag == Drag::Control) {
        // The movement made so far stays and is recorded as a finished change.
        EndControlDrag();
        return;
    }
    if (m_drag == Drag::Place && m_tool)
        m_band.End(m_tool->Site());
    m_drag = Drag::None;
}

void CSimControlMaker::EndControlDrag() {
    m_drag = Drag::None;
    CSimControlObject* figure = m_dragged;
    // Cleared before the observers are told, so nothing they trigger finds a drag still in
    // progress.
    m_dragged = nullptr;
    if (!figure || m_scene.FindObject(figure) < 0)
        return;
    figure->SetDragOutline(0);
    Capture(*figure, false);
    figure->SetModified(1);
    KeyAtCurrentFrame(m_scene, *figure);
    m_scene.RecordObjectChange(*figure, 1, 0);
    m_selectMode = true;
    Notify();
    FollowCurrentFigure();
}

bool CSimControlMaker::SetCursor(const CToolEvent& event) {
    // Only the current control's handles change the cursor, while Press tries every visible
    // control.
    CSimControlObject* figure = CurrentControl();
    if (!figure || !figure->GetItem())
        return false;
    const CSimControlHit hit =
        HitTestControl(figure->GetHandleBounds(event.view), POINT{event.x, event.y});
    if (hit.code != 13)
        return false;
    event.cursor = HandleCursor(hit.handle);
    return true;
}
