/*
 * Fills a target picture with repeated copies of a source tile. The two axes are independent:
 * BuildMap works out, for one axis, which tile index each position shows, and the fill loops then
 * only look up a row and a column per pixel. TileImageSampled builds those maps for a separate
 * grid and reaches them through the caller's column and row lists. The mode must be checked
 * against 1 to 6 before it indexes the two mode tables.
 */
#include "foundation/raster/image_tiling.h"

#include "foundation/raster/argb_image.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// The remainder takes the sign of value, so a negative one is moved up by a period: Wrap(-3, 4) is
// 1.
int Wrap(int value, int period) {
    const int r = value % period;
    return r < 0 ? r + period : r;
}

// Tile index along one side of the target for each target position.
std::vector<int> BuildMap(int mode, int length, int tile) {
    std::vector<int> map(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        const int k = length - 1 - i; // counted from the far edge
        int t = i;
        // Otherwise t stays i, which is already below tile, so every entry is a valid tile index
        // whatever the mode.
        if (tile < length) {
            switch (mode) {
            case 1: // from the near edge
                t = Wrap(i, tile);
                break;
            case 2: // from the far edge (bottom, or right for mode 3)
            case 3:
                // The last position always shows the tile's last index: with length 10 and tile 4,
                // i = 9 gives 3 and i = 0 gives 2.
                t = tile - 1 - Wrap(k, tile);
                break;
            case 5:
                // Position length / 2 shows index tile / 2. Positions before it can make the sum
                // negative: length 10, tile 4 and i = 0 give Wrap(-3, 4) = 1.
                t = Wrap(tile / 2 + i - length / 2, tile);
                break;
            case 6: {
                const int f = Wrap(i, 2 * tile);
                // The second half of each double period runs backwards, repeating the edge index:
                // tile 4 gives 0 1 2 3 3 2 1 0.
                t = f < tile ? f : 2 * tile - f - 1;
                break;
            }
            }
        }
        map[size_t(i)] = t;
    }
    return map;
}

// Columns anchor at the left for modes 1, 2 and at the right for 3, 4;
// rows at the top for modes 1, 4 and at the bottom for 2, 3.
constexpr int kColumnMode[] = {0, 1, 1, 3, 3, 5, 6};
constexpr int kRowMode[] = {0, 1, 3, 3, 1, 5, 6};

} // namespace

void TileImage(int mode, const uint32_t* source, int tileWidth, int tileHeight,
               CArgbImage& target) {
    const int width = target.Width(), height = target.Height();
    if (!target.HasPixels() || width == 0 || height == 0)
        return;
    if (!source || tileWidth <= 0 || tileHeight <= 0) {
        target.Fill(0);
        return;
    }
    if (mode < 1 || mode > 6) {
        for (int y = 0; y < height; ++y) {
            uint32_t* row = target.Row(y);
            for (int x = 0; x < width; ++x)
                row[x] = x < tileWidth && y < tileHeight
                             ? source[size_t(y) * size_t(tileWidth) + size_t(x)]
                             : 0;
        }
        return;
    }
    const std::vector<int> columns = BuildMap(kColumnMode[mode], width, tileWidth);
    const std::vector<int> rows = BuildMap(kRowMode[mode], height, tileHeight);
    for (int y = 0; y < height; ++y) {
        const uint32_t* tileRow = source + size_t(rows[size_t(y)]) * size_t(tileWidth);
        uint32_t* row = target.Row(y);
        for (int x = 0; x < width; ++x)
            row[x] = tileRow[columns[size_t(x)]];
    }
}

void TileImageSampled(int mode, const uint32_t* source, int tileWidth, int tileHeight,
                      int gridWidth, int gridHeight, const std::vector<int>& columns,
                      const std::vector<int>& rows, CArgbImage& target) {
    const int width = target.Width(), height = target.Height();
    if (mode < 1 || mode > 6 || !source || tileWidth <= 0 || tileHeight <= 0 || gridWidth <= 0 ||
        gridHeight <= 0 || int(columns.size()) < width || int(rows.size()) < height) {
        // TileImage also settles the bad inputs: it clears the target for a missing or empty tile
        // and copies once for other modes.
        TileImage(mode, source, tileWidth, tileHeight, target);
        return;
    }
    if (!target.HasPixels() || width == 0 || height == 0)
        return;
    // Anchored to the grid's edges, not the target's, so the pattern holds still whichever part of
    // the grid is sampled.
    const std::vector<int> gridColumns = BuildMap(kColumnMode[mode], gridWidth, tileWidth);
    const std::vector<int> gridRows = BuildMap(kRowMode[mode], gridHeight, tileHeight);
    for (int y = 0; y < height; ++y) {
        // Entries outside the grid show its nearest edge row; columns are held the same way below.
        const int gy = std::clamp(rows[size_t(y)], 0, gridHeight - 1);
        const uint32_t* tileRow = source + size_t(gridRows[size_t(gy)]) * size_t(tileWidth);
        uint32_t* row = target.Row(y);
        for (int x = 0; x < width; ++x)
            row[x] = tileRow[gridColumns[size_t(std::clamp(columns[size_t(x)], 0, gridWidth - 1))]];
    }
}

std::vector<int> TileColumnMap(int mode, int length, int tile) {
    if (mode < 1 || mode > 6 || tile <= 0 || length <= 0)
        return {};
    return BuildMap(kColumnMode[mode], length, tile);
}

std::vector<int> TileRowMap(int mode, int length, int tile) {
    if (mode < 1 || mode > 6 || tile <= 0 || length <= 0)
        return {};
    return BuildMap(kRowMode[mode], length, tile);
}
