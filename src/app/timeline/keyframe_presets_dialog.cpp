/*
 * Edits the setup member through two preset lists and three time edits. A list writes its preset
 * id into setup as soon as the choice changes, while the spans are read from the edits only in
 * accept, through UpdateData. ApplyToObject then hands setup to ApplyKeyFramePresets.
 */
#include "app/timeline/keyframe_presets_dialog.h"

#include "app/core/window_title.h"
#include "scene/scene_manager.h"
#include "ui/time_edit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>

namespace {

// The presets of a kind, highest id first, each item holding its id; the
// item of the id is selected when the list has it.
QComboBox* PresetCombo(QWidget* parent, EPresetKind kind, int selected) {
    auto* combo = new QComboBox(parent);
    for (const CPresetChoice& choice : GetKeyFramePresetMap().Choices(kind)) {
        combo->addItem(QString::fromStdString(choice.name), choice.id);
        if (choice.id == selected)
            combo->setCurrentIndex(combo->count() - 1);
    }
    return combo;
}

} // namespace

CKeyFrameEffectSetupDlg::CKeyFrameEffectSetupDlg(CSceneManager& scene, QWidget* parent)
    : QDialog(parent), m_scene(scene) {
    setWindowTitle(QStringLiteral("Predefined KeyFrames Effect Setup"));
    auto* form = new QFormLayout(this);
    m_out = PresetCombo(this, EPresetKind::Out, setup.outPreset);
    m_in = PresetCombo(this, EPresetKind::In, setup.inPreset);
    // Connected only after the lists are filled: adding the first item to an empty combo box
    // changes its current index, which would overwrite the preset id. An index below 0, no
    // selection, is stored as -1.
    const auto store = [](QComboBox* combo, int& id) {
        connect(combo, &QComboBox::currentIndexChanged, combo,
                [combo, &id](int index) { id = index < 0 ? -1 : combo->itemData(index).toInt(); });
    };
    store(m_in, setup.inPreset);
    store(m_out, setup.outPreset);

    const int rate = scene.GetProjectSettings()[ProjectWord::FrameRate];
    // The rate is set on the class, not on one edit, and must be in place before timeEdit divides
    // by it. A rate of 0 or less is not passed on.
    if (rate > 0)
        CTimeEditCtrl::SetFrameRate(rate);
    const auto timeEdit = [this](int id) {
        auto* edit = new CTimeEditCtrl(this, id, 0);
        edit->setMinimumSize(120, 22);
        // Turns the limit from frames into seconds: at 25 frames a second, 102400 frames are 4096
        // seconds. The cast keeps the fraction at rates such as 30.
        edit->SetRange(double(kMaxSpan) / CTimeEditCtrl::GetFrameRate(), 0);
        return edit;
    };
    form->addRow(QStringLiteral("In Effect"), m_in);
    form->addRow(QStringLiteral("Out Effect"), m_out);
    form->addRow(QStringLiteral("In Time"), timeEdit(kInTime));
    form->addRow(QStringLiteral("Stay Time"), timeEdit(kStayTime));
    form->addRow(QStringLiteral("Out Time"), timeEdit(kOutTime));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    // Fills the edits from setup by their ids, so it runs once all three exist.
    UpdateData(false);
    KeepTitleWhole(*this);
}

void CKeyFrameEffectSetupDlg::UpdateData(bool save) {
    CDataExchange dx(this, save);
    DDX_TimeEdit(dx, kInTime, setup.inSpan);
    DDX_TimeEdit(dx, kStayTime, setup.staySpan);
    DDX_TimeEdit(dx, kOutTime, setup.outSpan);
}

void CKeyFrameEffectSetupDlg::accept() {
    UpdateData(true);
    QDialog::accept();
}

void CKeyFrameEffectSetupDlg::ApplyToObject(CGraph& figure, int start) {
    ApplyKeyFramePresets(m_scene, figure, start, setup);
}
