// GIF through giflib: the first picture, placed on the logical screen.
#include "foundation/imagefile/gif_memory.h"
#include "foundation/imagefile/image_codecs.h"
#include "foundation/imagefile/image_codecs_p.h"

#include <algorithm>
#include <cstdint>

namespace {

// Reads records up to the first picture's descriptor, keeping the
// transparent index of a graphic control extension met on the way.
bool FindFirstPicture(GifFileType* gif, int& transparent, CImageDecode& decode) {
    transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            return decode.Fail(GifFailure(gif->Error));
        if (type == TERMINATE_RECORD_TYPE)
            return decode.Fail("GIF: the file ends without a picture");
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                return decode.Fail(GifFailure(gif->Error));
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock control;
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                    transparent = control.TransparentColor;
            }
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    return decode.Fail(GifFailure(gif->Error));
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR)
            return decode.Fail(GifFailure(gif->Error));
        const GifImageDesc& frame = gif->Image;
        if (frame.Width <= 0 || frame.Height <= 0)
            return decode.Fail("GIF: picture size " + std::to_string(frame.Width) + "x" +
                               std::to_string(frame.Height) + " holds no pixels");
        return true;
    }
}

// Places the first picture's rows on the screen, which starts as the
// background index.
bool ReadFirstPicture(GifFileType* gif, int transparent, CImageDecode& decode) {
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    // Every pixel is a palette index: the screen starts as the background
    // index, the picture's indices are placed on it, and the transparent
    // index (if any) gives transparent black.
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        uint32_t colour = 0xFF000000u;
        if (map && i < map->ColorCount) {
            const GifColorType& c = map->Colors[i];
            colour |= (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
        }
        colours[i] = i == transparent ? 0 : colour;
    }
    const int width = decode.Width(), height = decode.Height();
    std::fill(decode.Pixels(), decode.Pixels() + decode.PixelCount(),
              colours[gif->SBackGroundColor & 0xFF]);
    std::vector<uint8_t> indices(size_t(frame.Width) * size_t(frame.Height));
    std::string why;
    if (!ReadGifIndices(gif, indices.data(), why))
        return decode.Fail(why);
    for (int row = 0; row < frame.Height; ++row) {
        const int y = frame.Top + row;
        if (y < 0 || y >= height)
            continue;
        const uint8_t* in = indices.data() + size_t(row) * size_t(frame.Width);
        uint32_t* out = decode.Row(y);
        for (int i = 0; i < frame.Width; ++i) {
            const int x = frame.Left + i;
            if (x >= 0 && x < width)
                out[x] = colours[in[i]];
        }
    }
    return true;
}

} // namespace

bool DecodeGif(const uint8_t* data, size_t size, CImageDecode& decode) {
    CGifMemorySource source{data, size, 0};
    std::string failure;
    GifFileType* gif = OpenGifMemory(source, failure);
    if (!gif)
        return decode.Fail(failure);
    int error = 0;
    int transparent = -1;
    bool ok = FindFirstPicture(gif, transparent, decode);
    if (ok) {
        // The logical screen, grown to hold the first picture where it
        // reaches beyond (a screen of 0 x 0 is grown to the picture), as
        // the animation import grows it.
        const GifImageDesc& frame = gif->Image;
        const int64_t width = std::max<int64_t>(gif->SWidth, int64_t(frame.Left) + frame.Width);
        const int64_t height = std::max<int64_t>(gif->SHeight, int64_t(frame.Top) + frame.Height);
        ok = decode.SetSize("GIF", width, height);
    }
    if (ok && decode.WantsPixels())
        ok = ReadFirstPicture(gif, transparent, decode);
    DGifCloseFile(gif, &error);
    return ok;
}

void FuzzGif(const uint8_t* data, size_t size) {
    FuzzDecoder(DecodeGif, data, size);
}
