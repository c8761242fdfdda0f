// The base of the option panels: child dialogs that show the values of the
// current figure or the settings of the current tool and write the user's
// changes back. Each embeds a scene observer; once the panel attaches it,
// every notification the hint list takes reloads the panel from the figure
// that is now current.
#pragma once

#include "scene/scene_observer.h"
#include "ui/panel_dialog.h"

#include <memory>

class CGraph;
class CSceneManager;

class COptionPanel : public CPanelDialog {
    Q_OBJECT

public:
    // The observer starts unattached with the hint list {kHintAll}. The
    // panel shows and changes the figures of scene.
    COptionPanel(CSceneManager& scene, int templateId, QWidget* parent);
    // Leaves the scene before the dialog goes.
    ~COptionPanel() override;

    CSceneObserver& Observer();
    CSceneManager& Scene() const { return m_scene; }
    // Copies a figure's values into the controls; null means no figure is
    // current. The base does nothing.
    virtual void LoadFromFigure(CGraph* figure) { (void)figure; }
    // Loads the scene's current figure (null when there is none).
    void OnSceneUpdate();

private:
    CSceneManager& m_scene;
    class CPanelObserver;
    std::unique_ptr<CPanelObserver> m_observer;
};
