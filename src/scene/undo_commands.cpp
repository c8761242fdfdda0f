#include "scene/undo_commands.h"

#include "effects/core/form_effect.h"
#include "figures/editing/figure_edit_state.h"
#include "figures/kinds/compound_object.h"
#include "figures/kinds/graph.h"
#include "figures/kinds/painter_object.h"
#include "foundation/io/archive.h"
#include "scene/scene_manager.h"
#include "scene/undo_manager.h"

#include <algorithm>
#include <climits>

namespace {

// The bytes left in a record: the stored state the snapshot installs later.
std::vector<uint8_t> ReadRest(CArchive& ar) {
    std::vector<uint8_t> rest(size_t(ar.BytesLeft()));
    if (!rest.empty())
        ar.Read(rest.data(), rest.size());
    return rest;
}

// n int32 indices, their count checked against the bytes left.
void SerializeIndices(CArchive& ar, std::vector<int32_t>& indices) {
    if (ar.IsStoring()) {
        ar << int32_t(indices.size());
        for (int32_t index : indices)
            ar << index;
        return;
    }
    int32_t count = 0;
    ar >> count;
    indices.clear();
    if (!ar.CheckCount(count, sizeof(int32_t), "undo record figure indices"))
        return;
    indices.resize(size_t(count));
    for (int32_t& index : indices)
        ar >> index;
}

// Every index names a figure of the list.
bool AllFigures(const CSceneManager& scene, const std::vector<int32_t>& indices) {
    return std::all_of(indices.begin(), indices.end(),
                       [&scene](int32_t i) { return scene.GetObjectAt(i) != nullptr; });
}

// The indices that name figures, each once.
// A mark per figure tells a repeat, so that the many indices of a key
// selection (one per key) cost no more than one look each.
std::vector<int32_t> ValidIndices(const CSceneManager& scene, const std::vector<int>& indices) {
    std::vector<int32_t> valid;
    std::vector<bool> seen(size_t(scene.GetObjectCount()), false);
    for (int index : indices) {
        if (!scene.GetObjectAt(index) || seen[size_t(index)])
            continue;
        seen[size_t(index)] = true;
        valid.push_back(index);
    }
    return valid;
}

// The figure's key tracks, life span and what a stored state replaces, as
// bytes, so that a state that fails to read can be taken back.
template <class Write> std::vector<uint8_t> Capture(Write write) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    write(ar);
    return file.Detach();
}

template <class Read> bool ReadBack(const std::vector<uint8_t>& bytes, Read read) {
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    read(ar);
    return ar.IsOk();
}

// Reads the stored state through serialize; when it does not read, what
// serialize covers is put back as it was. False then.
template <class Serialize> bool Install(const std::vector<uint8_t>& state, Serialize serialize) {
    const std::vector<uint8_t> kept = Capture(serialize);
    if (ReadBack(state, serialize))
        return true;
    ReadBack(kept, serialize);
    return false;
}

} // namespace

bool CStateSnapshotCmd::Redo() {
    if (!Restore())
        return false;
    m_scene.NotifyObservers(nullptr, kHintPicture);
    m_scene.SetModified(1);
    return true;
}

bool CStateSnapshotCmd::Undo() {
    if (!Restore())
        return false;
    m_scene.NotifyObservers(nullptr, kHintPicture);
    return true;
}

// --- 1: a figure added ---------------------------------------------------

CObjectListCmd::CObjectListCmd(CSceneManager& scene, CGraph& added)
    : CObjectSnapshotCmd(scene, UndoType::ObjectList), m_live(&added),
      m_index(scene.FindObject(&added)) {
    // Like every command that records itself whole, a new edit: the redo
    // records were made against the figure list before it, and redone now
    // they would land on other figures.
    if (m_index >= 0)
        Record(false);
    m_live = nullptr;
}

void CObjectListCmd::Serialize(CArchive& ar) {
    SerializeHeader(ar);
    if (ar.IsStoring()) {
        StoreFigureSnapshot(ar, *m_live);
        ar << m_index;
        return;
    }
    m_figure = LoadFigureSnapshot(ar);
    ar >> m_index;
}

