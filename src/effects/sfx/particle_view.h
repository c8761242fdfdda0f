// What particles and flames share in drawing (they live in scene
// coordinates, drawn under LoadViewMatrix alone): their sprites
// are always filtered linearly, and they leave the frame's blend and no
// sprite bound.
#pragma once

// Binds a sprite texture with linear filtering. The filter is set on every
// bind: the frame renderer sets the project's filter on whatever texture is
// bound between figures.
void BindSpriteTexture(unsigned name);
// The identity model-view, the frame's over blend, no texture bound.
void FinishSpriteDrawing();
