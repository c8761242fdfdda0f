/*
 * Edits the wave, lens, trail and path form effects from panel pages. Slider values pass straight
 * between the controls and the bound effect in DoDataExchange. The lens and path pages also keep
 * members of their own (mode, editMode, closed, fullFill) between their buttons and the effect,
 * and these must be refreshed from the effect before the buttons show them. Deleting lenses or
 * path nodes bypasses the exchange and changes the effect directly between BeginChange and
 * EndChange.
 */
#include "app/panels/form_effect_pages.h"

#include "effects/core/effect_ids.h"
#include "effects/illusion_effect.h"
#include "effects/lens_form.h"
#include "effects/path_form.h"
#include "effects/sfx/flag.h"
#include "effects/sfx/water_effects.h"
#include "ui/picture_button.h"
#include "ui/slider_bar.h"
#include "ui/tool_button_strip.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>

namespace {

template <class T> T* BoundForm(const CEffectParamDlg& page) {
    return dynamic_cast<T*>(page.GetFormEffect());
}

// What the wave page edits, on a water effect or on "Flag".
struct CWaveFields {
    // These are references into the bound effect, so the struct is a view for the length of one
    // call; kept longer, it would dangle once the effect is gone.
    CWaveParams& wave;
    int32_t& lightOn;
    EffectLights& lights;
    bool lightControls;
    CWaveSliderRanges ranges;
};

// The water effects hold their wave in a member of the effect, Flag in its key; the rest of the
// page need not know the difference. hideLightControls is turned round here: 0 gives lightControls
// true. The result is empty when neither is bound.
std::optional<CWaveFields> WaveFieldsOf(const CEffectParamDlg& page) {
    if (auto* water = BoundForm<CWaterWobbleEffect>(page))
        return CWaveFields{water->wave.wave, water->lightOn, water->lights,
                           water->hideLightControls == 0, water->GetSliderRanges()};
    if (auto* flag = BoundForm<CFlagEffect>(page))
        return CWaveFields{flag->Key().wave, flag->lightOn, flag->lights, true,
                           flag->GetSliderRanges()};
    return std::nullopt;
}

} // namespace

// --- Water effects -----------------------------------------------------------------

CWaterEffectPage::CWaterEffectPage(QWidget* parent) : CLitEffectPage(kTemplateId, parent) {
    // Each slider is one step when it is let go.
    m_sliders[0] = AddSlider(kStrengthId, QStringLiteral("Strength|1/10 Pixel"), 0, 200,
                             EProtocol::OnComplete);
    // The index order is strength, frequency, velocity, progress. Refresh sets ranges by index,
    // while the exchange goes by id.
    m_sliders[1] =
        AddSlider(kFrequencyId, QStringLiteral("Frequency|X 0.1"), 20, 100, EProtocol::OnComplete);
    m_sliders[2] = AddSlider(kVelocityId, QStringLiteral("Velocity|1/10 Pixel"), 10, 1000,
                             EProtocol::OnComplete);
    m_sliders[3] =
        AddSlider(kProgressId, QStringLiteral("Progress"), 0, 800, EProtocol::OnComplete);
    m_lightCheck = AddCheck(QStringLiteral("Enable Light"));
    m_modifyLight = new QPushButton(QStringLiteral("Modify Light"), this);
    Layout()->addWidget(m_modifyLight);
    Layout()->addStretch(1);
    connect(m_modifyLight, &QPushButton::clicked, this, [this] { OnModifyLight(); });
}

CSliderCtrlEdit* CWaterEffectPage::Slider(int id) const {
    for (CSliderCtrlEdit* slider : m_sliders)
        if (slider->ControlId() == id)
            return slider;
    return nullptr;
}

// The ranges are set before the values are loaded, so that a value meets its own effect's range
// and not the one left by the effect shown before. Progress keeps its 0 to 800.
void CWaterEffectPage::Refresh() {
    if (const std::optional<CWaveFields> bound = WaveFieldsOf(*this)) {
        const CWaveSliderRanges& r = bound->ranges;
        m_sliders[0]->SetRange(r.strength[0], r.strength[1]);
        m_sliders[1]->SetRange(r.frequency[0], r.frequency[1]);
        m_sliders[2]->SetRange(r.velocity[0], r.velocity[1]);
    }
    UpdateData(false);
}

void CWaterEffectPage::DoDataExchange(CDataExchange& dx) {
    const std::optional<CWaveFields> bound = WaveFieldsOf(*this);
    if (!bound)
        return;
    m_lightCheck->setVisible(bound->lightControls);
    m_modifyLight->setVisible(bound->lightControls);
    // The switch is an integer, not a bool: any nonzero value loads as checked and is saved as 1,
    // so a stored 5 becomes 1.
    if (dx.IsSaving())
        bound->lightOn = m_lightCheck->isChecked() ? 1 : 0;
    else
        m_lightCheck->setChecked(bound->lightOn != 0);
    // bound is const, but its reference members still refer to changeable objects, so the exchange
    // can write to the effect.
    CWaveParams& wave = bound->wave;
    DDX_SliderCtrlEdit(dx, kStrengthId, wave.strength);
    DDX_SliderCtrlEdit(dx, kFrequencyId, wave.frequency);
    DDX_SliderCtrlEdit(dx, kVelocityId, wave.velocity);
    DDX_SliderCtrlEdit(dx, kProgressId, wave.progress);
}

