/*
 * Builds two effect pages out of sliders, check boxes and a colour swatch and ties each control to
 * a field of the bound form effect. The constructors make the controls and connect those that need
 * handling of their own; DoDataExchange then carries the values, from the effect into the controls
 * or, when saving, back again. Sliders and swatch meet their fields through the control id, so the
 * id given in a constructor must return in the exchange. RegisterSprayFirePages enters both pages
 * under their effect ids.
 */
#include "app/panels/spray_fire_pages.h"

#include "effects/core/effect_ids.h"
#include "effects/sfx/fire_effect.h"
#include "effects/sfx/spray_light.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/slider_bar.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <tuple>

namespace {

// Null when no form effect is bound or the bound one is of another class; the exchanges then
// return without touching a control or a field.
template <class T> T* BoundForm(const CEffectParamDlg& page) {
    return dynamic_cast<T*>(page.GetFormEffect());
}

// Fire's key sliders, in the key's order.
constexpr int kNumberId = 1308;
constexpr int kVelocityId = 1310;
constexpr int kWindXId = 1306;
constexpr int kWindYId = 1307;
constexpr int kLifeId = 1311;
constexpr int kSizeId = 1309;
constexpr int kAlphaId = 903;

} // namespace

// --- Spray Light -------------------------------------------------------------------

CSprayLightPage::CSprayLightPage(QWidget* parent) : CTransitionPage(kTemplateId, parent) {
    auto* direction = new QGroupBox(QStringLiteral("Light Direction"), this);
    auto* directionLayout = new QVBoxLayout(direction);
    Layout()->addWidget(direction);
    for (CSliderCtrlEdit* slider :
         {AddSlider(kLongitudeId, QStringLiteral("Longitude|A"), 0, 360, EProtocol::Standard),
          AddSlider(kLatitudeId, QStringLiteral("Latitude|A"), 0, 90, EProtocol::Standard)}) {
        // The slider is taken out of the page's own layout before the group box's layout receives
        // it, so that two layouts do not manage the same widget.
        Layout()->removeWidget(slider);
        directionLayout->addWidget(slider);
    }
    AddSlider(kLengthId, QStringLiteral("Current length|%"), 0, 100, EProtocol::Standard);
    AddSlider(kMaxLengthId, QStringLiteral("Max length"), 0, 1000, EProtocol::Standard);

    m_colour = new CColorIconCtrl(
        this, kColourId, CColorIconCtrl::kStyleFixedColour | CColorIconCtrl::kStyleColourPicker);
    m_colour->setFixedSize(60, 22);
    auto* label = new QLabel(QStringLiteral("Light Color"), this);
    label->setBuddy(m_colour);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_colour);
    row->addStretch(1);
    Layout()->addLayout(row);
    Layout()->addStretch(1);
    // Other codes are passed over, so nothing but a changed fill makes an undo step.
    connect(m_colour, &CCustomControl::Notify, this, [this](int, int code) {
        if (code == CColorIconCtrl::kNotifyFillChanged)
            ChangeInOneStep();
    });
}

void CSprayLightPage::DoDataExchange(CDataExchange& dx) {
    auto* effect = BoundForm<CSprayLightEffect>(*this);
    if (!effect)
        return;
    // The first three values belong to the key; the maximum length and the colour are fields of
    // the effect itself.
    CSprayLightParam& key = effect->Key();
    DDX_SliderCtrlEdit(dx, kLongitudeId, key.longitude);
    DDX_SliderCtrlEdit(dx, kLatitudeId, key.latitude);
    DDX_SliderCtrlEdit(dx, kLengthId, key.length);
    DDX_SliderCtrlEdit(dx, kMaxLengthId, effect->maxLength);
    DDX_ColorIconCtrlColor(dx, kColourId, effect->lightColour);
}

// --- Fire --------------------------------------------------------------------------

