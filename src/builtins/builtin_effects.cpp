#include "builtins/builtin_effects.h"

#include "effects/core/effect_registry.h"
#include "effects/core/no_effect.h"
#include "effects/form_effects.h"
#include "effects/special/particle_effect.h"
#include "imagefx/blur_effect.h"
#include "imagefx/colour_effects.h"
#include "imagefx/emboss_effect.h"
#include "imagefx/light_effect.h"
#include "imagefx/mosaic_effect.h"

void RegisterBuiltinEffects() {
    RegisterNoEffectPlaceholders();
    RegisterFormEffects2D();
    RegisterParticleEffects();

    RegisterImageEffect<CLightEffect, CLightEffectParam>();
    RegisterImageEffect<CBlurEffect, CBlurParam>();
    RegisterImageEffect<CColorChangeEffect, CColorChangeParam>();
    RegisterImageEffect<CGrayEffect, CGrayParam>();
    RegisterImageEffect<CEmbossEffect, CEmbossParam>();
    RegisterImageEffect<CBrightContrastEffect, CBrightContrastParam>();
    RegisterImageEffect<CNoiseEffect, CNoiseParam>();
    RegisterImageEffect<CFlareEffect, CFlareParam>();
    RegisterImageEffect<CMosaicEffect, CMosaicParam>();
}
