#include "ui/panel_dialog.h"

#include <QKeyEvent>

CPanelDialog::CPanelDialog(int templateId, QWidget* parent)
    : QDialog(parent), m_templateId(templateId) {
    // QDialog turns any flags without a window type into a dialog window,
    // which a dock or layout taking the panel as it stands would then show
    // apart from its parent.
    setWindowFlags(Qt::Widget);
}

void CPanelDialog::UpdateData(bool save) {
    CDataExchange dx(this, save);
    DoDataExchange(dx);
}

void CPanelDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OnOK();
        event->accept();
        return;
    case Qt::Key_Escape:
        OnCancel();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
