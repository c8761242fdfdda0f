/*
 * Keeps the canvas tools and switches between them. CToolManager owns the toolbox entries and the
 * index of the current one; a CToolGroup entry passes input, activation and cursor on to its
 * active member. FindToolIndex packs entry and member into one code, and SelectTool unpacks it,
 * sets the member and calls SetCurrentTool, which turns the old tool off before the new one on.
 */
#include "scene/tool_manager.h"

bool CTool::OnSetCursor(const CToolEvent& event) {
    event.cursor = CursorShape::Arrow;
    return true;
}

CTool* CToolGroup::GetSubTool(int index) const {
    if (index < 0 || index >= int(m_members.size()))
        return nullptr;
    return m_members[size_t(index)].get();
}

void CToolGroup::SetActiveIndex(int index) {
    if (index >= 0 && index < int(m_members.size()))
        m_active = index;
}

void CToolGroup::SelectMember(int index) {
    // GetSubTool is null for a bad index or an empty slot, so the unguarded Activate below has a
    // member to call.
    if (index == m_active || !GetSubTool(index))
        return;
    // GetActiveMember reads m_active, so the old member must be told before the index moves.
    if (CTool* member = GetActiveMember())
        member->Deactivate();
    m_active = index;
    GetActiveMember()->Activate();
}

bool CToolGroup::IsSelectionTool() const {
    // The group's own flag counts only while it has no active member.
    const CTool* member = GetActiveMember();
    return member ? member->IsSelectionTool() : m_selectionTool;
}

void CToolGroup::Activate() {
    if (CTool* member = GetActiveMember())
        member->Activate();
}

void CToolGroup::Deactivate() {
    if (CTool* member = GetActiveMember())
        member->Deactivate();
}

// Without a member the answer is false, as for an event the tool did not take, and the canvas
// window does its own handling.
bool CToolGroup::OnButtonDown(const CToolEvent& event) {
    CTool* member = GetActiveMember();
    return member && member->OnButtonDown(event);
}

void CToolGroup::ApplyOptionPanel(CGraph* figure) {
    if (CTool* member = GetActiveMember())
        member->ApplyOptionPanel(figure);
}

bool CToolGroup::OnSetCursor(const CToolEvent& event) {
    CTool* member = GetActiveMember();
    return member && member->OnSetCursor(event);
}

bool CToolGroup::OnMouseMove(const CToolEvent& event) {
    CTool* member = GetActiveMember();
    return member && member->OnMouseMove(event);
}

bool CToolGroup::OnButtonUp(const CToolEvent& event) {
    CTool* member = GetActiveMember();
    return member && member->OnButtonUp(event);
}

bool CToolGroup::OnDoubleClick(const CToolEvent& event) {
    CTool* member = GetActiveMember();
    return member && member->OnDoubleClick(event);
}

bool CToolGroup::OnKeyDown(const CToolEvent& event) {
    CTool* member = GetActiveMember();
    return member && member->OnKeyDown(event);
}

bool CToolGroup::OnCancel() {
    CTool* member = GetActiveMember();
    return member && member->OnCancel();
}

bool CToolGroup::OnTimer(const CToolEvent& event) {
    CTool* member = GetActiveMember();
    return member && member->OnTimer(event);
}

void CToolManager::AddTool(std::unique_ptr<CTool> tool) {
    // Null is dropped here, which lets the searches and NotifyTools use entries unchecked.
    if (tool)
        m_tools.push_back(std::move(tool));
}

void CToolManager::RemoveAll() {
    // The tools go without a Deactivate call; the index returns to 0 so that the next tool added
    // is current.
    m_tools.clear();
    m_current = 0;
}

CTool* CToolManager::GetAt(int index) const {
    if (index < 0 || index >= int(m_tools.size()))
        return nullptr;
    return m_tools[size_t(index)].get();
}

CTool* CToolManager::GetCurrentTool() const {
    if (m_tools.empty())
        return nullptr;
    // An index out of range, such as the -1 SetCurrentTool stores, falls back to the first tool,
    // so null means the list is empty.
    if (CTool* tool = GetAt(m_current))
        return tool;
    return m_tools.front().get();
}

void CToolManager::SetCurrentTool(int index) {
    // The old tool is turned off before the new index is checked, so an index out of range ends it
    // too.
    if (index != m_current) {
        if (CTool* old = GetAt(m_current))
            old->Deactivate();
    }
    CTool* tool = GetAt(index);
    if (!tool) {
        m_current = -1;
        return;
    }
    m_current = index;
    tool->Activate();
}

CTool* CToolManager::FindTool(int32_t id) const {
    for (const auto& tool : m_tools) {
        // Members come first because a group carries its first member's id; the other way round,
        // that id would give the group.
        for (int i = 0; i < tool->GetSubToolCount(); ++i) {
            CTool* member = tool->GetSubTool(i);
            if (member && member->GetId() == id)
                return member;
        }
        if (tool->GetId() == id)
            return tool.get();
    }
    return nullptr;
}

int CToolManager::FindToolIndex(int32_t id) const {
    for (int index = 0; index < int(m_tools.size()); ++index) {
        const CTool& tool = *m_tools[size_t(index)];
        for (int i = 0; i < tool.GetSubToolCount(); ++i) {
            const CTool* member = tool.GetSubTool(i);
            // Member 3 of entry 1 gives 1000 + 1000 + 3 = 2003. Codes below 1000 are plain
            // entries, so entry and member indexes must both stay below 1000.
            if (member && member->GetId() == id)
                return kMemberCodeBase + kMemberCodeBase * index + i;
        }
        if (tool.GetId() == id)
            return index;
    }
    return -1;
}

void CToolManager::SelectTool(int code) {
    // The -1 of a failed FindToolIndex ends here.
    if (!GetCurrentTool() || code < 0)
        return;
    int index = code;
    int member = -1;
    if (code >= kMemberCodeBase) {
        // 2003 gives entry 2003 / 1000 - 1 = 1 and member 3.
        index = code / kMemberCodeBase - 1;
        member = code % kMemberCodeBase;
    }
    CTool* tool = GetAt(index);
    if (!tool)
        return;
    auto* group = dynamic_cast<CToolGroup*>(tool);
    if (member >= 0) {
        // A member code for a plain tool or a missing member returns before anything has changed.
        if (!group || !group->GetSubTool(member))
            return;
        // The current group switches members itself; another group's next
        // activation reaches its new member.
        if (index == m_current)
            group->SelectMember(member);
        else
            group->SetActiveIndex(member);
    }
    // When the current group has just switched members, this activates the new member a second
    // time, so Activate must bear repeating.
    SetCurrentTool(index);
    // The listener gets the entry's index, not the code; the active member has to be asked of the
    // group.
    if (m_listener)
        m_listener(index);
}

void CToolManager::SelectToolById(int32_t id) {
    SelectTool(FindToolIndex(id));
}

void CToolManager::ApplyPanelToCurrentObject(CGraph* current) {
    if (CTool* tool = GetCurrentTool())
        tool->ApplyOptionPanel(current);
}

void CToolManager::NotifyTools() {
    for (int index = 0; index < int(m_tools.size()); ++index) {
        CTool& tool = *m_tools[size_t(index)];
        if (tool.GetId() == kToolFormEffectEdit && index == m_current)
            tool.Activate();
        tool.OnSceneChanged();
    }
}
