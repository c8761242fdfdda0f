/*
 * Keeps the open project: its figures in one list from back to front, its settings, the current
 * frame and the undo steps, with the operations that edit them. The list owns the figures, while
 * figure ids are kept in a map keyed by figure address, so an id has to be dropped or moved
 * whenever its figure leaves the list. Project streams pass through a CProjectRecord and a list of
 * figures; reading fills fresh ones, and TakeLoadedProject installs them once the whole stream has
 * been read. Undoable edits record the state before the change, after it or both, which makes the
 * order of the calls part of each edit. Observers are told last, when the list is consistent
 * again.
 */
#include "scene/scene_manager.h"

#include "figures/decorations/adron_list.h"
#include "figures/editing/figure_edit_state.h"
#include "figures/kinds/compound_object.h"
#include "figures/kinds/figure_factory.h"
#include "figures/kinds/graph.h"
#include "figures/kinds/painter_object.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/archive.h"
#include "foundation/io/ascii_case.h"
#include "foundation/io/input_files.h"
#include "foundation/io/report.h"
#include "scene/frame_renderer.h"
#include "scene/project_file.h"
#include "scene/tween.h"
#include "scene/undo_commands.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <new>
#include <system_error>

namespace {

// Shown when a project cannot be written.
constexpr const char* kSaveFileErrorText = "Save File Error!";

// The figures of a project stream: the scene's list when writing, a new
// list when reading.
class CFigureListRecords : public IFigureRecords {
public:
    // Holds the caller's vector by reference, so the vector must outlive this object.
    explicit CFigureListRecords(std::vector<std::unique_ptr<CGraph>>& figures)
        : m_figures(figures) {}

    int32_t GetFigureCount() const override { return int32_t(m_figures.size()); }
    // The index is not checked: it must lie in 0 to GetFigureCount() - 1, here and in StoreFigure.
    std::string GetFigureTypeName(int32_t index) const override {
        return m_figures[size_t(index)]->GetTypeName();
    }
    void StoreFigure(CArchive& ar, int32_t index) override {
        m_figures[size_t(index)]->Serialize(ar);
    }
    // False means that the type name cannot be made into a figure. A read that breaks off inside a
    // figure returns true instead and leaves the failure in the archive's own state, so a caller
    // has to check both.
    bool LoadFigure(CArchive& ar, const std::string& typeName) override {
        // The figure base is no kind of its own in a project.
        if (typeName == "Graph")
            return false;
        std::unique_ptr<CGraph> figure = CreateObjectByType(typeName);
        if (!figure)
            return false;
        figure->Serialize(ar);
        // The half-read figure is dropped here, before PostLoad could work on incomplete data.
        if (!ar.IsOk())
            return true;
        figure->PostLoad();
        m_figures.push_back(std::move(figure));
        return true;
    }

private:
    std::vector<std::unique_ptr<CGraph>>& m_figures;
};

// The last four characters in lower case, dot included for a three-letter extension: "Film.QRV"
// gives ".qrv", but "a.jpeg" gives "jpeg". A shorter path comes back whole, which spares substr a
// start before the string.
std::string LowerExtension(const std::string& path) {
    return AsciiLower(path.size() >= 4 ? path.substr(path.size() - 4) : path);
}

} // namespace

// Undo and redo of a grouping replay it through the scene, unrecorded.
class CSceneGroupOperations final : public IGroupOperations {
public:
    explicit CSceneGroupOperations(CSceneManager& scene) : m_scene(scene) {}
    // Calls the unrecorded GroupSelectedFigures, since GroupSelection would record a new undo step
    // in the middle of a replay.
    void GroupSelection() override { m_scene.GroupSelectedFigures(); }
    void UngroupCurrentObject() override { m_scene.UngroupCurrentFigure(); }

private:
    CSceneManager& m_scene;
};

CSceneManager::CSceneManager(SceneSettingsFiles files, MovieFramesOpener movies)
    : m_settingsFiles(files), m_movieOpener(movies) {
    // The defaults go in first; with the settings files unused they are what the scene starts
    // with, apart from the frame count set below.
    SystemSettingsDefaults(m_system);
    ProjectSettingsDefaults(m_project);
    if (files == SceneSettingsFiles::Use) {
        LoadSystemSettings(m_system);
        LoadProjectSettings(m_project);
    }
    // A project starts as long as a new figure, whatever the file held.
    m_project[ProjectWord::FrameCount] = m_system[SystemWord::DefaultFrames];
    // The level is read once: a changed setting takes effect at the next start.
    m_undo = std::make_unique<CComandmanger>(*this, m_system[SystemWord::UndoLevels]);
    m_groupOperations = std::make_unique<CSceneGroupOperations>(*this);
    // The undo list gets a plain pointer; the scene keeps the ownership in m_groupOperations.
    m_undo->SetGroupOperations(m_groupOperations.get());
    // Remembered so that the destructor can put the earlier services back.
    m_previousServices = GetSceneServices();
    SetSceneServices(this);
}

CSceneManager::~CSceneManager() {
    // Figures free their textures while the renderer's contexts still exist.
    ClearProject();
    m_frameRenderer.reset();
    // Settings are written under the same condition under which the constructor read them, so a
    // scene that ignores the files leaves them untouched.
    if (m_settingsFiles == SceneSettingsFiles::Use) {
        SaveSystemSettings(m_system);
        SaveProjectSettings(m_project);
    }
    // Restores the earlier services only while this scene is still the installed one; otherwise a
    // scene installed later would be displaced.
    if (GetSceneServices() == this)
        SetSceneServices(m_previousServices);
}

// --- Figure list -------------------------------------------------------------

