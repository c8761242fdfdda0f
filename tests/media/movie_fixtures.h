// Movies the media tests write as their inputs.
#pragma once

#include "media/movie_writer.h"

// A lossless QuickTime Animation stream (alpha kept) of the size and rate.
inline CVideoEncoding LosslessVideo(int width, int height, int framesPerSecond) {
    CVideoEncoding video;
    video.encoder = "qtrle";
    video.pixelFormat = "argb";
    video.width = width;
    video.height = height;
    video.timeScale = framesPerSecond;
    video.frameTicks = 1;
    return video;
}
