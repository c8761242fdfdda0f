// Animated GIF files read whole: every frame composited onto the logical
// screen by the disposal method of the frame before it, as a viewer shows
// them. The importer makes a Painter figure of each frame; the GIF movie
// source plays them.
//
// GIF files are untrusted: the screen is held to the image readers' limits,
// the frame count and the pixels of all frames together to the caps below,
// each checked before anything is allocated; a damaged file fails with the
// frame and the reason.
#pragma once

#include "foundation/raster/argb_image.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// At most this many frames, and this many pixels over all frames (a
// 640 x 480 animation of 873 frames; 1 GiB of 32-bit pixels).
constexpr int kMaxGifFrames = 4096;
constexpr int64_t kMaxGifAnimationPixels = int64_t(1) << 28;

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

bool DecodeGifAnimation(const uint8_t* data, size_t size, CGifAnimation& animation,
                        std::string& error);
// The file's path in front of the reason on failure.
bool ReadGifAnimation(const std::string& path, CGifAnimation& animation, std::string& error);
