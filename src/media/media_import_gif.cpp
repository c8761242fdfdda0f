#include "media/media_import_gif.h"

#include "foundation/imagefile/gif_memory.h"
#include "foundation/imagefile/image_codecs.h"

#include <algorithm>
#include <array>
#include <new>

namespace {

// One picture of the file as its indices, before compositing.
struct CGifPicture {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int disposal = DISPOSAL_UNSPECIFIED;
    int transparent = NO_TRANSPARENT_COLOR;
    int delay = 0;
    std::array<uint32_t, 256> colours{};
    std::vector<uint8_t> indices;
};

class CGifReader {
public:
    CGifReader(GifFileType* gif, size_t fileSize) : m_gif(gif), m_fileSize(fileSize) {}

    bool ReadAll(std::vector<CGifPicture>& pictures, std::string& error) {
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        int64_t pixels = 0;
        for (;;) {
            GifRecordType type = UNDEFINED_RECORD_TYPE;
            if (DGifGetRecordType(m_gif, &type) == GIF_ERROR)
                return Fail(error, GifFailure(m_gif->Error), pictures.size());
            if (type == TERMINATE_RECORD_TYPE)
                break;
            if (type == EXTENSION_RECORD_TYPE) {
                if (!ReadExtension(control, error, pictures.size()))
                    return false;
                continue;
            }
            if (type != IMAGE_DESC_RECORD_TYPE)
                continue;
            if (pictures.size() >= size_t(kMaxGifFrames))
                return Fail(error, "GIF: more than " + std::to_string(kMaxGifFrames) + " frames",
                            pictures.size());
            if (DGifGetImageDesc(m_gif) == GIF_ERROR)
                return Fail(error, GifFailure(m_gif->Error), pictures.size());
            CGifPicture picture;
            if (!ReadPicture(control, picture, pixels, error, pictures.size()))
                return false;
            pictures.push_back(std::move(picture));
            control = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        }
        if (pictures.empty())
            return Fail(error, "GIF: the file holds no picture", 0);
        return true;
    }

private:
    static bool Fail(std::string& error, const std::string& why, size_t frame) {
        error = why + " (frame " + std::to_string(frame) + ")";
        return false;
    }

    bool ReadExtension(GraphicsControlBlock& control, std::string& error, size_t frame) {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(m_gif, &code, &block) == GIF_ERROR)
            return Fail(error, GifFailure(m_gif->Error), frame);
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
            DGifExtensionToGCB(block[0], block + 1, &control);
        while (block)
            if (DGifGetExtensionNext(m_gif, &block) == GIF_ERROR)
                return Fail(error, GifFailure(m_gif->Error), frame);
        return true;
    }

    bool ReadPicture(const GraphicsControlBlock& control, CGifPicture& picture, int64_t& pixels,
                     std::string& error, size_t frame) {
        const GifImageDesc& desc = m_gif->Image;
        picture.left = desc.Left;
        picture.top = desc.Top;
        picture.width = desc.Width;
        picture.height = desc.Height;
        picture.disposal = control.DisposalMode;
        picture.transparent = control.TransparentColor;
        picture.delay = control.DelayTime;
        const int64_t area = int64_t(desc.Width) * desc.Height;
        if (desc.Width <= 0 || desc.Height <= 0)
            return Fail(error,
                        "GIF: picture size " + std::to_string(desc.Width) + "x" +
                            std::to_string(desc.Height) + " holds no pixels",
                        frame);
        // LZW codes of at least 3 bits make at most MaxPixelsPerByte pixels a
        // byte of the file.
        const int64_t most = std::min<int64_t>(kMaxGifAnimationPixels,
                                               int64_t(m_fileSize) * MaxPixelsPerByte("GIF"));
        pixels += area;
        if (pixels > most)
            return Fail(error,
                        "GIF: pictures of " + std::to_string(pixels) +
                            " pixels in all, more than the " + std::to_string(most) +
                            " the file can hold",
                        frame);
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : m_gif->SColorMap;
        if (!map)
            return Fail(error, "GIF: the picture has no colour table and the file none", frame);
        for (int i = 0; i < 256; ++i) {
            uint32_t colour = 0xFF000000u;
            if (i < map->ColorCount) {
                const GifColorType& c = map->Colors[i];
                colour |= (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
            }
            picture.colours[size_t(i)] = colour;
        }
        try {
            picture.indices.resize(size_t(area));
        } catch (const std::bad_alloc&) {
            return Fail(error,
                        "GIF: no memory for a picture of " + std::to_string(area) + " pixels",
                        frame);
        }
        // Interlaced pictures store rows 0, 8, 16..., then 4, 12..., then 2,
        // 6..., then the odd rows.
        static const int kStart[4] = {0, 4, 2, 1};
        static const int kStep[4] = {8, 8, 4, 2};
        const int passes = desc.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const int start = desc.Interlace ? kStart[pass] : 0;
            const int step = desc.Interlace ? kStep[pass] : 1;
            for (int row = start; row < desc.Height; row += step)
                if (DGifGetLine(m_gif, picture.indices.data() + size_t(row) * size_t(desc.Width),
                                desc.Width) == GIF_ERROR)
                    return Fail(error, GifFailure(m_gif->Error) + " in row " + std::to_string(row),
                                frame);
        }
        return true;
    }

