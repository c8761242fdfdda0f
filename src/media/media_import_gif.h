// Animated GIF files read whole: every frame composited onto the logical
// screen by the disposal method of the frame before it, as a viewer shows
// them. The importer makes a Painter figure of each frame; the GIF movie
// source plays them one at a time through CGifMovie.
//
// GIF files are untrusted: the screen is held to the image readers' limits,
// the frame count and the pixels of all frames together to the caps below,
// each checked before anything is allocated; a damaged file fails with the
// frame and the reason.
#pragma once

#include "foundation/raster/argb_image.h"
#include "foundation/raster/pixel_budget.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// At most this many frames, and this many pixels over all pictures of the
// file (each decoded once when it is opened: a 640 x 480 animation of 873
// frames). The screen is held to the picture budget and to what the file's
// bytes can code; decoded whole, its frames to the animation budget; played
// as a movie, to the movie budget.
constexpr int kMaxGifFrames = 4096;
constexpr int64_t kMaxGifAnimationPixels = kPackagePixelBudget;

struct CGifAnimation {
    // The logical screen, grown to hold every frame's rectangle.
    int width = 0;
    int height = 0;
    // Width x height 0xAARRGGBB pixels per frame, rows top first: opaque
    // palette colours; 0 where no frame has drawn, or where a transparent
    // pixel lets the cleared screen through.
    std::vector<std::vector<uint32_t>> frames;
    // Hundredths of a second per frame, as the file says.
    std::vector<int> delays;
    // The colour of the last transparent index other than 0 that a frame
    // declared (with alpha 255); 0 when none did.
    uint32_t transparentColour = 0;
};

// An animated GIF played as a movie: each frame composited when it is asked
// for, exactly as DecodeGifAnimation gives it, in any order. Only the file's
// bytes, where each picture starts in them, the screen the next frame draws
// on and a few such screens kept along the way (kGifMovieKeptBytes at most,
// to go back without starting over) are held, however large the frames
// would be decoded whole. Every picture is decoded once at open, so a
// damaged file fails there.
constexpr int64_t kGifMovieKeptBytes = int64_t(32) << 20;

class CGifMovie {
public:
    // keptBytes: at most this many bytes of screens kept to go back by.
    bool Open(std::vector<uint8_t> bytes, std::string& error,
              int64_t keptBytes = kGifMovieKeptBytes);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int FrameCount() const { return int(m_pictures.size()); }
    // Hundredths of a second, as the file says.
    int Delay(int index) const { return m_pictures[size_t(index)].delay; }
    // Frame index (0 to FrameCount() - 1) into Width() x Height() pixels.
    bool Frame(int index, uint32_t* pixels, std::string& error);
    // The bytes held now: the file, the picture table and the screens.
    size_t HeldBytes() const;

    struct CPicture {
        size_t offset = 0;
        int left = 0, top = 0, width = 0, height = 0;
        int disposal = 0;
        int transparent = -1;
        int delay = 0;
    };

private:
    bool Draw(int index, uint32_t* pixels, std::string& error);

    std::vector<uint8_t> m_bytes;
    std::vector<CPicture> m_pictures;
    int m_width = 0;
    int m_height = 0;
    // The screen frame m_next draws on (what the frames before it left).
    std::vector<uint32_t> m_base;
    int m_next = 0;
    // The screen frame j * m_interval draws on, once passed (empty before).
    std::vector<std::vector<uint32_t>> m_kept;
    int m_interval = 1;
    std::vector<uint8_t> m_indices;
};

// Where each frame of an animation starts on a timeline of framesPerSecond
// frames per second, and (the last entry) where the last one ends: frame j
// shows from its time in the file (the delays before it added up) rounded
// to the nearest project frame, for at least one frame, so the timing
// holds however many frames there are (10, 20 and 30 hundredths at 25
// frames per second start at 0, 3 and 8 and end at 15). A delay under 2
// hundredths plays as a tenth of a second, as browsers play it.
std::vector<int> GifFrameStarts(const std::vector<int>& delays, int framesPerSecond);

bool DecodeGifAnimation(const uint8_t* data, size_t size, CGifAnimation& animation,
                        std::string& error);
// The file's path in front of the reason on failure.
bool ReadGifAnimation(const std::string& path, CGifAnimation& animation, std::string& error);

// The fuzz entry of the animation reader: decodes the bytes whole, then
// plays them as a movie, drawing the frames FuzzFramesToDraw names as a
// background movie shows them.
void FuzzGifAnimation(const uint8_t* data, size_t size);