void CSceneManager::InsertObject(std::unique_ptr<CGraph> figure, int index) {
    // A null figure is ignored without marking the project modified.
    if (!figure)
        return;
    // An index out of range means the front: with three figures, -1 and 7 both become 3, the end
    // of the list.
    if (index < 0 || index > int(m_figures.size()))
        index = int(m_figures.size());
    m_figures.insert(m_figures.begin() + index, std::move(figure));
    SetModified(1);
}

// Deletes the figure and forgets its id, but does not mark the project modified; the callers here
// do that themselves. An index out of range does nothing.
void CSceneManager::RemoveObjectAt(int index) {
    if (index < 0 || index >= int(m_figures.size()))
        return;
    // Must come before the erase: the map is keyed by address, and a new figure allocated at the
    // same address would otherwise inherit the id.
    DropFigureId(m_figures[size_t(index)].get());
    m_figures.erase(m_figures.begin() + index);
}

// Returns the figure that was replaced, so the caller decides how long it lives. A bad index or a
// null replacement changes nothing and returns null, and a replacement passed with a bad index is
// deleted.
std::unique_ptr<CGraph> CSceneManager::ReplaceObjectAt(int index, std::unique_ptr<CGraph> figure) {
    if (index < 0 || index >= int(m_figures.size()) || !figure)
        return nullptr;
    // After the swap, figure holds the old object and the list the new one, which is why the id is
    // looked up under figure below.
    std::swap(m_figures[size_t(index)], figure);
    // The figure in its place is the same figure to whatever holds its id.
    if (const auto held = m_figureIds.find(figure.get()); held != m_figureIds.end()) {
        // Copied before the erase, which invalidates the iterator.
        const uint32_t id = held->second;
        m_figureIds.erase(held);
        m_figureIds[m_figures[size_t(index)].get()] = id;
    }
    SetModified(1);
    return figure;
}

// Returns the id the figure already has, or gives it the next one. 0 stands for no id: it comes
// back for null, for a figure outside the list and once the counter has reached UINT32_MAX, so ids
// do not wrap round to ones already given.
uint32_t CSceneManager::TakeFigureId(const CGraph* figure) {
    if (const uint32_t id = FindFigureId(figure))
        return id;
    if (!figure || FindObject(figure) < 0 || m_lastFigureId == UINT32_MAX)
        return 0;
    m_figureIds[figure] = ++m_lastFigureId;
    return m_lastFigureId;
}

uint32_t CSceneManager::FindFigureId(const CGraph* figure) const {
    const auto held = m_figureIds.find(figure);
    return held != m_figureIds.end() ? held->second : 0;
}

// Searches the map by value, since it is keyed by figure, and so takes time in proportion to the
// ids given out. Null for 0 and for an id whose figure has gone.
CGraph* CSceneManager::FigureById(uint32_t id) const {
    if (id == 0)
        return nullptr;
    for (const auto& [figure, held] : m_figureIds) {
        if (held == id) {
            // Goes back through the list because the map holds const pointers; this also confirms
            // that the figure is still there.
            const int index = FindObject(figure);
            return index >= 0 ? m_figures[size_t(index)].get() : nullptr;
        }
    }
    return nullptr;
}

// Compares addresses without reading through the pointer, so it can also be asked about a figure
// that may already be deleted. Returns -1 when it is not in the list.
int CSceneManager::FindObject(const CGraph* figure) const {
    for (size_t i = 0; i < m_figures.size(); ++i) {
        if (m_figures[i].get() == figure)
            return int(i);
    }
    return -1;
}

CGraph* CSceneManager::GetObjectAt(int index) const {
    if (index < 0 || index >= int(m_figures.size()))
        return nullptr;
    return m_figures[size_t(index)].get();
}

// Deletes the selected figures whose span covers the current frame; selected ones outside it stay.
// RemoveAllSelectedObjects takes those as well.
void CSceneManager::RemoveSelectedObjects() {
    std::vector<int> going;
    for (int i = 0; i < int(m_figures.size()); ++i) {
        const CGraph* figure = m_figures[size_t(i)].get();
        if (figure->IsSelected() && IsObjectVisible(figure))
            going.push_back(i);
    }
    // Recorded while the figures still exist and the indices still fit the list.
    CDeleteObjectsCmd(*this).Record(going);
    // Runs backwards so that an erase does not shift the indices still to be visited.
    for (int i = int(m_figures.size()) - 1; i >= 0; --i) {
        const CGraph* figure = m_figures[size_t(i)].get();
        if (figure->IsSelected() && IsObjectVisible(figure)) {
            RemoveObjectAt(i);
            SetModified(1);
        }
    }
}

std::vector<int> CSceneManager::GetSelectedIndices() const {
    std::vector<int> selected;
    for (int i = 0; i < int(m_figures.size()); ++i) {
        if (m_figures[size_t(i)]->IsSelected())
            selected.push_back(i);
    }
    return selected;
}

// Deletes the selected figures whatever their span, and unlike RemoveSelectedObjects tells the
// observers itself.
void CSceneManager::RemoveAllSelectedObjects() {
    CDeleteObjectsCmd(*this).Record(GetSelectedIndices());
    for (int i = int(m_figures.size()) - 1; i >= 0; --i) {
        if (m_figures[size_t(i)]->IsSelected()) {
            RemoveObjectAt(i);
            SetModified(1);
        }
    }
    NotifyObservers(nullptr, kHintProject);
}

// Empties the project but leaves the settings, the sound's path and the undo steps, which the
// callers replace or clear as they need. The id counter is not reset either, so an id kept from
// the old project does not match a figure of the next one.
void CSceneManager::ClearProject() {
    m_movieTrack.SetPath({});
    ForgetTweenFigures(*this);
    // Goes together with the figures, since its keys are their addresses.
    m_figureIds.clear();
    m_figures.clear();
    m_currentFrame = 0;
}

