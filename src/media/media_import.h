// Bringing outside media into the project as Painter figures: every frame
// of a movie becomes a figure living for one project frame, every frame of
// a GIF animation one living as long as its delay, an image file one
// figure, whole or cropped, living as long as a new figure does. And the open command's
// routing by the file's extension, which the application and the headless
// renderer share.
//
// Each import reads and checks the whole file before it touches the
// project: a file that fails leaves the project as it was. Failures are
// reported with the program's messages ("Open File Error!" for movies and
// animations, the path and "could not read!" or " could not load!" for
// pictures), the reason as their detail.
#pragma once

#include "foundation/geometry/geometry.h"

#include <string>

class CSceneManager;

// At most this many frames of a QuickTime, AVI or Flash movie are imported.
constexpr int kMaxImportedMovieFrames = 200;
// Whether the movie's import stops at kMaxImportedMovieFrames: ".mov",
// ".avi" and ".swf" files, in any case. The other movies (FLIC, MPEG-4,
// Matroska...) give every frame the animation budget allows.
bool HasImportedFrameLimit(const std::string& path);

enum class OpenRoute { Project, GifAnimation, MovieFrames, Image };

// ".qrv" a project; ".gif" an animation; ".mov", ".avi", ".swf", ".flc",
// ".fli", ".mp4", ".mpg", ".mkv", ".webm" movie frames; any other file a
// picture. The ending counts in any case.
OpenRoute RouteOpenFile(const std::string& path);

// A new project of the animation's frames: the canvas its logical screen,
// each picture shown for its delay at the project's frame rate
// (GifFrameStarts), the project as long as all of them.
bool ImportGifAnimation(CSceneManager& scene, const std::string& path);
// The movie's frames (or the FLIC file's): a new project of exactly those
// frames at the movie's size, or, with append, inserted from the current
// frame on (the project grows to hold them). Frames are left out, with a
// warning that gives the file's count and the count taken, past
// kMaxImportedMovieFrames (HasImportedFrameLimit), the animation budget and
// the frames a project holds.
bool ImportMovieFrames(CSceneManager& scene, const std::string& path, bool append);
// The picture, or the part of it inside crop (clipped to the picture; an
// all-zero crop takes the whole picture): a new project of the picture's
// size, or, with append, a figure from the current frame on, recorded for
// undo. Either lives for the default figure length.
bool ImportImageFile(CSceneManager& scene, const std::string& path, bool append, const RECT& crop);

// The open command: routes the file and opens it as a project or imports
// it as a new project.
bool OpenProjectOrMedia(CSceneManager& scene, const std::string& path, const RECT& crop);
