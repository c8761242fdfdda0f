/*
 * Copies a run of frames out of a movie into memory, cropped and at a fixed step, and does the
 * arithmetic behind the step and the time label. GrabMovieFramesQuietly does the work: it clips
 * the area, limits the number of frames by the movie's length and the pixel budget, then decodes,
 * crops and stores them one by one. Its messages are collected in a list, and GrabMovieFrames is
 * the same run with that list reported afterwards.
 */
#include "media/movie_grab.h"

#include "foundation/io/report.h"
#include "foundation/raster/pixel_budget.h"
#include "media/movie_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kOpenErrorText = "Open File Error!";
// A step past any movie's frame count; keeps the frame arithmetic in range.
constexpr int kMaxGrabStep = 1 << 24;

} // namespace

GrabResult GrabMovieFrames(const std::string& path, int startFrame, int& count, int step,
                           std::vector<CArgbImage>& frames, RECT& rect, const CGrabCancel* cancel,
                           const std::function<void(int, int)>& progress) {
    std::vector<CGrabMessage> messages;
    const GrabResult result = GrabMovieFramesQuietly(path, startFrame, count, step, frames, rect,
                                                     messages, cancel, progress);
    // Reported only once the run is over, on the calling thread, and also after a cancelled run.
    for (const CGrabMessage& message : messages)
        ReportMessage(message.text, message.kind, message.detail);
    return result;
}

GrabResult GrabMovieFramesQuietly(const std::string& path, int startFrame, int& count, int step,
                                  std::vector<CArgbImage>& frames, RECT& rect,
                                  std::vector<CGrabMessage>& messages, const CGrabCancel* cancel,
                                  const std::function<void(int, int)>& progress) {
    const auto note = [&messages](const std::string& text, ReportKind kind,
                                  const std::string& detail) {
        messages.push_back({kind, text, detail});
    };
    frames.clear();
    const int asked = count;
    // count carries the request in and the result out. Set to 0 here, it is right on each early
    // return and then grows with the frames stored.
    count = 0;
    if (asked <= 0)
        return GrabResult::Done;
    CMovieDecoder decoder;
    if (!decoder.Open(path)) {
        note(kOpenErrorText, ReportKind::Error, decoder.GetError());
        return GrabResult::Done;
    }
    const int movieFrames = decoder.FrameCount();
    // Each edge is clamped by itself: in a 640x480 movie, -10, -10, 700, 200 becomes 0, 0, 640,
    // 200. An area wholly outside collapses to no width or height, and a reversed one stays
    // reversed; the test below refuses both.
    const RECT area{
        std::clamp(rect.left, 0, decoder.Width()), std::clamp(rect.top, 0, decoder.Height()),
        std::clamp(rect.right, 0, decoder.Width()), std::clamp(rect.bottom, 0, decoder.Height())};
    if (area.right <= area.left || area.bottom <= area.top) {
        note(kOpenErrorText, ReportKind::Error,
             path + ": the area to take lies outside the movie's " +
                 std::to_string(decoder.Width()) + "x" + std::to_string(decoder.Height()) +
                 " picture");
        return GrabResult::Done;
    }
    // Handed back only once the area is known to hold pixels; a refused rect stays as the caller
    // gave it.
    rect = area;
    step = std::max(step, 1);
    startFrame = std::max(startFrame, 0);
    // The frames the run can reach, then what the budget lets us hold.
    int wanted = asked;
    // With 100 frames, start 10 and step 30, (99 - 10) / 30 + 1 gives 3: frames 10, 40 and 70. A
    // start past the end leaves nothing to take, which is still Done.
    if (startFrame >= movieFrames)
        wanted = 0;
    else
        wanted = int(std::min<int64_t>(wanted, (int64_t(movieFrames) - 1 - startFrame) / step + 1));
    const int64_t areaPixels = int64_t(area.right - area.left) * (area.bottom - area.top);
    if (int64_t(wanted) * areaPixels > kAnimationPixelBudget) {
        // At least one frame is taken, even if its area alone goes over the budget. The division
        // is defined because the area was found not empty above.
        const int fits = int(std::max<int64_t>(1, kAnimationPixelBudget / areaPixels));
        note(kOpenErrorText, ReportKind::Warning,
             path + ": " +
                 FramesBudgetExcess(wanted, area.right - area.left, area.bottom - area.top,
                                    kAnimationPixelBudget) +
                 "; the first " + std::to_string(fits) + " frames are taken");
        wanted = fits;
    }
    frames.reserve(size_t(wanted));
    CArgbImage picture;
    int frame = startFrame;
    for (int i = 0; i < wanted; ++i, frame += step) {
        // Looked at before each decode, so a cancel waits for at most the frame in progress. The
        // frames stored so far stay in frames, and count matches them.
        if (cancel && cancel->requested.load())
            return GrabResult::Cancelled;
        if (!decoder.GetFrame(frame, picture)) {
            // A header that promised more frames than the file holds: the
            // run ends with what it has.
            break;
        }
        // A fresh image each round, as its pixels are moved into frames; picture is kept and
        // reused for decoding.
        CArgbImage cut;
        cut.CropFrom(picture, area);
        // Each stored frame has its origin at 0, 0, wherever in the movie the area lay.
        cut.rect = RECT{0, 0, area.right - area.left, area.bottom - area.top};
        frames.push_back(std::move(cut));
        count = int(frames.size());
        // Hears the lowered number as the total, not the one the caller asked for.
        if (progress)
            progress(count, wanted);
    }
    return GrabResult::Done;
}

int GrabFrameStep(GrabTimeUnit unit, int frameCount, double interval, int length) {
    double step = interval;
    // Here the interval is in seconds and length in milliseconds: 250 frames lasting 10000 ms at
    // 0.5 s give 250 * 0.5 * 1000 / 10000 = 12.5, cut to 12 below.
    if (unit == GrabTimeUnit::Milliseconds)
        step = length > 0 ? double(frameCount) * interval * 1000.0 / double(length) : 1.0;
    // Tested before the conversion, since turning a NaN or a value beyond int's range into an int
    // is undefined.
    if (!std::isfinite(step) || step < 1.0)
        return 1;
    return step >= double(kMaxGrabStep) ? kMaxGrabStep : int(step);
}

std::string FormatGrabTime(GrabTimeUnit unit, int position, int length) {
    position = std::max(position, 0);
    length = std::max(length, 0);
    char text[64];
    if (unit == GrabTimeUnit::Frames) {
        std::snprintf(text, sizeof text, "%d / %d", std::min(position, length), length);
        return text;
    }
    const int whole = length / 1000;
    // Both times are cut to whole seconds before they are compared: position 95400 of 90500 shows
    // "01:30 / 01:30". Minutes do not turn into hours, so 3725000 ms reads "62:05".
    const int seconds = std::min(position / 1000, whole);
    std::snprintf(text, sizeof text, "%02d:%02d / %02d:%02d", seconds / 60, seconds % 60,
                  length / 60000, whole % 60);
    return text;
}

bool RestartSystem() {
    ReportMessage("Quorvane does not restart the computer: please restart it from the desktop.",
                  ReportKind::Information);
    return false;
}
