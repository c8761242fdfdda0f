/*
 * Asks for a number of in-between figures and passes it to CreateTweenObjects on OK. The work is
 * done in accept(), before the dialog closes, and a refusal is reported to the user from there.
 */
#include "app/commands/tween_dialog.h"

#include "app/core/window_title.h"
#include "foundation/io/report.h"
#include "scene/tween.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

CTweenDlg::CTweenDlg(CSceneManager& scene, QWidget* parent) : QDialog(parent), m_scene(scene) {
    setWindowTitle(QStringLiteral("Tween Selected Objects"));
    auto* form = new QFormLayout(this);
    m_count = new QSpinBox(this);
    // The range is set before the value, since a spin box forces its value into the current range.
    m_count->setRange(kMinCount, kMaxCount);
    m_count->setValue(5);
    form->addRow(QStringLiteral("Insert Frame counts"), m_count);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    KeepTitleWhole(*this);
}

void CTweenDlg::accept() {
    // Whatever the result, control falls through to QDialog::accept(), so a refused tween closes
    // the dialog too.
    switch (CreateTweenObjects(m_scene, m_count->value())) {
    case TweenResult::NeedTwoFigures:
        ReportMessage("Please select two objects!", ReportKind::Information);
        break;
    case TweenResult::SameStartFrame:
        ReportMessage("The two objects is at the same frame, and can not be tweened!",
                      ReportKind::Information);
        break;
    case TweenResult::Created:
        break;
    }
    QDialog::accept();
}
