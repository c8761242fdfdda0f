// quorvane-render: renders a project headless and writes the chosen output.
#include "builtins/builtins.h"
#include "cli/output_formats.h"
#include "cli/render_options.h"
#include "cli/stop_signals.h"
#include "foundation/gl/driver_threads.h"
#include "foundation/gl/premultiplied.h"
#include "foundation/gl/render_stages.h"
#include "foundation/imagefile/frame_file_writer.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/imagefile/image_formats.h"
#include "foundation/imagefile/image_io.h"
#include "foundation/io/data_files.h"
#include "foundation/io/doc_version.h"
#include "foundation/io/report.h"
#include "foundation/io/report_line.h"
#include "foundation/raster/argb_image.h"
#include "media/frame_export.h"
#include "media/media_import.h"
#include "media/movie_formats.h"
#include "media/movie_frame_source.h"
#include "scene/frame_renderer.h"
#include "scene/sample_project.h"
#include "scene/scene_manager.h"
#include "scene/settings_records.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <new>

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// Every frame was written, but a picture the project needs could not be
// found or read, a movie's frames could not be decoded, or a figure was left
// out for a picture past its budget: the frames are not what the project
// shows.
constexpr int kExitIncomplete = 3;
// More encoders than this gain nothing while one thread renders.
constexpr int kMaxFrameWriterThreads = 4;
// The side of the canvas context, which draws no frame.
constexpr int kCanvasSide = 64;

// Passes every message on and notes the errors and warnings reported while
// frames render.
class CRenderReportSink : public IReportSink {
public:
    ReportAnswer Show(ReportKind kind, const std::string& text,
                      const std::string& detail) override {
        if (kind == ReportKind::Warning || kind == ReportKind::Error)
            m_problems = true;
        // Under this program's own name, as its other messages.
        std::fputs(ReportLine("quorvane-render", kind, text, detail).c_str(), stderr);
        return ReportAnswer::Ok;
    }
    bool HadProblems() const { return m_problems; }

private:
    CInstalledReportSink m_installed{*this};
    bool m_problems = false;
};

void PrintVersion() {
    CFixedFileInfo info;
    GetExeVersionInfo(info);
    std::printf("quorvane-render %u.%u.%u.%u\n", info.productVersionMS >> 16,
                info.productVersionMS & 0xFFFF, info.productVersionLS >> 16,
                info.productVersionLS & 0xFFFF);
}

void PrintUsage(std::FILE* out) {
    std::fprintf(out, "usage: quorvane-render [INPUT] -o OUT [--frames A-B] [--size WxH]\n"
                      "                       [--stats] [--threads N] [--format png]\n"
                      "       quorvane-render --version\n"
                      "\n"
                      "Renders the project (the built-in sample when none is named) headless.\n"
                      "INPUT is a project (.QRV), or a GIF animation, a movie (.mov, .avi,\n"
                      ".flc, ...) or a picture, which become a project as the open command\n"
                      "makes it.\n"
                      "  -o OUT        numbered frame files; OUT holds one frame-number field,\n"
                      "                %%d or %%0Nd (\"frame_%%04d.png\": frame_0000.png, ...)\n"
                      "  --frames A-B  renders frames A to B, both included (default: all)\n"
                      "  --size WxH    output size in pixels (default: the project's);\n"
                      "                movies keep the project's proportions (and\n"
                      "                the sides their encoder needs)\n"
                      "  --stats       prints frames per second, the share of the rendering\n"
                      "                time each stage takes and the GL driver's threads\n"
                      "  --threads N   the GL driver draws on N threads (default: one per core)\n"
                      "  --format png  the output format (default: OUT's extension)\n");
    std::fputs(OutputFormatUsage().c_str(), out);
    std::fputs("\n"
               "Exit status: 0 every frame written; 1 the project or a frame failed;\n"
               "2 a usage error; 3 every frame written, but a picture the project needs\n"
               "could not be read or was read scaled down, a movie's frames could not be\n"
               "decoded or a figure was too large to draw.\n",
               out);
}

// What the GL driver was asked for and what it started.
struct CDriverThreads {
    int drawing = 0;
    int started = 0;
};

