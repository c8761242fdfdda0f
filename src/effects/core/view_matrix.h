// The modelview matrix of the frame's view: what the form effects draw
// under before their object transform, and what particles, which live in
// scene coordinates, draw under alone.
#pragma once

class CViewTransform;

// Identity, then the view's pan and zoom about its centre (the identity
// view of an output frame); leaves the modelview matrix selected.
void LoadViewMatrix(const CViewTransform& view);
