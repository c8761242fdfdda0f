// The undo and redo memory of the program. An editing step builds an undo
// command (undo_command.h) that hands itself to the manager at once; the
// manager keeps only its byte record. Undo and Redo make the command again
// from the record (CreateUndoCommand) and run it, so no live object is ever
// held between steps.
//
// Two bounded stacks hold the records, each with room for 2 x the undo
// level of the system settings. A state snapshot is a "before" record and
// an "after" record of the same type; Undo meets the "after" record first,
// moves both to the redo stack and restores the "before" state, Redo the
// mirror. When a full stack drops its oldest record it also drops that
// record's partner, so no stack ever holds half a pair.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class CSceneManager;
class CUndoCommand;
class IGroupOperations;

// Where a record stands in a before/after pair.
enum class UndoPairRole : uint8_t {
    Single, // a complete command, or a lone snapshot half
    First,  // the half pushed first; its partner lies above it
    Second, // the half pushed second; its partner lies below it
};

class CUndoStack {
public:
    explicit CUndoStack(int capacity);

    // Stores a record on top. A full stack drops its oldest record first,
    // and that record's partner with it when the partner would be left
    // alone.
    void Push(std::vector<uint8_t> record, UndoPairRole role);
    // Takes the top record; false when the stack is empty.
    bool Pop(std::vector<uint8_t>& record, UndoPairRole& role);
    // The role of the top record; Single when empty.
    UndoPairRole TopRole() const;
    void Clear() { m_records.clear(); }

    bool IsEmpty() const { return m_records.empty(); }
    int GetCount() const { return int(m_records.size()); }
    int GetCapacity() const { return m_capacity; }
    // Bytes held by the records.
    size_t GetByteCount() const;

private:
    struct CSlot {
        std::vector<uint8_t> bytes;
        UndoPairRole role;
    };
    std::deque<CSlot> m_records; // front: oldest
    int m_capacity;
};

class CComandmanger {
public:
    // levels: the undo level of the system settings; the stacks hold twice
    // as many records (at least two).
    CComandmanger(CSceneManager& scene, int levels);
    CComandmanger(const CComandmanger&) = delete;
    CComandmanger& operator=(const CComandmanger&) = delete;

    // Writes the command's record onto the undo stack; with keepRedo false
    // the redo stack is emptied. Nothing is recorded while a record is
    // being undone or redone (the commands replay through scene operations
    // that would otherwise record again). Returns 1 when recorded.
    int RecordCommand(CUndoCommand& command, bool keepRedo);
    // One step back: 0 when there is nothing to undo or the record was
    // refused (it names a figure the list does not hold, or it does not
    // read); then the scene did not change, and the refused step goes with
    // every older one, which could not run either. A record of an unknown
    // type moves to the redo stack and 1 is returned, as nothing needs
    // restoring.
    int Undo();
    int Redo();
    void ClearAll();
    // An edit whose after-record is still to come (keys gathered into one
    // step) names how to close it: Undo, Redo, the record of another edit
    // and ClearAll close it first, so that a step takes back or brings
    // again the whole edit and no after-record comes later on its own. One
    // at a time; null forgets it.
    void SetPendingEditCloser(std::function<void()> close) { m_closePending = std::move(close); }
    bool CanUndo() const { return !m_undo.IsEmpty(); }
    bool CanRedo() const { return !m_redo.IsEmpty(); }

    const CUndoStack& GetUndoStack() const { return m_undo; }
    const CUndoStack& GetRedoStack() const { return m_redo; }
    CSceneManager& GetScene() const { return m_scene; }

    // The scene's grouping, which the group and ungroup commands replay
    // through; null (the default) makes those commands refuse to run.
    void SetGroupOperations(IGroupOperations* operations) { m_groups = operations; }
    IGroupOperations* GetGroupOperations() const { return m_groups; }

private:
    enum class Direction { Undo, Redo };
    int Step(Direction direction);
    void ClosePendingEdit();

    CSceneManager& m_scene;
    CUndoStack m_undo;
    CUndoStack m_redo;
    IGroupOperations* m_groups = nullptr;
    std::function<void()> m_closePending;
    bool m_replaying = false;
};
