// The tool option panels of the canvas tools: which panel a tool shows, and
// the "Tool Option" page that hosts them. The tools ask for their
// panel when they become current and drop it when they stop being current.
#pragma once

#include "tools/tool_panel_link.h"
#include "tools/tool_services.h"
#include "ui/option_panel.h"

#include <QPointer>

class CSceneManager;
class CToolOptionPage;
struct CAppContext;

class CToolPanelPresenter : public IToolPanelPresenter {
public:
    // Serves the tools of the context as their presenter while it lives,
    // showing their panels on the context's tool option page; the panels
    // show and change the figures of scene.
    CToolPanelPresenter(CSceneManager& scene, CAppContext& context);
    ~CToolPanelPresenter() override;
    CToolPanelPresenter(const CToolPanelPresenter&) = delete;
    CToolPanelPresenter& operator=(const CToolPanelPresenter&) = delete;

    void ShowPanel(CTool& tool) override;
    void HidePanel(CTool& tool) override;
    // The panel on the page, or null.
    COptionPanel* Panel() const { return m_panel; }

private:
    CSceneManager& m_scene;
    CAppContext& m_context;
    QPointer<COptionPanel> m_panel;
    CTool* m_owner = nullptr;
};

// The option panel of a tool, bound to it; null for a tool without one.
COptionPanel* CreateToolOptionPanel(CSceneManager& scene, CTool& tool);

// Makes page the context's tool option page, makes its presenter the one of
// the context's tools and shows the current tool's panel on it. The text
// tool's font-size choice is read from the profile now and written back
// when the page goes.
void InstallToolOptionPage(CToolOptionPage& page, CSceneManager& scene, CAppContext& context);
