#include "builtins/builtin_effects.h"

#include "effects/core/no_effect.h"
#include "effects/form_effects.h"

void RegisterBuiltinEffects() {
    RegisterNoEffectPlaceholders();
    RegisterFormEffects2D();
}
