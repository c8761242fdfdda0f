/*
 * Builds a dialog with one radio button per capture source and an edit for the interval. The
 * widgets themselves hold the choice: the setters write into them and the getters read back from
 * them, with no second copy to keep in step. A button's index in m_radios is the numeric value of
 * its CaptureSourceKind, which ties the constructor, SetSource, GetSource and Radio together.
 */
#include "app/capture/capture_source_dlg.h"

#include "ui/value_edit.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CCaptureSourceDlg::CCaptureSourceDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Select Capture Source"));
    setObjectName(QStringLiteral("CaptureSourceDlg"));
    auto* group = new QGroupBox(this);
    auto* radios = new QVBoxLayout(group);
    // The order must follow the values of CaptureSourceKind, because the index is cast to and from
    // that type.
    const char* names[] = {"Desktop", "Window", "Region"};
    for (int i = 0; i < 3; ++i) {
        m_radios[i] = new QRadioButton(QString::fromLatin1(names[i]), group);
        radios->addWidget(m_radios[i]);
    }
    // The whole desktop is recorded through a region that covers it.
    m_radios[0]->hide();
    m_radios[2]->setChecked(true);

    auto* intervalRow = new QHBoxLayout;
    intervalRow->addWidget(new QLabel(QStringLiteral("Capture Interval"), this));
    m_interval =
        new CValueEditCtrl(this, kIntervalId, kValueEditArrows | kValueEditSpin | kValueEditBorder);
    // Hundredths of a second: 1 is 0.01 s and 1000 is 10 s.
    m_interval->SetRange(1, 1000);
    m_interval->SetValue(1);
    intervalRow->addWidget(m_interval);
    intervalRow->addWidget(new QLabel(QStringLiteral("(1/100 Second)"), this));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* start =
        buttons->addButton(QStringLiteral("Start Select"), QDialogButtonBox::AcceptRole);
    start->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(intervalRow);
    layout->addWidget(buttons);
}

// The kind indexes the array unchecked, so its value must be 0 to 2. Checking one button clears
// its siblings in the group.
void CCaptureSourceDlg::SetSource(CaptureSourceKind kind) {
    m_radios[int(kind)]->setChecked(true);
}

// Hiding a button does not uncheck it, so Desktop is still returned after SetSource chose it.
CaptureSourceKind CCaptureSourceDlg::GetSource() const {
    for (int i = 0; i < 3; ++i)
        if (m_radios[i]->isChecked())
            return CaptureSourceKind(i);
    return CaptureSourceKind::Region;
}

void CCaptureSourceDlg::SetInterval(int hundredths) {
    m_interval->SetValue(hundredths);
}

int CCaptureSourceDlg::GetInterval() const {
    return int(m_interval->GetValue());
}

QRadioButton* CCaptureSourceDlg::Radio(CaptureSourceKind kind) const {
    return m_radios[int(kind)];
}