// Prints how fast the frames rendered, where the rendering time went and
// on how many threads the driver drew. A movie encodes each frame as soon
// as it is rendered: its writing time is not known apart (negative) and
// the rendering time holds both.
void PrintStats(int32_t first, int32_t last, int32_t width, int32_t height, double renderSeconds,
                double writeSeconds, const CDriverThreads& driver) {
    const int32_t frames = last - first + 1;
    const double total = renderSeconds + std::max(writeSeconds, 0.0);
    std::printf("frames %d-%d: %d frames of %dx%d in %.3f s (%.2f ms per frame)\n", first, last,
                frames, width, height, total, total * 1000.0 / frames);
    if (writeSeconds < 0)
        std::printf("rendering and encoding %.3f s: %.2f frames per second\n", renderSeconds,
                    renderSeconds > 0 ? frames / renderSeconds : 0.0);
    else
        std::printf("rendering %.3f s: %.2f frames per second; writing %.3f s\n", renderSeconds,
                    renderSeconds > 0 ? frames / renderSeconds : 0.0, writeSeconds);
    const CRenderStageTimes stages = GetRenderStageTimes();
    std::printf("stages:");
    for (size_t i = 0; i < kRenderStageCount; ++i) {
        const auto stage = RenderStage(i);
        std::printf(" %s %.1f%%,", GetRenderStageName(stage),
                    renderSeconds > 0 ? stages[stage] * 100.0 / renderSeconds : 0.0);
    }
    const double other = renderSeconds - stages.Total();
    std::printf(" other %.1f%%\n", renderSeconds > 0 ? other * 100.0 / renderSeconds : 0.0);
    // Rendering is one thread of ours; the driver's threads draw for it.
    std::printf("GL driver: drawing on %d thread%s, %d thread%s started\n", driver.drawing,
                driver.drawing == 1 ? "" : "s", driver.started, driver.started == 1 ? "" : "s");
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The project must be a regular file: a FIFO or a device would block the
// read or never end it.
bool CheckProjectFile(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        std::fprintf(stderr, "quorvane-render: %s: not a regular file\n", path.c_str());
        return false;
    }
    // A missing file is reported by the open, with the system's message.
    return true;
}

// The heap keeps freed blocks for the next frame (see main), but the blocks
// of pictures and textures that go with the figures of one frame (a movie's
// frames, each a figure of its own) come back in other sizes and orders and
// are seldom used again whole: once more than this many bytes lie free,
// their pages go back to the system before the next frame is drawn.
constexpr size_t kMaxFreeHeapBytes = size_t(256) << 20;

void ReturnFreedHeap() {
    if (mallinfo2().fordblks > kMaxFreeHeapBytes)
        malloc_trim(0);
}

