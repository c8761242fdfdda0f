/*
 * Asks for the next step after a figure is made and carries it out. ShowObjectsWizard checks the
 * two silencing flags, then runs the wizard through the context, whose hook may stand in for
 * exec(). OK ends in the wizard's accept(), which saves the answers and then either selects a tool
 * or opens the preset dialog for the current figure. The profile carries the last choice and the
 * never-ask flag from run to run, the context the other flag for this run. Cancel stores nothing.
 */
#include "app/commands/objects_wizard.h"

#include "app/core/app_context.h"
#include "app/core/app_paths.h"
#include "app/core/window_title.h"
#include "figures/kinds/graph.h"
#include "scene/key_frame_presets.h"
#include "scene/scene_manager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

const QString kSelectKey = QStringLiteral("After Create Wizard/Select");
const QString kNeverAskKey = QStringLiteral("After Create Wizard/Never Ask");

// The tools the choices make current; the key-frame effects open a dialog.
constexpr int32_t kChoiceTools[CObjectsWizardDlg::kChoiceCount] = {
    kToolSelection, kToolSkirl, 0, kToolFormEffectEdit, kToolImageEffectEdit};

// The connections name QDialog::accept, but it is virtual, so OK reaches the override of the
// dialog passed in.
QDialogButtonBox* OkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// The preset id rides along as item data, so the dialog finds and reads entries by id, not by list
// position.
void FillPresets(QComboBox* list, EPresetKind kind) {
    for (const CPresetChoice& choice : GetKeyFramePresetMap().Choices(kind))
        list->addItem(QString::fromStdString(choice.name), choice.id);
}

} // namespace

CObjectsWizardDlg::CObjectsWizardDlg(CSceneManager& scene, CAppContext& context, QWidget* parent)
    : QDialog(parent), m_scene(scene), m_context(context) {
    setWindowTitle(QStringLiteral("Objects Wizard"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Select the Next Action"), this);
    auto* groupLayout = new QVBoxLayout(group);
    const QString texts[kChoiceCount] = {
        QStringLiteral("Modify Duration Time,Position ,Scale or Rotation"),
        QStringLiteral("Modify Color Or Decoration"), QStringLiteral("Add Keyframes Effect"),
        QStringLiteral("Add Form Effect"), QStringLiteral("Add Image Effect")};
    for (int i = 0; i < kChoiceCount; ++i) {
        m_choices[i] = new QRadioButton(texts[i], group);
        groupLayout->addWidget(m_choices[i]);
    }
    layout->addWidget(group);
    m_notNextTime = new QCheckBox(QStringLiteral("Not Ask me Next Time"), this);
    m_neverAsk = new QCheckBox(QStringLiteral("Never Ask me Again"), this);
    layout->addWidget(m_notNextTime);
    layout->addWidget(m_neverAsk);
    layout->addWidget(OkCancel(this));

    // A missing or non-numeric value reads as 0, and a number outside the list, such as 7, falls
    // back to the first button as well, so the dialog opens with a button checked.
    const int choice = QSettings(ProfilePath(), QSettings::IniFormat).value(kSelectKey, 0).toInt();
    m_choices[choice >= 0 && choice < kChoiceCount ? choice : 0]->setChecked(true);
    m_notNextTime->setChecked(m_context.objectsWizardSuppressed);
}

int CObjectsWizardDlg::GetChoice() const {
    for (int i = 0; i < kChoiceCount; ++i) {
        if (m_choices[i]->isChecked())
            return i;
    }
    return 0;
}

void CObjectsWizardDlg::accept() {
    const int choice = GetChoice();
    m_context.objectsWizardSuppressed = m_notNextTime->isChecked();
    QDialog::accept();
    {
        // The inner block destroys the QSettings object, which writes its changes out before a
        // tool is selected or the next dialog starts its own event loop.
        QSettings profile(ProfilePath(), QSettings::IniFormat);
        profile.setValue(kSelectKey, choice);
        profile.setValue(kNeverAskKey, m_neverAsk->isChecked() ? 1 : 0);
    }
    // Key-frame effects is choice 2, whose table entry is only a placeholder 0 and must not reach
    // SelectToolById.
    if (choice != int(NextAction::KeyFrameEffects)) {
        m_scene.GetToolManager().SelectToolById(kChoiceTools[choice]);
        return;
    }
    if (!m_scene.GetCurrentObject())
        return;
    // QDialog::accept() has already hidden the wizard, so the second dialog takes the wizard's
    // parent as its own.
    CKeyFramePresetChoiceDlg presets(m_scene, parentWidget());
    m_context.RunModal(presets);
}

CKeyFramePresetChoiceDlg::CKeyFramePresetChoiceDlg(CSceneManager& scene, QWidget* parent)
    : QDialog(parent), m_scene(scene), m_in(new QComboBox(this)), m_out(new QComboBox(this)) {
    setWindowTitle(QStringLiteral("Predefined KeyFrames Effect Setup"));
    FillPresets(m_in, EPresetKind::In);
    FillPresets(m_out, EPresetKind::Out);
    const CKeyFramePresetSetup defaults;
    // findData gives -1 for an id that is not in the list, which leaves the box with nothing
    // selected.
    m_in->setCurrentIndex(m_in->findData(defaults.inPreset));
    m_out->setCurrentIndex(m_out->findData(defaults.outPreset));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("In Effect"), m_in);
    form->addRow(QStringLiteral("Out Effect"), m_out);
    layout->addLayout(form);
    layout->addWidget(OkCancel(this));
    KeepTitleWhole(*this);
}

void CKeyFramePresetChoiceDlg::accept() {
    QDialog::accept();
    // The figure is looked up again on OK; with none current the dialog just closes.
    CGraph* figure = m_scene.GetCurrentObject();
    if (!figure)
        return;
    CKeyFramePresetSetup setup;
    setup.inPreset = m_in->currentData().toInt();
    setup.outPreset = m_out->currentData().toInt();
    ApplyKeyFramePresets(m_scene, *figure, figure->GetStartFrame(), setup);
}

void ShowObjectsWizard(CSceneManager& scene, CAppContext& context, QWidget* parent) {
    // A profile without the key reads as -1 and, like 0, lets the wizard ask; the 1 that accept()
    // stores for a ticked box silences it.
    const int neverAsk =
        QSettings(ProfilePath(), QSettings::IniFormat).value(kNeverAskKey, -1).toInt();
    if ((neverAsk != -1 && neverAsk != 0) || context.objectsWizardSuppressed)
        return;
    CObjectsWizardDlg wizard(scene, context, parent);
    context.RunModal(wizard);
}
