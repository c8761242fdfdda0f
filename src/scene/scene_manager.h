// The one model of the open project: the figures in z-order, the selection,
// the current frame and the frame count, the system and project settings
// blocks, the observers, the tool manager and the background movie track.
// It makes no GL call: its frame renderer (AttachWindow) draws it.
//
// The manager is also the scene the figures see (ISceneServices): it
// installs itself when it is built and takes itself out when it goes. The
// movie reader comes from whoever makes it (the program's main, a test): the
// model cannot reach the media library that decodes movies.
#pragma once

#include "figures/kinds/graph.h"
#include "figures/kinds/scene_services.h"
#include "foundation/geometry/geometry.h"
#include "scene/movie_track.h"
#include "scene/scene_observer.h"
#include "scene/settings_records.h"
#include "scene/tool_manager.h"
#include "scene/undo_manager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CArchive;
class CFrameRenderer;
class CGLContext;
class IGroupOperations;
class CPainterObject;
struct CProjectRecord;

// Whether the manager reads its settings blocks from their data files when
// it is built and writes them back when it goes. The headless renderer
// renders from the project alone and leaves the user's files alone.
enum class SceneSettingsFiles { Use, Ignore };

class CSceneManager : public CSceneObservers, public ISceneServices {
public:
    // movies opens the background movie and the Movie figures' videos; null
    // reports each of them missing.
    explicit CSceneManager(SceneSettingsFiles files = SceneSettingsFiles::Use,
                           MovieFramesOpener movies = nullptr);
    ~CSceneManager() override;
    CSceneManager(const CSceneManager&) = delete;
    CSceneManager& operator=(const CSceneManager&) = delete;

    // --- Figure list, index 0 drawn first (the back) ---
    void AddObject(std::unique_ptr<CGraph> figure) { InsertObject(std::move(figure), -1); }
    // -1 or an index at or past the count appends (top of the z-order); a
    // null figure is ignored.
    void InsertObject(std::unique_ptr<CGraph> figure, int index);
    // Deletes the figure; an index that is not a figure's does nothing.
    void RemoveObjectAt(int index);
    // Puts figure in place of the one at index and hands that one back;
    // null, with figure dropped, when index is not a figure's.
    std::unique_ptr<CGraph> ReplaceObjectAt(int index, std::unique_ptr<CGraph> figure) override;
    int FindObject(const CGraph* figure) const override;
    // Null when index is not a figure's.
    CGraph* GetObjectAt(int index) const override;
    int GetObjectCount() const override { return int(m_figures.size()); }
    // A figure's id: given the first time it is asked for, kept while the
    // figure stays in the list and handed on to a figure that takes its
    // place (ReplaceObjectAt: an undone change puts a copy back), never given
    // again by this scene. 0 for a figure not in the list.
    uint32_t TakeFigureId(const CGraph* figure);
    // The figure's id when it has been given one, else 0.
    uint32_t FindFigureId(const CGraph* figure) const;
    // The figure of the list holding the id; null when none does.
    CGraph* FigureById(uint32_t id) const;
    // The z-order indices of the selected figures, back to front.
    std::vector<int> GetSelectedIndices() const;
    // Every selected figure visible at the current frame goes, recorded as
    // one undo step; the modified flag is set when any went. No
    // notification.
    void RemoveSelectedObjects();
    // Every selected figure goes, visible or not, recorded as one undo
    // step; then hint 4.
    void RemoveAllSelectedObjects();
    // No figures, current frame 0; the movie path goes with them.
    void ClearProject();

    using CSceneObservers::NotifyObservers;
    // Every observer is told (no sender).
    void NotifyObservers(int hint) override { NotifyObservers(nullptr, hint); }

    // --- Z-order: nothing for null or a figure not in the list ---
    void SendBackward(CGraph* figure);
    void BringForward(CGraph* figure);
    void SendToBack(CGraph* figure);
    void BringToFront(CGraph* figure);
    // Removes the figure from its place, then inserts it at index (appended
    // when index is not below the new count).
    void MoveObjectTo(CGraph* figure, int index);

