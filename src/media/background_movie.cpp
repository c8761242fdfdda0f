/*
 * Lets the scene read movies through the media folder's decoder: once the opener is installed,
 * each open builds an adapter that owns one decoder and passes the scene's questions and frame
 * requests straight to it.
 */
#include "media/background_movie.h"

#include "media/movie_decoder.h"
#include "scene/movie_frames.h"

namespace {

class CDecodedMovieFrames : public IMovieFrames {
public:
    bool Open(const std::string& path, std::string& error) {
        if (m_decoder.Open(path))
            return true;
        error = m_decoder.GetError();
        return false;
    }

    int Width() const override { return m_decoder.Width(); }
    int Height() const override { return m_decoder.Height(); }
    int FrameCount() const override { return m_decoder.FrameCount(); }
    double FrameRate() const override { return m_decoder.FrameRate(); }
    bool HasSound() const override { return m_decoder.HasSound(); }
    bool GetFrame(int index, CArgbImage& image) override {
        return m_decoder.GetFrame(index, image);
    }

private:
    CMovieDecoder m_decoder;
};

std::unique_ptr<IMovieFrames> OpenDecodedMovie(const std::string& path, std::string& error) {
    auto movie = std::make_unique<CDecodedMovieFrames>();
    // The adapter is destroyed on this return, so the caller gets either an opened movie or null
    // with the decoder's reason.
    if (!movie->Open(path, error))
        return nullptr;
    return movie;
}

} // namespace

void InstallMovieFrames() {
    SetMovieFramesOpener(&OpenDecodedMovie);
}