// --- Z-order -----------------------------------------------------------------

void CSceneManager::SendBackward(CGraph* figure) {
    const int i = FindObject(figure);
    // Covers both a figure that is not in the list (-1) and one already at the back (0).
    if (i <= 0)
        return;
    std::swap(m_figures[size_t(i)], m_figures[size_t(i - 1)]);
    SetModified(1);
}

void CSceneManager::BringForward(CGraph* figure) {
    const int i = FindObject(figure);
    if (i < 0 || i + 1 >= int(m_figures.size()))
        return;
    std::swap(m_figures[size_t(i)], m_figures[size_t(i + 1)]);
    SetModified(1);
}

void CSceneManager::SendToBack(CGraph* figure) {
    const int i = FindObject(figure);
    if (i <= 0)
        return;
    // Moves one figure to index 0 and keeps the order of the others: A B C D with i = 2 becomes C
    // A B D.
    std::rotate(m_figures.begin(), m_figures.begin() + i, m_figures.begin() + i + 1);
    SetModified(1);
}

void CSceneManager::BringToFront(CGraph* figure) {
    const int i = FindObject(figure);
    if (i < 0 || i + 1 >= int(m_figures.size()))
        return;
    // The mirror of SendToBack: A B C D with i = 1 becomes A C D B.
    std::rotate(m_figures.begin() + i, m_figures.begin() + i + 1, m_figures.end());
    SetModified(1);
}

// The index counts in the list without the figure: moving A in A B C D to 2 gives B C A D. The
// object itself stays at its address, so its id and pointers to it remain valid.
void CSceneManager::MoveObjectTo(CGraph* figure, int index) {
    const int i = FindObject(figure);
    if (i < 0)
        return;
    std::unique_ptr<CGraph> moved = std::move(m_figures[size_t(i)]);
    // Removes the empty slot the move left, before InsertObject checks the index against the
    // list's size.
    m_figures.erase(m_figures.begin() + i);
    InsertObject(std::move(moved), index);
}

// --- Selection ---------------------------------------------------------------

CGraph* CSceneManager::GetCurrentObject() const {
    // The rearmost selected figure that lives at the current frame comes first. Only when there is
    // none does the second loop accept a selected figure outside its span, so a result does not
    // have to be on show.
    for (const auto& figure : m_figures) {
        if (figure->IsSelected() && IsObjectVisible(figure.get()))
            return figure.get();
    }
    for (const auto& figure : m_figures) {
        if (figure->IsSelected())
            return figure.get();
    }
    return nullptr;
}

void CSceneManager::SetCurrentAdronList(const CAdronList& list) {
    // An empty list is ignored, so the last decorations that were set stay current.
    if (list.decorations.empty())
        return;
    if (!m_currentAdrons)
        m_currentAdrons = std::make_unique<CAdronList>();
    m_currentAdrons->Copy(list);
}

// The end frame is not included: a span of 10 to 20 covers frames 10 to 19. This is about time
// alone; the figure's own IsVisible flag is a separate test.
bool CSceneManager::IsObjectVisible(const CGraph* figure) const {
    return figure && figure->GetStartFrame() <= m_currentFrame &&
           m_currentFrame < figure->GetEndFrame();
}

void CSceneManager::DeselectAll() {
    for (auto& figure : m_figures)
        figure->SetSelected(0);
}

void CSceneManager::SelectOnly(CGraph& figure) {
    DeselectAll();
    figure.SetSelected(1);
}

// Also selects hidden figures and those outside the current frame.
void CSceneManager::SelectAll() {
    for (auto& figure : m_figures)
        figure->SetSelected(1);
}

// Extends the selection from an anchor to the clicked figure. With 2 and 5 selected, a click on 1
// anchors at 2 and selects 1 to 2, a click on 7 anchors at 5 and selects 5 to 7, and a click on 3
// also anchors at 5 and selects 3 to 5. Figures already selected outside the range stay selected.
void CSceneManager::SelectRangeTo(CGraph* clicked) {
    const int at = FindObject(clicked);
    if (at < 0)
        return;
    int first = -1, last = -1;
    for (int i = 0; i < int(m_figures.size()); ++i) {
        if (!m_figures[size_t(i)]->IsSelected())
            continue;
        if (first < 0)
            first = i;
        last = i;
    }
    // With nothing selected both are -1, so the anchor is -1 and just the clicked figure ends up
    // selected.
    const int anchor = first >= at ? first : last;
    // Done after the search, so that the clicked figure does not count as its own anchor.
    clicked->SetSelected(1);
    if (anchor < 0)
        return;
    for (int i = std::min(anchor, at); i <= std::max(anchor, at); ++i)
        m_figures[size_t(i)]->SetSelected(1);
}

int CSceneManager::CountVisibleSelected() const {
    return int(std::count_if(m_figures.begin(), m_figures.end(), [this](const auto& figure) {
        return figure->IsSelected() && IsObjectVisible(figure.get());
    }));
}

