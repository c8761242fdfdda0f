// Keeps windows still while a modal run lasts: the widgets that were
// enabled are disabled, and enabled again however the run ends (a return,
// an exception thrown through it, a widget deleted meanwhile).
#pragma once

#include <QPointer>
#include <QWidget>

#include <initializer_list>
#include <vector>

class CDisabledDuringRun {
public:
    explicit CDisabledDuringRun(std::initializer_list<QWidget*> widgets) {
        for (QWidget* widget : widgets) {
            if (!widget || !widget->isEnabled())
                continue;
            widget->setEnabled(false);
            m_widgets.emplace_back(widget);
        }
    }
    ~CDisabledDuringRun() {
        for (const QPointer<QWidget>& widget : m_widgets) {
            if (widget)
                widget->setEnabled(true);
        }
    }
    CDisabledDuringRun(const CDisabledDuringRun&) = delete;
    CDisabledDuringRun& operator=(const CDisabledDuringRun&) = delete;

private:
    std::vector<QPointer<QWidget>> m_widgets;
};