int RenderFrames(CSceneManager& scene, const CRenderOptions& options) {
    // From the opening on: a movie the project names that cannot be opened
    // is told while the project loads, which still succeeds.
    const CRenderReportSink problems;
    if (!options.project.empty()) {
        if (!CheckProjectFile(options.project))
            return kExitFailure;
        // A picture missing from its stored path is looked for beside the
        // project.
        SetProjectFolder(std::filesystem::path(options.project).parent_path().string());
        // Failures are reported with the system's messages. GIF
        // animations, movies and pictures become the project their import
        // makes, as the open command does.
        if (!OpenProjectOrMedia(scene, options.project, RECT{0, 0, 0, 0}))
            return kExitFailure;
    } else {
        BuildSampleProject(scene);
    }

    const int32_t frameCount = scene.GetFrameCount();
    const int32_t first = options.hasFrames ? options.firstFrame : 0;
    const int32_t last = options.hasFrames ? options.lastFrame : frameCount - 1;
    if (last >= frameCount) {
        std::fprintf(stderr,
                     "quorvane-render: --frames %d-%d: the project has frames 0 to %d only\n",
                     first, last, frameCount - 1);
        PrintUsage(stderr);
        return kExitUsage;
    }
    const POINT outputSize = scene.GetOutputSize();
    const int32_t width = options.hasSize ? options.width : outputSize.x;
    const int32_t height = options.hasSize ? options.height : outputSize.y;
    // The size a movie's frames are rendered at, before its encoder pads them.
    POINT movieFrames = outputSize;
    if (IsMovieFormat(options.format) && options.hasSize) {
        // A movie keeps the project's proportions, its height following from
        // its width as the project's output height does, and some encoders
        // pad the pictures: a size the movie would not hold is refused.
        CProjectSettings proportions = scene.GetProjectSettings();
        proportions[ProjectWord::OutputWidth] = width;
        movieFrames = POINT{width, int32_t(ProjectOutputHeight(proportions))};
        int movieWidth = movieFrames.x;
        int movieHeight = movieFrames.y;
        MoviePictureSize(options, movieWidth, movieHeight);
        if (movieWidth != width || movieHeight != height) {
            std::fprintf(stderr,
                         "quorvane-render: --size %dx%d: a %s of this project would be %dx%d "
                         "(it keeps the project's proportions%s; frame files take any size)\n",
                         width, height, options.format.c_str(), movieWidth, movieHeight,
                         MovieFormat(options.format).size != EMovieSizeRule::AsRendered
                             ? " and the sides its encoder needs"
                             : "");
            return kExitUsage;
        }
    }

    // The driver takes its thread count when it makes the contexts.
    CDriverThreads driver;
    driver.drawing =
        options.threads > 0 ? options.threads : std::min(GetAvailableCores(), kMaxGLDriverThreads);
    SetGLDriverThreads(driver.drawing);
    const int threadsBefore = CountProcessThreads();
    // The frames are drawn off screen: the canvas context is never shown and
    // stays small, rather than holding a frame's bytes for nothing.
    if (!scene.AttachWindow(nullptr, kCanvasSide, kCanvasSide))
        return kExitFailure;
    driver.started = std::max(0, CountProcessThreads() - threadsBefore);
    // The exit status once every frame is written.
    const auto written = [&problems] {
        if (!problems.HadProblems() && GetUnreadPictureCount() == 0)
            return 0;
        std::fprintf(stderr, "quorvane-render: the frames were written, but part of the project "
                             "(a picture, a figure or its sound) is missing from them "
                             "or not drawn as the project asks (see above)\n");
        return kExitIncomplete;
    };
    if (IsMovieFormat(options.format)) {
        ResetRenderStageTimes();
        const auto start = std::chrono::steady_clock::now();
        const int status = WriteMovieOutput(scene, options, first, last, movieFrames);
        if (status == 0 && options.stats)
            PrintStats(first, last, width, height, SecondsSince(start), -1, driver);
        return status == 0 ? written() : status;
    }
    // No frame file may replace a file the project reads; known so far are
    // the project's own and those its loading read.
    for (int32_t i = first; i <= last; ++i)
        if (const std::string error = ProjectInputError(scene, options.pattern.Format(i));
            !error.empty()) {
            std::fprintf(stderr, "quorvane-render: %s\n", error.c_str());
            return kExitFailure;
        }
    CFrameRenderer& renderer = *scene.GetFrameRenderer();
    // Each frame is drawn into a buffer the writer hands back once the frame
    // before it was written, so no frame is copied. A frame too large to
    // hold twice is written from the surface it is drawn on instead, band
    // by band, before the next one is drawn.
    CArgbImage frame;
    const bool banded = int64_t(width) * height >= kBandedFramePixels;
    double bandedWriteSeconds = 0;
    ResetRenderStageTimes();
    // Encoding a frame file takes longer than rendering the frame: the
    // writer encodes on other threads while the next frames render.
    CFrameFileWriter writer(std::clamp(GetAvailableCores() / 2, 1, kMaxFrameWriterThreads),
                            FrameFileQuality(options));
    double renderSeconds = 0;
    // The last frame handed to the writer.
    int32_t added = first - 1;
    for (int32_t i = first; i <= last && StopSignal() == 0; ++i) {
        ReturnFreedHeap();
        const auto renderStart = std::chrono::steady_clock::now();
        bool rendered = false;
        try {
            if (banded) {
                rendered = renderer.DrawOutput(renderer.OutputRequest(i, width, height));
            } else {
                if (!frame.HasPixels())
                    frame.Allocate(RECT{0, 0, width, height});
                rendered = renderer.RenderFrame(i, frame);
            }
        } catch (const std::bad_alloc&) {
            // A figure's picture larger than the memory there is.
            std::fprintf(stderr,
                         "quorvane-render: frame %d could not be rendered: not enough memory\n", i);
            return kExitFailure;
        }
        if (!rendered) {
            std::fprintf(stderr, "quorvane-render: frame %d could not be rendered\n", i);
            return kExitFailure;
        }
        const std::string path = options.pattern.Format(i);
        if (const std::string error = ProjectInputError(scene, path); !error.empty()) {
            // The frames handed over so far are still written.
            writer.Finish();
            std::fprintf(stderr, "quorvane-render: %s\n", error.c_str());
            return kExitFailure;
        }
        // A picture without alpha holds the frame as it shows over black.
        const CImageFormat* format = ImageFormatOfPath(path);
        const bool overBlack = !format || !format->writesAlpha;
        if (banded) {
            renderSeconds += SecondsSince(renderStart);
            const auto writeStart = std::chrono::steady_clock::now();
            CFrameSurfaceRows rows(renderer, width, height, overBlack);
            CImageToWrite picture;
            picture.width = width;
            picture.height = height;
            picture.quality = FrameFileQuality(options);
            picture.rows = &rows;
            std::string error;
            try {
                CImageIO io;
                if (!io.SaveByExtension(path, picture))
                    error = io.GetError();
            } catch (const std::bad_alloc&) {
                error = path + ": not enough memory to encode the frame";
            }
            bandedWriteSeconds += SecondsSince(writeStart);
            if (!error.empty()) {
                std::fprintf(stderr, "quorvane-render: %s\n", error.c_str());
                return kExitFailure;
            }
            added = i;
            continue;
        }
        if (overBlack)
            FlattenOverBlack(frame.Pixels(), frame.PixelCount());
        renderSeconds += SecondsSince(renderStart);
        if (!writer.Add(path, frame))
            break;
        added = i;
    }
    if (!writer.Finish()) {
        std::fprintf(stderr, "quorvane-render: %s\n", writer.GetError().c_str());
        return kExitFailure;
    }
    if (StopSignal() != 0 && added < last) {
        // The frames handed over are whole files; the rest were not begun.
        if (added < first)
            std::fprintf(stderr, "quorvane-render: stopped by %s: no frame was written\n",
                         StopSignalName());
        else
            std::fprintf(stderr,
                         "quorvane-render: stopped by %s: frames %d to %d were written, %d to "
                         "%d were not\n",
                         StopSignalName(), first, added, added + 1, last);
        return kExitFailure;
    }
    const double writeSeconds = writer.GetWaitSeconds() + bandedWriteSeconds;
    if (options.stats)
        PrintStats(first, last, width, height, renderSeconds, writeSeconds, driver);
    return written();
}

