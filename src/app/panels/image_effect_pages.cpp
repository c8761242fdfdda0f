/*
 * Builds the option pages of the image effects and ties their controls to the bound effect's
 * values. Each constructor creates sliders, colour icons or a list under numeric ids, and
 * DoDataExchange pairs the same ids with fields of the effect, in whichever direction the exchange
 * runs. An id must therefore agree in both places. RegisterImageEffectPages links effect ids to
 * functions that create the pages.
 */
#include "app/panels/image_effect_pages.h"

#include "effects/core/effect_ids.h"
#include "imagefx/blur_effect.h"
#include "imagefx/colour_effects.h"
#include "imagefx/emboss_effect.h"
#include "imagefx/light_effect.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/slider_bar.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace {

// Gives null when no effect is bound or when it is of another class, and each DoDataExchange below
// then leaves both controls and data untouched.
template <class T> T* BoundImage(const CEffectParamDlg& page) {
    return dynamic_cast<T*>(page.GetImageEffect());
}

// The Degree of Gray, Noise and Mosaic, the one value of their keys.
float* DegreeOf(const CEffectParamDlg& page) {
    // Goes through the key's class and not the effect's, so one function serves different effects
    // as long as their key is a CSingleValueParam. The result points into the key itself, so
    // writing through it changes the effect.
    CImageEffect* effect = page.GetImageEffect();
    auto* key = effect ? dynamic_cast<CSingleValueParam*>(effect->GetParamKey()) : nullptr;
    return key ? &key->value : nullptr;
}

CEffectParamDialog* NewDegreePage(QWidget* parent) {
    // The page is given DegreeOf as a function, not a fixed address, so the value can be looked up
    // again when another effect is bound.
    return new CDegreeDlg(11117, 1145, DegreeOf, parent);
}

} // namespace

// --- Bright Contrast -----------------------------------------------------------------

CBrightContrastEffectDlg::CBrightContrastEffectDlg(QWidget* parent)
    : CEffectValuePage(kTemplateId, parent) {
    AddValueSlider(1146, QStringLiteral("Light"), -100, 100);
    AddValueSlider(1147, QStringLiteral("Contrast"), -100, 100);
    Layout()->addStretch(1);
}

void CBrightContrastEffectDlg::DoDataExchange(CDataExchange& dx) {
    // The exchange takes the key's fields by reference, which lets the same two lines fill the
    // sliders and read them back.
    if (auto* effect = BoundImage<CBrightContrastEffect>(*this)) {
        ExchangeValue(dx, 1146, effect->Key().light);
        ExchangeValue(dx, 1147, effect->Key().contrast);
    }
}

// --- Color Change --------------------------------------------------------------------

CColorChangeDlg::CColorChangeDlg(QWidget* parent) : CEffectValuePage(kTemplateId, parent) {
    AddValueSlider(1075, QStringLiteral("Hue"), 0, 360);
    // This slider and the next are hidden but not left out, because DoDataExchange still exchanges
    // saturation and value through their ids.
    AddValueSlider(1076, QStringLiteral("Saturation|%"), 0, 100)->hide();
    AddValueSlider(1077, QStringLiteral("Value|%"), 0, 100)->hide();
    Layout()->addStretch(1);
}

void CColorChangeDlg::DoDataExchange(CDataExchange& dx) {
    if (auto* effect = BoundImage<CColorChangeEffect>(*this)) {
        ExchangeValue(dx, 1075, effect->Key().hue);
        ExchangeValue(dx, 1076, effect->Key().saturation);
        ExchangeValue(dx, 1077, effect->Key().value);
    }
}

// --- Flare ---------------------------------------------------------------------------

CFlareDlg::CFlareDlg(QWidget* parent) : CEffectValuePage(kTemplateId, parent) {
    AddValueSlider(1148, QStringLiteral("Degree|%"), 0, 100);
    m_colour = AddColour(kColourId, QStringLiteral("Color"));
    Layout()->addStretch(1);
}

void CFlareDlg::DoDataExchange(CDataExchange& dx) {
    if (auto* effect = BoundImage<CFlareEffect>(*this)) {
        ExchangeValue(dx, 1148, effect->Key().value);
        // The colour is a field of the effect itself, while the degree above lies in its key.
        DDX_ColorIconCtrlColor(dx, kColourId, effect->colour);
    }
}

// --- Blur ----------------------------------------------------------------------------

CBlurDlg::CBlurDlg(QWidget* parent) : CEffectValuePage(kTemplateId, parent) {
    AddValueSlider(1074, QStringLiteral("Direction|A"), 0, 360);
    AddValueSlider(1073, QStringLiteral("Degree|Pixel"), 0, 256);
    Layout()->addStretch(1);
}

