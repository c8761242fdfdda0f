/*
 * Checks the output options against the table of formats, writes movies and composes the format
 * part of the usage text. CheckOutputFormat has to run first, since it fills in the format and the
 * frame pattern that later steps read from the options. RenderFrames then asks IsMovieFormat which
 * way to go: a movie has its requested size judged by MoviePictureSize and is written by
 * WriteMovieOutput, while numbered frame files take only FrameFileQuality from here. Quality stays
 * text in the options and is parsed again whenever MovieOptions is called.
 */
#include "cli/output_formats.h"

#include "cli/render_options.h"
#include "cli/stop_signals.h"
#include "foundation/io/ascii_case.h"
#include "foundation/io/report.h"
#include "media/frame_export.h"
#include "media/movie_decoder.h"
#include "media/movie_formats.h"
#include "media/wave_file.h"
#include "scene/scene_manager.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

// The formats' names joined by separator.
std::string FormatList(const char* separator) {
    std::string list;
    for (const CMovieFormat& format : MovieFormats())
        list += (list.empty() ? "" : separator) + std::string(format.name);
    return list;
}

std::string Extension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "out.d/frame" has no extension, while
    // "out.d/frame.PNG" gives "png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return AsciiLower(path.substr(dot + 1));
}

// The options of the movie: what the checks let through, or the defaults.
CMovieOptions MovieOptions(const CRenderOptions& options) {
    // Both parsers get the same text because the format, which decides between the two scales, is
    // not looked at here. Their results are ignored, so the text must have passed
    // CheckOutputFormat.
    CMovieOptions movie;
    if (!options.quality.empty()) {
        ParseMovieQuality(options.quality, movie.movieQuality);
        ParsePercentQuality(options.quality, movie.percentQuality);
    }
    movie.codec = options.codec;
    return movie;
}

std::string CodecList() {
    std::string list;
    for (const CAviCodec& codec : AvailableAviCodecs())
        list += (list.empty() ? "" : ", ") + codec.id;
    return list;
}

// Stops the export between frames once a stop signal came.
class CStopSignalProgress : public IRenderProgress {
public:
    void SetProgress(int) override {}
    bool IsCancelled() override { return StopSignal() != 0; }
};

} // namespace

// False for an unknown name as well as for frame files, so true also means that the format can be
// looked up.
bool IsMovieFormat(const std::string& format) {
    const CMovieFormat* found = FindMovieFormat(format);
    return found && found->oneFile;
}

// Returns false with error set at the first check that fails. On the way it changes options: an
// empty format becomes the extension of the output name, and for frame files the pattern is parsed
// from that name.
bool CheckOutputFormat(CRenderOptions& options, std::string& error) {
    const std::string extension = Extension(options.output);
    if (options.format.empty())
        options.format = extension;
    const CMovieFormat* format = FindMovieFormat(options.format);
    // An unknown format first: "-o x.mp4" is a format we do not write, not
    // a frame pattern without its number.
    if (!format) {
        error =
            options.format.empty()
                ? "-o " + options.output + ": no extension to take the format from (" +
                      FormatList(", ") + ")"
                : "format \"" + options.format + "\" is not supported (" + FormatList(", ") + ")";
        return false;
    }
    // Movies are one file; frame files need their number in the name.
    if (!format->oneFile && !options.pattern.Parse(options.output, error))
        return false;
    // Can fail only when --format was given, as otherwise the format is the extension itself. "-o
    // x.avi --format mov" is refused, but "-o x.MOV --format mov" passes because Extension lowers
    // the case.
    if (extension != options.format && format->nameHasExtension) {
        error = "-o " + options.output + ": a " + options.format + " file name must end in ." +
                options.format;
        return false;
    }
    if (!options.quality.empty()) {
        int percent = 0;
        MovieQuality movie{};
        if (format->quality == EQualityChoice::None) {
            error = "--quality " + options.quality + ": " + options.format + " has no quality";
            return false;
        }
        // Only the verdict counts here; the parsed values are dropped. The format picks the
        // parser, so a text that is valid on the other scale alone is refused.
        const bool ok = format->quality == EQualityChoice::MovieQuality
                            ? ParseMovieQuality(options.quality, movie)
                            : ParsePercentQuality(options.quality, percent);
        if (!ok) {
            error =
                "--quality " + options.quality + ": expected " + QualityChoiceText(format->quality);
            return false;
        }
    }
    if (!options.codec.empty()) {
        if (!format->codec) {
            error = "--codec " + options.codec + ": " + options.format + " has no codec choice";
            return false;
        }
        // Held in a variable so that begin and end come from the same vector.
        const std::vector<CAviCodec> codecs = AvailableAviCodecs();
        if (std::none_of(codecs.begin(), codecs.end(),
                         [&](const CAviCodec& c) { return c.id == options.codec; })) {
            error = "--codec " + options.codec + ": expected one of " + CodecList();
            return false;
        }
    }
    return true;
}

// Without --quality this is the default that a new CMovieOptions holds.
int FrameFileQuality(const CRenderOptions& options) {
    return MovieOptions(options).percentQuality;
}

// Width and height go in as the rendered size and come out as the size the movie would have; an
// unknown format leaves them alone. RenderFrames compares the result with --size: if 640x360 came
// back as 640x368, the run would end as a usage error.
void MoviePictureSize(const CRenderOptions& options, int& width, int& height) {
    if (const CMovieFormat* format = FindMovieFormat(options.format))
        MoviePictureSize(*format, MovieOptions(options), width, height);
}

