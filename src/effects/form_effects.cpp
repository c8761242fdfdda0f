/*
 * Enters this folder's form effects in the effect registry, pairing each effect class with the
 * class of its key. The two are the template arguments of one registration call, so a further
 * effect needs its header included here and a call of its own.
 */
#include "effects/form_effects.h"

#include "effects/block_scale_form.h"
#include "effects/circle_form.h"
#include "effects/core/effect_registry.h"
#include "effects/feature_form.h"
#include "effects/fly_effect.h"
#include "effects/free_form.h"
#include "effects/grid_form.h"
#include "effects/illusion_effect.h"
#include "effects/lens_form.h"
#include "effects/lens_grid.h"
#include "effects/librate_form.h"
#include "effects/morpher.h"
#include "effects/path_form.h"
#include "effects/skew_effect.h"
#include "effects/twirl_effect.h"

void RegisterFormEffects2D() {
    RegisterFormEffect<CBlockScaleFormEffect, CBlockScaleFormParam>();
    RegisterFormEffect<CFlyEffect, CFlyParam>();
    RegisterFormEffect<CTwirlEffect, CTwirlParam>();
    RegisterFormEffect<CCircleFormEffect, CCircleFormParam>();
    RegisterFormEffect<CRotateCircleEffect, CRotateCircleParam>();
    RegisterFormEffect<CSphereWaveEffect, CSphereWaveParam>();
    RegisterFormEffect<CScaleLenEffect, CScaleLenParam>();
    RegisterFormEffect<CLibrateFormEffect, CLibrateFormParam>();
    RegisterFormEffect<CSkewEffect, CSkewParam>();
    // Here, as with the free form below, the effect class serves as its own key class: the free
    // form's CreateNew returns another whole effect as the parameter.
    RegisterFormEffect<CGridFormEffect, CGridFormEffect>();
    RegisterFormEffect<CLensFormEffect, CLensKey>();
    RegisterFormEffect<CIllusionEffect, CIllusionParam>();
    RegisterFormEffect<CPathFormEffect, CPathFormKey>();
    RegisterFormEffect<CFreeFormEffect, CFreeFormEffect>();
    RegisterFormEffect<CMorpherEffect, CMorpherKey>();
    RegisterFormEffect<CFeatureFormEffect, CFeatureFormKey>();
}