void CBlurDlg::DoDataExchange(CDataExchange& dx) {
    if (auto* effect = BoundImage<CBlurEffect>(*this)) {
        // The direction belongs to the effect and the length to its key, so the two lines reach
        // into different objects.
        ExchangeValue(dx, 1074, effect->direction);
        ExchangeValue(dx, 1073, effect->Key().value);
    }
}

// --- Emboss --------------------------------------------------------------------------

CEmbossDlg::CEmbossDlg(QWidget* parent) : CEffectValuePage(kTemplateId, parent) {
    AddValueSlider(1145, QStringLiteral("Degree|%"), 0, 100);
    AddValueSlider(224, QStringLiteral("Softness"), 0, 10);
    // Height starts at 1 where Softness starts at 0, so this slider offers no relief of zero
    // depth.
    AddValueSlider(222, QStringLiteral("Height"), 1, 10);
    AddValueSlider(129, QStringLiteral("Direction|A"), 0, 360);
    AddColour(kLightColourId, QStringLiteral("Light Color"));
    AddColour(kBaseColourId, QStringLiteral("Color"));
    Layout()->addStretch(1);
}

void CEmbossDlg::DoDataExchange(CDataExchange& dx) {
    if (auto* effect = BoundImage<CEmbossEffect>(*this)) {
        ExchangeValue(dx, 1145, effect->Key().value);
        // The labels differ from the field names: Softness is relief.blur, Height is relief.depth
        // and Direction is relief.angle. Likewise Light Color is relief.colour, and plain Color is
        // baseColour.
        ExchangeValue(dx, 224, effect->relief.blur);
        ExchangeValue(dx, 222, effect->relief.depth);
        ExchangeValue(dx, 129, effect->relief.angle);
        DDX_ColorIconCtrlColor(dx, kLightColourId, effect->relief.colour);
        DDX_ColorIconCtrlColor(dx, kBaseColourId, effect->baseColour);
    }
}

// --- Light ---------------------------------------------------------------------------

CLightEffectDlg::CLightEffectDlg(QWidget* parent) : CEffectValuePage(kTemplateId, parent) {
    AddValueSlider(1065, QStringLiteral("Position|%"), 0, 100);
    // Width, Focus and Frequency begin at 1, so none of these sliders offers zero; only Position
    // does.
    AddValueSlider(1063, QStringLiteral("Width"), 1, 1000);
    AddValueSlider(1062, QStringLiteral("Focus"), 1, 100);
    AddValueSlider(1064, QStringLiteral("Frequency"), 1, 256);
    AddColour(kColourId, QStringLiteral("Color"));
    // In the order of ELightStyle.
    m_style = AddCombo(kStyleId, QStringLiteral("Style"),
                       {QStringLiteral("Left to right"), QStringLiteral("Top to bottom"),
                        QStringLiteral("Left top to right bottom"),
                        QStringLiteral("Left bottom to right top")});
    Layout()->addStretch(1);
}

void CLightEffectDlg::DoDataExchange(CDataExchange& dx) {
    if (auto* effect = BoundImage<CLightEffect>(*this)) {
        ExchangeValue(dx, 1065, effect->Key().position);
        ExchangeValue(dx, 1063, effect->Key().width);
        ExchangeValue(dx, 1062, effect->Key().focus);
        ExchangeValue(dx, 1064, effect->frequency);
        DDX_ColorIconCtrlColor(dx, kColourId, effect->Key().colour);
        // The style is exchanged as an index into the list: "Top to bottom" is entry 1. Inserting
        // or moving an entry would change what the stored styles show.
        ExchangeIndex(dx, m_style, effect->style);
    }
}

void RegisterImageEffectPages() {
    // The lambdas name the base class pointer as their return type, which gives them the same
    // signature as NewDegreePage. An effect missing from this table gets no page from here.
    const struct {
        int id;
        EffectPageWidgetCreator create;
    } pages[] = {
        {kGrayEffectId, NewDegreePage},
        {kNoiseEffectId, NewDegreePage},
        {kMosaicEffectId, NewDegreePage},
        {kBrightContrastEffectId,
         [](QWidget* p) -> CEffectParamDialog* { return new CBrightContrastEffectDlg(p); }},
        {kColorChangeEffectId,
         [](QWidget* p) -> CEffectParamDialog* { return new CColorChangeDlg(p); }},
        {kFlareEffectId, [](QWidget* p) -> CEffectParamDialog* { return new CFlareDlg(p); }},
        {kBlurEffectId, [](QWidget* p) -> CEffectParamDialog* { return new CBlurDlg(p); }},
        {kEmbossEffectId, [](QWidget* p) -> CEffectParamDialog* { return new CEmbossDlg(p); }},
        {kLightEffectId, [](QWidget* p) -> CEffectParamDialog* { return new CLightEffectDlg(p); }},
    };
    // Each id is registered together with the Image kind, so a new row in the table is enough to
    // add a page.
    for (const auto& page : pages)
        RegisterEffectPage(EEffectKind::Image, page.id, page.create);
}