bool CObjectListCmd::Redo() {
    if (!m_figure || m_index < 0 || m_index > m_scene.GetObjectCount())
        return false;
    CGraph* figure = m_figure.get();
    m_scene.InsertObject(std::move(m_figure), m_index);
    // The figure comes back as selected as it was recorded; selected, its
    // editors take its outlines.
    if (figure->IsSelected())
        figure->SetSelected(1);
    m_scene.NotifyObservers(nullptr, kHintProject);
    return true;
}

bool CObjectListCmd::Undo() {
    const CGraph* figure = m_scene.GetObjectAt(m_index);
    // The list must hold the figure the record added, not another one.
    if (!figure || !m_figure || figure->GetTypeName() != m_figure->GetTypeName())
        return false;
    m_scene.RemoveObjectAt(m_index);
    m_scene.NotifyObservers(nullptr, kHintProject);
    return true;
}

// --- 2: z-order ----------------------------------------------------------

bool ApplyZOrder(CSceneManager& scene, CGraph* figure, UndoZOrder operation) {
    const int before = scene.FindObject(figure);
    if (before < 0)
        return false;
    switch (operation) {
    case UndoZOrder::Forward:
        scene.BringForward(figure);
        break;
    case UndoZOrder::Backward:
        scene.SendBackward(figure);
        break;
    case UndoZOrder::ToFront:
        scene.BringToFront(figure);
        break;
    case UndoZOrder::ToBack:
        scene.SendToBack(figure);
        break;
    }
    return scene.FindObject(figure) != before;
}

bool MoveInZOrder(CSceneManager& scene, CGraph* figure, UndoZOrder operation) {
    const int before = scene.FindObject(figure);
    if (!ApplyZOrder(scene, figure, operation))
        return false;
    CZOrderCmd(scene, before, scene.FindObject(figure), operation);
    return true;
}

CZOrderCmd::CZOrderCmd(CSceneManager& scene, int oldIndex, int newIndex, UndoZOrder operation)
    : CUndoCommand(scene, UndoType::ZOrder), m_oldIndex(oldIndex), m_newIndex(newIndex),
      m_operation(int32_t(operation)) {
    Record(false);
}

void CZOrderCmd::Serialize(CArchive& ar) {
    SerializeHeader(ar);
    if (ar.IsStoring())
        ar << m_oldIndex << m_newIndex << m_operation;
    else
        ar >> m_oldIndex >> m_newIndex >> m_operation;
}

bool CZOrderCmd::Redo() {
    CGraph* figure = m_scene.GetObjectAt(m_oldIndex);
    if (!figure)
        return false;
    ApplyZOrder(m_scene, figure, UndoZOrder(m_operation));
    m_scene.NotifyObservers(nullptr, kHintProject);
    return true;
}

bool CZOrderCmd::Undo() {
    CGraph* figure = m_scene.GetObjectAt(m_newIndex);
    if (!figure || m_oldIndex < 0 || m_oldIndex >= m_scene.GetObjectCount())
        return false;
    m_scene.MoveObjectTo(figure, m_oldIndex);
    m_scene.NotifyObservers(nullptr, kHintProject);
    return true;
}

// --- 6: figures deleted --------------------------------------------------

void CDeleteObjectsCmd::Record(std::vector<int> indices) {
    std::sort(indices.begin(), indices.end());
    m_indices = ValidIndices(m_scene, indices);
    if (!m_indices.empty())
        CUndoCommand::Record(false);
}

namespace {

// n, then n x (index, snapshot of the figure at that index).
void StoreIndexedFigures(CArchive& ar, CSceneManager& scene, const std::vector<int32_t>& indices) {
    ar << int32_t(indices.size());
    for (int32_t index : indices) {
        ar << index;
        StoreFigureSnapshot(ar, *scene.GetObjectAt(index));
    }
}

void LoadIndexedFigures(CArchive& ar, const char* what, std::vector<int32_t>& indices,
                        std::vector<std::unique_ptr<CGraph>>& copies) {
    int32_t count = 0;
    ar >> count;
    // Each entry holds at least its index and a type name's length byte.
    if (!ar.CheckCount(count, 5, what))
        return;
    for (int32_t i = 0; i < count && ar.IsOk(); ++i) {
        int32_t index = -1;
        ar >> index;
        std::unique_ptr<CGraph> figure = LoadFigureSnapshot(ar);
        if (!figure)
            return;
        indices.push_back(index);
        copies.push_back(std::move(figure));
    }
}

// Puts each copy back at its index, in ascending order, after deselecting
// every figure; selected marks them so. False, with nothing changed, when
// the indices do not fit the list (each one a place in a list that grows by
// one figure per index inserted) or a copy is missing.
bool InsertFigures(CSceneManager& scene, const std::vector<int32_t>& indices,
                   std::vector<std::unique_ptr<CGraph>>& copies, bool selected) {
    if (copies.size() != indices.size())
        return false;
    const int count = scene.GetObjectCount();
    for (size_t i = 0; i < indices.size(); ++i) {
        if (!copies[i] || indices[i] < 0 || indices[i] > count + int(i) ||
            (i > 0 && indices[i] <= indices[i - 1]))
            return false;
    }
    scene.DeselectAll();
    for (size_t i = 0; i < indices.size(); ++i) {
        if (selected)
            copies[i]->SetSelected(1);
        scene.InsertObject(std::move(copies[i]), indices[i]);
    }
    copies.clear();
    return true;
}

} // namespace

