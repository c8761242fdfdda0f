/*
 * Ties page-building functions to registered effects, so that the model can make a page without
 * knowing its widget class. RegisterEffectPages calls each page family in turn, and a family such
 * as the feature line pages passes its creators to RegisterEffectPage.
 */
#include "app/panels/effect_param_dialog.h"

#include "app/panels/feature_line_pages.h"
#include "app/panels/form2d_effect_pages.h"
#include "app/panels/form3d_effect_pages.h"
#include "app/panels/form_effect_pages.h"
#include "app/panels/free_form_panel.h"
#include "app/panels/grid_form_panel.h"
#include "app/panels/image_effect_pages.h"
#include "app/panels/no_effect_page.h"
#include "app/panels/particle_library_dialog.h"
#include "app/panels/spray_fire_pages.h"
#include "app/panels/transition_pages.h"
#include "effects/core/effect_registry.h"

#include <utility>

CEffectParamDialog::CEffectParamDialog(int templateId, QWidget* parent)
    : CPanelDialog(templateId, parent) {}

bool RegisterEffectPage(EEffectKind kind, int effectId, EffectPageWidgetCreator creator) {
    return AttachEffectPage(kind, effectId,
                            [creator = std::move(creator)](void* parent) -> CEffectParamDlg* {
                                // The model names no widget type, so the parent arrives as void*.
                                // It must have been a QWidget* when it was converted, because
                                // static_cast cannot adjust a pointer of another type.
                                return creator(static_cast<QWidget*>(parent));
                            });
}

void RegisterEffectPages() {
    RegisterTransitionPages();
    RegisterGridFormPage();
    RegisterParticleLibraryPage();
    RegisterFormEffectPages();
    RegisterForm3DEffectPages();
    RegisterSprayFirePages();
    RegisterFreeFormPage();
    RegisterFeatureLinePages();
    RegisterForm2DEffectPages();
    RegisterImageEffectPages();
    RegisterNoEffectPages();
}
