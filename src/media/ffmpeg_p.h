// What the FFmpeg users of the media folder share.
#pragma once

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <string>
#include <vector>

// Opens FFmpeg's libraries on the first call; false, with the reason in
// `error`, when they cannot be loaded. Every entry of the media folder that
// goes on to call FFmpeg asks this first and reports the reason as its own
// failure.
bool LoadFfmpeg(std::string& error);

// Opens the named libraries and finds in them every FFmpeg function the
// media folder calls, in the order of FfmpegFunctionNames(); the reason it
// cannot, or an empty text.
std::string OpenFfmpeg(const std::vector<std::string>& libraries, std::vector<void*>& addresses);
const std::vector<const char*>& FfmpegFunctionNames();

// FFmpeg's own text for an error code.
inline std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}