CFirePage::CFirePage(QWidget* parent) : CTransitionPage(kTemplateId, parent) {
    AddSlider(kNumberId, QStringLiteral("Number"), 0, 5000, EProtocol::Standard);
    AddSlider(kVelocityId, QStringLiteral("Velocity(1/10 Pixel)"), 0, 500, EProtocol::Standard);
    AddSlider(kWindXId, QStringLiteral("Wind X"), 0, 50, EProtocol::Standard);
    AddSlider(kWindYId, QStringLiteral("Wind Y"), 0, 50, EProtocol::Standard);
    AddSlider(kLifeId, QStringLiteral("Life"), 0, 200, EProtocol::Standard);
    AddSlider(kSizeId, QStringLiteral("Size|(1/10 Pixel)"), 0, 500, EProtocol::Standard);
    AddSlider(kAlphaId, QStringLiteral("Alpha|%"), 0, 100, EProtocol::Standard);
    // The slider's own range: the edge emitter counts its clusters itself.
    AddSlider(kSourceCountId, QStringLiteral("Emit Source Count"), -100, 100, EProtocol::Standard);
    // Made by hand and not with AddCheck, because its click goes to ApplySetting. Qt sends clicked
    // for the user's click but not for setChecked, so filling the box from the effect applies
    // nothing.
    m_mixAdd = new QCheckBox(QStringLiteral("Mix Add"), this);
    m_mixAdd->setObjectName(QString::number(kMixAddId));
    Layout()->addWidget(m_mixAdd);
    // Not stored: nothing for undo to take back.
    connect(m_mixAdd, &QCheckBox::clicked, this, [this] { ApplySetting(); });
    m_emitFire = AddCheck(QStringLiteral("Emit Fire"));
    m_emitFire->setObjectName(QString::number(kEmitFireId));
    m_vapour = AddCheck(QStringLiteral("Vapor"));
    m_vapour->setObjectName(QString::number(kVapourId));
    Layout()->addStretch(1);
}

void CFirePage::DoDataExchange(CDataExchange& dx) {
    auto* effect = BoundForm<CFireEffect>(*this);
    if (!effect)
        return;
    CFireParam& key = effect->Key();
    DDX_SliderCtrlEditInt(dx, kNumberId, key.number);
    DDX_SliderCtrlEdit(dx, kVelocityId, key.velocity);
    DDX_SliderCtrlEdit(dx, kWindXId, key.wind.x);
    DDX_SliderCtrlEdit(dx, kWindYId, key.wind.y);
    DDX_SliderCtrlEdit(dx, kLifeId, key.life);
    DDX_SliderCtrlEdit(dx, kSizeId, key.size);
    DDX_SliderCtrlEdit(dx, kAlphaId, key.alpha);
    // Exchanged ahead of the snapshot below, so switching Mix Add does not restart the flames.
    DDX_Check(dx, m_mixAdd, effect->mixAdd);
    // Copies the three emitter options at each call, once before their exchange and once after. A
    // source count going from 10 to 12 makes the two tuples differ and the emitter is made anew; a
    // moved Velocity slider leaves them equal and the flames run on.
    const auto options = [effect] {
        return std::tuple{effect->emitSourceCount, effect->emitFire, effect->vaper};
    };
    const auto was = options();
    DDX_SliderCtrlEditInt(dx, kSourceCountId, effect->emitSourceCount);
    DDX_Check(dx, m_emitFire, effect->emitFire);
    DDX_Check(dx, m_vapour, effect->vaper);
    // Another emitter: the flames start again.
    if (dx.IsSaving() && options() != was)
        effect->CreateEmitter();
}

// Hands over factories alone; no page is built here.
void RegisterSprayFirePages() {
    RegisterEffectPage(EEffectKind::Form, kSprayLightEffectId,
                       [](QWidget* parent) { return new CSprayLightPage(parent); });
    RegisterEffectPage(EEffectKind::Form, kFireEffectId,
                       [](QWidget* parent) { return new CFirePage(parent); });
}
