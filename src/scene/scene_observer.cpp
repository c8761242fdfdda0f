/*
 * Passes change notifications among the observers of a scene and keeps each pane's place and
 * visibility in a data file. Scene and observer hold plain pointers to each other, so whichever is
 * destroyed first removes itself from the other. RestorePane has to run before pane state can be
 * loaded or saved, since it alone sets the name both need.
 */
#include "scene/scene_observer.h"

#include "foundation/io/data_files.h"

#include <algorithm>
#include <cstring>

namespace {

// The pane state block: left, top, right, bottom, visible.
constexpr size_t kPaneBlockBytes = 5 * sizeof(int32_t);

} // namespace

// --- CSceneObservers --------------------------------------------------------

CSceneObservers::~CSceneObservers() {
    for (CSceneObserver* observer : m_observers) {
        // An observer since attached to another scene keeps that newer pointer.
        if (observer->m_scene == this)
            observer->m_scene = nullptr;
    }
}

void CSceneObservers::AddObserver(CSceneObserver* observer) {
    m_observers.push_back(observer);
}

void CSceneObservers::RemoveObserver(CSceneObserver* observer) {
    std::erase(m_observers, observer);
}

void CSceneObservers::NotifyObservers(CSceneObserver* sender, int32_t hint) {
    OnBeforeNotify();
    // An update may attach or detach observers (a panel that closes another,
    // a window made or destroyed): walk a copy, and skip an observer that
    // left the list, which may already be destroyed.
    const std::vector<CSceneObserver*> observers = m_observers;
    for (CSceneObserver* observer : observers) {
        if (observer == sender)
            continue;
        // Compares pointers only, so a destroyed observer is never dereferenced.
        if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
            continue;
        observer->Dispatch(hint);
    }
}

// --- CSceneObserver ---------------------------------------------------------

CSceneObserver::~CSceneObserver() {
    if (m_scene)
        m_scene->RemoveObserver(this);
    // Writes what m_pane last held; the window itself is not asked here and may already be gone.
    SavePaneState();
}

void CSceneObserver::Attach(CSceneObservers* scene) {
    m_scene = scene;
    if (scene)
        scene->AddObserver(this);
}

void CSceneObserver::NotifyChange(int32_t hint) {
    if (m_scene)
        m_scene->NotifyObservers(this, hint);
}

void CSceneObserver::Dispatch(int32_t hint) {
    for (int32_t accepted : m_hints) {
        // kHintAll is a wildcard only in the list: {3} accepts hint 4, but {4} does not accept
        // hint 3. Returning at the first match keeps {3, 4} from updating twice on hint 4.
        if (accepted == hint || accepted == kHintAll) {
            OnSceneUpdate();
            return;
        }
    }
}

void CSceneObserver::RestorePane(IPaneWindow& window, const RECT* defaultRect,
                                 const std::string& name) {
    m_pane.name = window.GetWindowText();
    if (m_pane.name.empty())
        m_pane.name = name;
    ApplyPaneState(window, defaultRect);
}

void CSceneObserver::ApplyPaneState(IPaneWindow& window, const RECT* defaultRect) {
    if (!LoadPaneState()) {
        if (defaultRect)
            window.SetWindowPos(*defaultRect, true);
        return;
    }
    // A stored 100,50,400,250 with a window now 200 by 80 becomes 100,50,300,130, and the next
    // save writes that size.
    if (m_pane.keepSize) {
        const RECT present = window.GetWindowRect();
        m_pane.rect.right = m_pane.rect.left + RectWidth(present);
        m_pane.rect.bottom = m_pane.rect.top + RectHeight(present);
    }
    if (window.IsChildWindow())
        window.MoveWindow(m_pane.rect);
    else
        window.SetWindowPos(m_pane.rect, false);
    // Needed on both paths: MoveWindow leaves visibility alone, and SetWindowPos has just hidden
    // the window while placing it.
    window.ShowWindow(m_pane.visible != 0);
}

void CSceneObserver::SavePaneState() const {
    if (m_pane.name.empty())
        return;
    const int32_t block[5] = {m_pane.rect.left, m_pane.rect.top, m_pane.rect.right,
                              m_pane.rect.bottom, m_pane.visible};
    static_assert(sizeof block == kPaneBlockBytes);
    SaveDataFile(m_pane.name, block, sizeof block);
}

bool CSceneObserver::LoadPaneState() {
    if (m_pane.name.empty())
        return false;
    // Read into a local first, so a failed load leaves m_pane unchanged. The order must match
    // SavePaneState.
    int32_t block[5];
    if (!LoadDataRecord(m_pane.name, block, kPaneBlockBytes))
        return false;
    m_pane.rect = RECT{block[0], block[1], block[2], block[3]};
    m_pane.visible = block[4];
    return true;
}
