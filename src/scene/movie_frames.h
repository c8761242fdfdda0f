// Decoded frames of movie files, for the parts of the model that show a
// movie: the project's background movie track, movie figures. Decoding
// (FFmpeg) lives in the media library above the scene, which installs the
// opener at start-up; without one no movie opens and the scene says why.
#pragma once

#include <memory>
#include <string>

class CArgbImage;

class IMovieFrames {
public:
    virtual ~IMovieFrames() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int FrameCount() const = 0;
    // Frames per second; 0 when the file does not say.
    virtual double FrameRate() const = 0;
    virtual bool HasSound() const = 0;
    // Frame index (0 first) as 0xAARRGGBB pixels into image, which is sized
    // to the movie. Any index may come in any order: the pixels are the
    // frame's own. False past the end or when decoding failed.
    virtual bool GetFrame(int index, CArgbImage& image) = 0;
};

// Opens the movie at path; null, with the reason in error, when it cannot.
using MovieFramesOpener = std::unique_ptr<IMovieFrames> (*)(const std::string& path,
                                                            std::string& error);

// Installs the opener (null takes it out).
void SetMovieFramesOpener(MovieFramesOpener opener);
// Through the installed opener; null with the reason in error when the
// movie cannot be opened or no opener is installed.
std::unique_ptr<IMovieFrames> OpenMovieFrames(const std::string& path, std::string& error);
