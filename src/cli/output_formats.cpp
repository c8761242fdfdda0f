#include "cli/output_formats.h"

#include "cli/render_options.h"
#include "cli/stop_signals.h"
#include "foundation/io/ascii_case.h"
#include "foundation/io/report.h"
#include "media/exe_package.h"
#include "media/frame_export.h"
#include "media/movie_decoder.h"
#include "media/swf_writer.h"
#include "media/wave_file.h"
#include "scene/scene_manager.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

struct COutputFormat {
    std::string_view name;
    bool movie;
    // What --quality takes; empty when the format has none.
    std::string_view quality;
    bool codec;
};

constexpr COutputFormat kFormats[] = {
    {"png", false, "", false},
    {"bmp", false, "", false},
    {"tga", false, "", false},
    {"jpg", false, "1 to 100", false},
    {"mov", true, "normal, high or lossless", false},
    {"avi", true, "", true},
    {"flc", true, "", false},
    {"gif", true, "", false},
    {"swf", true, "1 to 100", false},
    {"exe", true, "", false},
};

const COutputFormat* FindFormat(const std::string& name) {
    for (const COutputFormat& format : kFormats)
        if (format.name == name)
            return &format;
    return nullptr;
}

std::string FormatList() {
    std::string list;
    for (const COutputFormat& format : kFormats)
        list += (list.empty() ? "" : ", ") + std::string(format.name);
    return list;
}

std::string Extension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return AsciiLower(path.substr(dot + 1));
}

bool ParseMovieQuality(const std::string& text, MovieQuality& quality) {
    if (text == "normal")
        quality = MovieQuality::Normal;
    else if (text == "high")
        quality = MovieQuality::High;
    else if (text == "lossless")
        quality = MovieQuality::Lossless;
    else
        return false;
    return true;
}

bool ParseJpegQuality(const std::string& text, int& quality) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), quality);
    return ec == std::errc() && end == text.data() + text.size() && quality >= 1 && quality <= 100;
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

bool IsMovieFormat(const std::string& format) {
    const COutputFormat* found = FindFormat(format);
    return found && found->movie;
}

bool CheckOutputFormat(CRenderOptions& options, std::string& error) {
    const std::string extension = Extension(options.output);
    if (options.format.empty())
        options.format = extension;
    const COutputFormat* format = FindFormat(options.format);
    // Movies are one file; frame files need their number in the name.
    if (!(format && format->movie) && !options.pattern.Parse(options.output, error))
        return false;
    if (!format) {
        error = options.format.empty()
                    ? "-o " + options.output + ": no extension to take the format from (" +
                          FormatList() + ")"
                    : "format \"" + options.format + "\" is not supported (" + FormatList() + ")";
        return false;
    }
    // A package is a program: its name needs no extension.
    if (extension != options.format && options.format != "exe") {
        error = "-o " + options.output + ": a " + options.format + " file name must end in ." +
                options.format;
        return false;
    }
    if (!options.quality.empty()) {
        int jpeg = 0;
        MovieQuality movie{};
        if (format->quality.empty()) {
            error = "--quality " + options.quality + ": " + options.format + " has no quality";
            return false;
        }
        const bool ok = options.format == "mov" ? ParseMovieQuality(options.quality, movie)
                                                : ParseJpegQuality(options.quality, jpeg);
        if (!ok) {
            error = "--quality " + options.quality + ": expected " + std::string(format->quality);
            return false;
        }
    }
    if (!options.codec.empty()) {
        if (!format->codec) {
            error = "--codec " + options.codec + ": " + options.format + " has no codec choice";
            return false;
        }
        const std::vector<CAviCodec> codecs = AvailableAviCodecs();
        if (std::none_of(codecs.begin(), codecs.end(),
                         [&](const CAviCodec& c) { return c.id == options.codec; })) {
            error = "--codec " + options.codec + ": expected one of " + CodecList();
            return false;
        }
    }
    return true;
}

int FrameFileQuality(const CRenderOptions& options) {
    int quality = 75;
    if (!options.quality.empty())
        ParseJpegQuality(options.quality, quality);
    return quality;
}

void MoviePictureSize(const CRenderOptions& options, int& width, int& height) {
    if (options.format == "mov") {
        CQuickTimeSettings settings;
        if (!options.quality.empty())
            ParseMovieQuality(options.quality, settings.quality);
        QuickTimePictureSize(settings, width, height);
    } else if (options.format == "avi") {
        CAviSettings settings;
        if (!options.codec.empty())
            settings.codec = options.codec;
        AviPictureSize(settings, width, height);
    }
}

