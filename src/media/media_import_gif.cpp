/*
 * Turns a GIF into whole composited screens, in two ways that share their parsing, limits and
 * drawing. DecodeGifAnimation keeps the indices of all pictures and composites every frame at
 * once; CGifMovie keeps the file's bytes and each picture's place, and decodes pictures again as
 * Frame needs them. Both first run through the file with ReadPictures, which also finds the screen
 * size, then hold that size and the frame count to their budgets before a screen is allocated.
 * GifFrameStarts separately turns the delays into project frames.
 */
#include "media/media_import_gif.h"

#include "foundation/imagefile/gif_memory.h"
#include "foundation/imagefile/image_codecs.h"
#include "foundation/raster/pixel_budget.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>

namespace {

// One picture of the file as its indices, before compositing.
struct CGifPicture {
    // The place on the screen, in pixels. It may reach beyond the file's logical screen, which
    // ReadPictures then enlarges.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // This and the next two come from the graphics control extension before the picture, or keep
    // these values when there was none.
    int disposal = DISPOSAL_UNSPECIFIED;
    int transparent = NO_TRANSPARENT_COLOR;
    int delay = 0;
    // Opaque colours as 0xAARRGGBB, one for each value an index byte can have.
    std::array<uint32_t, 256> colours{};
    std::vector<uint8_t> indices;
    // Where the picture's descriptor starts in the file (after its ',').
    size_t offset = 0;
};

// Declared ahead because CGifReader calls it, while it uses CGifReader::Fail itself.
bool ReadPixels(GifFileType* gif, CGifPicture& picture, std::string& error, size_t frame);

// Walks the records of an opened GIF and collects its pictures. The source must be the one gif
// reads from, since its position tells where each picture starts, and it must outlive the reader,
// which holds a reference.
class CGifReader {
public:
    // keepIndices false: each picture is decoded (so a damaged one fails
    // here) into one buffer that is reused, and only its place is kept.
    CGifReader(GifFileType* gif, const CGifMemorySource& source, bool keepIndices)
        : m_gif(gif), m_source(source), m_keepIndices(keepIndices) {}

    bool ReadAll(std::vector<CGifPicture>& pictures, std::string& error) {
        // A graphics control extension comes before the picture it describes, so its values wait
        // here until that picture is read.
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
            CGifPicture picture;
            // The record type has just consumed the ',', so this is where the descriptor begins.
            // It must be noted before DGifGetImageDesc moves on; CGifMovie::Draw jumps back to it.
            picture.offset = m_source.position;
            if (DGifGetImageDesc(m_gif) == GIF_ERROR)
                return Fail(error, GifFailure(m_gif->Error), pictures.size());
            if (!ReadPicture(control, picture, pixels, error, pictures.size()))
                return false;
            if (!m_keepIndices)
                std::vector<uint8_t>().swap(picture.indices);
            pictures.push_back(std::move(picture));
            // The control held for one picture must not carry over to the next, which may have no
            // extension of its own.
            control = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        }
        if (pictures.empty())
            return Fail(error, "GIF: the file holds no picture", 0);
        return true;
    }

    // Static and public because ReadPixels and CGifMovie::Draw use it without a reader. Frames are
    // counted from 0 in the message.
    static bool Fail(std::string& error, const std::string& why, size_t frame) {
        error = why + " (frame " + std::to_string(frame) + ")";
        return false;
    }

private:
    bool ReadExtension(GraphicsControlBlock& control, std::string& error, size_t frame) {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(m_gif, &code, &block) == GIF_ERROR)
            return Fail(error, GifFailure(m_gif->Error), frame);
        // giflib puts the block's length in its first byte and the data after it; a block shorter
        // than the four bytes of a graphics control is passed over.
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
            DGifExtensionToGCB(block[0], block + 1, &control);
        // The remaining sub-blocks have to be read to the end, even of extensions not used here,
        // or the next record type would be read from the middle of one.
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
                                               int64_t(m_source.size) * MaxPixelsPerByte("GIF"));
        // The total covers all pictures so far, this one included, and is checked before
        // ReadPixels allocates. Many small pictures are thus bounded just as one large picture is.
        pixels += area;
        if (pixels > most)
            return Fail(error,
                        "GIF: pictures of " + std::to_string(pixels) +
                            " pixels in all, more than the " + std::to_string(most) +
                            " the file can hold",
                        frame);
        // Lends the picture the shared buffer, so that its capacity serves one picture after
        // another.
        if (!m_keepIndices)
            picture.indices.swap(m_scratch);
        const bool read = ReadPixels(m_gif, picture, error, frame);
        // Taken back even after a failed read, which leaves the picture without indices.
        if (!m_keepIndices)
            picture.indices.swap(m_scratch);
        return read;
    }

    GifFileType* m_gif;
    const CGifMemorySource& m_source;
    bool m_keepIndices;
    std::vector<uint8_t> m_scratch;
};