    // --- Selection ---
    // The first selected figure visible at the current frame (from the
    // back), else the first selected figure, else null.
    CGraph* GetCurrentObject() const override;
    // Clears the selection and selects figure alone.
    void SelectOnly(CGraph& figure) override;
    // start <= current frame < end.
    bool IsObjectVisible(const CGraph* figure) const;
    void DeselectAll();
    void SelectAll();
    // Shift-click: selects clicked and every figure between it and the
    // anchor (the first selected figure at or above it, else the last one).
    void SelectRangeTo(CGraph* clicked);

    // --- Decorations of new figures ---
    // The list every new figure copies its decorations from; null until
    // one is set.
    const CAdronList* GetCurrentAdronList() const override { return m_currentAdrons.get(); }
    // A list of at least one decoration becomes the current list (a copy);
    // an empty one changes nothing.
    void SetCurrentAdronList(const CAdronList& list);
    int CountVisibleSelected() const;
    // The figure under a point of a canvas window that shows the scene
    // through view, from the top of the z-order,
    // among figures shown and visible at the current frame: first a
    // selected figure whose handles are hit (a code other than outside and
    // body), then a selected figure hit anywhere or an unselected one whose
    // body is hit. Null when none; hitCode gets CGraph::HitTestHandles's
    // code.
    CGraph* ObjectFromPoint(const POINT& point, const CViewTransform& view, int* hitCode);
    // True for the current figure while a selection tool (other than the
    // mask tool's own member) is current and neither playback nor an export
    // runs: its edit handles show.
    bool IsEditingObject(const CGraph* figure) const;
    // The simulated-control maker's own member is current, with neither
    // playback nor an export running.
    bool IsSimControlToolActive() const override;

    // --- Groups and alignment (figures whose row is on) ---
    // Two or more selected figures become the children of a new "Compound"
    // figure on top of the z-order, selected alone; one or none changes
    // nothing. Then hint 4. One undo step.
    void GroupSelection();
    // A current "Compound" figure gives its children back in its place, in
    // its order, and goes. Then hint 4. One undo step.
    void UngroupCurrentObject();
    // Lines the selected figures up (AlignObjects' codes), keyed at the
    // current frame; one undo step restores the selected figures' places.
    void AlignSelection(int code);
    // Selects the figures visible at the current frame whose canvas bounds
    // through view meet the canvas rectangle; others keep their selection.
    // Hint 4 when any was selected.
    void SelectObjectsInRect(const RECT& rect, const CViewTransform& view);

    // --- Frames ---
    int GetCurrentFrame() const override { return m_currentFrame; }
    void GetFrameRange(int& first, int& count) const;
    // Clamped into 0..count - 1; with update every figure applies its tracks
    // and the frame listeners are told. Observers are not notified.
    void SetCurrentFrame(int frame, bool update);
    // The player's step: the frame clamped into 0..count becomes current
    // (the frame renderer prepares the figures and shows it).
    void SetPlaybackFrame(int frame);
    void RefreshFiguresAtCurrentFrame();
    void RecordKeysAtCurrentFrame();
    // The project's frame count, held to 1..kMaxFrameCount: a project
    // longer than that would save a file that no longer opens.
    void SetFrameRange(int first, int count);
    void CutObjectsToProjectLength();
    void ScaleObjectsToProjectLength();
    // Lines the selected figures up in time: the first starts at the base
    // frame (the current one when fromCurrentFrame, else its own start),
    // each next one step frames later. Then hint 4.
    void SequenceSelection(int step, bool fromCurrentFrame);
    void AddFrameListener(CSceneObserver* listener) { m_frameListeners.push_back(listener); }
    // While playing, no figure shows its edit handles; the end of playback
    // forgets every figure's preparation.
    void BeginPlayback() { m_playing = true; }
    void EndPlayback();
    bool IsPlaying() const { return m_playing; }
    void SetExporting(bool exporting) { m_exporting = exporting; }
    bool IsExporting() const { return m_exporting; }

