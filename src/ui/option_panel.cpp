#include "ui/option_panel.h"

#include "scene/scene_manager.h"

class COptionPanel::CPanelObserver : public CSceneObserver {
public:
    explicit CPanelObserver(COptionPanel& panel) : m_panel(panel) {}
    void OnSceneUpdate() override { m_panel.OnSceneUpdate(); }

private:
    COptionPanel& m_panel;
};

COptionPanel::COptionPanel(int templateId, QWidget* parent)
    : CPanelDialog(templateId, parent), m_observer(std::make_unique<CPanelObserver>(*this)) {}

COptionPanel::~COptionPanel() {
    m_observer.reset();
}

CSceneObserver& COptionPanel::Observer() {
    return *m_observer;
}

void COptionPanel::OnSceneUpdate() {
    LoadFromFigure(GetSceneManager().GetCurrentObject());
}
