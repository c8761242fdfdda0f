/*
 * Paints fill previews into images the caller provides, at whatever size they have. A preview
 * takes two images of equal size: one gets the checkerboard, the other the fill, and the second is
 * then blended onto the first. Gradients are sampled pixel by pixel from a renderer chosen by
 * shape kind.
 */
#include "foundation/fill/fill_swatch.h"

#include "foundation/fill/fill_style.h"
#include "foundation/fill/gradient_renderer.h"
#include "foundation/raster/argb_image.h"
#include "foundation/raster/blend_over.h"
#include "foundation/raster/byte_mask.h"

#include <memory>

void DrawSwatchCheckerboard(CArgbImage& image) {
    if (!image.HasPixels())
        return;
    const int w = image.Width(), h = image.Height();
    for (int i = 0; i < 8; ++i) {
        // Each band ends where the next begins, so rounding leaves no gap: at height 10, band 2 is
        // row 2 and band 3 is rows 3 and 4. Below 8 pixels some bands are empty.
        for (int y = i * h / 8; y < (i + 1) * h / 8; ++y) {
            uint32_t* row = image.Row(y);
            for (int j = 0; j < 8; ++j) {
                const uint32_t cell = (i + j) % 2 != 0 ? kSwatchLightCell : kSwatchDarkCell;
                for (int x = j * w / 8; x < (j + 1) * w / 8; ++x)
                    row[x] = cell;
            }
        }
    }
}

void CompositeOverSwatch(const CArgbImage& picture, CArgbImage& board) {
    if (!picture.HasPixels() || !board.HasPixels() || picture.Width() != board.Width() ||
        picture.Height() != board.Height())
        return;
    // One running index serves both images because their sizes were found equal above.
    const size_t count = board.PixelCount();
    const uint32_t* source = picture.Pixels();
    uint32_t* target = board.Pixels();
    for (size_t k = 0; k < count; ++k)
        target[k] = BlendPixelOver(source[k], target[k] | 0xFF000000u);
}

void TileGreyPicture(const CByteMask& picture, CArgbImage& image) {
    if (!picture.HasData() || picture.width <= 0 || picture.height <= 0 || !image.HasPixels())
        return;
    const int w = image.Width(), h = image.Height();
    for (int y = 0; y < h; ++y) {
        const uint8_t* source = picture.Data() + size_t(y % picture.height) * size_t(picture.width);
        uint32_t* row = image.Row(y);
        // Multiplying copies the grey into three channels: 0x80 gives 0xFF808080. Even 0xFF yields
        // only 0xFFFFFF, so nothing carries into alpha.
        for (int x = 0; x < w; ++x)
            row[x] = 0xFF000000u + uint32_t(source[x % picture.width]) * 0x010101u;
    }
}

namespace {

// Any kind but 1 and 2, unknown values included, falls through to linear.
std::unique_ptr<CGradientRenderer> MakeGradientRenderer(int32_t shapeKind) {
    if (shapeKind == 1)
        return std::make_unique<CRadialGradientRenderer>();
    if (shapeKind == 2)
        return std::make_unique<CAngularGradientRenderer>();
    return std::make_unique<CLinearGradientRenderer>();
}

} // namespace

bool RenderSwatchFill(const CFillStyle& fill, CArgbImage& image) {
    if (!image.HasPixels())
        return false;
    if (fill.kind == 2)
        return false;
    if (fill.kind == 1) {
        CGradientFill gradient;
        if (!fill.GetGradient(gradient))
            return false;
        const int w = image.Width(), h = image.Height();
        const std::unique_ptr<CGradientRenderer> renderer =
            MakeGradientRenderer(gradient.shapeKind);
        // Build makes the tables Sample reads, so it must succeed first, for this same width and
        // height. On failure no pixel has been written yet.
        if (renderer->Build(gradient, w, h) == 0)
            return false;
        for (int y = 0; y < h; ++y) {
            uint32_t* row = image.Row(y);
            for (int x = 0; x < w; ++x)
                row[x] = renderer->Sample(x, y);
        }
    } else {
        image.Fill(fill.colour);
    }
    // Comes last because it works on the pixels just painted.
    if (fill.texture.texture)
        fill.texture.texture->Apply(image);
    return true;
}