namespace {

// The QuickTime and AVI exports leave out a wave they cannot read without a
// word, and the SWF and package exports a sound file that is not there: the
// renderer tells it, so that the run ends incomplete.
void CheckProjectSound(const CSceneManager& scene, const std::string& format) {
    const std::string& path = scene.GetAudioPath();
    if (path.empty())
        return;
    if (format == "swf" || format == "exe") {
        if (std::error_code error; !std::filesystem::is_regular_file(path, error))
            ReportMessage("Open File " + path + " Error", ReportKind::Warning,
                          path + ": no such file; the " + format + " has no sound");
        return;
    }
    if (format != "mov" && format != "avi")
        return;
    CWaveMmioFile wave;
    CWaveFormat decoded;
    if (!wave.Open(path, nullptr, WaveMode::Read))
        ReportMessage("Open File " + path + " Error", ReportKind::Warning, wave.GetError());
    else if (wave.GetFormat().formatTag != CWaveFormat::kPcm && !MovieSoundFormat(path, decoded))
        ReportMessage("Open File " + path + " Error", ReportKind::Warning,
                      path + ": the sound cannot be decoded");
}

} // namespace

int WriteMovieOutput(CSceneManager& scene, const CRenderOptions& options, int32_t first,
                     int32_t last, POINT size) {
    CStopSignalProgress progress;
    CheckProjectSound(scene, options.format);
    const CExportFrames frames{first, last + 1, size};
    CExportResult result;
    if (options.format == "mov") {
        CQuickTimeSettings settings;
        if (!options.quality.empty())
            ParseMovieQuality(options.quality, settings.quality);
        settings.frames = frames;
        result = RenderQuickTimeMovie(scene, options.output, settings, progress);
    } else if (options.format == "avi") {
        CAviSettings settings;
        if (!options.codec.empty())
            settings.codec = options.codec;
        settings.frames = frames;
        result = RenderAviMovie(scene, options.output, settings, progress);
    } else if (options.format == "gif") {
        CGifSettings settings;
        settings.frames = frames;
        result = RenderGifAnimation(scene, options.output, settings, progress);
    } else if (options.format == "swf") {
        CSwfSettings settings;
        settings.quality = FrameFileQuality(options);
        settings.frames = frames;
        result = RenderSwfMovie(scene, options.output, settings, progress);
    } else if (options.format == "exe") {
        CExePackageSettings settings;
        settings.playerPath = FindPlayerProgram();
        // The window takes the animation's own size.
        settings.attrib.dimensionMode = 0;
        settings.frames = frames;
        result = RenderExePackage(scene, options.output, settings, progress);
    } else {
        result = RenderFlcMovie(scene, options.output, frames, progress);
    }
    if (result.status == ExportStatus::Cancelled) {
        // The movie is written whole or not at all: a file of its name that
        // was there before is kept.
        std::fprintf(stderr,
                     "quorvane-render: stopped by %s after %d of %d frames: %s was not "
                     "written\n",
                     StopSignalName(), result.framesWritten, last - first + 1,
                     options.output.c_str());
        return 1;
    }
    if (result.status != ExportStatus::Done) {
        std::fprintf(stderr, "quorvane-render: %s\n", result.error.c_str());
        return 1;
    }
    return 0;
}

const char* OutputFormatUsage() {
    return "  -o OUT.mov|OUT.avi|OUT.flc|OUT.gif|OUT.swf\n"
           "                one movie file of the frames (.mov and .flc: the name is\n"
           "                written in lower case; .swf: with its HTML page OUT.htm)\n"
           "  -o OUT --format exe\n"
           "                a self-running package: quorvane-player with the frames\n"
           "                (taken beside this program, or from $QUORVANE_PLAYER)\n"
           "  --format png|bmp|tga|jpg|mov|avi|flc|gif|swf|exe\n"
           "                the output format (default: OUT's extension)\n"
           "  --quality Q   jpg and swf: 1 to 100 (75); mov: normal, high or lossless\n"
           "  --codec C     avi: raw, mjpeg (default), mpeg4, h264 or ffv1, as the\n"
           "                installed FFmpeg has them\n";
}
