/*
 * Builds the parameter pages of nine form effects and registers a creator for each. Six effects
 * have a page class here, and the other three share CDegreeDlg, which is given a function that
 * finds the value. A constructor adds controls under numeric ids, and DoDataExchange pairs those
 * ids with fields of the effect bound to the page, so an id must be the same in both places. The
 * effect is looked up again on each exchange, and nothing is exchanged when it is missing or of
 * another type.
 */
#include "app/panels/form2d_effect_pages.h"

#include "effects/block_scale_form.h"
#include "effects/circle_form.h"
#include "effects/core/effect_ids.h"
#include "effects/fly_effect.h"
#include "effects/lens_grid.h"
#include "effects/librate_form.h"
#include "effects/skew_effect.h"
#include "effects/twirl_effect.h"
#include "ui/slider_bar.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace {

// Null has two causes: the page has no form effect, or the effect it has is not a T. Callers must
// test the result before using it.
template <class T> T* BoundForm(const CEffectParamDlg& page) {
    return dynamic_cast<T*>(page.GetFormEffect());
}

// Gives the address of the value inside the effect's key rather than a copy, so writing through it
// changes the effect. Ask for it again at each use instead of keeping it, since the page may be
// bound to something else later.
template <class T> float* KeyValueOf(const CEffectParamDlg& page) {
    auto* bound = BoundForm<T>(page);
    return bound ? &bound->Key().value : nullptr;
}

} // namespace

// --- BlockScale Form -----------------------------------------------------------------

CBlockScaleFormDlg::CBlockScaleFormDlg(QWidget* parent) : CEffectValuePage(kTemplateId, parent) {
    using E = CBlockScaleFormEffect;
    // Ids need to differ only within a page: 1112 is Velocity on the Librate page and Skew Horizon
    // on the Skew page.
    AddValueSlider(1082, QStringLiteral("Degree|%"), 0, 100);
    // Both counts take their limits from the effect's own constants, so a change there moves the
    // slider ends too.
    AddValueSlider(1294, QStringLiteral("Horizon Count"), E::kMinCount, E::kMaxCount);
    AddValueSlider(1295, QStringLiteral("Vertical Count"), E::kMinCount, E::kMaxCount);
    // The stretch takes the spare height, which keeps the sliders together at the top.
    Layout()->addStretch(1);
}

void CBlockScaleFormDlg::DoDataExchange(CDataExchange& dx) {
    if (auto* effect = BoundForm<CBlockScaleFormEffect>(*this)) {
        ExchangeValue(dx, 1082, effect->Key().value);
        ExchangeValue(dx, 1294, effect->horizonCount);
        ExchangeValue(dx, 1295, effect->verticalCount);
    }
}

// --- Fly -----------------------------------------------------------------------------

CFlyDlg::CFlyDlg(QWidget* parent) : CEffectValuePage(kTemplateId, parent) {
    // In the order of EFlyDirection.
    m_direction = AddCombo(
        kDirectionId, QStringLiteral("Direction"),
        {QStringLiteral("Left to right"), QStringLiteral("Right to left"),
         QStringLiteral("Top to bottom"), QStringLiteral("Bottom to top"),
         QStringLiteral("Right top to left bottom"), QStringLiteral("Left bottom to right top"),
         QStringLiteral("Left top to right bottom"), QStringLiteral("Right bottom to left top"),
         QStringLiteral("Center to Left and right"), QStringLiteral("Left right open curtain"),
         QStringLiteral("Center to top and bottom"), QStringLiteral("Top bottom open curtain"),
         QStringLiteral("Center to around")});
    AddValueSlider(1082, QStringLiteral("Degree|%"), 0, 100);
    m_stripCount = AddValueSlider(kStripCountId, QStringLiteral("Curtain Strip Count"),
                                  CFlyEffect::kMinStrips, CFlyEffect::kMaxStrips);
    // Hidden until an exchange finds a bound effect whose direction is one of the two curtains.
    m_stripCount->hide();
    Layout()->addStretch(1);
}

void CFlyDlg::DoDataExchange(CDataExchange& dx) {
    auto* effect = BoundForm<CFlyEffect>(*this);
    if (!effect)
        return;
    // The combo position stands for the direction, so a new direction must take the same place in
    // the list and in the enum. Counting from zero, "Left right open curtain" is item 9 and "Top
    // bottom open curtain" is item 11.
    ExchangeIndex(dx, m_direction, effect->direction);
    ExchangeValue(dx, 1082, effect->Key().value);
    ExchangeValue(dx, kStripCountId, effect->stripCount);
    // Must come after the direction is exchanged, so that a direction just picked in the combo
    // decides the visibility. The strip count itself is exchanged even while its slider is hidden.
    m_stripCount->setVisible(effect->direction == kFlyLeftRightCurtain ||
                             effect->direction == kFlyTopBottomCurtain);
}

// --- Twirl ---------------------------------------------------------------------------

CTwirlDlg::CTwirlDlg(QWidget* parent) : CEffectValuePage(kTemplateId, parent) {
    AddValueSlider(1147, QStringLiteral("Degree|%"), 0, 100);
    // Stored with the effect, though the turn does not use it.
    AddValueSlider(1148, QStringLiteral("Max Angle|A"), 0, 360)->hide();
    Layout()->addStretch(1);
}