// Looks twice from front to back. The first pass takes handles of selected figures, so a handle
// can be grabbed even where another figure lies over it; the second takes whatever figure is under
// the point. With no hit it returns null and leaves hitCode as it was.
CGraph* CSceneManager::ObjectFromPoint(const POINT& point, const CViewTransform& view,
                                       int* hitCode) {
    auto hittable = [this](const CGraph& figure) {
        return figure.IsVisible() && IsObjectVisible(&figure);
    };
    int index = -1;
    for (auto it = m_figures.rbegin(); it != m_figures.rend(); ++it) {
        CGraph& figure = **it;
        if (!hittable(figure) || !figure.IsSelected())
            continue;
        const int code = figure.HitTestHandles(point, view, index);
        // A hit on the body does not count yet: an unselected figure further in front may still
        // claim the point in the second pass.
        if (code != kFigureHitOutside && code != kFigureHitBody) {
            if (hitCode)
                *hitCode = code;
            return &figure;
        }
    }
    for (auto it = m_figures.rbegin(); it != m_figures.rend(); ++it) {
        CGraph& figure = **it;
        if (!hittable(figure))
            continue;
        // An unselected figure must pass HitTest. A selected one skips it and is judged by its
        // handle code below, which also takes in handles and body.
        if (!figure.IsSelected() && !figure.HitTest(point, view))
            continue;
        const int code = figure.HitTestHandles(point, view, index);
        if (figure.IsSelected() && code == kFigureHitOutside)
            continue;
        if (hitCode)
            *hitCode = code;
        return &figure;
    }
    return nullptr;
}

namespace {

// The tool's id, or its active member's when it is a group.
int32_t ActiveMemberId(const CTool* tool) {
    // The cast gives null for a plain tool as well as for a null pointer, and both fall through to
    // the last line, where no tool gives 0. A group without an active member counts by its own id.
    if (const auto* group = dynamic_cast<const CToolGroup*>(tool)) {
        if (const CTool* member = group->GetActiveMember())
            return member->GetId();
    }
    return tool ? tool->GetId() : 0;
}

} // namespace

// True only for the current object, under a selection tool, and neither while playing nor while
// exporting.
bool CSceneManager::IsEditingObject(const CGraph* figure) const {
    const CTool* tool = GetCurrentTool();
    if (!figure || figure != GetCurrentObject() || !tool || !tool->IsSelectionTool())
        return false;
    // Both ids are compared because a group may carry the mask id while another member is active;
    // editing stays possible then.
    if (tool->GetId() == kToolMask && ActiveMemberId(tool) == kToolMask)
        return false;
    return !m_playing && !m_exporting;
}

bool CSceneManager::IsSimControlToolActive() const {
    const CTool* tool = GetCurrentTool();
    return tool && tool->GetId() == kToolSimControl && ActiveMemberId(tool) == kToolSimControl &&
           !m_playing && !m_exporting;
}

// --- Frames ------------------------------------------------------------------

void CSceneManager::GetFrameRange(int& first, int& count) const {
    // Projects start at frame 0; SetFrameRange likewise ignores the first frame it is given.
    first = 0;
    count = GetFrameCount();
}

// Holds the frame to the project: with 100 frames, 150 becomes 99. Without update just the number
// changes, and the figures keep the state of the earlier frame until they are refreshed.
void CSceneManager::SetCurrentFrame(int frame, bool update) {
    // The inner max keeps the upper bound from falling below the lower one, for which std::clamp
    // is undefined.
    m_currentFrame = std::clamp(frame, 0, std::max(GetFrameCount() - 1, 0));
    if (!update)
        return;
    RefreshFiguresAtCurrentFrame();
    // The listeners are called after the figures took their values for the new frame, so they see
    // the new state.
    for (CSceneObserver* listener : m_frameListeners)
        listener->OnSceneUpdate();
}

// Allows one frame more than SetCurrentFrame: with 100 frames, 100 is kept, the position just past
// the last one. Neither figures nor listeners are updated.
void CSceneManager::SetPlaybackFrame(int frame) {
    m_currentFrame = std::clamp(frame, 0, std::max(GetFrameCount(), 0));
}

void CSceneManager::RefreshFiguresAtCurrentFrame() {
    for (auto& figure : m_figures)
        figure->ApplyKeys(m_currentFrame, KeyMode::Evaluate);
}

// Records for the whole list, not just for the selection.
void CSceneManager::RecordKeysAtCurrentFrame() {
    for (auto& figure : m_figures)
        figure->ApplyKeys(m_currentFrame, KeyMode::Record);
}

// Changes the length setting alone. Figure spans and the current frame stay as they are, so after
// shortening a project the caller has to bring them back into range.
void CSceneManager::SetFrameRange(int first, int count) {
    (void)first;
    m_project[ProjectWord::FrameCount] = std::clamp(count, 1, kMaxFrameCount);
}

// Sets each end to the project's length, which also lengthens shorter figures: 10 to 30 in a
// project of 50 frames becomes 10 to 50. A figure starting at 80 there gets 80 to 81, as a span
// keeps at least one frame.
void CSceneManager::CutObjectsToProjectLength() {
    for (auto& figure : m_figures) {
        const int start = figure->GetStartFrame();
        figure->SetSpan(start, std::max(GetFrameCount(), start + 1));
    }
}

// Fits the keys as well as the ends: for a figure ending at 100 in a project cut to 50 frames, the
// keys are scaled by 0.5. The start frame is not scaled.
void CSceneManager::ScaleObjectsToProjectLength() {
    for (auto& figure : m_figures) {
        const int start = figure->GetStartFrame(), end = figure->GetEndFrame();
        // Keeps the division below from an end of 0.
        if (end > 0)
            figure->GetKeyTracks().ScaleKeys(float(GetFrameCount()) / float(end));
        figure->SetSpan(start, std::max(GetFrameCount(), start + 1));
    }
}

// Staggers the selected figures in list order, each starting step frames after the one before.
// Starts of 10, 40 and 25 with a step of 5 become 10, 15 and 20, or count from the current frame
// when that is asked for.
void CSceneManager::SequenceSelection(int step, bool fromCurrentFrame) {
    bool haveBase = false;
    int base = 0;
    for (auto& figure : m_figures) {
        if (!figure->IsSelected())
            continue;
        const int start = figure->GetStartFrame();
        if (!haveBase) {
            base = fromCurrentFrame ? m_currentFrame : start;
            haveBase = true;
        }
        const int d = base - start;
        // Keys and span move by the same distance, so the animation keeps its place within the
        // figure.
        figure->GetKeyTracks().ShiftKeys(d);
        const int newStart = start + d;
        figure->SetSpan(newStart, std::max(figure->GetEndFrame() + d, newStart + 1));
        base += step;
    }
    NotifyObservers(nullptr, kHintProject);
}

