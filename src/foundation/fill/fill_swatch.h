// Swatch previews: a fill shown over a checkerboard, so that its
// transparency reads at a glance, as the colour controls draw it.
#pragma once

#include <cstdint>

class CArgbImage;
class CByteMask;
class CFillStyle;

constexpr uint32_t kSwatchLightCell = 0xFFFAFAFA;
constexpr uint32_t kSwatchDarkCell = 0xFF040404;

// 8 x 8 cells whatever the image's size: cell (column j, row i) spans x from
// j w / 8 to (j + 1) w / 8 and y from i h / 8 to (i + 1) h / 8, light where
// i + j is odd. Small swatches get uneven cells rather than a cut board.
void DrawSwatchCheckerboard(CArgbImage& image);
// Lays picture over the board with the program's source-over blend; every
// board pixel stays opaque. A picture of another size leaves the board as
// it is.
void CompositeOverSwatch(const CArgbImage& picture, CArgbImage& board);
// A grey picture (a pattern or material texture) as opaque grey pixels,
// 0xFF000000 + grey x 0x010101, repeated from the image's top left. A
// picture without bytes leaves the image as it is.
void TileGreyPicture(const CByteMask& picture, CArgbImage& image);
// The fill drawn with what the fill library holds itself: a colour, a
// gradient (linear, radial or angular; the outline-following kinds, whose
// renderer needs a figure's outline, are drawn linear), then the texture.
// An image fill needs the picture reader, which lives higher up: false,
// with the image left as it was.
bool RenderSwatchFill(const CFillStyle& fill, CArgbImage& image);
