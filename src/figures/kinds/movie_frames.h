// How the model reaches the frames of a movie file: the Movie figures and
// the project's background movie track. The model sits below the media
// library that decodes movies, so each program's main hands the media
// library's opener to the scene it makes, and the figures ask their scene
// (ISceneServices::OpenMovie); a scene given none reports every movie
// missing (a Movie figure shows its placeholder).
#pragma once

#include "foundation/raster/argb_image.h"

#include <memory>
#include <string>

// One open video. Every call comes from the thread that owns the figure;
// none waits for a decoder.
class IMovieFrames {
public:
    virtual ~IMovieFrames() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int FrameCount() const = 0;
    // Frames per second; 0 when the file does not say.
    virtual double FrameRate() const { return 0.0; }
    virtual bool HasSound() const { return false; }
    // Frame index, wrapped into the frame count (negative indices count
    // back from the end), as Width() x Height() 0xAARRGGBB pixels; null when
    // it cannot be decoded. The image stays valid until the next call.
    virtual const CArgbImage* GetFrame(int index) = 0;
    // Why the last GetFrame gave null ("" when it does not say).
    virtual std::string GetFrameError() const { return {}; }

    // Playback: a decoder thread fills a ring of frames from first on,
    // wrapping at the end. TakeNextFrame hands out the next frame in order,
    // or null when it is not decoded yet (or after Stop), never waiting; a
    // frame that cannot be decoded comes without pixels, and the frames
    // after it follow. The frame stays valid until the next TakeNextFrame. Stop ends the thread
    // and frees the ring; Start stops a playback already running.
    virtual void Start(int first) = 0;
    virtual const CArgbImage* TakeNextFrame() = 0;
    virtual void Stop() = 0;
};

// What the user is told, once for an open video, when a frame of it cannot
// be decoded (the frame's reason goes with it as the detail).
inline std::string UndecodableMovieText(const std::string& path) {
    return path + ": frames of this movie cannot be decoded!";
}

// Opens the video at path; null, with the reason in error, when it cannot.
using MovieFramesOpener = std::unique_ptr<IMovieFrames> (*)(const std::string& path,
                                                            std::string& error);

// The video at path through opener; null, with the reason in error, when
// opener is null (the program was started without its decoder) or the file
// cannot be opened.
std::unique_ptr<IMovieFrames> OpenMovieFrames(MovieFramesOpener opener, const std::string& path,
                                              std::string& error);
