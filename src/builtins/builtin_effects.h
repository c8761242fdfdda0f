// The start-up registration of every effect of the program.
#pragma once

// Fills the form- and image-effect registries; every program calls it at
// start-up, before the first figure is made. Calling it again changes
// nothing.
void RegisterBuiltinEffects();
