#include "scene/tool_manager.h"

namespace {

// Member codes: 1000 + 1000 x group index + member index.
constexpr int kMemberCodeBase = 1000;

} // namespace

CTool* CToolGroup::GetSubTool(int index) const {
    if (index < 0 || index >= int(m_members.size()))
        return nullptr;
    return m_members[size_t(index)].get();
}

void CToolGroup::SetActiveIndex(int index) {
    if (index >= 0 && index < int(m_members.size()))
        m_active = index;
}

void CToolManager::AddTool(std::unique_ptr<CTool> tool) {
    if (tool)
        m_tools.push_back(std::move(tool));
}

CTool* CToolManager::GetCurrentTool() const {
    if (m_tools.empty())
        return nullptr;
    if (m_current < 0 || m_current >= int(m_tools.size()))
        return m_tools.front().get();
    return m_tools[size_t(m_current)].get();
}

CTool* CToolManager::FindTool(int32_t id) const {
    for (const auto& tool : m_tools) {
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
            if (member && member->GetId() == id)
                return kMemberCodeBase + kMemberCodeBase * index + i;
        }
        if (tool.GetId() == id)
            return index;
    }
    return -1;
}

void CToolManager::SelectTool(int code) {
    CTool* old = GetCurrentTool();
    if (!old || code < 0)
        return;
    int index = code;
    if (code >= kMemberCodeBase) {
        index = code / kMemberCodeBase - 1;
        if (index >= int(m_tools.size()))
            return;
        auto* group = dynamic_cast<CToolGroup*>(m_tools[size_t(index)].get());
        if (!group || !group->GetSubTool(code % kMemberCodeBase))
            return;
        group->SetActiveIndex(code % kMemberCodeBase);
    }
    if (index >= int(m_tools.size()))
        return;
    old->Deactivate();
    m_current = index;
    m_tools[size_t(index)]->Activate();
}

void CToolManager::SelectToolById(int32_t id) {
    SelectTool(FindToolIndex(id));
}
