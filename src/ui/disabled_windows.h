// Windows kept still while a modal run is under way. The guard disables
// them when it is made and enables again, when it goes, the ones it
// disabled itself, whatever way the run ends: an early return, an
// exception or a window closed under it. A window deleted meanwhile is
// skipped.
#pragma once

#include <QPointer>
#include <QWidget>

#include <initializer_list>
#include <vector>

class CDisabledWindows {
public:
    explicit CDisabledWindows(std::initializer_list<QWidget*> windows);
    ~CDisabledWindows();
    CDisabledWindows(const CDisabledWindows&) = delete;
    CDisabledWindows& operator=(const CDisabledWindows&) = delete;

private:
    // Only the windows that were enabled: one disabled before the run stays
    // so after it.
    std::vector<QPointer<QWidget>> m_disabled;
};
