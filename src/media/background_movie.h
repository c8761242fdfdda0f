// FFmpeg decoding behind the scene's movie frames (scene/movie_frames.h):
// the background movie track and the movie figures decode through it.
#pragma once

// Installs the opener; every program that opens projects calls it once at
// start-up.
void InstallMovieFrames();
