// What particles and flames share in drawing: they live in scene
// coordinates, so only the frame's view (zoom about its centre, then pan;
// the identity on output frames) applies to them; their sprites are always
// filtered linearly; and they leave the frame's blend and no sprite bound.
#pragma once

class CViewTransform;

void LoadParticleViewMatrix(const CViewTransform& view);

// Binds a sprite texture with linear filtering. The filter is set on every
// bind: the frame renderer sets the project's filter on whatever texture is
// bound between figures.
void BindSpriteTexture(unsigned name);
// The identity model-view, the frame's over blend, no texture bound.
void FinishSpriteDrawing();
