// The player of the Grab Frames dialog: a movie shown inside an area of the
// dialog, positioned frame by frame or in milliseconds, with a selection
// rectangle in video pixels. FFmpeg decodes every kind of movie here, so
// one source serves QuickTime, Flash, AVI and MPEG files alike. Painting
// the picture and the red selection outline, and the timer that steps
// playback, belong to the dialog; the source keeps the state they read.
#pragma once

#include "foundation/geometry/geometry.h"
#include "foundation/raster/argb_image.h"
#include "media/movie_decoder.h"

#include <string>

enum class GrabTimeUnit { Milliseconds = 0, Frames = 1 };

class CGrabFrameSource {
public:
    void SetPath(std::string path) { m_path = std::move(path); }
    const std::string& GetPath() const { return m_path; }
    // The part of the host window the picture must fit in.
    void SetArea(const RECT& area) { m_area = area; }
    RECT GetDisplayRect() const { return m_display; }
    RECT GetVideoRect() const { return m_video; }
    void SetTimeUnit(GrabTimeUnit unit) { m_unit = unit; }

    // Opens the movie at frame 0, fits it into the area and selects all of
    // it. False with the reason in GetError().
    bool Open();
    bool IsOpen() const { return m_decoder.IsOpen(); }

    // Playback from the current frame; Step() is the dialog's timer tick:
    // the next frame, false (and playback stopped) after the last.
    void Play();
    void Stop() { m_playing = false; }
    void TogglePause();
    bool IsPlaying() const { return m_playing; }
    bool Step();

    void Rewind() { SeekFrame(0); }
    void SeekEnd() { SeekFrame(GetFrameCount() - 1); }
    // In the time unit; 0 without a movie. In milliseconds a length that
    // comes out negative is 1.
    int GetLength() const;
    int GetPosition() const;
    void Seek(int position);
    void SeekFrame(int frame);
    int GetCurrentFrame() const { return m_frame; }
    int GetFrameCount() const { return m_decoder.FrameCount(); }
    // The pixels of the current frame.
    const CArgbImage& GetPicture() const { return m_picture; }

    // Kept within the video rectangle.
    void SetSelection(const RECT& selection);
    RECT GetSelection() const { return m_selection; }
    // A rectangle of the host window in video pixels, within the video.
    RECT MapToVideo(const RECT& host) const;

    const std::string& GetError() const { return m_decoder.GetError(); }

private:
    int ToUnit(int frame) const;

    std::string m_path;
    RECT m_area{0, 0, 0, 0};
    RECT m_display{0, 0, 0, 0};
    RECT m_video{0, 0, 0, 0};
    RECT m_selection{0, 0, 0, 0};
    GrabTimeUnit m_unit = GrabTimeUnit::Frames;
    CMovieDecoder m_decoder;
    CArgbImage m_picture;
    int m_frame = 0;
    bool m_playing = false;
};

// The display rectangle of a video of the given size fitted into area,
// centred, keeping its aspect.
RECT FitVideoIntoArea(int videoWidth, int videoHeight, const RECT& area);
