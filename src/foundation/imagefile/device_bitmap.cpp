/*
 * Turns decoded pictures into packed pixel rows for the window layer. A file is resolved, read,
 * laid over a background colour and widened by a margin, then goes through the same conversion as
 * an image already in memory, which settles the row order. Failures come back as a bitmap without
 * pixels.
 */
#include "foundation/imagefile/device_bitmap.h"

#include "foundation/imagefile/image_file_reader.h"
#include "foundation/imagefile/picture_file.h"
#include "foundation/raster/argb_image.h"
#include "foundation/raster/blend_over.h"
#include "foundation/raster/colour.h"

#include <algorithm>

CDeviceBitmap CreateBitmapFromImage(const CArgbImage& image, int topDown, int premultiply) {
    CDeviceBitmap bitmap;
    if (!image.HasPixels() || image.PixelCount() == 0)
        return bitmap;
    bitmap.width = image.Width();
    bitmap.height = image.Height();
    bitmap.topDown = topDown != 0;
    bitmap.pixels.resize(image.PixelCount());
    for (int y = 0; y < bitmap.height; ++y) {
        const uint32_t* in = image.Row(y);
        // Bottom-up output mirrors the row number: with height 3, input row 0 goes to row 2.
        const int row = bitmap.topDown ? y : bitmap.height - 1 - y;
        uint32_t* out = bitmap.pixels.data() + size_t(row) * size_t(bitmap.width);
        if (!premultiply) {
            std::copy(in, in + bitmap.width, out);
            continue;
        }
        for (int x = 0; x < bitmap.width; ++x) {
            const uint32_t c = in[x], a = ArgbAlpha(c);
            // The product is formed before the shift: channel 200 at alpha 128 gives 25600 >> 8 =
            // 100.
            out[x] =
                MakeArgb(255, ArgbRed(c) * a >> 8, ArgbGreen(c) * a >> 8, ArgbBlue(c) * a >> 8);
        }
    }
    return bitmap;
}

CDeviceBitmap LoadImageFileAsBitmap(const std::string& path, uint32_t background, int topDown,
                                    int margin) {
    if (path.empty())
        return {};
    const std::string found = ResolveImagePath(path);
    CArgbImage picture;
    if (!ReadPictureFile(found.empty() ? path : found, picture))
        return {};
    uint32_t* pixels = picture.Pixels();
    for (size_t i = 0, n = picture.PixelCount(); i < n; ++i) {
        const uint32_t alpha = ArgbAlpha(pixels[i]);
        if (alpha == 0)
            pixels[i] = background;
        else if (alpha != 255)
            pixels[i] = BlendPixelOver(pixels[i], background);
    }
    // Added after the blending, so the margin stays transparent instead of taking the background
    // colour.
    if (margin > 0)
        picture.Inflate(margin, margin);
    return CreateBitmapFromImage(picture, topDown, 0);
}
