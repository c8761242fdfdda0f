#include "ui/custom_control.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPalette>
#include <QToolTip>

CCustomControl::CCustomControl(QWidget* parent, int id, uint32_t style, const QString& text)
    : QWidget(parent), m_id(id), m_style(style), m_text(text) {}

void CCustomControl::SetText(const QString& text) {
    m_text = text;
    OnTextChanged();
    update();
}

void CCustomControl::ShowTip(const QHelpEvent& help, const QString& text) {
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help.globalPos(), text, this);
}

QColor ButtonFaceColour() {
    return QApplication::palette().color(QPalette::Button);
}

CCustomControl* FindControl(const QWidget* dialog, int id) {
    if (!dialog)
        return nullptr;
    // The dialog's own controls come before the parts nested inside them
    // (the edit of a slider row has an id of its own).
    for (const Qt::FindChildOptions depth :
         {Qt::FindDirectChildrenOnly, Qt::FindChildrenRecursively}) {
        for (CCustomControl* control : dialog->findChildren<CCustomControl*>(QString(), depth)) {
            if (control->ControlId() == id)
                return control;
        }
    }
    return nullptr;
}
