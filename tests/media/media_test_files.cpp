/*
 * Makes small animations for tests out of computed pixels, so a test can work out what a frame
 * must show. Index arrays from SolidFrame or PatternFrame go through giflib into a byte vector,
 * while FLIC frames are filled from FlicTestPixel and written to disk. Failure comes back as an
 * empty vector or false.
 */
#include "media_test_files.h"

#include "media/flic_file.h"

#include <gif_lib.h>

#include <cstring>

namespace {

// giflib's write callback: UserData is the vector given to EGifOpen, and a return shorter than
// length would count as a failed write.
int Append(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

} // namespace

std::vector<uint8_t> MakeTestGif(int width, int height, const std::vector<uint32_t>& palette,
                                 const std::vector<CTestGifFrame>& frames) {
    std::vector<uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, Append, &error);
    if (!gif)
        return {};
    std::vector<GifColorType> colours;
    for (uint32_t c : palette)
        colours.push_back(GifColorType{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    // Null unless the colour count is a power of two; ok then starts false and the result is
    // empty.
    ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
    // Must precede the screen descriptor, which writes the version stamp.
    EGifSetGifVersion(gif, true);
    bool ok = map && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
    for (const CTestGifFrame& frame : frames) {
        GraphicsControlBlock control{frame.disposal, false, frame.delay, frame.transparent};
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK;
        ok = ok && EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, false,
                                    nullptr) == GIF_OK;
        std::vector<GifPixelType> row(size_t(frame.width));
        for (int y = 0; ok && y < frame.height; ++y) {
            // EGifPutLine wants a mutable row, hence the copy; indices must hold width * height
            // entries.
            std::memcpy(row.data(), frame.indices.data() + size_t(y) * size_t(frame.width),
                        row.size());
            ok = EGifPutLine(gif, row.data(), frame.width) == GIF_OK;
        }
    }
    // Closing appends the trailer through Append, so bytes is complete only afterwards.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return ok ? bytes : std::vector<uint8_t>{};
}

CTestGifFrame SolidFrame(int left, int top, int width, int height, uint8_t index) {
    CTestGifFrame frame{left, top, width, height, 0, -1, 10, {}};
    frame.indices.assign(size_t(width) * size_t(height), index);
    return frame;
}

CTestGifFrame PatternFrame(int left, int top, int width, int height, int colours) {
    CTestGifFrame frame{left, top, width, height, 0, -1, 10, {}};
    // With 4 colours row 0 runs 0 1 2 3 and row 1 runs 2 3 0 1; with 2, all rows match.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame.indices.push_back(uint8_t((x + 2 * y) % colours));
    return frame;
}

uint32_t FlicTestPixel(int frame, size_t pixel) {
    // Frame 2, pixel 4 gives 0xFF501C3C. Red divided by 40 recovers the frame number up to 6;
    // frame 7 wraps to 24.
    return 0xFF000000u | uint32_t(frame * 40 % 256) << 16 | uint32_t(pixel * 7 % 256) << 8 |
           uint32_t(pixel % 3 * 60);
}

bool WriteTestFlic(const std::string& path, int width, int height, int count) {
    CFlicHeader header;
    header.SetFrameCount(count);
    header.SetSize(width, height);
    CFlicFile flic;
    if (!flic.Create(path, header))
        return false;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int f = 0; f < count; ++f) {
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = FlicTestPixel(f, i);
        if (!flic.AddFrame(f, pixels.data(), width))
            return false;
    }
    return flic.Close();
}
