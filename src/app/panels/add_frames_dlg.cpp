/*
 * Builds the frame count prompt in one of two wordings and moves the number between m_count and
 * the edit by data exchange, into the edit when it is set and out of it on OK.
 */
#include "app/panels/add_frames_dlg.h"

#include "app/core/dialog_buttons.h"
#include "ui/value_edit.h"

#include <QFormLayout>
#include <QLabel>

CAddFramesDlg::CAddFramesDlg(bool simulatedControl, QWidget* parent) : QDialog(parent) {
    setWindowTitle(simulatedControl ? QStringLiteral("Animate Simulate Control")
                                    : QStringLiteral("Add Frames"));
    auto* form = new QFormLayout(this);
    if (simulatedControl)
        form->addRow(
            new QLabel(QStringLiteral("Create selected simulate control object animation effect")));
    auto* edit =
        new CValueEditCtrl(this, kCountId, kValueEditArrows | kValueEditSpin | kValueEditBorder);
    edit->SetRange(1, kMaxCount);
    edit->SetFormat(4, 0);
    form->addRow(simulatedControl ? QStringLiteral("Animation Frame Count")
                                  : QStringLiteral("New Frame Count"),
                 edit);
    form->addRow(MakeOkCancelButtons(*this));
    // Shows the default of 2. It has to follow the creation of the edit, which the exchange
    // reaches by its id.
    SetFrameCount(m_count);
}

void CAddFramesDlg::SetFrameCount(int count) {
    CDataExchange dx(this, false);
    m_count = count;
    DDX_EditCtrlInt(dx, kCountId, m_count);
}

// Cancel does not pass here, so m_count then keeps the number last set. The edit is read before
// the dialog closes, so the caller finds the new count as soon as exec returns.
void CAddFramesDlg::accept() {
    CDataExchange dx(this, true);
    DDX_EditCtrlInt(dx, kCountId, m_count);
    QDialog::accept();
}
