// The tool framework: what every canvas tool shares. The site a tool works
// in (the scene and the canvas window), the named-tool layer with its three
// texts, the key-frame recording guard, the rubber band, and the common
// steps of selecting a figure at a point and committing a new one.
//
// The canvas hands a tool a press, moves and a release (CTool's drag
// session); a tool keeps the drag's state between them and does on the
// release what ends the gesture.
#pragma once

#include "figures/editing/edit_input.h"
#include "foundation/geometry/geometry.h"
#include "scene/tool_manager.h"
#include "tools/tool_services.h"

#include <memory>
#include <string>

class CGraph;
class CPathEditor;
class CSceneManager;

// What the tools ask of the canvas window. The window layer implements it;
// without one (tests, no window) tools use a fixed client size and draw
// nothing.
class ICanvasHost {
public:
    virtual ~ICanvasHost() = default;
    // The client area in pixels.
    virtual POINT GetClientSize() const = 0;
    // The view the window shows the scene through; the view tools change it.
    virtual CViewTransform& View() = 0;
    virtual void Redraw() = 0;
    // Lays the scroll bars out for the view; keepPan: the pan offset stays,
    // else the bars keep their positions.
    virtual void UpdateScrollBars(bool keepPan) = 0;
    // The zoom changed: the status bar shows it.
    virtual void ZoomChanged() = 0;
    // The rubber band being dragged, in canvas-window pixels; null hides it.
    virtual void ShowRubberBand(const RECT* band) = 0;
    // A line for the status bar (the bounds of a dragged figure).
    virtual void ShowStatusText(const std::string& text) = 0;
    // The colour shown at a canvas-window point, opaque; points outside the
    // window are read from the screen where the platform lets a program
    // read it. False when it cannot be read.
    virtual bool ReadScreenPixel(int x, int y, uint32_t& rgb) {
        (void)x;
        (void)y;
        (void)rgb;
        return false;
    }
    // Starts (periodMs > 0) or stops (0) the timer whose ticks reach the
    // drag's tool through CCanvasInput::Timer.
    virtual void SetToolTimer(int periodMs) { (void)periodMs; }
};

// The scene and canvas the tools of one toolbox work on, and the services
// of the program they run in.
class CToolSite {
public:
    CToolSite(CSceneManager& scene, CToolServices& services)
        : m_scene(scene), m_services(services) {}

    CSceneManager& Scene() const { return m_scene; }
    CToolServices& Services() const { return m_services; }
    void SetHost(ICanvasHost* host) { m_host = host; }
    ICanvasHost* Host() const { return m_host; }
    // The host's client size, else 640 x 480.
    POINT GetClientSize() const;
    // The host's view, else the site's own (zoom 1, no pan), which a
    // headless caller hands its events.
    CViewTransform& View();
    void Redraw() const;
    void UpdateScrollBars(bool keepPan) const;
    void ZoomChanged() const;
    void ShowRubberBand(const RECT* band) const;
    void ShowStatusText(const std::string& text) const;
    // The host's pixel at a canvas-window point; false without a host.
    bool ReadScreenPixel(int x, int y, uint32_t& rgb) const;
    void SetToolTimer(int periodMs) const;
    // The scene's observers hear of the change (no sender); the canvas
    // redraws.
    void Notify(int hint) const;
    // The tool became current: its option panel replaces the one shown.
    void ShowOptionPanel(CTool& tool) const;
    // The tool stops being current: its panel goes if it is the one shown.
    void HideOptionPanel(CTool& tool) const;
    // A creation tool put a new figure into the scene.
    void OfferNextAction() const;

private:
    CSceneManager& m_scene;
    CToolServices& m_services;
    ICanvasHost* m_host = nullptr;
    CViewTransform m_view;
};

// Nearly every tool: a short upper-case ID word (also the stem of its
// toolbox picture), a display name for the group menus and a help text.
class CNamedTool : public CTool {
public:
    CNamedTool(int32_t id, std::string toolId, std::string displayName, std::string helpText)
        : CTool(id, toolId), m_toolId(std::move(toolId)), m_displayName(std::move(displayName)),
          m_helpText(std::move(helpText)) {}

    const std::string& GetToolIdWord() const { return m_toolId; }
    const std::string& GetDisplayName() const { return m_displayName; }
    const std::string& GetHelpText() const { return m_helpText; }

private:
    std::string m_toolId;
    std::string m_displayName;
    std::string m_helpText;
};

// Placed around one interactive edit of a figure. Its end, while recording
// ("Record dynamic change as keyframes", CToolSettings::recordKeyFrames: each
// edit leaves its key at the current frame; off at start):
// the current frame moves on by the record step (the system setting,
// at least 1); the current figure's span and the project grow to hold it.
class CKeyRecordScope {
public:
    explicit CKeyRecordScope(CSceneManager& scene) : m_scene(scene) {}
    ~CKeyRecordScope();
    CKeyRecordScope(const CKeyRecordScope&) = delete;
    CKeyRecordScope& operator=(const CKeyRecordScope&) = delete;

private:
    CSceneManager& m_scene;
};

// A rubber band dragged on the canvas: from the press point to the last
// move. Shown through the site while it runs.
class CRubberBand {
public:
    void Begin(const CToolSite& site, const POINT& start);
    void Move(const CToolSite& site, const POINT& to);
    // Hides the band; the rectangle from the start corner to the last point,
    // not normalised (a release without moves is empty, at the start).
    RECT End(const CToolSite& site);
    bool IsActive() const { return m_active; }

private:
    bool m_active = false;
    POINT m_start{0, 0};
    POINT m_last{0, 0};
};

// left <= right, top <= bottom.
RECT NormalizedRect(const RECT& r);
// A tool event as the path and point editors take it: the point, Shift as
// the left Shift, Control, and the canvas's view.
CEditEvent ToEditEvent(const CToolEvent& event);
// Hands a press to a path editor as ToEditEvent makes it; the cursor the
// editor asks for goes out with the tool event. Returns the editor's answer.
int PressPathEditor(CPathEditor& editor, const CToolEvent& event);

// A click of a tool that selects: no figure at the point deselects all; a
// figure not yet selected becomes selected (alone, unless Control is held)
// with its edit state prepared; a selected figure stays as it is. Hint 4
// after a change; the canvas redraws. Returns the figure hit, or null.
CGraph* SelectFigureAtPoint(const CToolSite& site, const CToolEvent& event);
// A figure made by a creation tool joins the scene: selected alone, added
// on top, recorded as an added figure, keyed at the current frame; hint 4.
CGraph* CommitNewFigure(const CToolSite& site, std::unique_ptr<CGraph> figure);
