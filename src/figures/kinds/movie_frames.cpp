#include "figures/kinds/movie_frames.h"

namespace {

MovieFramesOpener g_opener = nullptr;

} // namespace

void SetMovieFramesOpener(MovieFramesOpener opener) {
    g_opener = opener;
}

std::unique_ptr<IMovieFrames> OpenMovieFrames(const std::string& path, std::string& error) {
    if (!g_opener) {
        error = path + ": no movie reader is installed; the program started without its decoder";
        return nullptr;
    }
    return g_opener(path, error);
}
