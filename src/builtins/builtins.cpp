/*
 * Runs the separate registration functions one after another, so that a program needs a single
 * call before it uses the model.
 */
#include "builtins/builtins.h"

#include "builtins/builtin_effects.h"
#include "figures/decorations/brush_services.h"
#include "figures/kinds/figure_factory.h"
#include "imagefx/texture_base.h"
#include "simctl/sim_control_registry.h"

void RegisterBuiltins() {
    RegisterBuiltinEffects();
    RegisterBuiltinTextures();
    RegisterFigureBrushServices();
    RegisterBuiltinFigures();
    RegisterSimControlKinds();
}
