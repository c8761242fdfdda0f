// The undo commands of the figure list and of the figures' states. Each
// recording constructor records at once through the scene's undo manager;
// the plain constructors are the factory's, which then reads the record.
//
// Record layouts after the two type ids (int32 little-endian; a figure
// snapshot is the type name and the figure's record, undo_command.h):
//   1 CObjectListCmd       snapshot, index
//   2 CZOrderCmd           old index, new index, operation (UndoZOrder)
//   6 CDeleteObjectsCmd    n, n x (index, snapshot), indices ascending
//  24 CObjectsAddedCmd     figures just added, with the frames added for them
//   7 CSetupChangeCmd      the project settings in their archive form
//  10 CObjectChangeUndoCmd snapshot, index, frames appended
//  14 CGroupCmd           group index, n, n x member index before grouping
//  15 CUngroupCmd         group index, n, n x child index after ungrouping,
//                          snapshot of the group before ungrouping
//  17 CAlignCmd            n, n x index, n x transform
//  18 CFormEffectStateCmd  index, the form effect's record
//  19 CKeyTrackChangeCmd   index, the key-track set's record
//  20 CTimelineChangeCmd   n, n x index, n x (key-track set, start, end)
//  21 CSelectionAreaCmd    the scene's selection area
//  24 CObjectsAddedCmd     n, n x (index, snapshot), indices ascending,
//                          frames appended
#pragma once

#include "scene/undo_command.h"

#include <cstdint>
#include <memory>
#include <vector>

class CGraph;

enum class UndoZOrder : int32_t { Forward = 0, Backward = 1, ToFront = 2, ToBack = 3 };

// The scene's grouping, which the group commands replay through. Grouping
// turns the selected figures into one group figure; ungrouping puts the
// current group figure's children back into the list. Neither records.
class IGroupOperations {
public:
    virtual ~IGroupOperations() = default;
    virtual void GroupSelection() = 0;
    virtual void UngroupCurrentObject() = 0;
};

// A figure that was added to the scene.
class CObjectListCmd final : public CObjectSnapshotCmd {
public:
    explicit CObjectListCmd(CSceneManager& scene)
        : CObjectSnapshotCmd(scene, UndoType::ObjectList) {}
    // Records the figure, which is in the scene's list (keeps redo).
    CObjectListCmd(CSceneManager& scene, CGraph& added);
    bool Redo() override;
    bool Undo() override;
    void Serialize(CArchive& ar) override;

private:
    CGraph* m_live = nullptr;
    int32_t m_index = -1;
};

// Moves the figure in the z-order by the operation (an operation outside
// the four moves nothing); true when its place in the list changed. Records
// nothing and notifies nobody.
bool ApplyZOrder(CSceneManager& scene, CGraph* figure, UndoZOrder operation);
// The order commands: the move and its undo step (CZOrderCmd). A figure
// that is not in the list or does not move leaves the history as it was;
// false then. Notifies nobody.
bool MoveInZOrder(CSceneManager& scene, CGraph* figure, UndoZOrder operation);

// One move of a figure in the z-order.
class CZOrderCmd final : public CUndoCommand {
public:
    explicit CZOrderCmd(CSceneManager& scene) : CUndoCommand(scene, UndoType::ZOrder) {}
    CZOrderCmd(CSceneManager& scene, int oldIndex, int newIndex, UndoZOrder operation);
    // Applies the operation again to the figure at the old index; an
    // operation outside the four moves nothing.
    bool Redo() override;
    // Moves the figure at the new index back to the old index.
    bool Undo() override;
    void Serialize(CArchive& ar) override;

private:
    int32_t m_oldIndex = -1;
    int32_t m_newIndex = -1;
    int32_t m_operation = -1;
};

// Figures about to be deleted.
class CDeleteObjectsCmd : public CObjectSnapshotCmd {
public:
    explicit CDeleteObjectsCmd(CSceneManager& scene)
        : CObjectSnapshotCmd(scene, UndoType::DeleteObjects) {}
    // Records the figures at the indices (taken in ascending order, each
    // once; indices that name no figure are left out). The caller removes
    // them afterwards. Nothing is recorded when no index names a figure.
    void Record(std::vector<int> indices);
    // Removes index[i] - i for i = 0 .. n-1.
    bool Redo() override;
    // Deselects all, then inserts each figure back at its index, selected.
    bool Undo() override;
    void Serialize(CArchive& ar) override;

protected:
    CDeleteObjectsCmd(CSceneManager& scene, UndoType type) : CObjectSnapshotCmd(scene, type) {}

private:
    std::vector<int32_t> m_indices;
    std::vector<std::unique_ptr<CGraph>> m_copies;
};

