// Image and movie figures made from files: the "IMAGE" and "VIDEO" canvas
// tools, which drag the new figure's rectangle out on the canvas, and the
// routines that make a canvas-sized figure of a chosen file at a span of
// frames (the animation wizard's).
//
// The tools keep the settings their option panels show (file name, clip
// rectangle, video start frame); the window layer builds the panels and
// shows them through IMediaToolPanels.
#pragma once

#include "tools/tool.h"

#include <memory>
#include <string>

class CBezierPath;

// Adds a figure made from a file to the scene: its outline centred on its
// position, marked modified, keyed at the current frame; then its span
// becomes [start, end), with a start at or past the figure's end frame
// moved to one before it and an end at or before the start moved to one
// after it. Returns the figure.
CGraph* PlaceNewFigure(CSceneManager& scene, std::unique_ptr<CGraph> figure, int start, int end);
// A Movie figure of the video covering the canvas, living from start for
// the video's frame count. Null, with the reason reported, when the video
// cannot be opened.
CGraph* CreateMovieFigure(CSceneManager& scene, const std::string& path, int start);
// An Image figure of the picture (the clip rectangle's part; all zero for
// the whole) covering the canvas over [start, end). Null, with the path and
// "could not read!" reported, when the picture's size cannot be read.
CGraph* CreateImageFigure(CSceneManager& scene, const std::string& path, int start, int end,
                          const RECT& clip);

// What the window layer does for the media tools, reached through the
// site's tool services. Without it (no window, tests) no panel shows and no
// file is chosen.
class IMediaToolPanels {
public:
    virtual ~IMediaToolPanels() = default;
    // The tool became current: its option panel shows its settings.
    virtual void ShowPanel(CTool& tool) = 0;
    // Another tool became current.
    virtual void HidePanel(CTool& tool) = 0;
    // The panel's open-file command: the user may choose the tool's file.
    virtual void ChooseFile(CTool& tool) = 0;
};

// A tool that creates its figure by dragging a rectangle on the canvas
// (Shift makes it a square). A press and release without a drag of more
// than one pixel selects the figure there instead. The new figure is one
// undo step.
class CFigureDragTool : public CNamedTool {
public:
    CFigureDragTool(CToolSite& site, int32_t id, std::string toolId, std::string name);

    void Activate() override;
    void Deactivate() override;
    bool OnButtonDown(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;
    bool OnButtonUp(const CToolEvent& event) override;
    bool OnCancel() override;

protected:
    // The figure for the closed rectangle path in scene units, not yet
    // loaded; null makes nothing.
    virtual std::unique_ptr<CGraph> MakeFigure(const CBezierPath& path) = 0;
    // Whether the loaded figure may join the scene.
    virtual bool IsUsable(CGraph& figure) const {
        (void)figure;
        return true;
    }
    // After a figure was created.
    virtual void AfterCreate() {}
    CToolSite& Site() const { return m_site; }

private:
    POINT DragPoint(const CToolEvent& event) const;
    void Create(const RECT& windowRect, const CViewTransform& view);

    CToolSite& m_site;
    CRubberBand m_band;
    POINT m_start{0, 0};
};

// "IMAGE": creates Image figures of its file name and clip rectangle.
class CImageObjectTool : public CFigureDragTool {
public:
    explicit CImageObjectTool(CToolSite& site);

    const std::string& GetFileName() const { return m_fileName; }
    void SetFileName(const std::string& path) { m_fileName = path; }
    const RECT& GetCropRect() const { return m_clip; }
    void SetCropRect(const RECT& clip) { m_clip = clip; }

protected:
    std::unique_ptr<CGraph> MakeFigure(const CBezierPath& path) override;
    // Without a file name the figure shows the default fill and the file
    // choice opens for it.
    void AfterCreate() override;

private:
    std::string m_fileName;
    RECT m_clip{0, 0, 0, 0};
};

// "VIDEO": creates Movie figures of its file name, starting the video at
// its start frame. Without a file name a press opens the file choice and
// creates nothing; a video that cannot be opened creates nothing.
class CMovieTool : public CFigureDragTool {
public:
    explicit CMovieTool(CToolSite& site);

    bool OnButtonDown(const CToolEvent& event) override;

    const std::string& GetFileName() const { return m_fileName; }
    void SetFileName(const std::string& path) { m_fileName = path; }
    int GetStartFrame() const { return m_startFrame; }
    void SetStartFrame(int frame) { m_startFrame = frame; }

protected:
    std::unique_ptr<CGraph> MakeFigure(const CBezierPath& path) override;
    bool IsUsable(CGraph& figure) const override;

private:
    std::string m_fileName;
    int m_startFrame = 0;
};
