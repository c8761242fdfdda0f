// The registration of the simple 2-D form effects of this folder.
#pragma once

// Registers BlockScale Form, Fly, Twirl, Circle Form, Rotate Circle, Sphere
// Wave, Scale Len, Librate Form, Skew, Grid Form and Free form in the form registry
// (category 1).
void RegisterFormEffects2D();