// The colours and the indices of the picture whose descriptor gif has just
// read, into picture.
bool ReadPixels(GifFileType* gif, CGifPicture& picture, std::string& error, size_t frame) {
    const GifImageDesc& desc = gif->Image;
    // A picture's own table takes precedence over the file's shared one.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map)
        return CGifReader::Fail(error, "GIF: the picture has no colour table and the file none",
                                frame);
    // All 256 entries are filled, so any index byte can be looked up; those beyond the table give
    // opaque black. Red 0x12, green 0x34 and blue 0x56 make 0xFF123456.
    for (int i = 0; i < 256; ++i) {
        uint32_t colour = 0xFF000000u;
        if (i < map->ColorCount) {
            const GifColorType& c = map->Colors[i];
            colour |= (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
        }
        picture.colours[size_t(i)] = colour;
    }
    const size_t area = size_t(desc.Width) * size_t(desc.Height);
    // The size comes from the file, so running out of memory is reported like any other unreadable
    // picture.
    try {
        picture.indices.resize(area);
    } catch (const std::bad_alloc&) {
        return CGifReader::Fail(
            error, "GIF: no memory for a picture of " + std::to_string(area) + " pixels", frame);
    }
    std::string why;
    if (!ReadGifIndices(gif, picture.indices.data(), why))
        return CGifReader::Fail(error, why, frame);
    return true;
}

// Draws picture onto screen (width pixels a row), leaving its transparent
// pixels.
void DrawPicture(const CGifPicture& picture, uint32_t* screen, int width) {
    // Nothing is clipped here: the screen must already hold the whole picture, which the size
    // found by ReadPictures ensures.
    for (int row = 0; row < picture.height; ++row) {
        const uint8_t* in = picture.indices.data() + size_t(row) * size_t(picture.width);
        uint32_t* out = screen + size_t(picture.top + row) * size_t(width) + size_t(picture.left);
        // Without a transparent colour the value is -1, which no index byte equals, so every pixel
        // is drawn.
        for (int x = 0; x < picture.width; ++x)
            if (in[x] != picture.transparent)
                out[x] = picture.colours[in[x]];
    }
}

// Draws every picture onto the screen in turn. Before a picture draws, the
// one before it is disposed of by its method: 2 clears its rectangle, 3
// puts back what was under it; 0 and 1 leave it.
void Composite(const std::vector<CGifPicture>& pictures, CGifAnimation& animation) {
    const int width = animation.width, height = animation.height;
    // The screen starts as all zeros, fully transparent.
    std::vector<uint32_t> screen(size_t(width) * size_t(height), 0u);
    std::vector<uint32_t> saved;
    const CGifPicture* previous = nullptr;
    for (const CGifPicture& picture : pictures) {
        // Disposal waits until the next picture, because the frame stored for the previous one
        // must still show it.
        if (previous && previous->disposal == DISPOSE_BACKGROUND) {
            for (int y = previous->top; y < previous->top + previous->height; ++y)
                std::fill_n(screen.begin() +
                                long(size_t(y) * size_t(width) + size_t(previous->left)),
                            previous->width, 0u);
        } else if (previous && previous->disposal == DISPOSE_PREVIOUS) {
            screen = saved;
        }
        // Saved after the previous picture's disposal and before this one draws, so it is the very
        // screen that the next turn puts back.
        if (picture.disposal == DISPOSE_PREVIOUS)
            saved = screen;
        DrawPicture(picture, screen.data(), width);
        // The last picture with a transparent index from 1 to 255 decides. Its colour has full
        // alpha and so is never 0, the value ImportGifAnimation takes to mean none.
        if (picture.transparent > 0 && picture.transparent < 256)
            animation.transparentColour = picture.colours[size_t(picture.transparent)];
        animation.frames.push_back(screen);
        animation.delays.push_back(picture.delay);
        previous = &picture;
    }
}

// Reads every picture of the GIF in memory, keeping its colour indices
// when keepIndices is set, and the size of the screen that holds them all: the
// logical screen, grown to any picture reaching beyond it. False with error
// when the file does not read.
bool ReadPictures(const uint8_t* data, size_t size, bool keepIndices,
                  std::vector<CGifPicture>& pictures, int64_t& width, int64_t& height,
                  std::string& error) {
    CGifMemorySource source{data, size, 0};
    GifFileType* gif = OpenGifMemory(source, error);
    if (!gif)
        return false;
    int code = 0;
    CGifReader reader(gif, source, keepIndices);
    const bool read = reader.ReadAll(pictures, error);
    // The sizes are copied out before DGifCloseFile frees the handle, and the handle is closed
    // before the result is looked at, so a failed read releases it too.
    width = gif->SWidth;
    height = gif->SHeight;
    DGifCloseFile(gif, &code);
    if (!read)
        return false;
    for (const CGifPicture& picture : pictures) {
        // A logical screen 100 wide with a picture 20 wide at left 90 becomes 110 wide.
        width = std::max<int64_t>(width, int64_t(picture.left) + picture.width);
        height = std::max<int64_t>(height, int64_t(picture.top) + picture.height);
    }
    return true;
}

// The screen that holds every picture is drawn whole for each frame: it is
// held to the picture budget and, as a still GIF's is, to what the file's
// bytes can code; a frame placed far off a small screen would otherwise
// make a large picture of a few bytes.
bool CheckScreen(int64_t width, int64_t height, size_t fileBytes, std::string& error) {
    if (std::string excess = PictureBudgetExcess("screen size", width, height); !excess.empty()) {
        error = "GIF: " + excess;
        return false;
    }
    const int64_t most = int64_t(fileBytes) * MaxPixelsPerByte("GIF");
    // GIF stores positions and sizes in 16 bits, so each side is at most 131070 and the product
    // fits easily in 64 bits.
    if (width * height > most) {
        error = "GIF: screen size " + std::to_string(width) + "x" + std::to_string(height) +
                " is more than its " + std::to_string(fileBytes) + " bytes can hold (at most " +
                std::to_string(most) + " pixels)";
        return false;
    }
    return true;
}

} // namespace