namespace {

// The writers leave out a sound they cannot use without a word: the
// renderer tells it, so that the run ends incomplete.
void CheckProjectSound(const CSceneManager& scene, const CMovieFormat& format) {
    // Problems are reported as warnings and nothing is returned, so the movie is still written.
    // CRenderReportSink notes the warnings, which turns a successful status into kExitIncomplete.
    const std::string& path = scene.GetAudioPath();
    if (path.empty())
        return;
    switch (format.sound) {
    case EMovieSoundRule::None:
        return;
    case EMovieSoundRule::FileMustExist:
        // With the error_code a failed lookup gives false instead of throwing. A folder or a
        // device counts as missing too.
        if (std::error_code error; !std::filesystem::is_regular_file(path, error))
            ReportMessage("Open File " + path + " Error", ReportKind::Warning,
                          path + ": no such file; the " + std::string(format.name) +
                              " has no sound");
        return;
    case EMovieSoundRule::WaveMustDecode: {
        CWaveMmioFile wave;
        CWaveFormat decoded;
        // PCM needs no decoder, so MovieSoundFormat is tried only for other format tags. Its
        // output is not used, just whether it succeeds.
        if (!wave.Open(path, nullptr, WaveMode::Read))
            ReportMessage("Open File " + path + " Error", ReportKind::Warning, wave.GetError());
        else if (wave.GetFormat().formatTag != CWaveFormat::kPcm &&
                 !MovieSoundFormat(path, decoded))
            ReportMessage("Open File " + path + " Error", ReportKind::Warning,
                          path + ": the sound cannot be decoded");
        return;
    }
    }
}

} // namespace

int WriteMovieOutput(CSceneManager& scene, const CRenderOptions& options, int32_t first,
                     int32_t last, POINT size) {
    CStopSignalProgress progress;
    const CMovieFormat& format = MovieFormat(options.format);
    CheckProjectSound(scene, format);
    CMovieOptions movie = MovieOptions(options);
    // The last frame is included in the parameters, but the range handed on ends one past it:
    // frames 5 to 9 become 5 and 10, which is 9 - 5 + 1 = 5 frames.
    movie.frames = CExportFrames{first, last + 1, size};
    const CExportResult result = format.render(scene, options.output, movie, progress);
    if (result.status == ExportStatus::Cancelled) {
        // The movie is written whole or not at all: a file of its name that
        // was there before is kept.
        std::fprintf(stderr,
                     "quorvane-render: stopped by %s after %d of %d frames: %s was not "
                     "written\n",
                     StopSignalName(), result.framesWritten, last - first + 1,
                     options.output.c_str());
        // Being nonzero, this status makes main end the process by the signal that stopped the
        // export.
        return 1;
    }
    if (result.status != ExportStatus::Done) {
        std::fprintf(stderr, "quorvane-render: %s\n", result.error.c_str());
        return 1;
    }
    return 0;
}

namespace {

// The names of the rows that pass, joined by separator.
template <class TPass> std::string NamesWhere(TPass pass, const char* separator) {
    std::string list;
    for (const CMovieFormat& format : MovieFormats())
        if (pass(format)) {
            if (!list.empty())
                list += separator;
            list += format.name;
        }
    return list;
}

std::string QualityUsage(EQualityChoice choice) {
    std::string line =
        NamesWhere([choice](const CMovieFormat& f) { return f.quality == choice; }, " and ") +
        ": " + QualityChoiceText(choice);
    // Only the percent scale has its default added, taken from the constant so that the text
    // follows it.
    if (choice == EQualityChoice::Percent)
        line += " (" + std::to_string(kDefaultPercentQuality) + ")";
    return line;
}

} // namespace

// The name lists come from the rows of MovieFormats, so a new row shows up by itself. The remarks
// on .mov, .flc and .swf and the codec names are fixed text and must be changed by hand.
std::string OutputFormatUsage() {
    // The separator repeats the "OUT." that the usage line puts before the first name: mov and avi
    // would read "OUT.mov|OUT.avi".
    const std::string movies =
        NamesWhere([](const CMovieFormat& f) { return f.oneFile && f.nameHasExtension; }, "|OUT.");
    const std::string packages =
        NamesWhere([](const CMovieFormat& f) { return f.oneFile && !f.nameHasExtension; }, "|");
    const std::string codecs = NamesWhere([](const CMovieFormat& f) { return f.codec; }, ", ");
    return "  -o OUT." + movies +
           "\n"
           "                one movie file of the frames (.mov and .flc: the name is\n"
           "                written in lower case; .swf: with its HTML page OUT.htm)\n"
           "  -o OUT --format " +
           packages +
           "\n"
           "                a self-running package: quorvane-player with the frames\n"
           "                (taken beside this program, or from $QUORVANE_PLAYER)\n"
           "  --format " +
           FormatList("|") +
           "\n"
           "                the output format (default: OUT's extension)\n"
           "  --quality Q   " +
           QualityUsage(EQualityChoice::Percent) + "; " +
           QualityUsage(EQualityChoice::MovieQuality) +
           "\n"
           "  --codec C     " +
           codecs +
           ": raw, mjpeg (default), mpeg4, h264 or ffv1, as the\n"
           "                installed FFmpeg has them\n";
}
