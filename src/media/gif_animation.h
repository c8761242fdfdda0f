// Animated GIF files, written frame by frame with giflib's streaming writer:
// each frame a palette picture with its own colour table, its delay, and
// the looping extension when asked.
#pragma once

#include "foundation/raster/palette_image.h"
#include "media/temp_output.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct GifFileType;

class CGifAnimationWriter {
public:
    CGifAnimationWriter() = default;
    ~CGifAnimationWriter();
    CGifAnimationWriter(const CGifAnimationWriter&) = delete;
    CGifAnimationWriter& operator=(const CGifAnimationWriter&) = delete;

    // A logical screen of width x height; loop: the animation repeats
    // forever.
    bool Open(const std::string& path, int width, int height, bool loop);
    // One frame at (x, y) shown for delay hundredths of a second.
    bool AddFrame(const CPaletteImage& image, int x, int y, int delay);
    // The same for a frame of width x height handed over in bands:
    // BeginFrame with a picture of its palette (and width), then AddRows
    // with the first count rows of each band's picture, the top band first,
    // until the height is full.
    bool BeginFrame(const CPaletteImage& palette, int x, int y, int width, int height, int delay);
    bool AddRows(const CPaletteImage& band, int count);
    // Finishes the file and renames it into place.
    bool Close();

    const std::string& GetError() const { return m_error; }

    // Where giflib's bytes go, and the system's reason when they could not.
    struct COutput {
        std::FILE* file = nullptr;
        int error = 0;
    };

private:
    bool Fail(const std::string& step, int code);

    CTemporaryOutput m_output;
    std::unique_ptr<COutput> m_out;
    GifFileType* m_gif = nullptr;
    std::vector<unsigned char> m_row;
    std::string m_path;
    std::string m_error;
};

// The delay of an animation's frame (counted from its first frame) in
// hundredths of a second, GIF's unit. Each frame ends at its own time rounded
// to the hundredth, so the delays add up to the true length however many
// frames there are: 3, 4, 3, 3, 4, 3, ... at 30 frames per second, 4 each at
// 25. Browsers play delays under 2 hundredths as a tenth of a second, so no
// delay is shorter: above 50 frames per second the animation plays at 50.
int GifFrameDelay(int framesPerSecond, int frame);