// Figures added in one step (a tween's copies), with the frames the step
// appended to the project to hold them.
class CObjectsAddedCmd final : public CObjectSnapshotCmd {
public:
    explicit CObjectsAddedCmd(CSceneManager& scene)
        : CObjectSnapshotCmd(scene, UndoType::ObjectsAdded) {}
    // Records the figures at the indices, which are in the list (taken in
    // ascending order, each once; indices that name no figure are left
    // out). Nothing is recorded when no index names a figure.
    void Record(std::vector<int> indices, int framesAppended);
    // Inserts each figure back at its index and appends the frames.
    bool Redo() override;
    // Removes the figures, from the highest index down, and takes the
    // frames back.
    bool Undo() override;
    void Serialize(CArchive& ar) override;

private:
    std::vector<int32_t> m_indices;
    std::vector<std::unique_ptr<CGraph>> m_copies;
    int32_t m_framesAppended = 0;
};

// The project setup record. Undo and Redo both install the stored record.
class CSetupChangeCmd final : public CUndoCommand {
public:
    // Starts from a copy of the scene's project settings.
    explicit CSetupChangeCmd(CSceneManager& scene);
    CSetupChangeCmd(CSceneManager& scene, bool keepRedo);
    bool Redo() override;
    bool Undo() override { return Redo(); }
    void Serialize(CArchive& ar) override;

private:
    std::vector<int32_t> m_words;
};

// One figure, whole, and the frames the change appended to the project.
// (CObjectChangeCmd in the figure model records this through the scene.)
class CObjectChangeUndoCmd final : public CObjectSnapshotCmd {
public:
    explicit CObjectChangeUndoCmd(CSceneManager& scene)
        : CObjectSnapshotCmd(scene, UndoType::ObjectChange) {}
    CObjectChangeUndoCmd(CSceneManager& scene, CGraph& figure, bool keepRedo, int framesAppended);
    bool Redo() override;
    bool Undo() override;
    void Serialize(CArchive& ar) override;

private:
    bool Restore(bool undo);

    CGraph* m_live = nullptr;
    int32_t m_index = -1;
    int32_t m_framesAppended = 0;
};

// The group and ungroup commands: the group figure's index and the
// members' indices. Grouping is undone by ungrouping and the other way
// round.
class CGroupingCmd : public CUndoCommand {
public:
    bool Redo() override;
    bool Undo() override;
    void Serialize(CArchive& ar) override;

protected:
    using CUndoCommand::CUndoCommand;
    bool Group();
    bool Ungroup();

    int32_t m_groupIndex = -1;
    std::vector<int32_t> m_members;
};

// A grouping of figures into one group figure.
class CGroupCmd final : public CGroupingCmd {
public:
    explicit CGroupCmd(CSceneManager& scene) : CGroupingCmd(scene, UndoType::Group) {}
    // Before grouping: the indices of the selected figures whose row shows.
    void SaveSelection();
    // After grouping, with the new group figure: stores its index, records.
    void Record(CGraph& group);
    const std::vector<int32_t>& GetMemberIndices() const { return m_members; }
};

// An ungrouping of a group figure.
class CUngroupCmd final : public CGroupingCmd {
public:
    explicit CUngroupCmd(CSceneManager& scene) : CGroupingCmd(scene, UndoType::Ungroup) {}
    // Before ungrouping: the group figure's index and its snapshot, which
    // undo puts back in place of the children (ungrouping moves them to
    // where the group showed them).
    void SetGroup(int index, CGraph& group);
    // After ungrouping: the children's indices in the group's child order.
    void Record(const std::vector<int>& childIndices);
    bool Undo() override;
    void Serialize(CArchive& ar) override;

private:
    std::vector<uint8_t> m_groupRecord;
    std::unique_ptr<CGraph> m_group;
};

// The snapshots below keep the stored state as the bytes of its record and
// install it in Undo and Redo: every listed index is checked first, and
// when a stored state does not read, every figure is put back as it was.
// Both tell the observers the pictures changed; Redo also marks the project
// modified.
class CStateSnapshotCmd : public CUndoCommand {
public:
    bool Redo() override;
    bool Undo() override;

protected:
    using CUndoCommand::CUndoCommand;
    // Installs the stored state; false, with nothing changed, when it does
    // not fit the scene.
    virtual bool Restore() = 0;

