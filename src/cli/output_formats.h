// The output formats of quorvane-render, read from the media library's
// table (media/movie_formats.h): numbered frame files through a
// frame-number pattern, and the single-file exports through the rows'
// writers, with the options each takes.
#pragma once

#include "foundation/geometry/geometry.h"

#include <cstdint>
#include <string>

class CSceneManager;
struct CRenderOptions;

// Takes the format from the output's extension when none was given, and
// checks that the name, the pattern, --quality and --codec fit it. False
// with a message naming the option and the value in error.
bool CheckOutputFormat(CRenderOptions& options, std::string& error);
// True for the formats written as one file.
bool IsMovieFormat(const std::string& format);
// The JPEG quality of numbered frames (75 unless --quality gave one).
int FrameFileQuality(const CRenderOptions& options);
// The picture size the movie file holds for frames of width x height
// (some encoders pad them).
void MoviePictureSize(const CRenderOptions& options, int& width, int& height);
// Renders frames first to last, each of size pixels (before the encoder
// pads them), into the movie file; the process's exit status (0, or 1 with
// the reason printed).
int WriteMovieOutput(CSceneManager& scene, const CRenderOptions& options, int32_t first,
                     int32_t last, POINT size);
// The options' lines of the usage text.
std::string OutputFormatUsage();