void CSceneManager::EndPlayback() {
    // From here on IsEditingObject and IsSimControlToolActive can answer true again.
    m_playing = false;
    for (auto& figure : m_figures)
        figure->Unprepare();
}

void CSceneManager::EnsureFrameCount(int count) {
    // A movie whose sound the project keeps fixes the length: its pictures
    // must stay with its sound.
    if (IsLengthFixedByMovie())
        return;
    // Only lengthens: a project of 100 frames asked for 60 keeps its 100.
    if (GetFrameCount() < count)
        SetFrameRange(0, count);
}

// Sound that the project has marked as removed no longer ties the length.
bool CSceneManager::IsLengthFixedByMovie() const {
    return m_movieTrack.HasSound() && m_project[ProjectWord::MovieAudioRemoved] == 0;
}

bool CSceneManager::HasPaintSelection() const {
    return m_paintSelectionArea && !m_paintSelectionArea->IsEmpty();
}

// --- Settings ----------------------------------------------------------------

POINT CSceneManager::GetCanvasSize() const {
    return POINT{m_project[ProjectWord::CanvasWidth], m_project[ProjectWord::CanvasHeight]};
}

// Also sets the output size to the canvas, which brings GetOutputScale back to 1. Sides are held
// between 1 and kMaxFrameSide.
void CSceneManager::SetCanvasSize(const POINT& size) {
    const int32_t width = std::clamp<int32_t>(size.x, 1, kMaxFrameSide);
    const int32_t height = std::clamp<int32_t>(size.y, 1, kMaxFrameSide);
    m_project[ProjectWord::CanvasWidth] = width;
    m_project[ProjectWord::CanvasHeight] = height;
    m_project[ProjectWord::OutputWidth] = width;
    m_project[ProjectWord::OutputHeight] = height;
}

// The output width over the canvas width: 1280 over 640 gives 2. A canvas without width gives 1
// instead of a division by zero.
float CSceneManager::GetOutputScale() const {
    const int32_t canvasWidth = m_project[ProjectWord::CanvasWidth];
    if (canvasWidth <= 0)
        return 1.0f;
    return float(m_project[ProjectWord::OutputWidth]) / float(canvasWidth);
}

POINT CSceneManager::GetOutputSize() const {
    if (m_project[ProjectWord::CanvasWidth] <= 0)
        return GetCanvasSize();
    return POINT{m_project[ProjectWord::OutputWidth], int(ProjectOutputHeight(m_project))};
}

// Starts a new project on the present canvas: the length goes back to the default, the output size
// to the canvas, and one blank painter figure is added.
void CSceneManager::ResetProject() {
    ClearProject();
    // A new project has no sound of its own yet.
    m_audioPath.clear();
    m_project[ProjectWord::FrameCount] = m_system[SystemWord::DefaultFrames];
    m_project[ProjectWord::OutputWidth] = m_project[ProjectWord::CanvasWidth];
    m_project[ProjectWord::OutputHeight] = m_project[ProjectWord::CanvasHeight];
    CreatePainterObject(0, 0);
    // Comes after CreatePainterObject, which records its addition; a new project thus starts with
    // nothing to undo.
    m_undo->ClearAll();
    NotifyObservers(nullptr, kHintProject);
    m_tools.SelectToolById(kToolSelection);
}

// Adds a painter figure the size of the canvas, filled with one colour, and makes it the sole
// selection. The list owns the result; null means that the pixels could not be allocated or set,
// and then the project is unchanged.
CPainterObject* CSceneManager::CreatePainterObject(int startFrame, uint32_t fill) {
    const POINT canvas = GetCanvasSize();
    auto painter = std::make_unique<CPainterObject>();
    std::vector<uint32_t> pixels;
    try {
        // Each side is widened to size_t before multiplying, so the product is not formed in 32
        // bits.
        pixels.assign(size_t(std::max(canvas.x, 0)) * size_t(std::max(canvas.y, 0)), fill);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!painter->SetPixels(pixels.data(), canvas.x, canvas.y))
        return nullptr;
    // Computed in 64 bits, since a late start plus the length can pass INT32_MAX. The end is at
    // least one frame after the start.
    const int64_t end =
        std::max<int64_t>(int64_t(startFrame) + GetDefaultFigureLength(), int64_t(startFrame) + 1);
    const int32_t last = int32_t(std::min<int64_t>(end, INT32_MAX));
    // If the end was capped, the start is pulled below it: a start at INT32_MAX becomes INT32_MAX
    // - 1, which keeps the span one frame long.
    painter->SetSpan(std::min(startFrame, last - 1), last);
    CPainterObject* added = painter.get();
    DeselectAll();
    added->SetSelected(1);
    AddObject(std::move(painter));
    // Recorded once the figure is in the list. The temporary's construction is the whole use of
    // the command.
    CObjectListCmd(*this, *added);
    return added;
}

