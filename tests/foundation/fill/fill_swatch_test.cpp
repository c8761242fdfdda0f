// Swatch previews: the checkerboard's cells at awkward sizes, the fill laid
// over it with the program's blend, and the fills the fill library draws
// by itself.
#include "foundation/fill/fill_style.h"
#include "foundation/fill/fill_swatch.h"
#include "foundation/raster/argb_image.h"

#include <gtest/gtest.h>

namespace {

// The cell a pixel falls in: the last whose start j size / 8 is at or
// before it.
int CellOf(int x, int size) {
    int cell = 0;
    while (cell < 7 && (cell + 1) * size / 8 <= x)
        ++cell;
    return cell;
}

TEST(FillSwatch, CheckerboardHasEightCellsEachWayAtEverySize) {
    for (const auto& [w, h] : {std::pair{8, 8}, {16, 16}, {23, 23}, {7, 5}, {1, 1}, {40, 13}}) {
        CArgbImage board(RECT{0, 0, w, h});
        board.Fill(0x12345678);
        DrawSwatchCheckerboard(board);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const bool odd = (CellOf(x, w) + CellOf(y, h)) % 2 != 0;
                const uint32_t pixel = board.Row(y)[x];
                // Below 8 pixels some cells are empty, and every pixel is
                // still the last cell that starts at or before it.
                EXPECT_EQ(pixel, odd ? kSwatchLightCell : kSwatchDarkCell)
                    << w << "x" << h << " at " << x << "," << y;
            }
        }
    }
}

TEST(FillSwatch, HalfTransparentRedOverTheBoard) {
    CArgbImage board(RECT{0, 0, 16, 16});
    DrawSwatchCheckerboard(board);
    CArgbImage picture(RECT{0, 0, 16, 16});
    picture.Fill(0x80FF0000);
    CompositeOverSwatch(picture, board);
    // Per channel d + ((s - d) x 128 >> 8): over the dark cell (4, 4, 4)
    // red 4 + 125, green and blue 4 - 2; over the light (250, 250, 250) red
    // 250 + 2, green and blue 250 - 125.
    EXPECT_EQ(board.Row(0)[0], 0xFF810202u) << "dark cell";
    EXPECT_EQ(board.Row(0)[2], 0xFFFC7D7Du) << "light cell";
}

TEST(FillSwatch, ClearAndOpaquePicturesOverTheBoard) {
    CArgbImage board(RECT{0, 0, 8, 8});
    DrawSwatchCheckerboard(board);
    CArgbImage picture(RECT{0, 0, 8, 8});
    picture.Fill(0);
    picture.Row(3)[5] = 0xFF00FF00;
    CompositeOverSwatch(picture, board);
    EXPECT_EQ(board.Row(0)[0], kSwatchDarkCell) << "alpha 0 keeps the board";
    EXPECT_EQ(board.Row(3)[5], 0xFF00FF00u) << "alpha 255 copies";
    CArgbImage other(RECT{0, 0, 4, 4});
    other.Fill(0xFFFFFFFF);
    CompositeOverSwatch(other, board);
    EXPECT_EQ(board.Row(0)[0], kSwatchDarkCell) << "a picture of another size is not laid";
}

TEST(FillSwatch, ColourAndGradientDrawImagesDoNot) {
    CArgbImage image(RECT{0, 0, 20, 4});
    CFillStyle colour;
    colour.SetSolidColour(0xFFFFFFFF);
    ASSERT_TRUE(RenderSwatchFill(colour, image));
    EXPECT_EQ(image.Row(2)[7], 0xFFFFFFFFu) << "white stays white";

    CFillStyle gradient;
    gradient.kind = 1;
    CGradientFill stops;
    stops.stopCount = 2;
    stops.colours[0] = 0xFF000000;
    stops.colours[1] = 0xFFFFFFFF;
    stops.positions[0] = 0.0f;
    stops.positions[1] = 1.0f;
    stops.midPoints[0] = 0.5f;
    stops.angle = 0.0f;
    gradient.SetGradient(stops);
    ASSERT_TRUE(RenderSwatchFill(gradient, image));
    const auto grey = [&](int x) { return image.Row(1)[x] & 0xFF; };
    EXPECT_LT(grey(0), 30u) << "starts dark";
    EXPECT_GT(grey(19), 225u) << "ends light";
    for (int x = 1; x < 20; ++x)
        EXPECT_GE(grey(x), grey(x - 1)) << "rises left to right at " << x;

    CFillStyle picture;
    picture.kind = 2;
    picture.SetImageFile("anything.png");
    image.Fill(0x01020304);
    EXPECT_FALSE(RenderSwatchFill(picture, image));
    EXPECT_EQ(image.Row(0)[0], 0x01020304u) << "left as it was";
}

} // namespace
