// The command line of quorvane-render and the numbered output file names.
#pragma once

#include <cstdint>
#include <string>

// An output path with one frame-number field in its file name, printf
// style: "%d", or "%0Nd" (N 1 to 9) for numbers zero-padded to N digits;
// "%%" stands for a percent sign. "frames/frame_%04d.png" gives
// "frames/frame_0007.png" for frame 7.
class CFramePattern {
public:
    // False with the reason in error for a path without exactly one number
    // field in its file name, or with any other '%' sequence.
    bool Parse(const std::string& path, std::string& error);
    std::string Format(int32_t frame) const;

private:
    std::string m_prefix; // before the field, "%%" already undone
    std::string m_suffix;
    int m_width = 0; // 0: no padding
};

struct CRenderOptions {
    // Empty: the built-in sample.
    std::string project;
    std::string output;
    CFramePattern pattern;
    // Lower-case; taken from the output's extension when not given.
    std::string format;
    // As given; output_formats.h checks them against the format.
    std::string quality;
    std::string codec;
    bool hasFrames = false;
    int32_t firstFrame = 0;
    int32_t lastFrame = 0; // inclusive
    bool hasSize = false;
    int32_t width = 0;
    int32_t height = 0;
    bool stats = false;
    // The GL driver's drawing threads; 0: one per core the process may use.
    int32_t threads = 0;
    bool help = false;
    bool version = false;
};

// False with a message naming the option and the value in error.
bool ParseRenderOptions(int argc, const char* const* argv, CRenderOptions& options,
                        std::string& error);