// Replaces a figure by a painter showing its picture, at the same place in the list and under the
// same id. The caller's reference is to an object deleted before this returns.
CPainterObject* CSceneManager::ConvertToPainter(CGraph& figure) {
    const int index = FindObject(&figure);
    if (index < 0)
        return nullptr;
    auto painter = std::make_unique<CPainterObject>();
    // Tried before anything is recorded or replaced, so a failure leaves the project and the undo
    // steps alone.
    if (!painter->InitFromFigure(figure, PictureRequest(*this)))
        return nullptr;
    RecordObjectChange(figure, 0, 0);
    CPainterObject* result = painter.get();
    // The old figure goes when the returned pointer does, after the record.
    std::unique_ptr<CGraph> old = ReplaceObjectAt(index, std::move(painter));
    SelectOnly(*result);
    result->SetModified(1);
    SetModified(1);
    NotifyObservers(nullptr, kHintProject);
    // The second half of the step opened before the replacement; it is made on the new figure,
    // with keepRedo set.
    RecordObjectChange(*result, 1, 0);
    return result;
}

void CSceneManager::RecordObjectChange(CGraph& figure, int keepRedo, int extra) {
    CObjectChangeUndoCmd(*this, figure, keepRedo != 0, extra);
}

// --- Project file ------------------------------------------------------------

void CSceneManager::FillProjectRecord(CProjectRecord& record) const {
    record.settings = m_project;
    record.audioPath = m_audioPath;
    record.currentFrame = m_currentFrame;
    // The record gets the movie's path, not its opened frames; OpenFile opens the movie again from
    // it.
    record.movieTrack.SetPath(m_movieTrack.GetPath());
}

// Installs a project that was read completely. The undo steps are left to the callers, which clear
// them afterwards.
void CSceneManager::TakeLoadedProject(const CProjectRecord& record,
                                      std::vector<std::unique_ptr<CGraph>> figures) {
    // Has to come first: it resets the movie path and the current frame, which are then set from
    // the record.
    ClearProject();
    m_project = record.settings;
    m_audioPath = record.audioPath;
    m_movieTrack.SetPath(record.movieTrack.GetPath());
    m_figures = std::move(figures);
    // A stored frame outside the project would show no frame at all.
    SetCurrentFrame(record.currentFrame, false);
    // The figures stored as selected show their editors on the outlines read.
    for (auto& figure : m_figures) {
        if (figure->IsSelected())
            figure->SetSelected(1);
    }
}

// Writes or reads, depending on the archive. Reading collects the figures in a list of its own, so
// a failure leaves the open project's figures, settings and undo steps in place.
bool CSceneManager::SerializeProject(CArchive& ar, std::string& error) {
    CProjectRecord record;
    if (ar.IsStoring()) {
        FillProjectRecord(record);
        CFigureListRecords figures(m_figures);
        return SerializeProjectStream(ar, record, figures, error);
    }

    // Old documents keep all but five settings words: read over the present.
    record.settings = m_project;
    std::vector<std::unique_ptr<CGraph>> loaded;
    CFigureListRecords figures(loaded);
    // Figures read before a failure may have grown the project.
    const CProjectSettings project = m_project;
    if (!SerializeProjectStream(ar, record, figures, error)) {
        m_project = project;
        return false;
    }
    TakeLoadedProject(record, std::move(loaded));
    m_undo->ClearAll();
    return true;
}

// Reads everything into local objects and replaces the open project only after the file was read
// in full. A failure before that restores the modified mark, the settings and the project folder.
// A missing movie or sound after that is reported, but the project still opens and true is
// returned.
bool CSceneManager::OpenFile(const std::string& path, const RECT& crop) {
    (void)crop;
    const std::string extension = LowerExtension(path);
    if (extension != ".qrv") {
        ReportMessage(kOpenFileErrorText, ReportKind::Error,
                      path + ": only project files (.QRV) can be opened yet");
        return false;
    }
    // Read over the present settings, as SerializeProject does.
    CProjectRecord record;
    record.settings = m_project;
    std::vector<std::unique_ptr<CGraph>> loaded;
    CFigureListRecords figures(loaded);
    std::string detail;
    // Each figure read marks the scene modified; a file that fails keeps
    // the open project's state as it was. A project moved together with its
    // pictures, movies and sound finds them beside it, from its figures'
    // reading on.
    const bool modified = m_modified;
    // A Movie figure grows the project it is read into to its video's
    // length; a file that fails leaves the open project's length as it was.
    const CProjectSettings project = m_project;
    // A project named by its file name alone lies in the working folder.
    const std::string folder = GetProjectFolder();
    std::error_code absolute;
    // The error_code overload keeps a path that cannot be resolved from throwing.
    SetProjectFolder(std::filesystem::absolute(path, absolute).parent_path().string());
    switch (LoadProjectFile(path, record, figures, detail)) {
    case ProjectFileStatus::OpenFailed:
        m_modified = modified;
        m_project = project;
        SetProjectFolder(folder);
        ReportMessage(kOpenFileErrorText, ReportKind::Error, detail);
        return false;
    case ProjectFileStatus::ReadFailed:
        m_modified = modified;
        m_project = project;
        SetProjectFolder(folder);
        ReportMessage(kLoadFileErrorText, ReportKind::Error, detail);
        return false;
    case ProjectFileStatus::Ok:
        break;
    }
    TakeLoadedProject(record, std::move(loaded));
    ForgetMissingPictures();
    // The movie opens again without setting the project's length and rate:
    // they are the project's own, kept in the file. The background movie and
    // the sound found beside a moved project are named where they are now.
    if (std::string movie = m_movieTrack.GetPath(); !movie.empty()) {
        // An empty answer means that nothing was found beside the project, and the stored path
        // stays.
        if (std::string beside = FindBesideProject(movie); !beside.empty())
            movie = std::move(beside);
        std::string movieDetail;
        if (!m_movieTrack.Open(movie, m_movieOpener, movieDetail))
            ReportMessage(kOpenMovieErrorText, ReportKind::Error, movieDetail);
    }
    if (std::string beside = FindBesideProject(m_audioPath); !beside.empty())
        m_audioPath = std::move(beside);
    // A sound that is not there plays as silence; the project keeps its name.
    if (std::error_code error;
        !m_audioPath.empty() && !std::filesystem::is_regular_file(m_audioPath, error))
        ReportMessage(std::string(kMissingSoundText) + "\n" + m_audioPath, ReportKind::Information);
    // The recorded steps belong to the project that was just replaced.
    m_undo->ClearAll();
    NotifyObservers(nullptr, kHintProject);
    if (CTool* tool = GetCurrentTool())
        tool->Activate();
    // Set after the observers and the tool have run, so a mark left on the way does not make a
    // freshly opened project look changed.
    SetModified(0);
    m_tools.SelectToolById(kToolSelection);
    return true;
}

