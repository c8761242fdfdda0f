#include "figures/animation/time_code.h"

#include <cstdio>

CTimeCode::CTimeCode(int rate_, int frame_) : frame(frame_), rate(rate_ < 1 ? 1 : rate_) {
    time = Pack(frame);
}

CPackedTime CTimeCode::Pack(int frame_) const {
    const uint32_t r = uint32_t(rate);
    const uint32_t s = uint32_t(frame_) / r;
    const uint32_t m = s / 60;
    const uint32_t hours = m / 60;
    if (hours > 59)
        return CPackedTime{59, 59, 59, uint8_t(r - 1)};
    return CPackedTime{uint8_t(hours), uint8_t(m % 60), uint8_t(s % 60),
                       uint8_t(uint32_t(frame_) % r)};
}

std::string CTimeCode::Format() const {
    // Hours count as minutes, as the time edits show them: a figure of an
    // hour and eight minutes reads 68:16:13, not 08:16:13.
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(time.hours) * 60 + int(time.minutes),
                  int(time.seconds), int(time.frames));
    return text;
}
