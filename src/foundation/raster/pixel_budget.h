// How many pixels anything decoded from an outside file may become: a
// picture, a movie frame, an animation's screen, a package's frame, and an
// animation's frames all together.
//
// One picture: 2^25 pixels (8192 x 4096, 128 MiB of 32-bit pixels). That
// holds an 8K UHD frame (7680 x 4320, four times a 4K frame) and the 24 to
// 33 megapixels of most cameras' photographs; a title shows its pictures on a
// canvas of a screen or a video frame, where a larger one would only be
// scaled down. A picture opened as a project becomes a canvas of its size,
// drawn and written whole for every frame: at 2^25 pixels one frame of it
// stays within a few seconds and a gigabyte on one core (8192 x 8192 took
// 13 to 20 s and more than a gigabyte through the software renderer).
// Memory for one figure's picture and its copies (the figure's own, the
// texture's, the effects') stays within a gigabyte. Photographs beyond it
// (45 to 150 megapixels, JPEG) are decoded at a half or a quarter of their
// size instead of refused (see DecodeJpeg).
//
// Animations whose frames a project takes in whole, each frame a figure
// holding its 32-bit pixels (a GIF opened, a movie's frames imported or
// grabbed): their frames times their size to 2^27 pixels, 512 MiB (a 640 x
// 480 animation of 436 frames, 17 s at 25 frames a second; 64 frames of
// 1920 x 1080). Beside the largest canvas a picture can make, drawn whole
// for every frame, a file's frames then cost no more than that canvas;
// longer movies play frame by frame as a background movie.
//
// A package's player holds its frames decoded in 256 colours, a byte a
// pixel: their frames times their size to 2^28 pixels (256 MiB; a 640 x
// 480 animation of 873 frames).
//
// The pictures a project's figures store (Painter blocks, Simulate Control
// pictures), packed by zlib at up to 1032 to 1, together to 2^28 pixels (1
// GiB of 32-bit pixels: sixteen blocks of 4096 x 4096, one of 16384 x
// 16384), checked from their stored sizes before any is unpacked. A file
// of a few megabytes could otherwise declare pictures of gigabytes; the
// most a title's figures hold together is a few canvases of pixels.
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

inline constexpr int64_t kPicturePixelBudget = int64_t(1) << 25;
inline constexpr int64_t kAnimationPixelBudget = int64_t(1) << 27;
inline constexpr int64_t kPackagePixelBudget = int64_t(1) << 28;
inline constexpr int64_t kProjectPixelBudget = int64_t(1) << 28;
inline constexpr int64_t kMoviePixelBudget = int64_t(1) << 36;

// Empty when a picture of width x height fits the picture budget, else why
// not, naming what: "frame size 8192x8192 is more than the 33554432 pixels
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
