// Grey pictures loaded from the picture folders: the masks, materials,
// brush textures and patterns that decorations and brushes lay over a
// picture.
#pragma once

#include "foundation/raster/byte_mask.h"

#include <memory>
#include <string>

enum TextureImageKind : int {
    kTextureMaterial = 0,
    kTextureBrush = 10,
    kTexturePattern = 11,
    // any other value: a mask picture
};

// The red channel of a picture file as a new byte mask, or null.
//
// A path that is not found is looked for by its file name in the kind's
// folder ("Pattern", "BrushTexture", "Material", else "Mask"; a brush
// texture also in "Material"). scale resizes the mask (nearest neighbour);
// invert turns a pattern negative. A contrast other than 0 stretches the
// bytes around 128 for a material and scales them for the other kinds.
// Unreadable files are reported with the program's message and give null.
// Decoded pictures are kept in the image cache, so drawing the same
// decoration again does not read the file again while it is unchanged.
std::unique_ptr<CByteMask> LoadTextureImage(const std::string& path, float contrast, int kind,
                                            float scale, bool invert);
