/*
 * Edits a private copy of the project settings; the project itself changes only in
 * ApplyProjectSetup. The caller constructs the dialog, fills it with SetSetup and takes GetSetup
 * after OK. The edits report through one Command handler, and the methods it calls share a
 * pattern: UpdateData(true) reads the controls into m_setup, dependent values are adjusted there,
 * and UpdateData(false) shows the result. The frame rate reaches beyond the copy, since
 * CTimeEditCtrl keeps it as shared state: it changes while the dialog is in use and the destructor
 * restores it.
 */
#include "app/dialogs/project_setup_dlg.h"

#include "app/core/dialog_buttons.h"
#include "app/dialogs/size_presets.h"
#include "scene/scene_manager.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/time_edit.h"
#include "ui/value_edit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr uint32_t kEditStyle = kValueEditArrows | kValueEditSpin | kValueEditBorder;

CValueEditCtrl* SizeEdit(QWidget* parent, int id, int maximum) {
    auto* edit = new CValueEditCtrl(parent, id, kEditStyle);
    edit->SetRange(CProjectSetupDlg::kMinSide, maximum);
    edit->SetFormat(3, 0);
    return edit;
}

// Drops the fraction, so 133.3 becomes 133. The clamp comes first because converting a double
// outside the range of int is undefined behaviour.
int Truncated(double value) {
    return int(std::clamp(value, -2.0e9, 2.0e9));
}

} // namespace

