// How the canvas tools reach their option panels. The panels are windows:
// the window layer puts a presenter into the tool services of its sites
// (tools/tool_services.h) that builds a tool's panel on the tool option
// page. Without one (the headless renderer, the model tests) showing and
// hiding do nothing, and each tool works with the values it holds.
#pragma once

#include "figures/editing/tool_settings.h"

class CTool;

class IToolPanelPresenter {
public:
    virtual ~IToolPanelPresenter() = default;
    // Replaces whatever panel is shown by the tool's; a tool without a panel
    // leaves the page empty.
    virtual void ShowPanel(CTool& tool) = 0;
    // Removes the tool's panel when it is the one shown.
    virtual void HidePanel(CTool& tool) = 0;
};