int Render(const CRenderOptions& options) {
    // The render depends on the project alone: the user's settings files
    // are neither read nor written, the picture folders listed in them
    // included.
    SetUserDataFilesEnabled(false);
    // The figure kinds, effects and formats are registered for a render
    // only: --help and --version need none of them.
    RegisterBuiltins();
    // Figures and textures go with the scene, while their GL contexts are
    // still there.
    CSceneManager scene(SceneSettingsFiles::Ignore, &OpenMovieFrameSource);
    return RenderFrames(scene, options);
}

} // namespace

int main(int argc, char** argv) {
    // A large picture's pixels, copies and textures are blocks of a hundred
    // megabytes and more, each freed and asked for again while a frame is
    // drawn. Left to the allocator's default, each is mapped afresh and the
    // kernel clears every page of it again: a third of the work of a large
    // canvas's frame. Kept in the heap, a freed block is used again as it
    // is.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    CRenderOptions options;
    std::string error;
    if (!ParseRenderOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "quorvane-render: %s\n", error.c_str());
        PrintUsage(stderr);
        return kExitUsage;
    }
    if (options.help) {
        PrintUsage(stdout);
        return 0;
    }
    if (options.version) {
        PrintVersion();
        return 0;
    }
    InstallStopSignals();
    int status = kExitFailure;
    try {
        status = Render(options);
    } catch (const std::bad_alloc&) {
        // Where no step of the render caught it: the run fails with a word,
        // and what it was writing is not left behind (its temporaries go
        // with their owners).
        std::fprintf(stderr, "quorvane-render: not enough memory to go on\n");
    }
    // Stopped by a signal before the end: the process ends by it, as it
    // would have had the signal not been caught.
    if (status != 0)
        RaiseStopSignal();
    return status;
}
