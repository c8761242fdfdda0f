/*
 * Keeps the one current host page for tool panels and passes on panel changes. Create() registers
 * a page as host, tools then fetch it and place their panels on it, and the destructor withdraws
 * it.
 */
#include "ui/tool_option_page.h"

#include "scene/scene_manager.h"
#include "scene/tool_manager.h"

#include <QFrame>

#include <utility>

namespace {

CToolOptionPage*& Host() {
    static CToolOptionPage* host = nullptr;
    return host;
}

PanelApplyHandler& ApplyHandler() {
    static PanelApplyHandler handler;
    return handler;
}

} // namespace

CToolOptionPage::CToolOptionPage(CSceneManager& scene, QWidget* parent)
    : COptionPanel(scene, kTemplateId, parent), m_frame(new QFrame(this)) {
    m_frame->setObjectName(QStringLiteral("ToolOptionFrame"));
    m_frame->hide();
    setObjectName(QStringLiteral("ToolOptionPage"));
}

CToolOptionPage::~CToolOptionPage() {
    // Another page may have become the host since; its registration must stay.
    if (Host() == this)
        Host() = nullptr;
}

bool CToolOptionPage::Create(QWidget* parent) {
    if (parent)
        setParent(parent, Qt::Widget);
    SetToolOptionHost(this);
    return true;
}

void CToolOptionPage::resizeEvent(QResizeEvent* event) {
    COptionPanel::resizeEvent(event);
    m_frame->setGeometry(rect());
}

void CToolOptionPage::PlacePanel(COptionPanel* panel) {
    if (!panel)
        return;
    // Reparenting hides a widget in Qt, so show() has to come after it.
    if (panel->parentWidget() != this)
        panel->setParent(this, Qt::Widget);
    panel->setGeometry(m_frame->geometry());
    panel->show();
}

CToolOptionPage* GetToolOptionHost() {
    return Host();
}

void SetToolOptionHost(CToolOptionPage* page) {
    Host() = page;
}

void SetPanelApplyHandler(PanelApplyHandler handler) {
    ApplyHandler() = std::move(handler);
}

void ApplyPanelToCurrentObject(CSceneManager& scene) {
    // An installed handler replaces the whole default, the notice to the observers included.
    // Without one, the observers are told even when there is no current tool.
    if (ApplyHandler()) {
        ApplyHandler()();
        return;
    }
    if (CTool* tool = scene.GetToolManager().GetCurrentTool())
        tool->ApplyOptionPanel(scene.GetCurrentObject());
    scene.NotifyObservers(nullptr, kHintTool);
}
