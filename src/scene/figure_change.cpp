#include "scene/figure_change.h"

#include "figures/kinds/scene_services.h"
#include "scene/scene_observer.h"

CFigureChange::CFigureChange(ISceneServices& scene, CGraph& figure, FigureChangeNotice notice)
    : m_scene(scene), m_figure(figure), m_notice(notice) {
    m_scene.RecordObjectChange(m_figure, 0, 0);
}

CFigureChange::~CFigureChange() {
    Commit();
}

bool CFigureChange::Commit() {
    if (m_committed)
        return m_recorded;
    m_committed = true;
    if (m_scene.FindObject(&m_figure) < 0)
        return false;
    // The redo stack was emptied with the "before" half: the "after" half
    // joins it without emptying it again.
    m_scene.RecordObjectChange(m_figure, 1, 0);
    m_scene.SetModified(1);
    m_recorded = true;
    if (m_notice == FigureChangeNotice::Observers)
        m_scene.NotifyObservers(kHintProject);
    return true;
}