CProjectSetupDlg::CProjectSetupDlg(CSceneManager& scene, std::vector<QSize>& presets,
                                   QWidget* parent)
    : QDialog(parent), m_scene(scene), m_presets(presets),
      m_savedRate(CTimeEditCtrl::GetFrameRate()) {
    setWindowTitle(QStringLiteral("Project Setup"));
    // The copy holds defaults until SetSetup runs, and the controls are not loaded from it before
    // then.
    ProjectSettingsDefaults(m_setup);
    if (m_presets.empty())
        m_presets = DefaultSizePresets();

    auto* layout = new QVBoxLayout(this);
    auto* sceneGroup = new QGroupBox(QStringLiteral("Scene Size"), this);
    auto* sceneForm = new QFormLayout(sceneGroup);
    m_sizes = new QComboBox(sceneGroup);
    m_sizes->setObjectName(QStringLiteral("SizePresets"));
    // The combo's entries stand in the order of m_presets, because OnSizePreset uses the combo
    // index as an index into the vector. Whoever adds to one must add to the other, as
    // SelectSceneSize does.
    for (const QSize& size : m_presets)
        m_sizes->addItem(SizePresetText(size.width(), size.height()));
    sceneForm->addRow(QStringLiteral("Size"), m_sizes);
    // The canvas may be any size a frame can have: the canvas window
    // scrolls and zooms, the output renders off screen.
    sceneForm->addRow(QStringLiteral("Width"), SizeEdit(sceneGroup, kSceneWidthId, kMaxFrameSide));
    sceneForm->addRow(QStringLiteral("Height"),
                      SizeEdit(sceneGroup, kSceneHeightId, kMaxFrameSide));
    layout->addWidget(sceneGroup);

    auto* outputGroup = new QGroupBox(QStringLiteral("Output Image Size"), this);
    auto* outputForm = new QFormLayout(outputGroup);
    outputForm->addRow(QStringLiteral("Width"),
                       SizeEdit(outputGroup, kOutputWidthId, kMaxFrameSide));
    outputForm->addRow(QStringLiteral("Height"),
                       SizeEdit(outputGroup, kOutputHeightId, kMaxFrameSide));
    m_scale = new QLineEdit(outputGroup);
    m_scale->setReadOnly(true);
    m_scale->setObjectName(QStringLiteral("Scale"));
    outputForm->addRow(m_scale);
    layout->addWidget(outputGroup);

    auto* options = new QGridLayout;
    options->addWidget(new QLabel(QStringLiteral("Transparent Fill color "), this), 0, 0);
    options->addWidget(new CColorIconCtrl(this, kFillColourId, 0), 0, 1);
    auto* qualityGroup = new QGroupBox(QStringLiteral("Quality"), this);
    auto* qualityLayout = new QHBoxLayout(qualityGroup);
    auto* quality = new QButtonGroup(this);
    const std::pair<int, const char*> levels[] = {
        {kQualityLowId, "Low"}, {kQualityMiddleId, "Middle"}, {kQualityHighId, "High"}};
    for (int level = 0; level < 3; ++level) {
        auto* button = new QRadioButton(QString::fromLatin1(levels[level].second), qualityGroup);
        button->setObjectName(QStringLiteral("Quality%1").arg(levels[level].first));
        // The button's id in the group is the level 0 to 2, the value stored in the settings, and
        // not the control id used in its object name.
        quality->addButton(button, level);
        qualityLayout->addWidget(button);
    }
    // The signal comes from clicks and not from setChecked, so loading the controls does not pass
    // through here.
    connect(quality, &QButtonGroup::idClicked, this, [this](int level) { m_quality = level; });
    options->addWidget(qualityGroup, 1, 0, 1, 2);
    auto* antiAlias = new QCheckBox(QStringLiteral("Anti-Alias"), this);
    antiAlias->setObjectName(QStringLiteral("AntiAlias"));
    connect(antiAlias, &QCheckBox::toggled, this, [this](bool on) { m_antiAlias = on; });
    options->addWidget(antiAlias, 2, 0, 1, 2);
    options->addWidget(new QLabel(QStringLiteral("Frames/Second"), this), 3, 0);
    auto* rate = new CValueEditCtrl(this, kFrameRateId, kEditStyle);
    rate->SetRange(1, kMaxFrameRateShown);
    rate->SetFormat(2, 0);
    options->addWidget(rate, 3, 1);
    options->addWidget(new QLabel(QStringLiteral("Project Time Length"), this), 4, 0);
    auto* length = new CTimeEditCtrl(this, kLengthId, 0);
    options->addWidget(length, 4, 1);
    layout->addLayout(options);
    layout->addWidget(MakeOkCancelButtons(*this));

    // This has to follow the creation of the controls, since findChildren returns only those that
    // exist now. The search is recursive and so reaches the edits inside the group boxes.
    for (auto* control : findChildren<CCustomControl*>()) {
        connect(control, &CCustomControl::Command, this, [this](int id, int code) {
            // UpdateData sets the flag while it moves values, so a notification raised by the
            // exchange itself does not start another one.
            if (m_loading)
                return;
            if (code == kTimeNotifyComplete && id == kLengthId) {
                // Saving clamps the length to 1 to kMaxLength frames, and the reload shows the
                // clamped value in the edit.
                UpdateData(true);
                UpdateData(false);
                return;
            }
            if (code != kNotifyChangeComplete)
                return;
            switch (id) {
            case kSceneWidthId:
            case kSceneHeightId:
                OnSceneSizeChange();
                break;
            case kFrameRateId:
                OnFrameRateChange();
                break;
            case kOutputWidthId:
                OnOutputWidthChange();
                break;
            case kOutputHeightId:
                OnOutputHeightChange();
                break;
            default:
                break;
            }
        });
    }
    // The signal is sent for a choice by the user and not for setCurrentIndex, so the selection
    // made by SelectSceneSize does not overwrite the output size.
    connect(m_sizes, &QComboBox::activated, this, &CProjectSetupDlg::OnSizePreset);
}

CProjectSetupDlg::~CProjectSetupDlg() {
    // Every time edit of the program shares the rate: the other edits go
    // on at the one they had.
    CTimeEditCtrl::SetFrameRate(m_savedRate);
}

void CProjectSetupDlg::SetSetup(const CProjectSettings& setup) {
    m_setup = setup;
    // DoDataExchange looks up the radio button by this number and uses it unchecked, so a value
    // outside 0 to 2 must not get through.
    m_quality = std::clamp(int(m_setup[ProjectWord::Quality]), 0, 2);
    m_antiAlias = m_setup[ProjectWord::AntiAlias] != 0;
    m_fillColour = uint32_t(m_setup[ProjectWord::FillColor]);
    // The shared rate is set before the range and the length are loaded, because both depend on
    // it. A rate below 1 is raised to 1, which also keeps the division below from dividing by
    // zero.
    CTimeEditCtrl::SetFrameRate(std::max(1, int(m_setup[ProjectWord::FrameRate])));
    auto* length = findChild<CTimeEditCtrl*>();
    // A project has at least one frame.
    length->SetRange(kMaxLength / CTimeEditCtrl::GetFrameRate(), 0);
    // While a background movie with its sound sets the length, it is not
    // the user's to change.
    const bool movieSetsLength = m_scene.GetMovieTrack().IsOpen() &&
                                 m_scene.GetMovieTrack().HasSound() &&
                                 m_setup[ProjectWord::MovieAudioRemoved] == 0;
    length->setEnabled(!movieSetsLength);
    UpdateData(false);
    // The scale the project renders at now, not the copy's.
    SetScale(m_scene.GetOutputScale());
    SelectSceneSize();
}

void CProjectSetupDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (parentWidget()) {
        const QRect frame = parentWidget()->window()->frameGeometry();
        // The parent's centre less half the dialog's own size gives the top left corner: a centre
        // of (960, 540) and a 400 x 500 dialog, whose own centre is (199, 249), give (761, 291).
        move(frame.center() - rect().center());
    }
}

QString CProjectSetupDlg::ScaleText() const {
    return m_scale->text();
}

void CProjectSetupDlg::UpdateData(bool save) {
    m_loading = true;
    CDataExchange dx(this, save);
    DoDataExchange(dx);
    m_loading = false;
}

// Runs in both directions, with the direction carried by the exchange object. Quality and
// anti-aliasing have no exchange call of their own: their signal handlers keep the members
// current, and saving only copies these into the settings.
void CProjectSetupDlg::DoDataExchange(CDataExchange& dx) {
    DDX_EditCtrlInt(dx, kSceneWidthId, m_setup[ProjectWord::CanvasWidth]);
    DDX_EditCtrlInt(dx, kSceneHeightId, m_setup[ProjectWord::CanvasHeight]);
    DDX_EditCtrlInt(dx, kOutputWidthId, m_setup[ProjectWord::OutputWidth]);
    DDX_EditCtrlInt(dx, kOutputHeightId, m_setup[ProjectWord::OutputHeight]);
    DDX_EditCtrlInt(dx, kFrameRateId, m_setup[ProjectWord::FrameRate]);
    DDX_ColorIconCtrlColor(dx, kFillColourId, m_fillColour);
    if (dx.IsSaving()) {
        // Read into a local so that the clamp is applied before the value reaches the settings.
        int frames = m_setup[ProjectWord::FrameCount];
        DDX_TimeEdit(dx, kLengthId, frames);
        m_setup[ProjectWord::FrameCount] = std::clamp(frames, 1, kMaxLength);
        m_setup[ProjectWord::FillColor] = int32_t(m_fillColour);
        m_setup[ProjectWord::Quality] = m_quality;
        m_setup[ProjectWord::AntiAlias] = m_antiAlias ? 1 : 0;
        return;
    }
    DDX_TimeEdit(dx, kLengthId, m_setup[ProjectWord::FrameCount]);
    findChild<QButtonGroup*>()->button(m_quality)->setChecked(true);
    findChild<QCheckBox*>(QStringLiteral("AntiAlias"))->setChecked(m_antiAlias);
}

void CProjectSetupDlg::SetScale(double scale) {
    m_scale->setText(QString::asprintf("Scale(%4.3f)", scale));
}

void CProjectSetupDlg::RaiseSceneSize() {
    m_setup[ProjectWord::CanvasWidth] = std::max(int(m_setup[ProjectWord::CanvasWidth]), kMinSide);
    m_setup[ProjectWord::CanvasHeight] =
        std::max(int(m_setup[ProjectWord::CanvasHeight]), kMinSide);
}

// Callers that take the size from the edits run RaiseSceneSize first, so a side below kMinSide
// does not become a preset.
void CProjectSetupDlg::SelectSceneSize() {
    const int width = m_setup[ProjectWord::CanvasWidth];
    const int height = m_setup[ProjectWord::CanvasHeight];
    int index = FindSizePreset(m_presets, width, height);
    if (index < 0) {
        m_presets.emplace_back(width, height);
        m_sizes->addItem(SizePresetText(width, height));
        index = int(m_presets.size()) - 1;
    }
    m_sizes->setCurrentIndex(index);
}

