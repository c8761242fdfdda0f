// What the figure model asks of the scene that holds it. The scene layer
// installs its implementation at start-up; without one (tests, tools that
// load a figure alone) the figures see a scene of one new project with no
// figures and every request that changes something goes nowhere.
#pragma once

#include "foundation/geometry/geometry.h"

#include <cstdint>
#include <memory>
#include <string>

class CAdronList;
class CGraph;
class CPaintBrush;
class IMovieFrames;
class IPaintSelectionArea;
struct CToolSettings;

class ISceneServices {
public:
    virtual ~ISceneServices() = default;
    // Stores flag as the project's modified state and passes it to the open
    // document.
    virtual void SetModified(int flag) = 0;

    // The frame the scene shows; new figures start on it.
    virtual int GetCurrentFrame() const { return 0; }
    // Length in frames of a new figure's life span.
    virtual int GetDefaultFigureLength() const { return kDefaultFigureLength; }
    // The project's number of frames.
    virtual int GetFrameCount() const { return kDefaultFigureLength; }
    // Grows the project to at least count frames, except while an open
    // background movie fixes the frame count.
    virtual void EnsureFrameCount(int count) { (void)count; }

    // 1 while a group renders its children.
    virtual int IsGroupRendering() const { return 0; }

    // The figure list in z-order, bottom first.
    virtual int GetObjectCount() const { return 0; }
    // Null when index is not a figure's.
    virtual CGraph* GetObjectAt(int index) const {
        (void)index;
        return nullptr;
    }
    // The figure's index in the list, -1 when the list does not hold it.
    virtual int FindObject(const CGraph* figure) const {
        (void)figure;
        return -1;
    }

    // The figure the scene's edits apply to; null for none.
    virtual CGraph* GetCurrentObject() const { return nullptr; }
    // Puts figure at index of the list, and its timeline row at index of
    // the root row, in place of the figure there and its row; hands back
    // the figure it replaced. Null, with figure dropped, when index is not a
    // figure's.
    virtual std::unique_ptr<CGraph> ReplaceObjectAt(int index, std::unique_ptr<CGraph> figure);
    // Clears the selection and selects figure alone.
    virtual void SelectOnly(CGraph& figure) { (void)figure; }
    // Tells the scene's observers of a change; hint as the observers take
    // it (4: the figure list changed).
    virtual void NotifyObservers(int hint) { (void)hint; }

    // The decoration panel's current list, which every new figure copies;
    // null for none (the figure keeps an empty list).
    virtual const CAdronList* GetCurrentAdronList() const { return nullptr; }
    // The brush record of the Brush tool, which an open Curver outline is
    // drawn with; null gives the default brush record.
    virtual const CPaintBrush* GetBrushToolBrush() const { return nullptr; }

    // What the tools remember between uses, which the editors read (the
    // pen's smooth toggle, the Figure Text edit mode). The default is the
    // set of the scene of one new project, shared by every scene that keeps
    // none.
    virtual CToolSettings& GetToolSettings();
    // The paint tools' selection area, which a Painter cuts its selection
    // mask from and which its record outside project files carries; null
    // for none.
    virtual IPaintSelectionArea* GetPaintSelectionArea() const { return nullptr; }
    // Repaints the canvas window (the change callback of the figures' form
    // effects and editors).
    virtual void RedrawCanvas() {}
    // True while the simulated-control maker's tool is current and nothing
    // plays or exports: its figures are then drawn upright, unscaled and
    // without their form effect, as the controls they are edited as.
    virtual bool IsSimControlToolActive() const { return false; }

    // Opens the video at path with the movie reader the scene was given;
    // null, with the reason in error, when it cannot. The default has no
    // reader and says so.
    virtual std::unique_ptr<IMovieFrames> OpenMovie(const std::string& path, std::string& error);

    // Records the undo snapshot of a figure (type 10): its state, its index
    // in the list and extra; keepRedo 0 empties the redo stack.
    virtual void RecordObjectChange(CGraph& figure, int keepRedo, int extra) {
        (void)figure;
        (void)keepRedo;
        (void)extra;
    }

    // Frames of a new figure when no scene says otherwise.
    static constexpr int kDefaultFigureLength = 125;
};

// nullptr removes the services.
void SetSceneServices(ISceneServices* services);
ISceneServices* GetSceneServices();
// The installed services, or the scene of one new project when none are.
ISceneServices& GetScene();
// SetModified on the installed services, if any.
void SetSceneModified(int flag);
