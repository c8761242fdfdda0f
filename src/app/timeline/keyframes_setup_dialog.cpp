/*
 * Loads the remembered times from the system settings into spin boxes and writes them back when
 * the user confirms. GetSetup reads the boxes as they stand and accept() stores its result, so
 * Cancel leaves the settings untouched. In the stay-only form the in and out boxes are not created
 * and their pointers stay null.
 */
#include "app/timeline/keyframes_setup_dialog.h"

#include "app/core/window_title.h"
#include "scene/scene_manager.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

CKeyframesSetupDlg::CKeyframesSetupDlg(CSceneManager& scene, bool stayOnly, QWidget* parent)
    : QDialog(parent), m_scene(scene), m_stayOnly(stayOnly) {
    setWindowTitle(QStringLiteral("Keyframes Setup"));
    const CKeyFramesSetup setup = CKeyFramesSetup::Load(scene.GetSystemSettings(), stayOnly);
    auto* form = new QFormLayout(this);
    auto edit = [this](int value) {
        auto* box = new QSpinBox(this);
        // The range must come before the value: a new QSpinBox ends at 99 and would cut a stored
        // 250 down to that.
        box->setRange(0, kKeyFrameTimeMax);
        box->setValue(value);
        return box;
    };
    m_stay = edit(setup.stay);
    if (stayOnly) {
        form->addRow(QStringLiteral("Stay Time "), m_stay);
    } else {
        m_in = edit(setup.in);
        m_out = edit(setup.out);
        form->addRow(QStringLiteral("In Time"), m_in);
        form->addRow(QStringLiteral("Stay Time"), m_stay);
        form->addRow(QStringLiteral("Out Time"), m_out);
    }
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    // accept is virtual, so this connection runs the override below, which stores the times before
    // closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    KeepTitleWhole(*this);
}

CKeyFramesSetup CKeyframesSetupDlg::GetSetup() const {
    CKeyFramesSetup setup;
    setup.stayOnly = m_stayOnly;
    setup.stay = m_stay->value();
    // The stay-only form has no such boxes and reports 0 for both times.
    setup.in = m_in ? m_in->value() : 0;
    setup.out = m_out ? m_out->value() : 0;
    return setup;
}

void CKeyframesSetupDlg::accept() {
    GetSetup().Store(m_scene.GetSystemSettings());
    QDialog::accept();
}