void CDeleteObjectsCmd::Serialize(CArchive& ar) {
    SerializeHeader(ar);
    if (ar.IsStoring())
        StoreIndexedFigures(ar, m_scene, m_indices);
    else
        LoadIndexedFigures(ar, "deleted figures", m_indices, m_copies);
}

bool CDeleteObjectsCmd::Redo() {
    const int count = m_scene.GetObjectCount();
    for (size_t i = 0; i < m_indices.size(); ++i) {
        const int at = m_indices[i] - int(i);
        if (at < 0 || at >= count - int(i) || (i > 0 && m_indices[i] <= m_indices[i - 1]))
            return false;
    }
    for (size_t i = 0; i < m_indices.size(); ++i)
        m_scene.RemoveObjectAt(m_indices[i] - int(i));
    m_scene.NotifyObservers(nullptr, kHintProject);
    return true;
}

bool CDeleteObjectsCmd::Undo() {
    if (!InsertFigures(m_scene, m_indices, m_copies, true))
        return false;
    m_scene.NotifyObservers(nullptr, kHintProject);
    return true;
}

// --- 24: figures added in one step -------------------------------------

void CObjectsAddedCmd::Record(std::vector<int> indices, int framesAppended) {
    std::sort(indices.begin(), indices.end());
    m_indices = ValidIndices(m_scene, indices);
    m_framesAppended = std::max(framesAppended, 0);
    if (!m_indices.empty())
        CUndoCommand::Record(false);
}

void CObjectsAddedCmd::Serialize(CArchive& ar) {
    SerializeHeader(ar);
    if (ar.IsStoring()) {
        StoreIndexedFigures(ar, m_scene, m_indices);
        ar << m_framesAppended;
        return;
    }
    LoadIndexedFigures(ar, "added figures", m_indices, m_copies);
    ar >> m_framesAppended;
    if (ar.IsOk() && m_framesAppended < 0)
        ar.Fail("added figures: " + std::to_string(m_framesAppended) + " frames appended");
}

bool CObjectsAddedCmd::Redo() {
    if (!InsertFigures(m_scene, m_indices, m_copies, false))
        return false;
    if (m_framesAppended > 0 && m_scene.GetFrameCount() <= INT_MAX - m_framesAppended)
        m_scene.SetFrameRange(0, m_scene.GetFrameCount() + m_framesAppended);
    m_scene.NotifyObservers(nullptr, kHintProject);
    return true;
}

bool CObjectsAddedCmd::Undo() {
    const int count = m_scene.GetObjectCount();
    for (size_t i = 0; i < m_indices.size(); ++i) {
        if (m_indices[i] < 0 || m_indices[i] >= count ||
            (i > 0 && m_indices[i] <= m_indices[i - 1]))
            return false;
    }
    for (size_t i = m_indices.size(); i-- > 0;)
        m_scene.RemoveObjectAt(m_indices[i]);
    // Frames are only taken back while the project keeps some.
    if (m_framesAppended > 0 && m_scene.GetFrameCount() > m_framesAppended)
        m_scene.SetFrameRange(0, m_scene.GetFrameCount() - m_framesAppended);
    if (m_scene.GetCurrentFrame() >= m_scene.GetFrameCount())
        m_scene.SetCurrentFrame(m_scene.GetFrameCount() - 1, true);
    m_scene.NotifyObservers(nullptr, kHintProject);
    return true;
}

