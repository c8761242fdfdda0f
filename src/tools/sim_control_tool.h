// The simulated control tool: places figures that show pictures of real
// window controls, and moves and sizes them by their handles. Real controls
// cannot be zoomed, so the tool works at zoom 1: it sets it when it becomes
// current and again at a press made at another zoom.
//
// What a press does (pick the handle of a control figure, or drag out the
// rectangle of a new control) is the control maker's: the window layer's
// panel of the tool, which alone can build real controls and take their
// pictures. The panel hands itself to the tool while it is shown; without
// one the tool only keeps the zoom.
#pragma once

#include "tools/tool.h"

class ISimControlMaker {
public:
    virtual ~ISimControlMaker() = default;
    // The scene told its observers of a change while the tool is current.
    virtual void OnSceneChanged() = 0;
    // A press on the canvas, made at zoom 1; true when a drag begins
    // (a handle held, or a new control's rectangle).
    virtual bool Press(const CToolEvent& event) = 0;
    virtual void Move(const CToolEvent& event) = 0;
    // The drag's end: a moved control is taken again, a new one placed.
    virtual void Release(const CToolEvent& event) = 0;
    // The drag ends without its release; the figure keeps what it has.
    virtual void Cancel() = 0;
    // The sizing cursor over a handle of the current control figure; false
    // anywhere else.
    virtual bool SetCursor(const CToolEvent& event) = 0;
};

class CSimControlTool : public CNamedTool {
public:
    explicit CSimControlTool(CToolSite& site);

    CToolSite& Site() const { return m_site; }
    // The shown panel while it lives; null: no panel.
    void SetMaker(ISimControlMaker* maker);
    ISimControlMaker* GetMaker() const { return m_maker; }

    void OnSceneChanged() override;
    // Shows the panel, then zoom 1 about the canvas centre.
    void Activate() override;
    void Deactivate() override;
    bool OnButtonDown(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;
    bool OnButtonUp(const CToolEvent& event) override;
    bool OnCancel() override;
    bool OnSetCursor(const CToolEvent& event) override;

private:
    CToolSite& m_site;
    ISimControlMaker* m_maker = nullptr;
    bool m_dragging = false;
};
