// The root of the undo commands, their type ids, the figure snapshot that
// several of them store, and the factory that makes a command again from
// its record.
//
// Every record starts with the int32 type id twice: the factory reads the
// first, the command's Serialize the second. Figures are named by their
// index in the scene's z-ordered list (0 drawn first), never by pointer:
// restoring a snapshot replaces the figure object.
//
// A command read from a record holds what it restores; nothing reaches the
// scene before Undo or Redo runs, and they check the figure indices against
// the list first and refuse (returning false) when one does not fit.
#pragma once

#include "foundation/io/doc_version.h"

#include <cstdint>
#include <memory>
#include <string>

class CArchive;
class CGraph;
class CSceneManager;

enum class UndoType : int32_t {
    ObjectSnapshot = 0, // the base; never recorded
    ObjectList = 1,
    ZOrder = 2,
    DeleteObjects = 6,
    SetupChange = 7,
    ObjectChange = 10,
    PaintEdit = 11,
    Group = 14,
    Ungroup = 15,
    Align = 17,
    FormEffectState = 18,
    KeyTrackChange = 19,
    TimelineChange = 20,
    SelectionArea = 21,
    AudioPath = 22,
    TransformKeys = 23,
    ObjectsAdded = 24,
};

// Complete commands undo and redo themselves from one record; the others
// are before/after snapshot halves. False for ids no command uses.
bool IsCompleteUndoType(int32_t id);
bool IsKnownUndoType(int32_t id);

class CUndoCommand {
public:
    virtual ~CUndoCommand() = default;
    CUndoCommand(const CUndoCommand&) = delete;
    CUndoCommand& operator=(const CUndoCommand&) = delete;

    // False when the record does not fit the scene; nothing changed then.
    virtual bool Redo() = 0;
    virtual bool Undo() = 0;
    // The record: both type ids, then the type's fields. Loading reads the
    // second id and checks it.
    virtual void Serialize(CArchive& ar) = 0;

    UndoType GetType() const { return m_type; }
    bool IsComplete() const { return IsCompleteUndoType(int32_t(m_type)); }

protected:
    CUndoCommand(CSceneManager& scene, UndoType type) : m_scene(scene), m_type(type) {}
    void SerializeHeader(CArchive& ar);
    // Hands the command to the scene's undo manager.
    void Record(bool keepRedo);

    CSceneManager& m_scene;

private:
    UndoType m_type;
};

// Records are written and read in this program's own layout, whatever
// document was opened last: the scope holds the program's version record.
class CProgramVersionScope : public CDocumentVersionScope {
public:
    CProgramVersionScope() : CDocumentVersionScope(GetProgramVersionHeader()) {}
};

// The figure snapshot: the type name, then the figure's own record.
void StoreFigureSnapshot(CArchive& ar, CGraph& figure);
// A new figure read from a snapshot and rebuilt (PostLoad); null, with the
// archive failed, for an unknown type name or a record that does not read.
std::unique_ptr<CGraph> LoadFigureSnapshot(CArchive& ar);

// The base of the commands that store figures; its own id 0 is never
// recorded.
class CObjectSnapshotCmd : public CUndoCommand {
protected:
    using CUndoCommand::CUndoCommand;
    // The copy read from a record, owned until Undo or Redo hands it over.
    std::unique_ptr<CGraph> m_figure;
};

// The command of the record's type id, read from the record; null for an
// id no command has or a record that does not read (the archive is then
// failed with the reason).
std::unique_ptr<CUndoCommand> CreateUndoCommand(CArchive& ar, CSceneManager& scene);