// --- 7: project setup ----------------------------------------------------

CSetupChangeCmd::CSetupChangeCmd(CSceneManager& scene)
    : CUndoCommand(scene, UndoType::SetupChange) {
    const CProjectSettings& settings = scene.GetProjectSettings();
    m_words.assign(settings.words.begin(), settings.words.end());
}

CSetupChangeCmd::CSetupChangeCmd(CSceneManager& scene, bool keepRedo) : CSetupChangeCmd(scene) {
    Record(keepRedo);
}

void CSetupChangeCmd::Serialize(CArchive& ar) {
    SerializeHeader(ar);
    CProjectSettings settings;
    std::copy(m_words.begin(), m_words.end(), settings.words.begin());
    SerializeProjectSettings(ar, settings);
    m_words.assign(settings.words.begin(), settings.words.end());
}

bool CSetupChangeCmd::Redo() {
    CProjectSettings settings;
    std::copy(m_words.begin(), m_words.end(), settings.words.begin());
    // A setup no frame can be rendered with is refused.
    if (std::string why; !CheckProjectSettings(settings, why))
        return false;
    m_scene.GetProjectSettings() = settings;
    m_scene.NotifyObservers(nullptr, kHintAll);
    m_scene.NotifyObservers(nullptr, kHintSetup);
    return true;
}

// --- 10: one figure ------------------------------------------------------

CObjectChangeUndoCmd::CObjectChangeUndoCmd(CSceneManager& scene, CGraph& figure, bool keepRedo,
                                           int framesAppended)
    : CObjectSnapshotCmd(scene, UndoType::ObjectChange), m_live(&figure),
      m_index(scene.FindObject(&figure)), m_framesAppended(framesAppended) {
    if (m_index >= 0)
        Record(keepRedo);
    m_live = nullptr;
}

void CObjectChangeUndoCmd::Serialize(CArchive& ar) {
    SerializeHeader(ar);
    if (ar.IsStoring()) {
        StoreFigureSnapshot(ar, *m_live);
        ar << m_index << m_framesAppended;
        return;
    }
    m_figure = LoadFigureSnapshot(ar);
    ar >> m_index >> m_framesAppended;
}

bool CObjectChangeUndoCmd::Redo() {
    return Restore(false);
}

bool CObjectChangeUndoCmd::Undo() {
    return Restore(true);
}

bool CObjectChangeUndoCmd::Restore(bool undo) {
    if (!m_figure || !m_scene.GetObjectAt(m_index) || m_framesAppended < 0)
        return false;
    CGraph* figure = m_figure.get();
    m_scene.ReplaceObjectAt(m_index, std::move(m_figure));
    m_scene.SelectOnly(*figure);
    // The copy stands as it stood at the frame the change was made at; the
    // canvas may show another frame by now. Inside its span every edit keys
    // the figure at the shown frame, so there its keys give its pose.
    const int frame = m_scene.GetCurrentFrame();
    if (figure->IsInSpan(frame))
        figure->ApplyKeys(frame, KeyMode::Evaluate);
    if (m_framesAppended != 0) {
        int first = 0, count = 0;
        m_scene.GetFrameRange(first, count);
        if (!undo && count <= INT_MAX - m_framesAppended)
            m_scene.SetFrameRange(0, count + m_framesAppended);
        // Frames are only taken back while the project keeps some.
        if (undo && count > m_framesAppended)
            m_scene.SetFrameRange(0, count - m_framesAppended);
        // A frame taken away moves the canvas back to the last frame; the
        // figures then stand as that frame puts them, as after any move.
        if (m_scene.GetCurrentFrame() >= m_scene.GetFrameCount())
            m_scene.SetCurrentFrame(m_scene.GetFrameCount() - 1, true);
    }
    m_scene.NotifyObservers(nullptr, kHintProject);
    return true;
}

// --- 14, 15: grouping ----------------------------------------------------

