/*
 * Keeps the position, the decoded picture and the rectangles of a movie shown inside a host area.
 * Open works out the video, display and selection rectangles, so SetArea must come before it. Step
 * and SeekFrame move m_frame only after the decoder has given the new picture, which keeps number
 * and picture together. Seek turns a position in the chosen unit into a frame, and ToUnit turns
 * frames back.
 */
#include "media/grab_frame_source.h"

#include <algorithm>

namespace {

RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top)
        return RECT{0, 0, 0, 0};
    return r;
}

} // namespace

RECT FitVideoIntoArea(int videoWidth, int videoHeight, const RECT& area) {
    const int aw = area.right - area.left, ah = area.bottom - area.top;
    if (videoWidth < 1 || videoHeight < 1 || aw < 1 || ah < 1)
        return area;
    RECT display = area;
    // The side that fills first decides. A 640x480 video in a 300x300 area fills the width: its
    // height is 480 * 300 / 640 = 225, and its top lies (300 - 225) / 2 = 37 below the area's.
    if (float(videoHeight) / float(ah) < float(videoWidth) / float(aw)) {
        const int height = int(int64_t(videoHeight) * aw / videoWidth);
        display.top = area.top + (ah - height) / 2;
        display.bottom = display.top + height;
    } else {
        const int width = int(int64_t(videoWidth) * ah / videoHeight);
        display.left = area.left + (aw - width) / 2;
        display.right = display.left + width;
    }
    return display;
}

bool CGrabFrameSource::Open() {
    m_playing = false;
    if (!m_decoder.Open(m_path))
        return false;
    m_video = RECT{0, 0, m_decoder.Width(), m_decoder.Height()};
    m_display = FitVideoIntoArea(m_video.right, m_video.bottom, m_area);
    m_selection = m_video;
    m_frame = 0;
    m_decoder.GetFrame(0, m_picture);
    return true;
}

void CGrabFrameSource::Play() {
    if (!IsOpen() && !Open())
        return;
    // Playing starts over from frame 0; TogglePause is the way to go on from the current frame.
    SeekFrame(0);
    m_playing = true;
}

void CGrabFrameSource::TogglePause() {
    if (IsOpen())
        m_playing = !m_playing;
}

bool CGrabFrameSource::Step() {
    if (!m_playing)
        return false;
    if (m_frame + 1 >= GetFrameCount() || !m_decoder.GetFrame(m_frame + 1, m_picture)) {
        m_playing = false;
        return false;
    }
    ++m_frame;
    return true;
}

int CGrabFrameSource::ToUnit(int frame) const {
    if (!IsOpen())
        return 0;
    if (m_unit == GrabTimeUnit::Frames)
        return frame;
    const double rate = m_decoder.FrameRate();
    const int ms = rate > 0 ? int(double(frame) * 1000.0 / rate) : 0;
    return ms < 0 ? 1 : ms;
}

int CGrabFrameSource::GetLength() const {
    return ToUnit(GetFrameCount());
}

int CGrabFrameSource::GetPosition() const {
    return ToUnit(m_frame);
}

void CGrabFrameSource::Seek(int position) {
    if (m_unit == GrabTimeUnit::Frames) {
        SeekFrame(position);
        return;
    }
    // The fraction is cut off: 50 ms at 30 frames per second is 1.5, so frame 1.
    SeekFrame(int(m_decoder.FrameRate() * position * 0.001));
}

void CGrabFrameSource::SeekFrame(int frame) {
    if (!IsOpen())
        return;
    // The inner max keeps the upper bound at 0 for a movie of no frames, since clamp needs its
    // bounds in order.
    frame = std::clamp(frame, 0, std::max(0, GetFrameCount() - 1));
    if (m_decoder.GetFrame(frame, m_picture))
        m_frame = frame;
}

void CGrabFrameSource::SetSelection(const RECT& selection) {
    m_selection = Intersect(selection, m_video);
}

RECT CGrabFrameSource::MapToVideo(const RECT& host) const {
    const int dw = m_display.right - m_display.left, dh = m_display.bottom - m_display.top;
    if (dw < 1 || dh < 1)
        return RECT{0, 0, 0, 0};
    // The video rectangle starts at 0, 0, so its right and bottom are its size. With a display 300
    // wide and a video 640 wide, 150 pixels into the display is 150 * 640 / 300 = 320.
    const int64_t vw = m_video.right, vh = m_video.bottom;
    const RECT mapped{
        int((host.left - m_display.left) * vw / dw), int((host.top - m_display.top) * vh / dh),
        int((host.right - m_display.left) * vw / dw), int((host.bottom - m_display.top) * vh / dh)};
    return Intersect(mapped, m_video);
}