    std::vector<uint8_t> m_state;
};

// A state of several figures: n, the n indices, then each figure's state.
class CFiguresStateCmd : public CStateSnapshotCmd {
public:
    void Serialize(CArchive& ar) override;

protected:
    using CStateSnapshotCmd::CStateSnapshotCmd;
    // Keeps the indices that name figures, each once.
    void SetIndices(const std::vector<int>& indices);
    // Writes the figure's part of the record, or reads it back into the
    // figure when the archive loads.
    virtual void StoreFigureState(CArchive& ar, CGraph& figure) = 0;
    // Reads the stored states back into the figures through
    // StoreFigureState and lists them in figures; false, with nothing
    // changed, when an index names no figure or the record does not read.
    bool InstallFigureStates(std::vector<CGraph*>& figures);

    std::vector<int32_t> m_indices;
};

// The transforms of several figures; installed as keys at the current
// frame.
class CAlignCmd final : public CFiguresStateCmd {
public:
    explicit CAlignCmd(CSceneManager& scene) : CFiguresStateCmd(scene, UndoType::Align) {}
    CAlignCmd(CSceneManager& scene, const std::vector<int>& indices, bool keepRedo);

private:
    void StoreFigureState(CArchive& ar, CGraph& figure) override;
    bool Restore() override;
};

// The transforms and key tracks of several figures: a move, turn or
// alignment that keys the figures at the current frame. Restoring puts the
// tracks back as they were, so that a key the step added goes again, and
// shows the figures as their keys give them at the current frame.
class CTransformKeysCmd final : public CFiguresStateCmd {
public:
    explicit CTransformKeysCmd(CSceneManager& scene)
        : CFiguresStateCmd(scene, UndoType::TransformKeys) {}
    CTransformKeysCmd(CSceneManager& scene, const std::vector<int>& indices, bool keepRedo);

private:
    void StoreFigureState(CArchive& ar, CGraph& figure) override;
    bool Restore() override;
};

// A state of one figure: its index, then its state.
class COneFigureStateCmd : public CStateSnapshotCmd {
public:
    void Serialize(CArchive& ar) override;

protected:
    using CStateSnapshotCmd::CStateSnapshotCmd;
    virtual void StoreFigureState(CArchive& ar, CGraph& figure) = 0;

    int32_t m_index = -1;
};

// The form-effect state of one figure.
class CFormEffectStateCmd final : public COneFigureStateCmd {
public:
    explicit CFormEffectStateCmd(CSceneManager& scene)
        : COneFigureStateCmd(scene, UndoType::FormEffectState) {}
    CFormEffectStateCmd(CSceneManager& scene, CGraph& figure, bool keepRedo);

private:
    void StoreFigureState(CArchive& ar, CGraph& figure) override;
    bool Restore() override;
};

// The key tracks of one figure.
class CKeyTrackChangeCmd final : public COneFigureStateCmd {
public:
    explicit CKeyTrackChangeCmd(CSceneManager& scene)
        : COneFigureStateCmd(scene, UndoType::KeyTrackChange) {}
    CKeyTrackChangeCmd(CSceneManager& scene, int index, bool keepRedo);

private:
    void StoreFigureState(CArchive& ar, CGraph& figure) override;
    bool Restore() override;
};

// The key tracks and life spans of several figures.
class CTimelineChangeCmd final : public CFiguresStateCmd {
public:
    explicit CTimelineChangeCmd(CSceneManager& scene)
        : CFiguresStateCmd(scene, UndoType::TimelineChange) {}
    CTimelineChangeCmd(CSceneManager& scene, const std::vector<int>& indices, bool keepRedo);

private:
    void StoreFigureState(CArchive& ar, CGraph& figure) override;
    bool Restore() override;
};

// The scene's selection area for Painter figures.
class CSelectionAreaCmd final : public CUndoCommand {
public:
    explicit CSelectionAreaCmd(CSceneManager& scene)
        : CUndoCommand(scene, UndoType::SelectionArea) {}
    CSelectionAreaCmd(CSceneManager& scene, bool keepRedo);
    bool Redo() override { return Restore(); }
    bool Undo() override { return Restore(); }
    void Serialize(CArchive& ar) override;

private:
    bool Restore();

    std::vector<uint8_t> m_state;
};