bool CGroupingCmd::Group() {
    IGroupOperations* groups = m_scene.GetUndoManager().GetGroupOperations();
    if (!groups || m_members.size() < 2 || !AllFigures(m_scene, m_members))
        return false;
    const int before = m_scene.GetObjectCount();
    m_scene.DeselectAll();
    for (int32_t index : m_members)
        m_scene.GetObjectAt(index)->SetSelected(1);
    groups->GroupSelection();
    const int after = m_scene.GetObjectCount();
    if (after >= before)
        return false;
    // Grouping puts the group on top; undoing an ungrouping puts it back
    // where it stood, so that the record's indices stay true for redo.
    if (GetType() == UndoType::Ungroup && m_groupIndex >= 0 && m_groupIndex < after)
        m_scene.MoveObjectTo(m_scene.GetObjectAt(after - 1), m_groupIndex);
    m_scene.NotifyObservers(nullptr, kHintProject);
    return true;
}

bool CGroupingCmd::Ungroup() {
    IGroupOperations* groups = m_scene.GetUndoManager().GetGroupOperations();
    auto* group = dynamic_cast<CCompoundObject*>(m_scene.GetObjectAt(m_groupIndex));
    if (!groups || !group)
        return false;
    // A grouping's record names where each child stood, in order.
    if (GetType() == UndoType::Group && (size_t(group->GetChildCount()) != m_members.size() ||
                                         !std::is_sorted(m_members.begin(), m_members.end())))
        return false;
    m_scene.SelectOnly(*group);
    groups->UngroupCurrentObject();
    if (GetType() == UndoType::Group) {
        // Undoing a grouping: the children, given back at the group's
        // place, return to the places they had, so that redo groups the
        // same figures.
        const size_t count = m_members.size();
        std::vector<CGraph*> children;
        for (size_t k = 0; k < count; ++k)
            children.push_back(m_scene.GetObjectAt(m_groupIndex + int(k)));
        for (size_t k = 0; k < count; ++k)
            m_scene.MoveObjectTo(children[k], m_members[k]);
    }
    m_scene.NotifyObservers(nullptr, kHintProject);
    return true;
}

bool CGroupingCmd::Redo() {
    return GetType() == UndoType::Group ? Group() : Ungroup();
}

bool CGroupingCmd::Undo() {
    return GetType() == UndoType::Group ? Ungroup() : Group();
}

void CGroupingCmd::Serialize(CArchive& ar) {
    SerializeHeader(ar);
    if (ar.IsStoring())
        ar << m_groupIndex;
    else
        ar >> m_groupIndex;
    SerializeIndices(ar, m_members);
}

void CGroupCmd::SaveSelection() {
    m_members.clear();
    for (int i = 0; i < m_scene.GetObjectCount(); ++i) {
        CGraph* figure = m_scene.GetObjectAt(i);
        if (figure->IsSelected() && figure->IsVisible())
            m_members.push_back(i);
    }
}

void CGroupCmd::Record(CGraph& group) {
    m_groupIndex = m_scene.FindObject(&group);
    if (m_groupIndex >= 0)
        CUndoCommand::Record(false);
}

void CUngroupCmd::SetGroup(int index, CGraph& group) {
    m_groupIndex = index;
    const CProgramVersionScope version;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        StoreFigureSnapshot(ar, group);
    }
    m_groupRecord = file.Detach();
}

void CUngroupCmd::Record(const std::vector<int>& childIndices) {
    m_members.assign(childIndices.begin(), childIndices.end());
    CUndoCommand::Record(false);
}

bool CUngroupCmd::Undo() {
    // The children stand together where the group stood.
    if (!m_group || m_members.empty() || m_members.front() != m_groupIndex ||
        !AllFigures(m_scene, m_members))
        return false;
    for (size_t k = 0; k < m_members.size(); ++k) {
        if (m_members[k] != m_groupIndex + int32_t(k))
            return false;
    }
    for (size_t k = m_members.size(); k-- > 0;)
        m_scene.RemoveObjectAt(m_members[k]);
    CGraph* group = m_group.get();
    m_scene.InsertObject(std::move(m_group), m_groupIndex);
    m_scene.SelectOnly(*group);
    m_scene.NotifyObservers(nullptr, kHintProject);
    return true;
}

void CUngroupCmd::Serialize(CArchive& ar) {
    CGroupingCmd::Serialize(ar);
    if (ar.IsStoring()) {
        ar.Write(m_groupRecord.data(), m_groupRecord.size());
        return;
    }
    if (ar.IsOk())
        m_group = LoadFigureSnapshot(ar);
}

// --- 17: transforms ------------------------------------------------------

void CFiguresStateCmd::SetIndices(const std::vector<int>& indices) {
    m_indices = ValidIndices(m_scene, indices);
}

