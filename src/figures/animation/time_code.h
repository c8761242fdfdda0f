// A frame number shown as a time at the project's frame rate, the text of
// the timeline's ruler and frame fields.
#pragma once

#include <cstdint>
#include <string>

struct CPackedTime {
    uint8_t hours;
    uint8_t minutes;
    uint8_t seconds;
    uint8_t frames;
};

class CTimeCode {
public:
    // A rate below 1 frame per second is taken as 1.
    CTimeCode(int rate, int frame);

    // The frame split at the rate (the frame read as unsigned); from 60
    // hours on, 59:59:59 and the rate's last frame.
    CPackedTime Pack(int frame) const;
    // "MM:SS:FF": minutes, seconds and frames, the hours counted as minutes.
    std::string Format() const;

    int32_t frame;
    CPackedTime time;
    int32_t rate;
};
