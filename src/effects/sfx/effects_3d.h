// The registration of the 3-D form effects of this folder.
#pragma once

// Registers Flag, Rotate 3D, Page Curl, Scroll With Rotate 3D, Twist,
// Explode, Cylinder, Sphere, Tile and Tile Transition in the form registry
// (category 2).
void Register3DFormEffects();
