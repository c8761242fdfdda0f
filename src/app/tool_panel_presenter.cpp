/*
 * Shows one tool's option panel at a time on a docked page. The presenter registers itself when
 * constructed and withdraws when destroyed, and its holder ties that life to the page.
 */
#include "app/tool_panel_presenter.h"

#include "scene/tool_manager.h"
#include "ui/shape_tool_panels.h"
#include "ui/tool_option_page.h"

#include <QDockWidget>
#include <QMainWindow>

namespace {

// The presenter lives as long as the page that hosts its panels.
class CPresenterHolder : public QObject {
public:
    explicit CPresenterHolder(QObject* parent) : QObject(parent) {}
    CToolPanelPresenter presenter;
};

} // namespace

CToolPanelPresenter::CToolPanelPresenter() {
    SetToolPanelPresenter(this);
}

CToolPanelPresenter::~CToolPanelPresenter() {
    SetToolPanelPresenter(nullptr);
}

void CToolPanelPresenter::ShowPanel(CTool& tool) {
    CToolOptionPage* host = GetToolOptionHost();
    if (!host)
        return;
    // The old panel goes before the new one is made, so two never share the page.
    delete m_panel;
    m_owner = &tool;
    m_panel = CreateToolOptionPanel(tool);
    if (m_panel)
        host->PlacePanel(m_panel);
}

void CToolPanelPresenter::HidePanel(CTool& tool) {
    // Only the tool that owns the panel may take it down; a late call from the previous tool
    // leaves the newer panel alone.
    if (m_owner != &tool)
        return;
    delete m_panel;
    m_owner = nullptr;
}

COptionPanel* CreateToolOptionPanel(CTool& tool) {
    return CreateShapeToolPanel(tool);
}

void InstallToolOptionDock(QMainWindow& frame, CToolManager& tools) {
    auto* dock = new QDockWidget(QStringLiteral("Tool Option"), &frame);
    dock->setObjectName(QStringLiteral("ToolOptionDock"));
    auto* page = new CToolOptionPage;
    page->Create(dock);
    page->setMinimumSize(224, 469);
    dock->setWidget(page);
    frame.addDockWidget(Qt::LeftDockWidgetArea, dock);
    // The presenter has to be registered before the first panel is asked for below.
    new CPresenterHolder(page);
    // The tool made current before the page existed shows its panel now.
    CTool* current = tools.GetCurrentTool();
    // For a group, the panel belongs to its active member.
    if (auto* group = dynamic_cast<CToolGroup*>(current))
        current = group->GetActiveMember();
    if (current)
        ShowToolOptionPanel(*current);
}
