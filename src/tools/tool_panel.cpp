/*
 * Keeps one presenter for the whole program and forwards the tools' panel requests to it.
 */
#include "tools/tool_panel.h"

namespace {

// Not owned: the installer must reset it to nullptr before the presenter is destroyed.
IToolPanelPresenter* g_presenter = nullptr;

} // namespace

void SetToolPanelPresenter(IToolPanelPresenter* presenter) {
    g_presenter = presenter;
}

IToolPanelPresenter* GetToolPanelPresenter() {
    return g_presenter;
}

void ShowToolPanel(CTool& tool) {
    if (g_presenter)
        g_presenter->ShowPanel(tool);
}

void HideToolPanel(CTool& tool) {
    if (g_presenter)
        g_presenter->HidePanel(tool);
}

void RefreshToolPanel(CTool& tool) {
    if (g_presenter)
        g_presenter->RefreshPanel(tool);
}

void OfferNextAction() {
    if (g_presenter)
        g_presenter->OfferNextAction();
}
