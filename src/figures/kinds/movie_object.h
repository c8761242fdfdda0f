// The "Movie" figure: the frames of a video file on a rectangular outline.
// Outside playback it shows the video frame of the frame being drawn
// (figure start -> videoStartFrame, wrapping at the video's end); during
// playback it streams the video from a player whose decoder thread keeps
// frames ready, and keeps its last frame when the next is not ready yet,
// so the canvas never waits. A file that cannot be opened keeps the figure
// and shows a placeholder: a grey field crossed from corner to corner.
//
// The player comes from the movie reader its scene was given (movie_frames.h).
#pragma once

#include "figures/kinds/curver_object.h"
#include "figures/kinds/movie_frames.h"

#include <memory>
#include <string>

// A project grows to hold a new movie, but not beyond this many frames.
constexpr int kMovieProjectGrowLimit = 256;

class CMovieObject : public CCurverObject {
public:
    CMovieObject();
    ~CMovieObject() override;

    // Nothing is reopened: PostLoad does.
    void SetMoviePath(const std::string& path) { moviePath = path; }
    const std::string& GetMoviePath() const { return moviePath; }
    void SetVideoStartFrame(int frame);
    int GetVideoStartFrame() const { return videoStartFrame; }
    // The video's frames; 0 without an open video.
    int GetFrameCount() const;
    bool HasVideo() const { return player != nullptr; }
    // The video frame shown at the project frame: the frame clamped into
    // the span (start to end - 1), from the start frame on, plus
    // videoStartFrame.
    int VideoIndexAt(int frame) const;
    // The outline becomes a rectangle of the video's frame size from its
    // first corner, the scale (1, 1). False, with nothing changed, without
    // an open video.
    bool ResetToVideoSize();

    // Opens the video: the end frame becomes start + its frame count and the
    // project grows toward it (up to kMovieProjectGrowLimit frames). A video
    // that cannot be opened is reported as a warning and leaves the
    // placeholder; the figure stays. The Curver's answer.
    int PostLoad() override;
    // While playing: the next streamed frame when one is ready.
    int UpdateTexture(const CFrameRequest& frame) override;
    // Playback streams from the video index of the request's frame.
    void PreparePicture(const CFrameRequest& frame) override;
    void Unprepare() override;
    void GoToFrame(int frame) override;
    void ApplyKeys(int frame, KeyMode mode) override;
    // CString movie path, then the figure's base record.
    void Serialize(CArchive& ar) override;

protected:
    // The video frame (or the placeholder) scaled over the outline's bounds.
    int DrawImage(const CPictureRaster& raster) override;

private:
    // The picture is rendered again when the frame shows another video
    // frame.
    void FollowFrame(int frame);
    // The frame (the placeholder when null) as the picture, over the
    // outline laid on it by raster.
    void ShowFrame(const CArgbImage* frame, const CPictureRaster& raster);

    std::string moviePath;
    int32_t videoStartFrame = 0;
    std::unique_ptr<IMovieFrames> player;
    bool playing = false;
    int shownFrame = 0;
    int renderedIndex = -1;
    // A frame of the open video failed to decode and was reported.
    bool reportedUndecodable = false;
};
