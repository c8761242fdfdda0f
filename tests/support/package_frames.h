// Pictures of the package tests: what a package shows of a rendered frame,
// and a small style picture.
#pragma once

#include "foundation/raster/argb_image.h"
#include "media/gif_animation.h"
#include "media/palette_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The frame reduced to the 256 colours of its palette picture, as the
// exporter reduces it, back in colours.
inline CArgbImage PackagedFrameColours(const CArgbImage& rendered) {
    const int width = rendered.Width(), height = rendered.Height();
    const CPaletteFrame reduced =
        CreatePaletteFrameImage(CFrameImageParams{}, rendered.Pixels(), width, height, 256);
    CArgbImage image(RECT{0, 0, width, height});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const CPaletteEntry& e = reduced.image->Palette()[reduced.image->PixelIndex(x, y)];
            image.Pixels()[size_t(y) * size_t(width) + size_t(x)] =
                0xFF000000u | uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue;
        }
    return image;
}

// A one-frame GIF of w x h pixels: white with a red left half.
inline void WriteGif(const std::string& path, int w, int h) {
    std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0xFFFFFFFFu);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            pixels[size_t(y) * size_t(w) + size_t(x)] = 0xFFFF0000u;
    const CPaletteFrame frame =
        CreatePaletteFrameImage(CFrameImageParams{}, pixels.data(), w, h, 256);
    ASSERT_TRUE(frame.image);
    CGifAnimationWriter writer;
    ASSERT_TRUE(writer.Open(path, w, h, false)) << writer.GetError();
    ASSERT_TRUE(writer.AddFrame(*frame.image, 0, 0, 10)) << writer.GetError();
    ASSERT_TRUE(writer.Close()) << writer.GetError();
}
