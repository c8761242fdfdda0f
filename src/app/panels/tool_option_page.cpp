/*
 * Keeps a tool's panel stretched over the page and passes its edits on to the current tool.
 * Placing a panel and resizing the page both copy the hidden frame's geometry, so the frame alone
 * decides where panels sit.
 */
#include "app/panels/tool_option_page.h"

#include "scene/scene_manager.h"
#include "scene/tool_manager.h"

#include <QFrame>

CToolOptionPage::CToolOptionPage(CSceneManager& scene, QWidget* parent)
    : COptionPanel(scene, kTemplateId, parent), m_frame(new QFrame(this)) {
    m_frame->setObjectName(QStringLiteral("ToolOptionFrame"));
    m_frame->hide();
    setObjectName(QStringLiteral("ToolOptionPage"));
}

bool CToolOptionPage::Create(QWidget* parent) {
    if (parent)
        setParent(parent, Qt::Widget);
    return true;
}

void CToolOptionPage::resizeEvent(QResizeEvent* event) {
    COptionPanel::resizeEvent(event);
    m_frame->setGeometry(rect());
    // A panel placed before the page had its size follows it.
    for (auto* panel : findChildren<COptionPanel*>(Qt::FindDirectChildrenOnly))
        panel->setGeometry(m_frame->geometry());
}

void CToolOptionPage::PlacePanel(COptionPanel* panel) {
    if (!panel)
        return;
    if (panel->parentWidget() != this)
        panel->setParent(this, Qt::Widget);
    panel->setGeometry(m_frame->geometry());
    panel->show();
}

// The tool applies its panel before the hint goes out, so observers are told only after that step.
// Without a current tool the hint is still sent.
void ApplyPanelToCurrentObject(CSceneManager& scene) {
    if (CTool* tool = scene.GetToolManager().GetCurrentTool())
        tool->ApplyOptionPanel(scene.GetCurrentObject());
    scene.NotifyObservers(nullptr, kHintTool);
}
