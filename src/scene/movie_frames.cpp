/*
 * Holds one program-wide opener pointer that installing replaces and each open reads afresh.
 */
#include "scene/movie_frames.h"

namespace {

MovieFramesOpener& Opener() {
    // Null before any code runs, so an opener installed during static initialisation is kept.
    static MovieFramesOpener opener = nullptr;
    return opener;
}

} // namespace

void SetMovieFramesOpener(MovieFramesOpener opener) {
    Opener() = opener;
}

std::unique_ptr<IMovieFrames> OpenMovieFrames(const std::string& path, std::string& error) {
    if (!Opener()) {
        error = path + ": this program was started without a movie decoder";
        return nullptr;
    }
    return Opener()(path, error);
}
