#include "app/panels/lit_effect_page.h"

#include "app/panels/decoration/eye_light_dialog.h"

#include <cstddef>

namespace {

// The dialog's check boxes switch a light by its on flag (the relief's
// switch, extraValue); the effects switch theirs by type, 0 being off. The
// dialog is shown the type as the flag, and a light the user switches on
// again takes type 1 unless it had another.
CEyeLightValues ShownValues(const EffectLights& lights) {
    CEyeLightValues values;
    values.lights = lights;
    for (CLightParams& light : values.lights)
        light.extraValue = light.type != 0 ? 1 : 0;
    // The lit effects have no eye; the dialog carries one far away.
    values.eye = CVector3(-10000.0f, 0.0f, 0.0f);
    return values;
}

EffectLights TakenLights(const EffectLights& before, const EffectLights& shown) {
    EffectLights lights = shown;
    for (size_t i = 0; i < lights.size(); ++i) {
        const bool on = shown[i].extraValue != 0;
        lights[i].type = on ? (before[i].type != 0 ? before[i].type : 1) : 0;
        lights[i].extraValue = before[i].extraValue;
    }
    return lights;
}

// The program's light dialog with the lights alone, run modally.
bool RunLightDialog(QWidget& owner, EffectLights& lights,
                    const std::function<void(const EffectLights&)>& apply) {
    const EffectLights before = lights;
    CEyeLightDlg dialog(EyeSlider::Hidden, &owner);
    dialog.SetValues(ShownValues(lights));
    QObject::connect(&dialog, &CEyeLightDlg::LiveUpdate, &dialog,
                     [&] { apply(TakenLights(before, dialog.GetValues().lights)); });
    if (dialog.exec() != QDialog::Accepted)
        return false;
    lights = TakenLights(before, dialog.GetValues().lights);
    return true;
}

} // namespace

CLitEffectPage::CLitEffectPage(int templateId, QWidget* parent)
    : CTransitionPage(templateId, parent), m_runLights(RunLightDialog) {}

void CLitEffectPage::OnModifyLight() {
    EffectLights* bound = BoundLights();
    if (!bound || !m_runLights)
        return;
    EffectLights lights = *bound;
    const EffectLights kept = *bound;
    BeginChange();
    const auto apply = [this](const EffectLights& shown) {
        if (EffectLights* now = BoundLights()) {
            *now = shown;
            ApplyChange();
        }
    };
    const bool accepted = m_runLights(*this, lights, apply);
    apply(accepted ? lights : kept);
    EndChange();
}