    GifFileType* m_gif;
    size_t m_fileSize;
};

// Draws every picture onto the screen in turn. Before a picture draws, the
// one before it is disposed of by its method: 2 clears its rectangle, 3
// puts back what was under it; 0 and 1 leave it.
void Composite(const std::vector<CGifPicture>& pictures, CGifAnimation& animation) {
    const int width = animation.width, height = animation.height;
    std::vector<uint32_t> screen(size_t(width) * size_t(height), 0u);
    std::vector<uint32_t> saved;
    const CGifPicture* previous = nullptr;
    for (const CGifPicture& picture : pictures) {
        if (previous && previous->disposal == DISPOSE_BACKGROUND) {
            for (int y = previous->top; y < previous->top + previous->height; ++y)
                std::fill_n(screen.begin() +
                                long(size_t(y) * size_t(width) + size_t(previous->left)),
                            previous->width, 0u);
        } else if (previous && previous->disposal == DISPOSE_PREVIOUS) {
            screen = saved;
        }
        if (picture.disposal == DISPOSE_PREVIOUS)
            saved = screen;
        for (int row = 0; row < picture.height; ++row) {
            const uint8_t* in = picture.indices.data() + size_t(row) * size_t(picture.width);
            uint32_t* out =
                screen.data() + size_t(picture.top + row) * size_t(width) + size_t(picture.left);
            for (int x = 0; x < picture.width; ++x)
                if (in[x] != picture.transparent)
                    out[x] = picture.colours[in[x]];
        }
        if (picture.transparent > 0 && picture.transparent < 256)
            animation.transparentColour = picture.colours[size_t(picture.transparent)];
        animation.frames.push_back(screen);
        animation.delays.push_back(picture.delay);
        previous = &picture;
    }
}

} // namespace

bool DecodeGifAnimation(const uint8_t* data, size_t size, CGifAnimation& animation,
                        std::string& error) {
    animation = CGifAnimation{};
    CGifMemorySource source{data, size, 0};
    GifFileType* gif = OpenGifMemory(source, error);
    if (!gif)
        return false;
    int code = 0;
    std::vector<CGifPicture> pictures;
    CGifReader reader(gif, size);
    const bool read = reader.ReadAll(pictures, error);
    int64_t width = gif->SWidth, height = gif->SHeight;
    DGifCloseFile(gif, &code);
    if (!read)
        return false;
    for (const CGifPicture& picture : pictures) {
        width = std::max<int64_t>(width, int64_t(picture.left) + picture.width);
        height = std::max<int64_t>(height, int64_t(picture.top) + picture.height);
    }
    const int64_t frames = int64_t(pictures.size());
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxExpandedPixels ||
        width * height * frames > kMaxGifAnimationPixels) {
        error = "GIF: " + std::to_string(frames) + " frames of " + std::to_string(width) + "x" +
                std::to_string(height) + " exceed the " + std::to_string(kMaxGifAnimationPixels) +
                " pixels an animation may hold";
        return false;
    }
    animation.width = int(width);
    animation.height = int(height);
    try {
        Composite(pictures, animation);
    } catch (const std::bad_alloc&) {
        animation = CGifAnimation{};
        error = "GIF: no memory for " + std::to_string(frames) + " frames of " +
                std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    return true;
}

bool ReadGifAnimation(const std::string& path, CGifAnimation& animation, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadImageFile(path, bytes, error))
        return false;
    if (!DecodeGifAnimation(bytes.data(), bytes.size(), animation, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}
