// What the FFmpeg users of the media folder share.
#pragma once

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <mutex>
#include <string>

// FFmpeg's own text for an error code.
inline std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// FFmpeg prints its encoders' statistics, notes and the errors of damaged
// files to standard error; the program reports failures itself, with
// FFmpeg's reason, so only FFmpeg's fatal messages stay.
inline void QuietFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}
