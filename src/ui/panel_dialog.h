// The dialog base of the panels and pages that sit inside other windows:
// data exchange between the page's variables and its controls, and Enter
// and Esc that never close or hide the page; what they do instead is the
// derived page's.
#pragma once

#include "ui/custom_control.h"

#include <QDialog>

class CPanelDialog : public QDialog {
    Q_OBJECT

public:
    // A child of parent (which may be null until the owner places it).
    CPanelDialog(int templateId, QWidget* parent);

    int TemplateId() const { return m_templateId; }
    // save: controls into variables; else variables into controls.
    void UpdateData(bool save);

protected:
    // Each page exchanges its own controls; the base has none.
    virtual void DoDataExchange(CDataExchange& dx) { (void)dx; }
    // Enter and Esc; the base does nothing with them.
    virtual void OnOK() {}
    virtual void OnCancel() {}

    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_templateId;
};
