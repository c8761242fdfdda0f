// The view tools: zoom in, zoom out and pan. They change the canvas view
// (zoom factor, zoom centre, pan offset), never the scene, and record no
// undo. The zoom steps are also the zoom commands' and the mouse wheel's.
#pragma once

#include "tools/tool.h"

// Above 1 the zoom moves in whole numbers; below, through this table.
inline constexpr float kZoomSteps[] = {0.01f, 0.015f,  0.02f,   0.03f,  0.04f,
                                       0.05f, 0.0625f, 0.0833f, 0.125f, 0.167f,
                                       0.25f, 0.333f,  0.5f,    0.667f, 1.0f};
// The largest zoom a rectangle zoom reaches.
constexpr float kMaxRectZoom = 100.0f;

float ZoomStepIn(float zoom);
// At or below the first step nothing changes.
float ZoomStepOut(float zoom);
// One step in or out, then the view zooms about the canvas centre and the
// scroll bars follow, keeping the pan; the status bar shows the zoom.
void StepCanvasZoom(CToolSite& site, bool in);

// "ZOOMIN": a click zooms one step in, Control + click one step out, a
// dragged rectangle fills the window.
class CZoomInTool : public CNamedTool {
public:
    explicit CZoomInTool(CToolSite& site);
    bool OnButtonDown(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;
    bool OnButtonUp(const CToolEvent& event) override;
    bool OnCancel() override;
    bool OnSetCursor(const CToolEvent& event) override;

private:
    // Zooms so that the rectangle (window pixels, normalised) fills the
    // window, its top-left corner at the window's.
    void ZoomToRect(const RECT& band);

    CToolSite& m_site;
    CRubberBand m_band;
};

// "ZOOMOUT": a click zooms one step out.
class CZoomOutTool : public CNamedTool {
public:
    explicit CZoomOutTool(CToolSite& site);
    bool OnButtonDown(const CToolEvent& event) override;
    bool OnSetCursor(const CToolEvent& event) override;

private:
    CToolSite& m_site;
};

// "PAN": a drag moves the view with the mouse while the canvas is larger
// than the window.
class CPanTool : public CTool {
public:
    explicit CPanTool(CToolSite& site) : CTool(kToolPan, "PAN"), m_site(site) {}
    bool OnButtonDown(const CToolEvent& event) override;
    // The pen's barrel button pans the same way, whatever tool is current.
    bool OnPenButtonDown(const CToolEvent& event) override { return OnButtonDown(event); }
    bool OnMouseMove(const CToolEvent& event) override;
    bool OnButtonUp(const CToolEvent& event) override;
    bool OnCancel() override;
    bool OnSetCursor(const CToolEvent& event) override;

private:
    // Whether the zoomed canvas fits inside the window both ways.
    bool CanvasFits() const;

    CToolSite& m_site;
    bool m_dragging = false;
    POINT m_last{0, 0};
};
