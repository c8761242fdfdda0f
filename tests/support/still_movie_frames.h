// A stand-in for the media library's movie players, for tests of what uses
// movies: every frame of one colour, of the size and count the test sets; a
// path naming "missing" does not open.
#pragma once

#include "figures/kinds/movie_frames.h"

#include <memory>
#include <string>

struct CStillMovieShape {
    int width = 32;
    int height = 24;
    int frames = 40;
};

// What OpenStillMovie opens; tests set it before opening.
inline CStillMovieShape g_stillMovie;

class CStillMovieFrames : public IMovieFrames {
public:
    CStillMovieFrames()
        : m_frames(g_stillMovie.frames),
          m_frame(RECT{0, 0, g_stillMovie.width, g_stillMovie.height}) {
        m_frame.Fill(0xFF405060u);
    }
    int Width() const override { return m_frame.Width(); }
    int Height() const override { return m_frame.Height(); }
    int FrameCount() const override { return m_frames; }
    const CArgbImage* GetFrame(int) override { return &m_frame; }
    void Start(int) override {}
    const CArgbImage* TakeNextFrame() override { return nullptr; }
    void Stop() override {}

private:
    int m_frames;
    CArgbImage m_frame;
};

// The movie reader to give a scene.
inline std::unique_ptr<IMovieFrames> OpenStillMovie(const std::string& path, std::string& error) {
    if (path.find("missing") != std::string::npos) {
        error = path + ": no such file";
        return nullptr;
    }
    return std::make_unique<CStillMovieFrames>();
}