std::unique_ptr<IMovieFrames> CSceneManager::OpenMovie(const std::string& path,
                                                       std::string& error) {
    return OpenMovieFrames(m_movieOpener, path, error);
}

// Takes the movie's length and rate into the project, and its size as well when resize is set. A
// movie that does not open leaves these settings alone. The rate is rounded and held to at least
// 1: 0.3 gives 0.8 and then 1.
bool CSceneManager::OpenBackgroundMovie(const std::string& path, bool resize) {
    std::string detail;
    if (!m_movieTrack.Open(path, m_movieOpener, detail)) {
        ReportMessage(kOpenMovieErrorText, ReportKind::Error, detail);
        return false;
    }
    SetFrameRange(0, m_movieTrack.FrameCount());
    // A movie chosen to be the background shows as it is: the turn and
    // mirrors the one before it was shown with go.
    if (const POINT size = m_movieTrack.GetFrameSize(); resize && size.x > 0 && size.y > 0) {
        SetCanvasSize(size);
        m_project[ProjectWord::MovieMirrorX] = 0;
        m_project[ProjectWord::MovieMirrorY] = 0;
        m_project[ProjectWord::MovieRotate90] = 0;
    }
    // The project's rate is whole frames per second: 29.97 becomes 30. A
    // rate the project cannot keep (a broken time base) is held to the
    // fastest one, so that the project still opens once saved.
    if (const double rate = m_movieTrack.FrameRate(); rate > 0)
        m_project[ProjectWord::FrameRate] =
            int32_t(std::clamp(rate + 0.5, 1.0, double(kMaxFrameRate)));
    // Brings the frame into the new length: frame 90 with a movie of 60 frames becomes 59.
    SetCurrentFrame(m_currentFrame, false);
    SetModified(1);
    NotifyObservers(nullptr, kHintAll);
    return true;
}

bool CSceneManager::SaveFile(const std::string& path) {
    CProjectRecord record;
    FillProjectRecord(record);
    CFigureListRecords figures(m_figures);
    std::string detail;
    if (!SaveProjectFile(path, record, figures, detail)) {
        ReportMessage(kSaveFileErrorText, ReportKind::Error, detail);
        return false;
    }
    // A successful save ends the undo history; after a failed one both the history and the
    // modified mark remain.
    m_undo->ClearAll();
    SetModified(0);
    // Its new project file; exports keep off it.
    NoteProjectInputFile(path);
    return true;
}

// --- Rendering ---------------------------------------------------------------

bool CSceneManager::AttachWindow(std::unique_ptr<CGLContext> canvasContext, int clientWidth,
                                 int clientHeight) {
    // The renderer is attached once. A further call succeeds without using the context it was
    // given, which is released on return.
    if (m_frameRenderer)
        return true;
    auto renderer = std::make_unique<CFrameRenderer>(*this);
    if (!renderer->Attach(std::move(canvasContext), clientWidth, clientHeight))
        return false;
    // Kept only after Attach succeeded, so a failed attempt can be repeated.
    m_frameRenderer = std::move(renderer);
    return true;
}

void CSceneManager::MarkAllModified() {
    // A figure's re-render flag also marks the document; rendering again
    // changes nothing in it.
    const bool modified = m_modified;
    for (auto& figure : m_figures)
        figure->SetModified(1);
    m_modified = modified;
}

// Moves the selected visible figures, in list order, into one new compound figure and returns it,
// or null when there are fewer than two or the nesting limit is reached. It records no undo step:
// GroupSelection does that around it, and undo and redo replay it directly.
CGraph* CSceneManager::GroupSelectedFigures() {
    // A group deeper than a project can hold would save a file that no
    // longer opens.
    for (const auto& figure : m_figures) {
        // Checked for the whole selection before a figure is taken out, so a refusal leaves the
        // list whole.
        if (figure->IsVisible() && figure->IsSelected() &&
            GetGroupDepth(*figure) >= kMaxGroupNesting) {
            ReportMessage("Groups cannot be nested more than " + std::to_string(kMaxGroupNesting) +
                              " deep.",
                          ReportKind::Warning);
            return nullptr;
        }
    }
    std::vector<std::unique_ptr<CGraph>> taken;
    int first = -1;
    // The index advances only past figures that stay; after an erase the next figure has slid into
    // the same place.
    for (int i = 0; i < int(m_figures.size());) {
        CGraph& figure = *m_figures[size_t(i)];
        if (!figure.IsVisible() || !figure.IsSelected()) {
            ++i;
            continue;
        }
        if (first < 0)
            first = i;
        taken.push_back(std::move(m_figures[size_t(i)]));
        m_figures.erase(m_figures.begin() + i);
    }
    if (taken.size() == 1) {
        // Nothing else was removed, so first is still its old place. Its id is intact too, as ids
        // are dropped further down.
        m_figures.insert(m_figures.begin() + first, std::move(taken.front()));
        return nullptr;
    }
    if (taken.empty())
        return nullptr;
    // The group lives while any of its figures did, not for a new figure's
    // default length from the current frame.
    int start = taken.front()->GetStartFrame(), end = taken.front()->GetEndFrame();
    // The earliest start and the latest end: 10 to 30 with 20 to 50 gives 10 to 50.
    for (const auto& figure : taken) {
        start = std::min(start, figure->GetStartFrame());
        end = std::max(end, figure->GetEndFrame());
    }
    // Grouped, they are figures of the list no more, and they are deleted
    // with the group.
    for (const auto& figure : taken)
        DropFigureId(figure.get());
    auto group = std::make_unique<CCompoundObject>();
    group->SetSpan(start, end);
    group->SetChildren(std::move(taken));
    DeselectAll();
    group->SetSelected(1);
    group->SetModified(1);
    CGraph* added = group.get();
    AddObject(std::move(group));
    NotifyObservers(4);
    return added;
}

