#include "scene/undo_manager.h"

#include "foundation/io/archive.h"
#include "scene/scene_manager.h"
#include "scene/undo_command.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The record's type id, or -1 when it is too short to hold one.
int32_t RecordType(const std::vector<uint8_t>& record) {
    int32_t id = -1;
    if (record.size() >= sizeof id)
        std::memcpy(&id, record.data(), sizeof id);
    return id;
}

// The command of a record, or null when the record does not read.
std::unique_ptr<CUndoCommand> CommandFromRecord(const std::vector<uint8_t>& record,
                                                CSceneManager& scene) {
    CMemFile file(record.data(), record.size());
    CArchive ar(&file, CArchive::load);
    std::unique_ptr<CUndoCommand> command = CreateUndoCommand(ar, scene);
    if (!ar.IsOk())
        return nullptr;
    return command;
}

} // namespace

// --- CUndoStack ------------------------------------------------------------

CUndoStack::CUndoStack(int capacity) : m_capacity(std::max(capacity, 2)) {}

void CUndoStack::Push(std::vector<uint8_t> record, UndoPairRole role) {
    if (int(m_records.size()) >= m_capacity) {
        m_records.pop_front();
        // The partner of a dropped first half could never be undone alone.
        if (!m_records.empty() && m_records.front().role == UndoPairRole::Second)
            m_records.pop_front();
    }
    m_records.push_back(CSlot{std::move(record), role});
}

bool CUndoStack::Pop(std::vector<uint8_t>& record, UndoPairRole& role) {
    if (m_records.empty())
        return false;
    record = std::move(m_records.back().bytes);
    role = m_records.back().role;
    m_records.pop_back();
    return true;
}

UndoPairRole CUndoStack::TopRole() const {
    return m_records.empty() ? UndoPairRole::Single : m_records.back().role;
}

size_t CUndoStack::GetByteCount() const {
    size_t bytes = 0;
    for (const CSlot& slot : m_records)
        bytes += slot.bytes.size();
    return bytes;
}

// --- CComandmanger ---------------------------------------------------------

CComandmanger::CComandmanger(CSceneManager& scene, int levels)
    : m_scene(scene), m_undo(2 * std::max(levels, 1)), m_redo(2 * std::max(levels, 1)) {}

void CComandmanger::ClosePendingEdit() {
    if (!m_closePending)
        return;
    // Taken out first: closing records the edit's after-record.
    const std::function<void()> close = std::move(m_closePending);
    m_closePending = nullptr;
    close();
}

int CComandmanger::RecordCommand(CUndoCommand& command, bool keepRedo) {
    if (m_replaying)
        return 0;
    // Another edit begins: the open one ends before it.
    ClosePendingEdit();
    const CProgramVersionScope version;
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    command.Serialize(ar);
    if (!ar.IsOk())
        return 0;
    UndoPairRole role = UndoPairRole::Single;
    if (!command.IsComplete())
        role = m_undo.TopRole() == UndoPairRole::First ? UndoPairRole::Second : UndoPairRole::First;
    m_undo.Push(file.Detach(), role);
    if (!keepRedo)
        m_redo.Clear();
    return 1;
}

int CComandmanger::Undo() {
    return Step(Direction::Undo);
}

int CComandmanger::Redo() {
    return Step(Direction::Redo);
}

int CComandmanger::Step(Direction direction) {
    ClosePendingEdit();
    CUndoStack& from = direction == Direction::Undo ? m_undo : m_redo;
    CUndoStack& to = direction == Direction::Undo ? m_redo : m_undo;
    std::vector<uint8_t> top, partner;
    UndoPairRole topRole = UndoPairRole::Single, partnerRole = UndoPairRole::Single;
    if (!from.Pop(top, topRole))
        return 0;
    const bool paired = topRole == UndoPairRole::Second;
    if (paired && !from.Pop(partner, partnerRole)) {
        // Eviction keeps pairs whole, so this is a stack in a state no
        // sequence of records leaves; the lone half restores nothing.
        to.Push(std::move(top), UndoPairRole::Single);
        return 0;
    }
    // The half that restores: the before-record for Undo (met second), the
    // after-record for Redo (met second as well, the pair having turned
    // over on the way).
    const std::vector<uint8_t>& restoring = paired ? partner : top;
    bool applied = true;
    if (IsKnownUndoType(RecordType(restoring))) {
        std::unique_ptr<CUndoCommand> command = CommandFromRecord(restoring, m_scene);
        m_replaying = true;
        if (!command)
            applied = false;
        else if (direction == Direction::Undo)
            applied = command->Undo();
        else
            applied = command->Redo();
        m_replaying = false;
    }
    if (!applied) {
        // The record does not fit the figure list, and the records below it
        // were made against the lists before it: none of them can run any
        // more. Offered again, the step would keep Undo (or Redo) enabled
        // and doing nothing for good; the other stack stays as it was.
        from.Clear();
        return 0;
    }
    if (!paired) {
        to.Push(std::move(top),
                topRole == UndoPairRole::Single ? UndoPairRole::Single : UndoPairRole::First);
        return 1;
    }
    to.Push(std::move(top), UndoPairRole::First);
    to.Push(std::move(partner), UndoPairRole::Second);
    return 1;
}

void CComandmanger::ClearAll() {
    ClosePendingEdit();
    m_undo.Clear();
    m_redo.Clear();
}
