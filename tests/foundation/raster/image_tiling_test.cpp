/*
 * These tests check TileImage, which fills a target image from a smaller or larger tile, with the
 * mode choosing how the tile is anchored or mirrored. The tiles come mostly from NamedTile, so a
 * wrong pixel tells which tile position it was read from. Modes 1 to 6 are held to hand-worked
 * maps, and other modes and empty tiles to plain copying and clearing.
 */
#include "foundation/raster/argb_image.h"
#include "foundation/raster/image_tiling.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A tile whose pixels name their own (row, column).
std::vector<uint32_t> NamedTile(int width, int height) {
    // Pixels are stored row by row without padding. The row goes into the second-lowest byte and
    // the column into the lowest, so row 1, column 2 is 0xFF000102.
    std::vector<uint32_t> tile;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            tile.push_back(0xFF000000u | uint32_t(y) << 8 | uint32_t(x));
    return tile;
}

// Columns and rows are independent: target pixel (x, y) must show tile pixel (columns[x],
// rows[y]).
struct TileCase {
    int mode;
    std::vector<int> columns; // tile column shown in each target column
    std::vector<int> rows;    // tile row shown in each target row
};

// A 3 x 2 tile over a 7 x 5 target, the maps worked out by hand.
TEST(TileImage, AnchoringsAndMirror) {
    // Seven columns hold two whole tiles and one column over. Anchored at the right edge, target
    // column x therefore shows tile column (x + 2) % 3, which starts at 2 and ends at 2.
    const TileCase cases[] = {
        {1, {0, 1, 2, 0, 1, 2, 0}, {0, 1, 0, 1, 0}},
        {2, {0, 1, 2, 0, 1, 2, 0}, {1, 0, 1, 0, 1}},
        {3, {2, 0, 1, 2, 0, 1, 2}, {1, 0, 1, 0, 1}},
        {4, {2, 0, 1, 2, 0, 1, 2}, {0, 1, 0, 1, 0}},
        // The middle column 3 shows tile column 1, the middle row 2 row 1.
        {5, {1, 2, 0, 1, 2, 0, 1}, {1, 0, 1, 0, 1}},
        {6, {0, 1, 2, 2, 1, 0, 0}, {0, 1, 1, 0, 0}},
    };
    const std::vector<uint32_t> tile = NamedTile(3, 2);
    for (const TileCase& c : cases) {
        CArgbImage target(RECT{0, 0, 7, 5});
        TileImage(c.mode, tile.data(), 3, 2, target);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(target.Row(y)[x], 0xFF000000u | uint32_t(c.rows[size_t(y)]) << 8 |
                                                uint32_t(c.columns[size_t(x)]))
                    << "mode " << c.mode << " at " << x << ", " << y;
    }
}

TEST(TileImage, MirroredThreePixelTileOverEightColumns) {
    const std::vector<uint32_t> tile = NamedTile(3, 1);
    CArgbImage target(RECT{0, 0, 8, 1});
    TileImage(6, tile.data(), 3, 1, target);
    // Mirroring repeats every six columns, twice the tile's width, so columns 6 and 7 show 0 and 1
    // again.
    const int expected[] = {0, 1, 2, 2, 1, 0, 0, 1};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(target.Row(0)[x] & 0xFF, uint32_t(expected[x])) << x;
}

TEST(TileImage, TileLongerThanTheTargetIsReadFromItsStart) {
    const std::vector<uint32_t> tile = NamedTile(10, 6);
    // Even the modes that anchor a small tile at the far edge or the centre must show the top left
    // 4 x 3 pixels here.
    for (int mode = 1; mode <= 6; ++mode) {
        CArgbImage target(RECT{0, 0, 4, 3});
        TileImage(mode, tile.data(), 10, 6, target);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(target.Row(y)[x], tile[size_t(y * 10 + x)]) << mode;
    }
}

TEST(TileImage, ModesOutOfRangeCopyWithoutReadingPastTheSource) {
    const std::vector<uint32_t> tile = NamedTile(3, 2);
    for (int mode : {0, -1, 7, 100}) {
        CArgbImage target(RECT{0, 0, 5, 4});
        // The fill is nonzero so that the pixels outside the 3 x 2 copy prove they were cleared.
        target.Fill(0x12345678);
        TileImage(mode, tile.data(), 3, 2, target);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(target.Row(y)[x], x < 3 && y < 2 ? tile[size_t(y * 3 + x)] : 0u) << mode;
    }
    // A source of the target's size is copied as it is.
    const std::vector<uint32_t> same = NamedTile(4, 3);
    CArgbImage target(RECT{0, 0, 4, 3});
    TileImage(0, same.data(), 4, 3, target);
    EXPECT_TRUE(std::equal(same.begin(), same.end(), target.Pixels()));
}

TEST(TileImage, EmptyTileClearsTheTarget) {
    CArgbImage target(RECT{0, 0, 3, 3});
    target.Fill(0xFFFFFFFF);
    TileImage(1, nullptr, 3, 3, target);
    EXPECT_EQ(target.Row(2)[2], 0u);
    // Filling again makes the second call, with a valid pointer but zero width, prove its own
    // clearing.
    target.Fill(0xFFFFFFFF);
    const uint32_t pixel = 1;
    TileImage(1, &pixel, 0, 1, target);
    EXPECT_EQ(target.Row(1)[1], 0u);
}

} // namespace
