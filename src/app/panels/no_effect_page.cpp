/*
 * Registers the blank parameter page under the no-effect id for both form and image effects, with
 * a factory that makes a new one.
 */
#include "app/panels/no_effect_page.h"

#include "effects/core/effect_ids.h"
#include "effects/core/effect_registry.h"

CNoEffectDlg::CNoEffectDlg(QWidget* parent) : CEffectParamDialog(kTemplateId, parent) {}

void RegisterNoEffectPages() {
    for (const EEffectKind kind : {EEffectKind::Form, EEffectKind::Image})
        RegisterEffectPage(kind, kNoEffectId, [](QWidget* parent) -> CEffectParamDialog* {
            return new CNoEffectDlg(parent);
        });
}