EffectLights* CWaterEffectPage::BoundLights() const {
    const std::optional<CWaveFields> bound = WaveFieldsOf(*this);
    // This is the address of the effect's lights, not of the local struct, so it stays valid after
    // bound goes out of scope.
    return bound ? &bound->lights : nullptr;
}

// --- Lens Form ---------------------------------------------------------------------

CLensFormPage::CLensFormPage(QWidget* parent) : CTransitionPage(kTemplateId, parent) {
    auto* group = new QGroupBox(QStringLiteral("Create Lens Options"), this);
    auto* groupLayout = new QVBoxLayout(group);
    m_enlarge = new QRadioButton(
        QStringLiteral("Drag rectangle on the selected object to create enlarge lens"), group);
    m_shrink = new QRadioButton(
        QStringLiteral("Drag rectangle on the selected object to create shrink lens"), group);
    for (QRadioButton* radio : {m_enlarge, m_shrink}) {
        radio->setObjectName(radio == m_enlarge ? QStringLiteral("1091") : QStringLiteral("1094"));
        groupLayout->addWidget(radio);
        // clicked comes from the user's click and not from setChecked, so loading the page starts
        // no change.
        connect(radio, &QRadioButton::clicked, this, [this] { ChangeInOneStep(); });
    }
    // Checking one button clears the other, which lets the save read m_shrink alone.
    auto* buttons = new QButtonGroup(this);
    buttons->addButton(m_enlarge, 0);
    buttons->addButton(m_shrink, 1);
    Layout()->addWidget(group);
    m_deleteSelected = new QPushButton(QStringLiteral("Delete Selected Lens"), this);
    m_deleteAll = new QPushButton(QStringLiteral("Delete All Lenses"), this);
    Layout()->addWidget(m_deleteSelected);
    Layout()->addWidget(m_deleteAll);
    Layout()->addStretch(1);
    connect(m_deleteSelected, &QPushButton::clicked, this, [this] { ChangeLenses(false); });
    connect(m_deleteAll, &QPushButton::clicked, this, [this] { ChangeLenses(true); });
}

void CLensFormPage::Refresh() {
    // The load in DoDataExchange shows only the member, so it is fetched from the effect first.
    // Without a lens effect the last mode stays on show.
    if (auto* effect = BoundForm<CLensFormEffect>(*this))
        mode = effect->GetSelectedMode();
    UpdateData(false);
}

void CLensFormPage::DoDataExchange(CDataExchange& dx) {
    if (dx.IsSaving()) {
        // Without a checked shrink button the mode is enlarge, just as the load shows a mode other
        // than kLensShrink as enlarge.
        mode = m_shrink->isChecked() ? kLensShrink : kLensEnlarge;
        if (auto* effect = BoundForm<CLensFormEffect>(*this))
            effect->SetSelectedMode(mode);
        return;
    }
    m_enlarge->setChecked(mode != kLensShrink);
    m_shrink->setChecked(mode == kLensShrink);
}

void CLensFormPage::ChangeLenses(bool all) {
    auto* effect = BoundForm<CLensFormEffect>(*this);
    if (!effect)
        return;
    // The deletion and the notification both fall within this one change. A directly connected
    // slot runs during emit, so the lenses are already gone and the effect is marked when the
    // track is rebuilt.
    BeginChange();
    if (all)
        effect->DeleteAll();
    else
        effect->DeleteSelected();
    effect->SetModified(1);
    // The keys held the deleted lenses: the panel rebuilds the track.
    emit EffectNotify(kNotifyStructureChanged);
    EndChange();
}

// --- Illusion ------------------------------------------------------------------------

CIllusionPage::CIllusionPage(QWidget* parent) : CTransitionPage(kTemplateId, parent) {
    AddSlider(1148, QStringLiteral("Alpha|%"), 1, 100, EProtocol::Standard);
    AddSlider(1147, QStringLiteral("Length"), 1, 512, EProtocol::Standard);
    auto* text = new QLabel(
        QStringLiteral("The direction of the tail is decided by the motion path."), this);
    text->setWordWrap(true);
    Layout()->addWidget(text);
    Layout()->addStretch(1);
}