void CTwirlDlg::DoDataExchange(CDataExchange& dx) {
    if (auto* effect = BoundForm<CTwirlEffect>(*this)) {
        ExchangeValue(dx, 1147, effect->Key().value);
        // The hidden slider still takes part in the exchange, so it has to exist under this id.
        ExchangeValue(dx, 1148, effect->maxAngle);
    }
}

// --- Rotate Circle -------------------------------------------------------------------

CRotateCircleDlg::CRotateCircleDlg(QWidget* parent) : CEffectValuePage(kTemplateId, parent) {
    AddValueSlider(1145, QStringLiteral("Degree|%"), 0, 100);
    // The cast drops any fraction of the limit, as the slider is given whole-number ends.
    AddValueSlider(1134, QStringLiteral("Radius"), 0, int(CRotateCircleEffect::kMaxRadius));
    Layout()->addStretch(1);
}

void CRotateCircleDlg::DoDataExchange(CDataExchange& dx) {
    if (auto* effect = BoundForm<CRotateCircleEffect>(*this)) {
        ExchangeValue(dx, 1145, effect->Key().value);
        ExchangeValue(dx, 1134, effect->radius);
    }
}

// --- Librate Form --------------------------------------------------------------------

CLibrateFormDlg::CLibrateFormDlg(QWidget* parent) : CEffectValuePage(kTemplateId, parent) {
    AddValueSlider(1145, QStringLiteral("Progress|%"), 0, 100);
    AddValueSlider(1106, QStringLiteral("Strength"), 0, 100);
    // Starts at 1 where its neighbours start at 0, so the slider offers no zero frequency.
    AddValueSlider(1109, QStringLiteral("Frequency"), 1, 100);
    AddValueSlider(1112, QStringLiteral("Velocity"), 0, 100);
    Layout()->addStretch(1);
}

void CLibrateFormDlg::DoDataExchange(CDataExchange& dx) {
    if (auto* effect = BoundForm<CLibrateFormEffect>(*this)) {
        // Only the progress belongs to the key; the three wave settings below are fields of the
        // effect itself.
        ExchangeValue(dx, 1145, effect->Key().value);
        ExchangeValue(dx, 1106, effect->wave.strength);
        ExchangeValue(dx, 1109, effect->wave.frequency);
        ExchangeValue(dx, 1112, effect->wave.velocity);
    }
}

// --- Skew ----------------------------------------------------------------------------

CSkewDlg::CSkewDlg(QWidget* parent) : CEffectValuePage(kTemplateId, parent) {
    AddValueSlider(1112, QStringLiteral("Skew Horizon|%"), -1000, 1000);
    AddValueSlider(1113, QStringLiteral("Skew Vertical|%"), -1000, 1000);
    Layout()->addStretch(1);
}

void CSkewDlg::DoDataExchange(CDataExchange& dx) {
    if (auto* effect = BoundForm<CSkewEffect>(*this)) {
        // Both skews live in the key, so this page has no setting outside it.
        ExchangeValue(dx, 1112, effect->Key().skew.x);
        ExchangeValue(dx, 1113, effect->Key().skew.y);
    }
}

void RegisterForm2DEffectPages() {
    const struct {
        int id;
        EffectPageWidgetCreator create;
    } pages[] = {
        {kBlockScaleFormEffectId,
         [](QWidget* p) -> CEffectParamDialog* { return new CBlockScaleFormDlg(p); }},
        {kFlyEffectId, [](QWidget* p) -> CEffectParamDialog* { return new CFlyDlg(p); }},
        {kTwirlEffectId, [](QWidget* p) -> CEffectParamDialog* { return new CTwirlDlg(p); }},
        {kCircleFormEffectId,
         [](QWidget* p) -> CEffectParamDialog* {
             // The last number is the slider's id. KeyValueOf is passed as a function, not called
             // here, because no effect can be looked up until the page exists.
             return new CDegreeDlg(11117, 1145, KeyValueOf<CCircleFormEffect>, p);
         }},
        {kScaleLenEffectId,
         [](QWidget* p) -> CEffectParamDialog* {
             return new CDegreeDlg(11191, 1147, KeyValueOf<CScaleLenEffect>, p);
         }},
        {kSphereWaveEffectId,
         [](QWidget* p) -> CEffectParamDialog* {
             return new CDegreeDlg(11205, 1147, KeyValueOf<CSphereWaveEffect>, p);
         }},
        {kRotateCircleEffectId,
         [](QWidget* p) -> CEffectParamDialog* { return new CRotateCircleDlg(p); }},
        {kLibrateFormEffectId,
         [](QWidget* p) -> CEffectParamDialog* { return new CLibrateFormDlg(p); }},
        {kSkewEffectId, [](QWidget* p) -> CEffectParamDialog* { return new CSkewDlg(p); }},
    };
    // Every row is registered as a Form effect, so a page for another kind of effect does not fit
    // this table.
    for (const auto& page : pages)
        RegisterEffectPage(EEffectKind::Form, page.id, page.create);
}
