// What the creation tools ask of the window layer besides the canvas: their
// option panels and the question of what to do with a figure just made.
// The tools stay free of Qt; the window layer installs a presenter at
// start-up. Without one (tests, the headless renderer) nothing is shown and
// the tools keep working from their own settings.
#pragma once

class CTool;

class IToolPanelPresenter {
public:
    virtual ~IToolPanelPresenter() = default;
    // Builds the tool's option panel anew from its settings and shows it on
    // the tool option page; nothing for a tool without a panel.
    virtual void ShowPanel(CTool& tool) = 0;
    virtual void HidePanel(CTool& tool) = 0;
    // The tool's settings changed under its shown panel (a drag set them).
    virtual void RefreshPanel(CTool& tool) = 0;
    // A creation tool put a new figure into the scene: the objects wizard
    // offers the next action.
    virtual void OfferNextAction() = 0;
};

// nullptr removes the presenter.
void SetToolPanelPresenter(IToolPanelPresenter* presenter);
IToolPanelPresenter* GetToolPanelPresenter();

// Each does nothing without a presenter.
void ShowToolPanel(CTool& tool);
void HideToolPanel(CTool& tool);
void RefreshToolPanel(CTool& tool);
void OfferNextAction();
