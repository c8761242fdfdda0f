/*
 * Fills the effect registries in one pass. Whole families register through functions of their own,
 * while the single effects are named here, each class paired with the parameter class that belongs
 * to it.
 */
#include "builtins/builtin_effects.h"

#include "effects/core/effect_registry.h"
#include "effects/core/no_effect.h"
#include "effects/form_effects.h"
#include "effects/sfx/effects_3d.h"
#include "effects/sfx/particle_effect.h"
#include "effects/sfx/rotate_zoom_blur.h"
#include "effects/sfx/water_effects.h"
#include "imagefx/blur_effect.h"
#include "imagefx/colour_effects.h"
#include "imagefx/dissolve_crack_transitions.h"
#include "imagefx/emboss_effect.h"
#include "imagefx/light_effect.h"
#include "imagefx/mosaic_effect.h"
#include "imagefx/ripple_effect.h"
#include "imagefx/wipe_transitions.h"

void RegisterBuiltinEffects() {
    RegisterNoEffectPlaceholders();
    RegisterFormEffects2D();
    Register3DFormEffects();
    RegisterParticleEffects();
    RegisterWaterEffects();

    // The template arguments are the effect and its parameters, in that order; a new image effect
    // needs a line of this form to be registered here.
    RegisterImageEffect<CLightEffect, CLightEffectParam>();
    RegisterImageEffect<CBlurEffect, CBlurParam>();
    RegisterImageEffect<CColorChangeEffect, CColorChangeParam>();
    RegisterImageEffect<CGrayEffect, CGrayParam>();
    RegisterImageEffect<CEmbossEffect, CEmbossParam>();
    RegisterImageEffect<CBrightContrastEffect, CBrightContrastParam>();
    RegisterImageEffect<CNoiseEffect, CNoiseParam>();
    RegisterImageEffect<CFlareEffect, CFlareParam>();
    RegisterImageEffect<CMosaicEffect, CMosaicParam>();

    // The transitions, and the blurs that move a figure's picture.
    RegisterImageEffect<CWipeTransition, CWipeParam>();
    RegisterImageEffect<CCrackEffect, CCrackParam>();
    RegisterImageEffect<CColorWipeEffect, CColorWipeParam>();
    RegisterImageEffect<CDissolveEffect, CDissolveParam>();
    RegisterImageEffect<CRippleEffect, CRippleParam>();
    // These two blurs register as form effects, unlike the lines above them, so they belong to the
    // other registry although they are listed beside the image transitions.
    RegisterFormEffect<CRotateBlurEffect, CRotateBlurParam>();
    RegisterFormEffect<CZoomBlurEffect, CZoomBlurParam>();
}
