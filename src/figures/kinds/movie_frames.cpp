/*
 * Opens a movie through the opener it is handed, and turns a null opener into an error text.
 */
#include "figures/kinds/movie_frames.h"

std::unique_ptr<IMovieFrames> OpenMovieFrames(MovieFramesOpener opener, const std::string& path,
                                              std::string& error) {
    if (!opener) {
        error = path + ": no movie reader is installed; the program started without its decoder";
        return nullptr;
    }
    return opener(path, error);
}
