/*
 * The constructor lists what it disabled and the destructor walks that list, so the guard's scope
 * bounds the time.
 */
#include "ui/disabled_windows.h"

CDisabledWindows::CDisabledWindows(std::initializer_list<QWidget*> windows) {
    for (QWidget* window : windows) {
        // A window named twice is already disabled the second time, so it is listed once.
        if (!window || !window->isEnabled())
            continue;
        window->setEnabled(false);
        m_disabled.emplace_back(window);
    }
}

CDisabledWindows::~CDisabledWindows() {
    for (const QPointer<QWidget>& window : m_disabled) {
        if (window)
            window->setEnabled(true);
    }
}