// A new canvas resets the output to the same size, discarding an output size typed earlier, which
// is why the scale returns to 1.
void CProjectSetupDlg::OnSceneSizeChange() {
    UpdateData(true);
    RaiseSceneSize();
    SelectSceneSize();
    m_setup[ProjectWord::OutputWidth] = m_setup[ProjectWord::CanvasWidth];
    m_setup[ProjectWord::OutputHeight] = m_setup[ProjectWord::CanvasHeight];
    SetScale(1.0);
    UpdateData(false);
}

void CProjectSetupDlg::OnSizePreset(int index) {
    // Saves the other controls first; otherwise the reload at the end would replace their current
    // values with older ones from the copy.
    UpdateData(true);
    if (index < 0 || index >= int(m_presets.size()))
        return;
    const QSize size = m_presets[size_t(index)];
    m_setup[ProjectWord::CanvasWidth] = m_setup[ProjectWord::OutputWidth] = size.width();
    m_setup[ProjectWord::CanvasHeight] = m_setup[ProjectWord::OutputHeight] = size.height();
    SetScale(1.0);
    UpdateData(false);
}

void CProjectSetupDlg::OnFrameRateChange() {
    // The length stays the same number of frames; it reads in the new rate.
    UpdateData(true);
    RaiseSceneSize();
    // The length was read above under the old rate and is written back under the new one: 100
    // frames show as four seconds at 25 and as two at 50.
    CTimeEditCtrl::SetFrameRate(m_setup[ProjectWord::FrameRate]);
    findChild<CTimeEditCtrl*>()->SetRange(kMaxLength / CTimeEditCtrl::GetFrameRate(), 0);
    UpdateData(false);
}

// The output edits keep the canvas's aspect: the canvas as this dialog
// sets it, so that a canvas changed here and an output size typed after it
// agree.
void CProjectSetupDlg::OnOutputWidthChange() {
    UpdateData(true);
    const double a = m_setup[ProjectWord::CanvasWidth];
    const double b = m_setup[ProjectWord::CanvasHeight];
    int32_t& width = m_setup[ProjectWord::OutputWidth];
    int32_t& height = m_setup[ProjectWord::OutputHeight];
    height = Truncated(width / a * b);
    if (height > kMaxFrameSide) {
        height = kMaxFrameSide;
        width = Truncated(double(kMaxFrameSide) / b * a);
    }
    // On a very flat canvas the minimum side wins over the aspect: for 1000 x 10 and a width of
    // 100 the height comes to 1 and is raised to 4, while the scale stays 0.1.
    height = std::max(height, kMinSide);
    SetScale(width / a);
    UpdateData(false);
}

// The mirror of OnOutputWidthChange, though the scale still comes from the width after truncation:
// on a 640 x 480 canvas a height of 100 gives a width of 133, and the text reads 0.208 from 133 /
// 640.
void CProjectSetupDlg::OnOutputHeightChange() {
    UpdateData(true);
    const double a = m_setup[ProjectWord::CanvasWidth];
    const double b = m_setup[ProjectWord::CanvasHeight];
    int32_t& width = m_setup[ProjectWord::OutputWidth];
    width = Truncated(m_setup[ProjectWord::OutputHeight] / b * a);
    if (width > kMaxFrameSide) {
        width = kMaxFrameSide;
        m_setup[ProjectWord::OutputHeight] = Truncated(double(kMaxFrameSide) / a * b);
    }
    width = std::max(width, kMinSide);
    SetScale(width / a);
    UpdateData(false);
}

// Reads the controls once more, so a value that no change notification has reported yet still
// reaches the copy.
void CProjectSetupDlg::accept() {
    UpdateData(true);
    RaiseSceneSize();
    QDialog::accept();
}

// The settings are checked before anything is written, so a refusal leaves the project as it was.
// The reason text is dropped; the caller learns only that it failed.
bool ApplyProjectSetup(CSceneManager& scene, const CProjectSettings& setup) {
    if (std::string why; !CheckProjectSettings(setup, why))
        return false;
    scene.GetProjectSettings() = setup;
    // Follows the assignment because the frame has to be set again under the new length, and
    // precedes the notifications so that observers find the frame already settled.
    scene.SetCurrentFrame(scene.GetCurrentFrame(), true);
    scene.SetModified(1);
    scene.NotifyObservers(kHintAll);
    scene.NotifyObservers(kHintSetup);
    return true;
}
