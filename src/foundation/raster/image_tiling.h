// Tiling a picture over an image in five anchorings and a mirrored mode.
#pragma once

#include <cstdint>
#include <vector>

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

// TileImage's picture for a gridWidth x gridHeight image, sampled into the
// target: target column x shows the grid's column columns[x] and target row
// y its row rows[y] (each within the grid). Modes outside 1 to 6 tile the
// target itself, as TileImage does.
void TileImageSampled(int mode, const uint32_t* source, int tileWidth, int tileHeight,
                      int gridWidth, int gridHeight, const std::vector<int>& columns,
                      const std::vector<int>& rows, CArgbImage& target);

// The tile column (row) TileImage shows in each of the length columns
// (rows) of a target in mode 1 to 6; empty for any other mode or an empty
// tile.
std::vector<int> TileColumnMap(int mode, int length, int tile);
std::vector<int> TileRowMap(int mode, int length, int tile);