    // --- Settings ---
    CSystemSettings& GetSystemSettings() { return m_system; }
    CProjectSettings& GetProjectSettings() { return m_project; }
    const CProjectSettings& GetProjectSettings() const { return m_project; }
    POINT GetCanvasSize() const;
    // Sets the output size to the same size. Each side is held to
    // 1..kMaxFrameSide, the sides a project file holds: a picture opened as
    // a project may be larger than its canvas, never the canvas larger than
    // a file can keep.
    void SetCanvasSize(const POINT& size);
    // Output width / canvas width.
    float GetOutputScale() const;
    // The canvas size times the output scale, truncated.
    POINT GetOutputSize() const;
    int GetQuality() const { return m_project[ProjectWord::Quality]; }
    void SetQuality(int quality) { m_project[ProjectWord::Quality] = quality; }
    CToolManager& GetToolManager() { return m_tools; }
    CToolSettings& GetToolSettings() override { return m_tools.GetSettings(); }
    CTool* GetCurrentTool() const { return m_tools.GetCurrentTool(); }
    // The paint tools' selection area, which the clipboard's selected pixels
    // and the Painter figures read. The scene does not own it: whoever sets
    // it keeps it alive until it sets another or nullptr.
    void SetPaintSelectionArea(IPaintSelectionArea* area) { m_paintSelectionArea = area; }
    IPaintSelectionArea* GetPaintSelectionArea() const override { return m_paintSelectionArea; }
    // A selection area is set and holds something.
    bool HasPaintSelection() const;
    const std::string& GetAudioPath() const { return m_audioPath; }
    void SetAudioPath(std::string path) { m_audioPath = std::move(path); }
    CQuickTimeTrack& GetMovieTrack() { return m_movieTrack; }
    const CQuickTimeTrack& GetMovieTrack() const { return m_movieTrack; }
    // Opens the movie as the project's background: the project takes its
    // frame count and, when the movie says, its frame rate rounded; with
    // resize the canvas and output sizes become the movie's frame size and
    // the movie is shown neither turned nor mirrored. The project is
    // modified. A movie that does not open is reported ("Open File Error!")
    // and changes nothing but the path the project names.
    bool OpenBackgroundMovie(const std::string& path, bool resize = false);
    // The movie reader of the movies opened from now on; null reports each
    // of them missing.
    void SetMovieOpener(MovieFramesOpener movies) { m_movieOpener = movies; }
    // A Movie figure's video, through the scene's movie reader.
    std::unique_ptr<IMovieFrames> OpenMovie(const std::string& path, std::string& error) override;

    void SetModified(int flag) override { m_modified = flag != 0; }
    bool IsModified() const { return m_modified; }

    // ClearProject, the default frame count, output size = canvas size, one
    // transparent Painter over the canvas, selected, empty undo stacks,
    // hint 4, the "ARROW" tool.
    void ResetProject();
    // A new Painter over the canvas filled with the 0xAARRGGBB colour,
    // living from startFrame for the default length, selected alone, on top
    // of the z-order, recorded as an added figure. Null when its block
    // cannot be allocated.
    CPainterObject* CreatePainterObject(int startFrame, uint32_t fill);
    // Puts a Painter copy of the figure (its picture as the block) in the
    // figure's place, selected alone; one undo step. Null, with nothing
    // changed, for a figure not in the list or one that cannot be copied.
    CPainterObject* ConvertToPainter(CGraph& figure);

    // --- Undo ---
    // The project's undo memory; its size is the undo level the system
    // settings held when this manager was made.
    CComandmanger& GetUndoManager() { return *m_undo; }
    // The figure model's snapshot of one figure (type 10).
    void RecordObjectChange(CGraph& figure, int keepRedo, int extra) override;