// Puts the group's children in its place and returns the index of the first, or -1 if the current
// object is no group. Like GroupSelectedFigures it records nothing itself.
int CSceneManager::UngroupCurrentFigure() {
    CGraph* current = GetCurrentObject();
    if (!current || current->GetTypeName() != "Compound")
        return -1;
    auto* group = dynamic_cast<CCompoundObject*>(current);
    if (!group)
        return -1;
    const int at = FindObject(group);
    group->PlaceChildrenAsShown();
    DropFigureId(group);
    // Keeps the group alive past the erase, since its children are still to be released through
    // the plain pointer. It is deleted on return.
    std::unique_ptr<CGraph> owned = std::move(m_figures[size_t(at)]);
    m_figures.erase(m_figures.begin() + at);
    std::vector<std::unique_ptr<CGraph>> children = group->ReleaseChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        children[i]->SetModified(1);
        // Placed as shown, a selected child's editors follow its new place.
        if (children[i]->IsSelected())
            children[i]->SetSelected(1);
        // The children keep their order: from a group at 2, three children go to 2, 3 and 4.
        m_figures.insert(m_figures.begin() + at + int(i), std::move(children[i]));
    }
    NotifyObservers(4);
    return at;
}

void CSceneManager::GroupSelection() {
    CGroupCmd command(*this);
    // Saved beforehand, because grouping clears the selection and takes the figures out of the
    // list.
    command.SaveSelection();
    // When no group was made, nothing is recorded.
    if (CGraph* group = GroupSelectedFigures())
        command.Record(*group);
}

void CSceneManager::UngroupCurrentObject() {
    CGraph* current = GetCurrentObject();
    if (!current || current->GetTypeName() != "Compound")
        return;
    CUngroupCmd command(*this);
    // Has to precede the ungrouping, which deletes the group.
    command.SetGroup(FindObject(current), *current);
    const int before = GetObjectCount();
    const int first = UngroupCurrentFigure();
    if (first < 0)
        return;
    // The group went and its children came in its place.
    std::vector<int> children;
    // The number of children follows from the change in the count: with 5 figures and a group of
    // three at 2, the list grows to 7, and the loop ends before 2 + 7 - 5 + 1 = 5, giving 2, 3 and
    // 4.
    for (int i = first; i < first + GetObjectCount() - before + 1; ++i)
        children.push_back(i);
    command.Record(children);
}

void CSceneManager::AlignSelection(int code) {
    // The figures whose row shows move; the step holds every selected one.
    const std::vector<int> selected = GetSelectedIndices();
    std::vector<CGraph*> figures;
    for (int i : selected) {
        if (m_figures[size_t(i)]->IsVisible())
            figures.push_back(m_figures[size_t(i)].get());
    }
    // Leaves before the first half of the undo step is recorded, so there is no half without its
    // counterpart.
    if (figures.empty())
        return;
    // However many figures move, the alignment is one undo step.
    CTransformKeysCmd(*this, selected, false);
    AlignObjects(figures, code, GetCanvasSize(), m_currentFrame);
    SetModified(1);
    NotifyObservers(4);
    // Closes the step with the state after the move. The same indices still fit, as the alignment
    // is given figures and not the list.
    CTransformKeysCmd(*this, selected, true);
}

namespace {

// Whether the span lo..hi meets the band's from..to (to not included). A
// span of no length, a figure scaled to 0 on that axis, meets it when it
// lies inside; a band of no length meets nothing, as for any figure.
bool SpanMeetsBand(int lo, int hi, int from, int to) {
    // A point at 10 meets the band 10 to 20 but not 0 to 10, so of two adjoining bands just one
    // contains it.
    if (lo == hi)
        return lo >= from && lo < to;
    return from < to && lo < to && hi > from;
}

} // namespace

// Adds the figures touched by the rectangle to the selection; those already selected stay so. The
// rectangle is in screen coordinates, and figures hidden or outside the current frame are passed
// over.
void CSceneManager::SelectObjectsInRect(const RECT& rect, const CViewTransform& view) {
    bool any = false;
    for (auto& figure : m_figures) {
        if (!figure->IsVisible() || !IsObjectVisible(figure.get()))
            continue;
        RECT canvas, overlap;
        // The bounds are brought to the screen, where the rectangle was drawn, before the two are
        // compared.
        view.MapRectToScreen(canvas, GetSceneBounds(*figure));
        bool meets = IntersectRect(overlap, canvas, rect);
        // Bounds of no width or height, which IntersectRect takes for empty.
        if (canvas.left == canvas.right || canvas.top == canvas.bottom)
            meets = SpanMeetsBand(canvas.left, canvas.right, rect.left, rect.right) &&
                    SpanMeetsBand(canvas.top, canvas.bottom, rect.top, rect.bottom);
        if (!meets)
            continue;
        figure->SetSelected(1);
        any = true;
    }
    if (any)
        NotifyObservers(4);
}
