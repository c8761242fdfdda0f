/*
 * Routes mouse, pen, key and timer events on the canvas to the tool that should handle them. A
 * press that a tool accepts stores it in m_dragTool; moves, ticks, timer events and cursor
 * requests then go to that tool until Release or Cancel clears it, even when it is not the current
 * one. Outside a drag, FollowView brings the figures' edit states to the event's view before the
 * tool acts. A double click that the tool declines can switch tools according to the current
 * figure's kind.
 */
#include "tools/canvas_input.h"

#include "figures/editing/figure_edit_state.h"
#include "figures/kinds/graph.h"
#include "scene/scene_manager.h"
#include "tools/curve_tools.h"

namespace {

// The id of the tool that acts: a group's active member, else the tool's.
int32_t ActingId(const CTool* tool) {
    // A group with no active member falls through to its own id, and a null tool gives 0.
    if (const auto* group = dynamic_cast<const CToolGroup*>(tool)) {
        if (const CTool* member = group->GetActiveMember())
            return member->GetId();
    }
    return tool ? tool->GetId() : 0;
}

// Tools under which a double click switches nothing: the view tools, the
// effect edit and extraction tools, and the pixel tools that take clicks.
bool KeepsToolOnDoubleClick(const CTool& tool) {
    switch (tool.GetId()) {
    case kToolZoomIn:
    case kToolFormEffectEdit:
    case kToolPainterClip:
    case kToolPainterTotalForm:
    case kToolMagicWand:
    case kToolPainterFill:
    case kToolGun:
        return true;
    default:
        // This id is compared with the acting tool, so it also counts as the active member of a
        // group; the ids above are matched against the current tool itself.
        return ActingId(&tool) == kToolExtractObject;
    }
}

} // namespace

void CCanvasInput::FollowView(const CViewTransform& view, EditorReload reload) {
    // The edit states keep their view for the length of a drag, so the tool works against the same
    // view from press to release.
    if (m_dragTool)
        return;
    const CTool* tool = m_scene.GetCurrentTool();
    // The active member is taken out of its group first, because the mask test below would not
    // recognise a mask tool behind its group.
    if (const auto* group = dynamic_cast<const CToolGroup*>(tool);
        group && group->GetActiveMember())
        tool = group->GetActiveMember();
    if (const auto* mask = dynamic_cast<const CMaskTool*>(tool); mask && mask->IsDrawing())
        return;
    for (int i = 0; i < m_scene.GetObjectCount(); ++i) {
        CGraph* figure = m_scene.GetObjectAt(i);
        CFigureEditState* state = figure->GetEditState();
        if (!state)
            continue;
        // Compared before SetView overwrites the old view; afterwards the two would no longer
        // differ.
        const bool viewChanged = state->GetView() != view;
        state->SetView(view);
        if (!figure->IsSelected())
            continue;
        // Only selected figures reach this point. Selecting one again is limited to a changed view
        // or, when the caller asks for it, a state not loaded under the current screen.
        if (viewChanged ||
            (reload == EditorReload::ScreenChanged && !state->IsLoadedUnderCurrentScreen()))
            figure->SetSelected(1);
    }
}

bool CCanvasInput::Press(const CToolEvent& event) {
    // Cancel comes before FollowView, which does nothing while m_dragTool is set.
    if (m_dragTool)
        Cancel();
    FollowView(event.view);
    CTool* tool = m_scene.GetCurrentTool();
    if (!tool || !tool->OnButtonDown(event))
        return false;
    m_dragTool = tool;
    return true;
}

bool CCanvasInput::Tick() {
    // True means that a drag is on, not that the tool did anything with the tick.
    if (!m_dragTool)
        return false;
    m_dragTool->OnDragTick();
    return true;
}

bool CCanvasInput::PenPress(const CToolEvent& event, PenButton button) {
    if (m_dragTool)
        Cancel();
    FollowView(event.view);
    CTool* tool = nullptr;
    bool took = false;
    switch (button) {
    case PenButton::Tip:
        tool = m_scene.GetCurrentTool();
        took = tool && tool->OnPenDown(event);
        break;
    case PenButton::Eraser:
        // The eraser and barrel tools are looked up by id and not selected, so the current tool is
        // unchanged when the pen lifts.
        tool = m_scene.GetToolManager().FindTool(kToolPainterErase);
        if (tool) {
            tool->OnSetCursor(event);
            took = tool->OnPenButtonDown(event);
        }
        break;
    case PenButton::Barrel:
        tool = m_scene.GetToolManager().FindTool(kToolPan);
        took = tool && tool->OnPenButtonDown(event);
        break;
    }
    if (took)
        m_dragTool = tool;
    return took;
}

bool CCanvasInput::Move(const CToolEvent& event) {
    FollowView(event.view);
    CTool* tool = m_dragTool ? m_dragTool : m_scene.GetCurrentTool();
    return tool && tool->OnMouseMove(event);
}

bool CCanvasInput::Timer(const CToolEvent& event) {
    return m_dragTool && m_dragTool->OnTimer(event);
}

bool CCanvasInput::Release(const CToolEvent& event) {
    CTool* tool = m_dragTool;
    // Cleared before the tool is called, so the drag is already over if its handler comes back
    // into this class. Without an accepted press there is no tool and the result is false.
    m_dragTool = nullptr;
    return tool && tool->OnButtonUp(event);
}

bool CCanvasInput::DoubleClick(const CToolEvent& event) {
    FollowView(event.view);
    if (CTool* tool = m_scene.GetCurrentTool(); tool && tool->OnDoubleClick(event))
        return true;
    return SwitchToolByFigure(event);
}

bool CCanvasInput::Key(const CToolEvent& event) {
    FollowView(event.view);
    // Keys go to the current tool even during a drag, unlike moves.
    CTool* tool = m_scene.GetCurrentTool();
    return tool && tool->OnKeyDown(event);
}

bool CCanvasInput::Cancel() {
    CTool* tool = m_dragTool;
    m_dragTool = nullptr;
    return tool && tool->OnCancel();
}

bool CCanvasInput::SetCursor(const CToolEvent& event) {
    FollowView(event.view);
    CTool* tool = m_dragTool ? m_dragTool : m_scene.GetCurrentTool();
    return tool && tool->OnSetCursor(event);
}

bool CCanvasInput::SwitchToolByFigure(const CToolEvent& event) {
    CToolManager& tools = m_scene.GetToolManager();
    const CTool* current = tools.GetCurrentTool();
    const CGraph* figure = m_scene.GetCurrentObject();
    if (!figure || !current || KeepsToolOnDoubleClick(*current))
        return false;
    const int32_t acting = ActingId(current);
    // Between the figure's own tool and the selection tool, both ways.
    const auto toggle = [&](int32_t own) {
        // With a "Curver" figure, the curve tool switches to selection and any other tool that
        // gets this far switches to the curve tool.
        tools.SelectToolById(acting == own ? kToolSelection : own);
        return true;
    };
    // Shift is tested before the kind, so the mask toggle works for whatever figure is current.
    if (event.flags & CToolEvent::kShift)
        return toggle(kToolMask);
    const std::string kind = figure->GetTypeName();
    if (kind == "Curver")
        return toggle(kToolCurve);
    if (kind == "Text")
        return toggle(kToolTextArrange);
    if (kind == "Figure Text")
        return toggle(kToolFigureTextEdit);
    if (kind == "Simulate Control")
        return toggle(kToolSimControl);
    // One way only: a double click under the painter tool is not switched back to selection here.
    if (kind == "Painter" && acting == kToolSelection) {
        tools.SelectToolById(kToolPainter);
        return true;
    }
    return false;
}
