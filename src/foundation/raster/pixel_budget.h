// How many pixels anything decoded from an outside file may become: a
// picture, a movie frame, an animation's screen, a package's frame, and an
// animation's frames all together.
//
// One picture: 2^26 pixels (8192 x 8192, 256 MiB of 32-bit pixels). That is
// four times a 4K frame and above the 50 megapixels of a large camera's
// photograph; a title shows its pictures on a canvas of at most 16384 x
// 16384, where a larger one would only be scaled down. Memory for one
// figure's picture and its copies (the figure's own, the texture's, the
// effects') stays within a gigabyte or two.
//
// Animations decoded whole (every frame held at once): their frames times
// their size to 2^28 pixels, 1 GiB of 32-bit pixels (a 640 x 480 animation
// of 873 frames, 35 s at 25 frames a second; a 256-colour package holds a
// quarter of that).
//
// Movies played frame by frame hold one frame at a time, but every frame
// may be asked for: their frames times their size to 2^36 pixels (a 1920 x
// 1080 movie of 33,000 frames, 22 minutes at 25 frames a second), so that
// walking through one stays within minutes whatever its header says.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int64_t kPicturePixelBudget = int64_t(1) << 26;
inline constexpr int64_t kAnimationPixelBudget = int64_t(1) << 28;
inline constexpr int64_t kMoviePixelBudget = int64_t(1) << 36;

// Empty when a picture of width x height fits the picture budget, else why
// not, naming what: "frame size 16384x16384 is more than the 67108864 pixels
// a picture may have".
inline std::string PictureBudgetExcess(const std::string& what, int64_t width, int64_t height) {
    if (width > 0 && height > 0 && width <= kPicturePixelBudget && height <= kPicturePixelBudget &&
        width * height <= kPicturePixelBudget)
        return {};
    return what + " " + std::to_string(width) + "x" + std::to_string(height) +
           " is more than the " + std::to_string(kPicturePixelBudget) +
           " pixels a picture may have";
}

// Empty when frames of width x height fit budget all together, else why not
// ("frame count 2000 times the size 1024x1024 is more than ...").
inline std::string FramesBudgetExcess(int64_t frames, int64_t width, int64_t height,
                                      int64_t budget) {
    const int64_t picture = width * height;
    if (frames >= 0 && width > 0 && height > 0 && picture <= kPicturePixelBudget &&
        frames <= budget / picture)
        return {};
    return "frame count " + std::to_string(frames) + " times the size " + std::to_string(width) +
           "x" + std::to_string(height) + " is more than the " + std::to_string(budget) +
           " pixels its frames may have in all";
}

// What a fuzz entry draws of one animation, movie or package: the frames a
// player would show, as many of them from the first on as 2^26 pixels
// allow (the largest picture once; 1024 frames of 256 x 256). The last of
// those is drawn first, a seek over the ones before it, then each in order.
// That keeps one input within the fuzzer's time limit under the sanitizers
// whatever its frames' size and count.
inline constexpr int64_t kFuzzDrawnPixels = int64_t(1) << 26;
inline std::vector<int> FuzzFramesToDraw(int frames, int64_t pixelsEach) {
    if (frames < 1 || pixelsEach < 1)
        return {};
    const int count = int(std::clamp<int64_t>(kFuzzDrawnPixels / pixelsEach, 1, frames));
    std::vector<int> order{count - 1};
    for (int i = 0; i < count; ++i)
        order.push_back(i);
    return order;
}
