/*
 * Streams an animated GIF through giflib into a temporary output, which Close commits once giflib
 * has finished without an error. Open must succeed before any frame; a frame is BeginFrame
 * followed by AddRows until its height is filled, and AddFrame does both for a picture in one
 * piece. The bytes pass through WriteBytes, which leaves the system's error number in the shared
 * COutput, where Fail looks first when it words a message.
 */
#include "media/gif_animation.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

int WriteBytes(GifFileType* gif, const GifByteType* bytes, int size) {
    auto* output = static_cast<CGifAnimationWriter::COutput*>(gif->UserData);
    // errno is cleared so that a value left by an earlier call is not taken for this write's
    // reason.
    errno = 0;
    const size_t written = std::fwrite(bytes, 1, size_t(size), output->file);
    // The first failure is the one kept; EIO stands in when fwrite falls short without setting
    // errno.
    if (written != size_t(size) && output->error == 0)
        output->error = errno != 0 ? errno : EIO;
    return int(written);
}

} // namespace

int GifFrameDelay(int framesPerSecond, int frame) {
    if (framesPerSecond <= 0)
        return 10;
    // The hundredth, rounded, at which frame k starts.
    const auto start = [framesPerSecond](int64_t k) {
        return (k * 100 + framesPerSecond / 2) / framesPerSecond;
    };
    // At 30 frames per second the frames start at 0, 3, 7 and 10, giving delays of 3, 4 and 3. At
    // 60, frame 1 would last from 2 to 3, a delay of 1, and is raised to 2.
    constexpr int64_t kShortestDelay = 2;
    return int(std::max(kShortestDelay, start(int64_t(frame) + 1) - start(frame)));
}

CGifAnimationWriter::~CGifAnimationWriter() {
    // A handle still set means Close was not called. Closing makes giflib write its last bytes to
    // the file m_output holds, so it comes before Discard.
    if (m_gif) {
        int error = 0;
        EGifCloseFile(m_gif, &error);
    }
    m_output.Discard();
}

bool CGifAnimationWriter::Fail(const std::string& step, int code) {
    // A write the system refused says why in its own words ("No space left
    // on device"), not in giflib's guess ("Write failed (disk full?)").
    if (m_out && m_out->error != 0) {
        m_error = m_path + ": " + step + " failed: " + std::strerror(m_out->error);
        return false;
    }
    const char* text = GifErrorString(code);
    m_error = m_path + ": " + step + " failed" + (text ? std::string(": ") + text : "");
    return false;
}

bool CGifAnimationWriter::Open(const std::string& path, int width, int height, bool loop) {
    m_path = path;
    if (width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF) {
        m_error = path + ": a GIF screen of " + std::to_string(width) + "x" +
                  std::to_string(height) + " pixels; sides are 1 to 65535";
        return false;
    }
    if (!m_output.Create(path, m_error))
        return false;
    m_out = std::make_unique<COutput>();
    m_out->file = m_output.File();
    int error = 0;
    m_gif = EGifOpen(m_out.get(), WriteBytes, &error);
    if (!m_gif)
        return Fail("starting the GIF", error);
    // Frame delays and looping are GIF89a extensions; the version goes out with the screen
    // descriptor, so it must be set first.
    EGifSetGifVersion(m_gif, true);
    if (EGifPutScreenDesc(m_gif, width, height, 8, 0, nullptr) == GIF_ERROR)
        return Fail("the screen descriptor", m_gif->Error);
    if (loop) {
        // NETSCAPE2.0 application extension: sub-block 1, loop count 0
        // (for ever).
        static const GifByteType kApplication[] = "NETSCAPE2.0";
        static const GifByteType kLoop[] = {1, 0, 0};
        if (EGifPutExtensionLeader(m_gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(m_gif, 11, kApplication) == GIF_ERROR ||
            EGifPutExtensionBlock(m_gif, 3, kLoop) == GIF_ERROR ||
            EGifPutExtensionTrailer(m_gif) == GIF_ERROR)
            return Fail("the loop extension", m_gif->Error);
    }
    return true;
}

bool CGifAnimationWriter::AddFrame(const CPaletteImage& image, int x, int y, int delay) {
    return BeginFrame(image, x, y, image.Width(), image.Height(), delay) &&
           AddRows(image, image.Height());
}

bool CGifAnimationWriter::BeginFrame(const CPaletteImage& image, int x, int y, int width,
                                     int height, int delay) {
    if (!m_gif || !image.IsValid() || image.Width() != width)
        return false;
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = std::clamp(delay, 0, 0xFFFF);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(m_gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_ERROR)
        return Fail("a frame's delay", m_gif->Error);
    const int colours = image.ColourCount();
    std::vector<GifColorType> table(size_t(colours), GifColorType{0, 0, 0});
    const auto& palette = image.Palette();
    for (size_t i = 0; i < palette.size() && i < table.size(); ++i)
        table[i] = GifColorType{palette[i].red, palette[i].green, palette[i].blue};
    // giflib makes a map only when the count is a power of two, so ColourCount must give one.
    ColorMapObject* map = GifMakeMapObject(colours, table.data());
    if (!map)
        return Fail("a frame's colour table", E_GIF_ERR_NOT_ENOUGH_MEM);
    const int described = EGifPutImageDesc(m_gif, x, y, width, height, false, map);
    // giflib has made its own copy of the map by now, so this one is freed on success and failure
    // alike.
    GifFreeMapObject(map);
    if (described == GIF_ERROR)
        return Fail("a frame's descriptor", m_gif->Error);
    return true;
}

bool CGifAnimationWriter::AddRows(const CPaletteImage& band, int count) {
    if (!m_gif || !band.IsValid() || count > band.Height())
        return false;
    m_row.resize(size_t(band.Width()));
    for (int py = 0; py < count; ++py) {
        for (int px = 0; px < band.Width(); ++px)
            m_row[size_t(px)] = band.PixelIndex(px, py);
        // giflib counts down the pixels of the frame begun, so rows beyond its height fail here.
        if (EGifPutLine(m_gif, m_row.data(), band.Width()) == GIF_ERROR)
            return Fail("a frame's pixels", m_gif->Error);
    }
    return true;
}

bool CGifAnimationWriter::Close() {
    if (!m_gif)
        return false;
    int error = 0;
    const int closed = EGifCloseFile(m_gif, &error);
    // giflib has released the handle whatever it returned; clearing it keeps the destructor from
    // closing it again.
    m_gif = nullptr;
    if (closed == GIF_ERROR) {
        m_output.Discard();
        return Fail("finishing the GIF", error);
    }
    return m_output.Commit(m_error);
}
