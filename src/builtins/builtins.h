// The one start-up registration of the program.
#pragma once

// Fills every registry the model fills at start-up: the form and image
// effects, the figure kinds, the simulated control kinds, and the services
// the figures lend the brush engine. The application, the command-line
// renderer, the fuzz entries and the tests call it before the first figure
// is made or project read. Calling it again replaces each entry by an equal
// one and costs a few map insertions.
void RegisterBuiltins();
