/*
 * Ties a panel to its scene: a nested observer forwards each scene update to the panel, which
 * reloads from the current object.
 */
#include "ui/option_panel.h"

#include "scene/scene_manager.h"

class COptionPanel::CPanelObserver : public CSceneObserver {
public:
    explicit CPanelObserver(COptionPanel& panel) : m_panel(panel) {}
    void OnSceneUpdate() override { m_panel.OnSceneUpdate(); }

private:
    COptionPanel& m_panel;
};

COptionPanel::COptionPanel(CSceneManager& scene, int templateId, QWidget* parent)
    : CPanelDialog(templateId, parent), m_scene(scene),
      m_observer(std::make_unique<CPanelObserver>(*this)) {}

COptionPanel::~COptionPanel() {
    // The observer refers to this panel, so it goes while the panel's members still stand.
    m_observer.reset();
}

CSceneObserver& COptionPanel::Observer() {
    return *m_observer;
}

void COptionPanel::OnSceneUpdate() {
    LoadFromFigure(m_scene.GetCurrentObject());
}
