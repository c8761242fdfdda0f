#include "app/core/disabled_windows.h"

CDisabledWindows::CDisabledWindows(const std::vector<QWidget*>& windows) {
    for (QWidget* window : windows) {
        // Disabled by its own setting (not through a disabled parent).
        if (!window || window->testAttribute(Qt::WA_ForceDisabled))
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