    // --- Project file ---
    // Writes the project stream, or reads one: a read parses into a new
    // project and takes it over only when all of it was read, so that a
    // damaged stream leaves this one as it was. The current frame read is
    // clamped into the project's frames. False with the field and reason in
    // error.
    bool SerializeProject(CArchive& ar, std::string& error);
    // Opens a file by its extension, whatever its case: ".qrv" reads the
    // project stream ("Open File error!" when the file cannot be opened,
    // "Load File Error!" when it cannot be read; the project stays as it
    // was either way). The movie, GIF and image imports come with their
    // readers: until then those files are refused with "Open File error!".
    // A project's background movie opens with it (OpenBackgroundMovie). On
    // success observers get hint 4 and the project is unmodified.
    bool OpenFile(const std::string& path, const RECT& crop);
    // Writes the project to a temporary file beside path and renames it into
    // place only when all of it was written. Clears the modified flag on
    // success; a failure is reported ("Save File Error!") and keeps the old
    // file and the undo history. A save that succeeds forgets the undo
    // history, as opening does.
    bool SaveFile(const std::string& path);

    // --- Rendering ---
    // Makes the frame renderer with its OpenGL renderer on the canvas
    // context (null: an off-screen one of the client size, for rendering
    // without a window). Once; false when no context could be made.
    bool AttachWindow(std::unique_ptr<CGLContext> canvasContext, int clientWidth, int clientHeight);
    CFrameRenderer* GetFrameRenderer() const { return m_frameRenderer.get(); }
    // Every figure renders its picture again at the next frame. Only the
    // pictures: the document's modified state stays as it was.
    void MarkAllModified();

    // --- What the figures ask of their scene ---
    int GetDefaultFigureLength() const override { return m_system[SystemWord::DefaultFrames]; }
    int GetFrameCount() const override { return m_project[ProjectWord::FrameCount]; }
    void EnsureFrameCount(int count) override;
    // A background movie whose sound the project keeps fixes the project's
    // length: its pictures must stay with its sound.
    bool IsLengthFixedByMovie() const;
    int IsGroupRendering() const override { return 0; }
    // The settings a frame's request carries: the smoothing option (linear
    // texture filtering) and the 0xAARRGGBB background colour.
    int GetSmoothing() const { return m_project[ProjectWord::AntiAlias]; }
    uint32_t GetBackgroundColor() const { return uint32_t(m_project[ProjectWord::FillColor]); }

private:
    friend class CSceneGroupOperations;
    // What GroupSelection and UngroupCurrentObject do, without recording:
    // undo and redo replay them. The new group, or the index of the first
    // child given back (-1 when nothing changed).
    CGraph* GroupSelectedFigures();
    int UngroupCurrentFigure();

    // The project as its stream record holds it, for writing.
    void FillProjectRecord(CProjectRecord& record) const;
    // Replaces the project by one read whole.
    void TakeLoadedProject(const CProjectRecord& record,
                           std::vector<std::unique_ptr<CGraph>> figures);

    // A figure leaves the list (deleted, grouped, its project closed): its
    // id goes with it.
    void DropFigureId(const CGraph* figure) { m_figureIds.erase(figure); }

    std::vector<std::unique_ptr<CGraph>> m_figures;
    std::unordered_map<const CGraph*, uint32_t> m_figureIds;
    uint32_t m_lastFigureId = 0;
    std::unique_ptr<CFrameRenderer> m_frameRenderer;
    CToolManager m_tools;
    IPaintSelectionArea* m_paintSelectionArea = nullptr;
    std::vector<CSceneObserver*> m_frameListeners;
    int m_currentFrame = 0;
    CSystemSettings m_system;
    CProjectSettings m_project;
    bool m_modified = false;
    std::string m_audioPath;
    bool m_playing = false;
    bool m_exporting = false;
    CQuickTimeTrack m_movieTrack;
    SceneSettingsFiles m_settingsFiles;
    MovieFramesOpener m_movieOpener;
    ISceneServices* m_previousServices = nullptr;
    std::unique_ptr<CAdronList> m_currentAdrons;
    std::unique_ptr<CComandmanger> m_undo;
    std::unique_ptr<IGroupOperations> m_groupOperations;
};
