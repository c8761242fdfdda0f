// Taking a run of frames out of a movie file for the Grab Frames command:
// every frame FFmpeg decodes, cropped to an area of the picture, from a
// start frame on at a fixed step. And the dialog's arithmetic: the step an
// interval in seconds or frames comes to, and its time label.
#pragma once

#include "foundation/geometry/geometry.h"
#include "foundation/io/report.h"
#include "foundation/raster/argb_image.h"
#include "media/grab_frame_source.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

// Set from any thread (a Cancel button, Esc) to stop a grab between two
// frames.
struct CGrabCancel {
    std::atomic<bool> requested{false};
};

enum class GrabResult { Done = 0, Cancelled = 1 };

// The messages of a grab, for a caller that shows them later (a grab run
// on a thread of its own shows them once back on the window's thread).
struct CGrabMessage {
    ReportKind kind;
    std::string text;
    std::string detail;
};

// Decodes count frames of the movie at path, the first at startFrame and
// each further one step frames on, each cropped to rect (movie pixels,
// left/top/right/bottom). rect comes back clipped to the movie, count as
// the number of frames in frames (each of the clipped size): lowered to
// the frames the movie holds, to what the animation budget allows, and,
// when cancel stops the run, to the frames taken until then. A step below
// 1 takes every frame. progress, when given, hears (frames taken, frames
// asked) after each frame. A movie that does not open, or an area that
// misses the movie, is reported ("Open File Error!") and gives no frame.
GrabResult GrabMovieFrames(const std::string& path, int startFrame, int& count, int step,
                           std::vector<CArgbImage>& frames, RECT& rect,
                           const CGrabCancel* cancel = nullptr,
                           const std::function<void(int, int)>& progress = {});
// The same, its messages left in messages instead of shown.
GrabResult GrabMovieFramesQuietly(const std::string& path, int startFrame, int& count, int step,
                                  std::vector<CArgbImage>& frames, RECT& rect,
                                  std::vector<CGrabMessage>& messages,
                                  const CGrabCancel* cancel = nullptr,
                                  const std::function<void(int, int)>& progress = {});

// The step between grabbed frames for an interval in the time unit: in
// milliseconds (the dialog's "Second") the frames that many seconds span
// in a movie of frameCount frames lasting length milliseconds; in frames
// the interval itself. Never below 1, also for a movie of no length.
int GrabFrameStep(GrabTimeUnit unit, int frameCount, double interval, int length);

// The dialog's time label at position of length (both in the unit):
// "12 / 250" in frames, "01:23 / 01:30" in milliseconds.
std::string FormatGrabTime(GrabTimeUnit unit, int position, int length);

// Restarting the computer is left to the desktop: reports so and returns
// false.
bool RestartSystem();
