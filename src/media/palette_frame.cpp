#include "media/palette_frame.h"

#include "foundation/raster/colour_reduction.h"

#include <algorithm>
#include <vector>

CPaletteFrame CreatePaletteFrameImage(const CFrameImageParams& params, const uint32_t* pixels,
                                      int width, int height, int colourCount) {
    CPaletteFrame frame;
    frame.delay = params.defaultFrames;
    if (!pixels || width < 1 || height < 1)
        return frame;
    RECT area{0, 0, width, height};
    const RECT& crop = params.crop;
    const RECT clipped{std::max(crop.left, 0), std::max(crop.top, 0), std::min(crop.right, width),
                       std::min(crop.bottom, height)};
    const bool cropEmpty = crop.right <= crop.left || crop.bottom <= crop.top;
    if (!cropEmpty && clipped.right > clipped.left && clipped.bottom > clipped.top)
        area = clipped;
    const int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    std::vector<uint32_t> copy(size_t(areaWidth) * size_t(areaHeight));
    for (int y = 0; y < areaHeight; ++y)
        std::copy_n(pixels + size_t(area.top + y) * size_t(width) + size_t(area.left), areaWidth,
                    copy.begin() + ptrdiff_t(size_t(y) * size_t(areaWidth)));

    CMedianCutQuantizer quantizer(colourCount);
    quantizer.Build(copy.data(), areaWidth, areaHeight);
    std::vector<CPaletteEntry> palette;
    const int entries = quantizer.GetPalette(palette);
    const int bits = colourCount > 16 ? 8 : colourCount < 3 ? 1 : 4;
    palette.resize(size_t(std::max(entries, 2)), CPaletteEntry{0, 0, 0, 0});
    CPaletteMapper mapper;
    frame.image = mapper.CreatePaletteImage(copy.data(), areaWidth, areaHeight, bits,
                                            std::max(entries, 2), palette.data(), 1.0f);
    frame.offset = POINT{area.left, area.top};
    return frame;
}
