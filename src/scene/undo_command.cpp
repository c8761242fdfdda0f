/*
 * Turns undo commands into archive records and back, and sorts their type ids. On storing, a
 * command's Serialize calls SerializeHeader and then writes its own fields. On loading,
 * CreateUndoCommand reads the leading id, has MakeCommand build an empty command bound to the
 * scene, and lets that command read the rest. Commands that store whole figures go through the
 * snapshot pair, which must keep the same field order on both sides.
 */
#include "scene/undo_command.h"

#include "figures/kinds/figure_factory.h"
#include "figures/kinds/graph.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "scene/audio_path_cmd.h"
#include "scene/paint_edit.h"
#include "scene/scene_manager.h"
#include "scene/undo_commands.h"
#include "scene/undo_manager.h"

// UndoType has a fixed underlying type, so casting an arbitrary int32 is well defined; an unlisted
// id such as 3 falls past the switch to the last return.
bool IsCompleteUndoType(int32_t id) {
    switch (UndoType(id)) {
    case UndoType::ObjectList:
    case UndoType::ZOrder:
    case UndoType::DeleteObjects:
    case UndoType::Group:
    case UndoType::Ungroup:
    case UndoType::ObjectsAdded:
        return true;
    case UndoType::ObjectSnapshot:
    case UndoType::SetupChange:
    case UndoType::ObjectChange:
    case UndoType::PaintEdit:
    case UndoType::Align:
    case UndoType::FormEffectState:
    case UndoType::KeyTrackChange:
    case UndoType::TimelineChange:
    case UndoType::SelectionArea:
    case UndoType::AudioPath:
    case UndoType::TransformKeys:
        return false;
    }
    return false;
}

// Accepts snapshot halves as well as complete commands: 7 is known but not complete, while 0 is
// neither.
bool IsKnownUndoType(int32_t id) {
    switch (UndoType(id)) {
    case UndoType::ObjectList:
    case UndoType::ZOrder:
    case UndoType::DeleteObjects:
    case UndoType::SetupChange:
    case UndoType::ObjectChange:
    case UndoType::PaintEdit:
    case UndoType::Group:
    case UndoType::Ungroup:
    case UndoType::Align:
    case UndoType::FormEffectState:
    case UndoType::KeyTrackChange:
    case UndoType::TimelineChange:
    case UndoType::SelectionArea:
    case UndoType::AudioPath:
    case UndoType::TransformKeys:
    case UndoType::ObjectsAdded:
        return true;
    case UndoType::ObjectSnapshot:
        return false;
    }
    return false;
}

// Storing writes the id twice but loading reads it once, because CreateUndoCommand has already
// consumed the first. A record starting 2, 6 builds a z-order command, which then fails the
// archive here on the 6.
void CUndoCommand::SerializeHeader(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << int32_t(m_type) << int32_t(m_type);
        return;
    }
    int32_t id = -1;
    ar >> id;
    if (ar.IsOk() && id != int32_t(m_type))
        ar.Fail("undo record: second type id " + std::to_string(id) + ", expected " +
                std::to_string(int32_t(m_type)));
}

// Several commands call this from their own constructors, so the fields their Serialize writes
// must be set beforehand.
void CUndoCommand::Record(bool keepRedo) {
    m_scene.GetUndoManager().RecordCommand(*this, keepRedo);
}

// The type name goes first because loading must create the object before it can read the figure's
// fields. No version scope is opened here; callers hold one.
void StoreFigureSnapshot(CArchive& ar, CGraph& figure) {
    ar << figure.GetTypeName();
    figure.Serialize(ar);
}

std::unique_ptr<CGraph> LoadFigureSnapshot(CArchive& ar) {
    std::string typeName;
    ar >> typeName;
    if (!ar.IsOk())
        return nullptr;
    std::unique_ptr<CGraph> figure = CreateObjectByType(typeName);
    if (!figure) {
        ar.Fail("figure snapshot: unknown type name \"" + typeName + "\"");
        return nullptr;
    }
    figure->Serialize(ar);
    if (!ar.IsOk())
        return nullptr;
    // Runs only after a complete read; a figure that fails midway is destroyed without being
    // rebuilt.
    figure->PostLoad();
    return figure;
}

namespace {

template <class Command> std::unique_ptr<CUndoCommand> Make(CSceneManager& scene) {
    return std::make_unique<Command>(scene);
}

// A new command type needs a case here and in both id switches above.
std::unique_ptr<CUndoCommand> MakeCommand(UndoType type, CSceneManager& scene) {
    switch (type) {
    case UndoType::ObjectList:
        return Make<CObjectListCmd>(scene);
    case UndoType::ZOrder:
        return Make<CZOrderCmd>(scene);
    case UndoType::DeleteObjects:
        return Make<CDeleteObjectsCmd>(scene);
    case UndoType::SetupChange:
        return Make<CSetupChangeCmd>(scene);
    case UndoType::ObjectChange:
        return Make<CObjectChangeUndoCmd>(scene);
    case UndoType::PaintEdit:
        return Make<CPaintEdit>(scene);
    case UndoType::Group:
        return Make<CGroupCmd>(scene);
    case UndoType::Ungroup:
        return Make<CUngroupCmd>(scene);
    case UndoType::Align:
        return Make<CAlignCmd>(scene);
    case UndoType::FormEffectState:
        return Make<CFormEffectStateCmd>(scene);
    case UndoType::KeyTrackChange:
        return Make<CKeyTrackChangeCmd>(scene);
    case UndoType::TimelineChange:
        return Make<CTimelineChangeCmd>(scene);
    case UndoType::SelectionArea:
        return Make<CSelectionAreaCmd>(scene);
    case UndoType::AudioPath:
        return Make<CAudioPathCmd>(scene);
    case UndoType::TransformKeys:
        return Make<CTransformKeysCmd>(scene);
    case UndoType::ObjectsAdded:
        return Make<CObjectsAddedCmd>(scene);
    case UndoType::ObjectSnapshot:
        return nullptr;
    }
    return nullptr;
}

} // namespace

std::unique_ptr<CUndoCommand> CreateUndoCommand(CArchive& ar, CSceneManager& scene) {
    int32_t id = -1;
    ar >> id;
    if (!ar.IsOk())
        return nullptr;
    std::unique_ptr<CUndoCommand> command = MakeCommand(UndoType(id), scene);
    if (!command)
        return nullptr;
    // Stays open until the return, so figures nested in the record are read under the same
    // version.
    const CProgramVersionScope version;
    command->Serialize(ar);
    if (!ar.IsOk())
        return nullptr;
    return command;
}