// Gives one entry more than there are delays: picture j is shown from entry j up to entry j + 1,
// and the last entry is the whole length. Delays of 10, 10 and 10 at 12 frames per second end at
// 1.2, 2.4 and 3.6, rounded to 1, 2 and 4, so the result is 0, 1, 2, 4.
std::vector<int> GifFrameStarts(const std::vector<int>& delays, int framesPerSecond) {
    constexpr int kBrowserDelay = 10;
    const int64_t rate = std::max(1, framesPerSecond);
    std::vector<int> starts;
    starts.reserve(delays.size() + 1);
    // Hundredths of a second: at most 4096 frames of 65535 each, so the
    // products below stay far inside 64 bits.
    int64_t time = 0;
    int start = 0;
    starts.push_back(0);
    for (const int delay : delays) {
        // Delays of 0 and 1 count as a tenth of a second.
        time += delay < 2 ? kBrowserDelay : delay;
        const int64_t frame = (time * rate + 50) / 100;
        // Each picture gets at least one project frame: a delay of 2 at 12 frames per second
        // rounds to 0 and is raised to 1. Since time itself is not changed by this, later starts
        // return to the true times once the delays allow it.
        start = int(std::max<int64_t>(start + 1, std::min<int64_t>(frame, INT32_MAX)));
        starts.push_back(start);
    }
    return starts;
}