void CFiguresStateCmd::Serialize(CArchive& ar) {
    SerializeHeader(ar);
    SerializeIndices(ar, m_indices);
    if (ar.IsLoading()) {
        m_state = ReadRest(ar);
        return;
    }
    for (int32_t index : m_indices)
        StoreFigureState(ar, *m_scene.GetObjectAt(index));
}

bool CFiguresStateCmd::InstallFigureStates(std::vector<CGraph*>& figures) {
    figures.clear();
    if (!AllFigures(m_scene, m_indices))
        return false;
    for (int32_t index : m_indices)
        figures.push_back(m_scene.GetObjectAt(index));
    auto each = [this, &figures](CArchive& ar) {
        for (CGraph* figure : figures) {
            if (ar.IsOk())
                StoreFigureState(ar, *figure);
        }
    };
    return Install(m_state, each);
}

CAlignCmd::CAlignCmd(CSceneManager& scene, const std::vector<int>& indices, bool keepRedo)
    : CFiguresStateCmd(scene, UndoType::Align) {
    SetIndices(indices);
    Record(keepRedo);
}

void CAlignCmd::StoreFigureState(CArchive& ar, CGraph& figure) {
    figure.GetTransform().Serialize(ar);
}

bool CAlignCmd::Restore() {
    if (!AllFigures(m_scene, m_indices))
        return false;
    std::vector<CTransform2D> transforms(m_indices.size());
    if (!ReadBack(m_state, [&transforms](CArchive& ar) {
            for (CTransform2D& t : transforms)
                t.Serialize(ar);
        }))
        return false;
    const int frame = m_scene.GetCurrentFrame();
    for (size_t i = 0; i < m_indices.size(); ++i) {
        CGraph* figure = m_scene.GetObjectAt(m_indices[i]);
        figure->SetTransform(transforms[i]);
        figure->ApplyKeys(frame, KeyMode::Record);
        // A selected figure's editors follow it back.
        if (figure->IsSelected())
            figure->SetSelected(1);
    }
    return true;
}

// --- 18: form-effect state -----------------------------------------------

void COneFigureStateCmd::Serialize(CArchive& ar) {
    SerializeHeader(ar);
    if (ar.IsLoading()) {
        ar >> m_index;
        m_state = ReadRest(ar);
        return;
    }
    ar << m_index;
    StoreFigureState(ar, *m_scene.GetObjectAt(m_index));
}

CFormEffectStateCmd::CFormEffectStateCmd(CSceneManager& scene, CGraph& figure, bool keepRedo)
    : COneFigureStateCmd(scene, UndoType::FormEffectState) {
    m_index = scene.FindObject(&figure);
    if (m_index >= 0 && figure.GetFormEffect())
        Record(keepRedo);
}

void CFormEffectStateCmd::StoreFigureState(CArchive& ar, CGraph& figure) {
    figure.GetFormEffect()->Serialize(ar);
}

bool CFormEffectStateCmd::Restore() {
    CGraph* figure = m_scene.GetObjectAt(m_index);
    CFormEffect* effect = figure ? figure->GetFormEffect() : nullptr;
    if (!effect)
        return false;
    if (!Install(m_state, [effect](CArchive& ar) { effect->Serialize(ar); }))
        return false;
    effect->SetModified(1);
    figure->ApplyKeys(m_scene.GetCurrentFrame(), KeyMode::Record);
    return true;
}

// --- 19: key tracks of one figure ----------------------------------------

namespace {

// Read-back key tracks: the figure takes its attributes at the current frame
// and its motion path on the canvas follows the position keys.
void ShowRestoredKeys(CSceneManager& scene, CGraph& figure) {
    figure.ApplyKeys(scene.GetCurrentFrame(), KeyMode::Evaluate);
    if (CFigureEditState* state = figure.GetEditState())
        state->LoadMotionPath();
}

} // namespace

CKeyTrackChangeCmd::CKeyTrackChangeCmd(CSceneManager& scene, int index, bool keepRedo)
    : COneFigureStateCmd(scene, UndoType::KeyTrackChange) {
    m_index = index;
    if (scene.GetObjectAt(index))
        Record(keepRedo);
}

void CKeyTrackChangeCmd::StoreFigureState(CArchive& ar, CGraph& figure) {
    figure.GetKeyTracks().Serialize(ar);
}

