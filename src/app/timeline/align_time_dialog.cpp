/*
 * Builds the dialog that picks an align style and a time interval, and applies them to the
 * selection on OK.
 */
#include "app/timeline/align_time_dialog.h"

#include "app/core/window_title.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

CAlignTimeDlg::CAlignTimeDlg(CSceneManager& scene, QWidget* parent)
    : QDialog(parent), m_scene(scene) {
    setWindowTitle(QStringLiteral("Align the Time of the Selected Objects "));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Align Style"), this);
    auto* groupLayout = new QVBoxLayout(group);
    m_firstObject = new QRadioButton(QStringLiteral("First Object"), group);
    m_currentTime = new QRadioButton(QStringLiteral("Current Time"), group);
    // Radio buttons with the same parent exclude each other, so one is checked from here on and
    // GetStyle needs to look only at m_currentTime.
    m_firstObject->setChecked(true);
    groupLayout->addWidget(m_firstObject);
    groupLayout->addWidget(m_currentTime);
    layout->addWidget(group);
    auto* form = new QFormLayout;
    // The control kit's value edit replaces this spin box once it exists.
    m_interval = new QSpinBox(this);
    m_interval->setRange(0, kAlignIntervalMax);
    form->addRow(QStringLiteral("Time Interval"), m_interval);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so this connection reaches the override below; Cancel goes to reject and
    // leaves the scene as it was.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    KeepTitleWhole(*this);
}

int CAlignTimeDlg::GetInterval() const {
    return m_interval->value();
}

AlignTimeStyle CAlignTimeDlg::GetStyle() const {
    return m_currentTime->isChecked() ? AlignTimeStyle::CurrentTime : AlignTimeStyle::FirstObject;
}

void CAlignTimeDlg::accept() {
    // The choices go to the scene before the dialog closes, so the alignment is done by the time
    // the caller sees the accepted result.
    AlignSelectionTime(m_scene, GetInterval(), GetStyle());
    QDialog::accept();
}