bool DecodeGifAnimation(const uint8_t* data, size_t size, CGifAnimation& animation,
                        std::string& error) {
    // Emptied first, so a failed call does not leave the frames of an earlier file behind.
    animation = CGifAnimation{};
    std::vector<CGifPicture> pictures;
    int64_t width = 0, height = 0;
    if (!ReadPictures(data, size, true, pictures, width, height, error))
        return false;
    const int64_t frames = int64_t(pictures.size());
    if (!CheckScreen(width, height, size, error))
        return false;
    if (std::string excess = FramesBudgetExcess(frames, width, height, kAnimationPixelBudget);
        !excess.empty()) {
        error = "GIF: " + excess;
        return false;
    }
    animation.width = int(width);
    animation.height = int(height);
    try {
        Composite(pictures, animation);
    } catch (const std::bad_alloc&) {
        // Drops the frames composited before memory ran out, so the caller never sees part of an
        // animation.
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

bool CGifMovie::Open(std::vector<uint8_t> bytes, std::string& error, int64_t keptBytes) {
    *this = CGifMovie{};
    // The bytes stay with the movie because Draw decodes from them again, at the offsets noted
    // below.
    m_bytes = std::move(bytes);
    std::vector<CGifPicture> pictures;
    int64_t width = 0, height = 0;
    // The indices are not kept, yet each picture is decoded once, so a damaged file is refused
    // here and not in the middle of playing.
    if (!ReadPictures(m_bytes.data(), m_bytes.size(), false, pictures, width, height, error))
        return false;
    if (!CheckScreen(width, height, m_bytes.size(), error))
        return false;
    if (std::string excess =
            FramesBudgetExcess(int64_t(pictures.size()), width, height, kMoviePixelBudget);
        !excess.empty()) {
        error = "GIF: " + excess;
        return false;
    }
    m_width = int(width);
    m_height = int(height);
    for (const CGifPicture& picture : pictures)
        m_pictures.push_back(CPicture{picture.offset, picture.left, picture.top, picture.width,
                                      picture.height, picture.disposal, picture.transparent,
                                      picture.delay});
    const int64_t screenBytes = width * height * 4;
    // The number of screens that keptBytes pays for, at most one a picture; a negative allowance
    // counts as 0. The divisor is at least 4, as the file has a picture and none is without
    // pixels.
    const int64_t kept = std::min<int64_t>(int64_t(m_pictures.size()),
                                           std::max<int64_t>(keptBytes, 0) / screenBytes);
    if (kept > 0) {
        // Rounded up so that the kept screens span the whole movie. With 100 pictures and 8
        // screens the interval is 13, and screens are kept for frames 13, 26 and so on to 91; slot
        // 0 stays empty, since frame 0 starts from a blank screen.
        m_interval = int((int64_t(m_pictures.size()) + kept - 1) / kept);
        m_kept.resize(size_t(kept));
    } else {
        // An interval longer than the movie makes every start slot 0, so m_kept, empty here, is
        // never indexed.
        m_interval = int(m_pictures.size()) + 1;
    }
    return true;
}

// Counts capacities and not sizes, since a vector holds on to its memory when it shrinks or is
// cleared.
size_t CGifMovie::HeldBytes() const {
    size_t bytes = m_bytes.capacity() + m_pictures.capacity() * sizeof(CPicture) +
                   m_base.capacity() * 4 + m_indices.capacity();
    for (const std::vector<uint32_t>& screen : m_kept)
        bytes += screen.capacity() * 4;
    return bytes;
}

// Between calls m_base is the screen that picture m_next is to be drawn on, or is empty when that
// is not known. Asking for frames in order therefore draws one picture a call, while a jump draws
// all those from the starting screen on. The caller's pixels must have room for the whole screen.
bool CGifMovie::Frame(int index, uint32_t* pixels, std::string& error) {
    if (index < 0 || index >= FrameCount()) {
        error = "GIF: frame " + std::to_string(index) + " cannot be given";
        return false;
    }
    try {
        // Start from the nearest screen kept at or before the frame, unless
        // the next one to draw is nearer.
        int start = index / m_interval;
        while (start > 0 && m_kept[size_t(start)].empty())
            --start;
        // With an interval of 13, frame 30 looks for the screen of frame 26, then of 13, then
        // settles for the blank one of frame 0.
        const int from = start * m_interval;
        // Starts over when the frame lies behind m_next, when m_base was lost, or when the kept
        // screen is further on. If m_next is 28 and the kept screen is for 26, drawing goes on
        // from 28.
        if (m_next > index || m_base.empty() || from > m_next) {
            if (from > 0)
                m_base = m_kept[size_t(start)];
            else
                m_base.assign(size_t(m_width) * size_t(m_height), 0u);
            m_next = from;
        }
        while (m_next <= index) {
            // Frames on the way are drawn into the caller's pixels too; the last one drawn is the
            // frame asked for.
            if (!Draw(m_next, pixels, error)) {
                // An empty m_base makes the next call start again from a kept or blank screen.
                m_base.clear();
                return false;
            }
            const CPicture& picture = m_pictures[size_t(m_next)];
            // What the frame leaves for the next: 3 puts back the screen it
            // drew on, 2 clears its rectangle, 0 and 1 leave it.
            if (picture.disposal != DISPOSE_PREVIOUS) {
                // For the other disposals the frame just drawn becomes the next base. After
                // DISPOSE_PREVIOUS, m_base is already right, because Draw leaves it alone.
                std::copy_n(pixels, m_base.size(), m_base.begin());
                if (picture.disposal == DISPOSE_BACKGROUND)
                    for (int y = picture.top; y < picture.top + picture.height; ++y)
                        std::fill_n(m_base.begin() +
                                        long(size_t(y) * size_t(m_width) + size_t(picture.left)),
                                    picture.width, 0u);
            }
            ++m_next;
            // Kept after the disposal, so slot k holds exactly what frame k * m_interval is drawn
            // on. A slot is filled once and then left.
            if (m_next % m_interval == 0 && size_t(m_next / m_interval) < m_kept.size() &&
                m_kept[size_t(m_next / m_interval)].empty())
                m_kept[size_t(m_next / m_interval)] = m_base;
        }
    } catch (const std::bad_alloc&) {
        // The exception may have come between changing m_base and changing m_next, so the pair can
        // no longer be relied on.
        m_base.clear();
        error = "GIF: no memory for frame " + std::to_string(index) + " of " +
                std::to_string(m_width) + "x" + std::to_string(m_height);
        return false;
    }
    return true;
}

// Frame index: the picture drawn on m_base, into pixels.
bool CGifMovie::Draw(int index, uint32_t* pixels, std::string& error) {
    std::copy(m_base.begin(), m_base.end(), pixels);
    CGifMemorySource source{m_bytes.data(), m_bytes.size(), 0};
    GifFileType* gif = OpenGifMemory(source, error);
    if (!gif)
        return false;
    CGifPicture picture;
    const CPicture& place = m_pictures[size_t(index)];
    // Opening has read the header and the shared colour table, which ReadPixels may need; from
    // there reading jumps straight to this picture, past all the earlier ones.
    source.position = place.offset;
    // Borrows the member buffer so that its memory is reused from frame to frame; it goes back
    // below whether or not the read succeeded.
    picture.indices.swap(m_indices);
    // The sizes are not checked again, as these are the same bytes that passed when the movie was
    // opened.
    bool read = DGifGetImageDesc(gif) != GIF_ERROR;
    if (!read)
        CGifReader::Fail(error, GifFailure(gif->Error), size_t(index));
    else
        read = ReadPixels(gif, picture, error, size_t(index));
    int code = 0;
    DGifCloseFile(gif, &code);
    picture.left = place.left;
    picture.top = place.top;
    picture.width = place.width;
    picture.height = place.height;
    picture.transparent = place.transparent;
    if (read)
        DrawPicture(picture, pixels, m_width);
    picture.indices.swap(m_indices);
    return read;
}

// Runs the same bytes through both ways of decoding, all at once and frame by frame. Failing on
// them is an ordinary outcome, so the errors are dropped.
void FuzzGifAnimation(const uint8_t* data, size_t size) {
    CGifAnimation animation;
    std::string error;
    DecodeGifAnimation(data, size, animation, error);
    CGifMovie movie;
    if (!movie.Open(std::vector<uint8_t>(data, data + size), error))
        return;
    // The screen was held to the picture budget.
    const int64_t pixels = int64_t(movie.Width()) * movie.Height();
    std::vector<uint32_t> screen(static_cast<size_t>(pixels));
    for (const int frame : FuzzFramesToDraw(movie.FrameCount(), pixels))
        movie.Frame(frame, screen.data(), error);
}