void CIllusionPage::DoDataExchange(CDataExchange& dx) {
    if (auto* effect = BoundForm<CIllusionEffect>(*this)) {
        DDX_SliderCtrlEdit(dx, 1148, effect->trailAlpha);
        // The length lives in the key's general value field, so it can differ between frames; the
        // alpha belongs to the effect and does not.
        DDX_SliderCtrlEdit(dx, 1147, effect->Key().value);
    }
}

// --- PathForm ------------------------------------------------------------------------

CPathFormPage::CPathFormPage(QWidget* parent)
    : CTransitionPage(kTemplateId, parent), m_strip(new CToolButtonStrip(this)) {
    AddSlider(kPositionId, QStringLiteral("Position|%"), 0, 100, EProtocol::Standard);
    using B = ToolButtonBehaviour;
    m_strip->setObjectName(QStringLiteral("1342"));
    m_strip->SetValueBase(1);
    // The items carry the addresses of editMode, closed and fullFill, so the strip works on the
    // page's own members. The three exclusive tools point at the same editMode; Delete has no
    // state to keep and carries null.
    m_strip->SetItems(
        {
            {QStringLiteral("pen_Modify"), kModifyCommand,
             QStringLiteral("Modify Points or Curve Segment Tool"), B::Exclusive, &editMode},
            {QStringLiteral("pen_Add"), kInsertCommand,
             QStringLiteral("Insert Point or Modify Continuity Tool"), B::Exclusive, &editMode},
            {QStringLiteral("pen_Total"), kTotalCommand, QStringLiteral("Total Modify Tool"),
             B::Exclusive, &editMode},
            {QStringLiteral("pen_Delete"), kDeleteCommand,
             QStringLiteral("Delete Selected Control Points"), B::Push, nullptr},
            {QStringLiteral("pen_Close"), kCloseCommand, QStringLiteral("Close Curve"), B::Toggle,
             &closed},
            {QStringLiteral("Pen_FullPath"), kFullFillCommand, QStringLiteral("Full Fill Path"),
             B::Toggle, &fullFill},
        },
        34, 6);
    Layout()->addWidget(m_strip);
    Layout()->addStretch(1);
    connect(m_strip, &CToolButtonStrip::command, this, [this](int id) { OnCommand(id); });
}

CBmpBtn* CPathFormPage::CommandButton(int command) const {
    for (int i = 0; i < m_strip->Count(); ++i)
        if (m_strip->Button(i)->Id() == command)
            return m_strip->Button(i);
    return nullptr;
}

void CPathFormPage::Refresh() {
    UpdateData(false);
}

void CPathFormPage::DoDataExchange(CDataExchange& dx) {
    auto* effect = BoundForm<CPathFormEffect>(*this);
    if (!effect)
        return;
    DDX_SliderCtrlEdit(dx, kPositionId, effect->Key().position);
    if (dx.IsSaving()) {
        effect->editMode = editMode;
        effect->closed = closed;
        effect->fullFill = fullFill;
    } else {
        editMode = effect->editMode;
        closed = effect->closed;
        fullFill = effect->fullFill;
        // The members were just changed from outside the strip, so its buttons have to be told to
        // follow them.
        m_strip->UpdateButtons();
    }
    // Runs after loading and saving alike, because whether nodes can be deleted depends on the
    // effect's present state.
    if (CBmpBtn* erase = CommandButton(kDeleteCommand))
        erase->setEnabled(effect->CanDeleteNodes());
}

void CPathFormPage::OnCommand(int command) {
    auto* effect = BoundForm<CPathFormEffect>(*this);
    if (!effect)
        return;
    if (command == kDeleteCommand) {
        BeginChange();
        // Only a deletion that took place marks the effect and reports a changed structure;
        // EndChange runs either way to match BeginChange.
        if (effect->DeleteActiveNode()) {
            effect->SetModified(1);
            emit EffectNotify(kNotifyStructureChanged);
        }
        EndChange();
        // Loads the page again, which also sets the Delete button anew for the nodes that remain.
        UpdateData(false);
        return;
    }
    // The modes, the closing and the full fill apply at once.
    ChangeInOneStep();
}

void RegisterFormEffectPages() {
    // One creator serves four effects; the page finds out which kind it edits through
    // WaveFieldsOf, not from the id.
    const auto water = [](QWidget* parent) -> CEffectParamDialog* {
        return new CWaterEffectPage(parent);
    };
    for (int id :
         {kWaterWobbleEffectId, kWaterWaveEffectId, kCircleWaterWaveEffectId, kFlagEffectId})
        RegisterEffectPage(EEffectKind::Form, id, water);
    RegisterEffectPage(EEffectKind::Form, kLensFormEffectId,
                       [](QWidget* parent) { return new CLensFormPage(parent); });
    RegisterEffectPage(EEffectKind::Form, kIllusionEffectId,
                       [](QWidget* parent) { return new CIllusionPage(parent); });
    RegisterEffectPage(EEffectKind::Form, kPathFormEffectId,
                       [](QWidget* parent) { return new CPathFormPage(parent); });
}
