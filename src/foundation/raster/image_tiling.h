// Tiling a picture over an image in five anchorings and a mirrored mode.
#pragma once

#include <cstdint>

class CArgbImage;

// Fills the target with tiles of the tileWidth x tileHeight source:
//   1 from the top-left corner, 2 from the bottom-left, 3 from the
//   bottom-right, 4 from the top-right, 5 centred (the target's middle
//   column and row show the tile's middle ones), 6 mirrored at every tile
//   edge.
// Along a side where the tile is at least as long as the target the tile is
// not repeated but read from its start. Any other mode copies the source to
// the top-left without repeating; target pixels beyond it become
// transparent black.
void TileImage(int mode, const uint32_t* source, int tileWidth, int tileHeight, CArgbImage& target);
