// Windows a modal run keeps still: disabled while the guard lives and
// enabled again when it goes, whichever way the run ends (OK, Cancel, a
// closed window or an exception), so that no window is left dead.
#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

class CDisabledWindows {
public:
    // Null windows and windows already disabled are left alone: a window
    // the guard did not disable is not its to enable.
    explicit CDisabledWindows(const std::vector<QWidget*>& windows);
    ~CDisabledWindows();
    CDisabledWindows(const CDisabledWindows&) = delete;
    CDisabledWindows& operator=(const CDisabledWindows&) = delete;

private:
    // A window destroyed during the run drops out by itself.
    std::vector<QPointer<QWidget>> m_disabled;
};