bool CKeyTrackChangeCmd::Restore() {
    CGraph* figure = m_scene.GetObjectAt(m_index);
    if (!figure)
        return false;
    CKeyTrackSet& tracks = figure->GetKeyTracks();
    if (!Install(m_state, [&tracks](CArchive& ar) { tracks.Serialize(ar); }))
        return false;
    ShowRestoredKeys(m_scene, *figure);
    return true;
}

// --- 20: key tracks and spans of several figures -------------------------

namespace {

// One figure's part of a timeline record: its key tracks and its span.
// Reading sets the span as a whole, never empty or inverted.
void SerializeTimelineEntry(CArchive& ar, CGraph& figure) {
    figure.GetKeyTracks().Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(figure.GetStartFrame()) << int32_t(figure.GetEndFrame());
        return;
    }
    int32_t start = 0, end = 0;
    ar >> start >> end;
    if (ar.IsOk() && start == INT32_MAX)
        ar.Fail("timeline record: start frame " + std::to_string(start) + " leaves no span");
    if (ar.IsOk())
        figure.SetSpan(start, std::max(end, start + 1));
}

} // namespace

CTimelineChangeCmd::CTimelineChangeCmd(CSceneManager& scene, const std::vector<int>& indices,
                                       bool keepRedo)
    : CFiguresStateCmd(scene, UndoType::TimelineChange) {
    SetIndices(indices);
    Record(keepRedo);
}

void CTimelineChangeCmd::StoreFigureState(CArchive& ar, CGraph& figure) {
    SerializeTimelineEntry(ar, figure);
}

bool CTimelineChangeCmd::Restore() {
    std::vector<CGraph*> figures;
    if (!InstallFigureStates(figures))
        return false;
    for (CGraph* figure : figures)
        ShowRestoredKeys(m_scene, *figure);
    return true;
}

// --- 23: transforms and key tracks of several figures --------------------

namespace {

// One figure's part of a transform-and-keys record.
void SerializeTransformKeys(CArchive& ar, CGraph& figure) {
    CTransform2D transform = figure.GetTransform();
    transform.Serialize(ar);
    if (ar.IsLoading() && ar.IsOk())
        figure.SetTransform(transform);
    if (ar.IsOk())
        figure.GetKeyTracks().Serialize(ar);
}

} // namespace

CTransformKeysCmd::CTransformKeysCmd(CSceneManager& scene, const std::vector<int>& indices,
                                     bool keepRedo)
    : CFiguresStateCmd(scene, UndoType::TransformKeys) {
    SetIndices(indices);
    Record(keepRedo);
}

void CTransformKeysCmd::StoreFigureState(CArchive& ar, CGraph& figure) {
    SerializeTransformKeys(ar, figure);
}

bool CTransformKeysCmd::Restore() {
    std::vector<CGraph*> figures;
    if (!InstallFigureStates(figures))
        return false;
    for (CGraph* figure : figures) {
        // A track without keys leaves the restored transform as it is.
        ShowRestoredKeys(m_scene, *figure);
        // A selected figure's editors follow it back.
        if (figure->IsSelected())
            figure->SetSelected(1);
    }
    return true;
}

// --- 21: selection area --------------------------------------------------

CSelectionAreaCmd::CSelectionAreaCmd(CSceneManager& scene, bool keepRedo)
    : CUndoCommand(scene, UndoType::SelectionArea) {
    Record(keepRedo);
}

void CSelectionAreaCmd::Serialize(CArchive& ar) {
    SerializeHeader(ar);
    if (ar.IsLoading()) {
        m_state = ReadRest(ar);
        return;
    }
    SerializePaintSelection(ar, m_scene.GetPaintSelectionArea());
}

bool CSelectionAreaCmd::Restore() {
    if (!ReadBack(m_state, [](CArchive& ar) { SkipPaintSelection(ar); }))
        return false;
    ReadBack(m_state, [this](CArchive& ar) {
        SerializePaintSelection(ar, m_scene.GetPaintSelectionArea());
    });
    if (auto* painter = dynamic_cast<CPainterObject*>(m_scene.GetCurrentObject()))
        painter->BuildSelectionMask();
    // The canvas shows the area's outline: it is drawn again at once.
    m_scene.NotifyObservers(nullptr, kHintPicture);
    return true;
}
