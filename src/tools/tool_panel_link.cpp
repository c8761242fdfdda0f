/*
 * Holds a single presenter pointer, not owned, and forwards the showing and hiding of panels while
 * it is set.
 */
#include "tools/tool_panel_link.h"

namespace {

IToolPanelPresenter* g_presenter = nullptr;

} // namespace

void SetToolPanelPresenter(IToolPanelPresenter* presenter) {
    g_presenter = presenter;
}

void ShowToolOptionPanel(CTool& tool) {
    if (g_presenter)
        g_presenter->ShowPanel(tool);
}

void HideToolOptionPanel(CTool& tool) {
    if (g_presenter)
        g_presenter->HidePanel(tool);
}
