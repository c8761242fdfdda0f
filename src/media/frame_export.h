// The export drivers: each renders a range of the project's frames off
// screen at the size its settings give and hands them to one encoder
// (QuickTime movie, FLC animation, AVI movie, numbered image files, animated
// GIF). The application's progress dialog and the command-line renderer
// both run them; they report through IRenderProgress, which also says when
// to stop.
//
// Every driver writes through a temporary file renamed into place at the
// end, so a cancelled or failed export leaves nothing under the target's
// name. Rendering never moves the scene's current frame, so there is no
// frame to restore afterwards.
#pragma once

#include "foundation/geometry/geometry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CSceneManager;

// What the driver tells its caller while it runs.
class IRenderProgress {
public:
    virtual ~IRenderProgress() = default;
    // Before each frame and once at the end: thousandths of the frames done
    // (0 to 1000).
    virtual void SetProgress(int thousandths) = 0;
    // After each frame (the application serves its events here): true stops
    // the export.
    virtual bool IsCancelled() = 0;
};

// Progress that goes nowhere and never cancels.
class CSilentProgress : public IRenderProgress {
public:
    void SetProgress(int) override {}
    bool IsCancelled() override { return false; }
};

enum class ExportStatus { Done, Cancelled, Failed };

// Where an export's time went, in seconds.
struct CExportTimes {
    double render = 0;
    double convert = 0; // to the encoder's pixel format or palette
    double encode = 0;
    double write = 0;
};

struct CExportResult {
    ExportStatus status = ExportStatus::Failed;
    // Why it failed: names the file and the step.
    std::string error;
    int framesWritten = 0;
    // Where the file went (the path as completed) for the single-file exports.
    std::string path;
    CExportTimes times;
};

// Frames first .. end - 1; end -1 for up to the project's last frame. Each
// is rendered at size, in pixels, which the caller chooses (the command
// line's --size); (0, 0) for the project's output size.
struct CExportFrames {
    int first = 0;
    int end = -1;
    POINT size{0, 0};
};

// The "Normal", "High" and "Lossless" choices of the QuickTime save dialog.
enum class MovieQuality { Normal = 0, High = 1, Lossless = 2 };

struct CQuickTimeSettings {
    MovieQuality quality = MovieQuality::Normal;
    CExportFrames frames;
};

// An AVI video encoder the export offers.
struct CAviCodec {
    // What settings and the command line name it by: "raw", "mjpeg",
    // "mpeg4", "h264", "ffv1".
    std::string id;
    std::string title;
    std::string encoder; // FFmpeg's name
};

// The encoders valid in AVI that the installed FFmpeg has, in menu order.
std::vector<CAviCodec> AvailableAviCodecs();

struct CAviSettings {
    std::string codec = "mjpeg";
    // 0: the project's frames per second.
    int framesPerSecond = 0;
    CExportFrames frames;
};

// Numbered image files; the type follows each name's extension (BMP, TGA,
// JPEG, PNG).
struct CSequenceSettings {
    // The file of frame i.
    std::function<std::string(int)> frameName;
    // JPEG quality, 1 to 100.
    int quality = 75;
    CExportFrames frames;
};

struct CGifSettings {
    // Palette colours of each frame, 2 to 256.
    int colours = 256;
    bool loop = true;
    CExportFrames frames;
};

// The path with its file name in lower case and extension (".mov")
// appended unless the name's last four characters already are it:
// "Movie.MOV" -> "movie.mov", "a.mo" -> "a.mo.mov".
std::string CompleteExportPath(const std::string& path, const std::string& extension);
// Why an export must not write path: it is a file the project reads (its
// project file, a picture or movie it shows, its sound). "" when it may.
std::string ProjectInputError(const CSceneManager& scene, const std::string& path);
// The whole units of 1/600 s a QuickTime frame lasts at least (integer
// division): 24 at 25 frames per second, 85 at 7. Where the rate does not
// divide 600, some frames last a unit more, so that the movie keeps time.
int QuickTimeFrameTicks(int framesPerSecond);
// base + frame number + extension, the Export Animation dialog's naming:
// "shot.jpg", 3 -> "shot3.jpg".
std::string SequenceFrameName(const std::string& path, int frame);

// The picture size a QuickTime or AVI export writes for frames of
// width x height: encoders of 4:2:0 pictures need even sides, and AVI
// frames are whole 32-bit words wide.
void QuickTimePictureSize(const CQuickTimeSettings& settings, int& width, int& height);
void AviPictureSize(const CAviSettings& settings, int& width, int& height);

// The drivers need the scene's frame renderer (AttachWindow). The movie
// exports take the project's wave file as their sound when it opens; the
// QuickTime export otherwise takes the background movie's sound (unless
// the project removed it), and then its frames keep the movie's frame rate
// instead of the project's.
CExportResult RenderQuickTimeMovie(CSceneManager& scene, const std::string& path,
                                   const CQuickTimeSettings& settings, IRenderProgress& progress);
CExportResult RenderFlcMovie(CSceneManager& scene, const std::string& path,
                             const CExportFrames& frames, IRenderProgress& progress);
CExportResult RenderAviMovie(CSceneManager& scene, const std::string& path,
                             const CAviSettings& settings, IRenderProgress& progress);
// Every frame reduced to its own palette of the settings' colours.
CExportResult RenderGifAnimation(CSceneManager& scene, const std::string& path,
                                 const CGifSettings& settings, IRenderProgress& progress);
CExportResult RenderFrameSequence(CSceneManager& scene, const CSequenceSettings& settings,
                                  IRenderProgress& progress);
