#include "builtins/builtin_effects.h"

#include "effects/core/no_effect.h"

void RegisterBuiltinEffects() {
    RegisterNoEffectPlaceholders();
}
