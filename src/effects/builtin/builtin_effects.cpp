/*
 * Hands the registration of the built-in effects to RegisterNoEffectPlaceholders.
 */
#include "builtin_effects.h"

#include "no_effect.h"

void RegisterBuiltinEffects() {
    RegisterNoEffectPlaceholders();
}
