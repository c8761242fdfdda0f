// The movie exports of the built-in sample (100 frames at 640 x 480) timed
// against the ffmpeg command line encoding the same frames, written once as
// PNG files, with the same codec and settings, side by side in one run.
//
// Ours renders every frame and then converts, encodes and writes it; the
// counters split the time per frame into render_ms, convert_ms, encode_ms
// and write_ms. FFmpeg's time (ms_per_frame) includes decoding the PNG
// files, which stands in for our rendering. Compare its ms_per_frame with
// ours, and with our "encode_path_ms" (convert + encode + write).
//
// The SWF pair writes one JPEG picture per frame each.
//
// The GIF pair also reports the file size and the PSNR of the frames
// against the PNG frames, measured by FFmpeg's psnr filter over RGB.
#include "command_runner.h"
#include "effects/core/no_effect.h"
#include "figures/kinds/figure_factory.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/raster/argb_image.h"
#include "media/frame_export.h"
#include "media/swf_writer.h"
#include "scene/frame_renderer.h"
#include "scene/sample_project.h"
#include "scene/scene_manager.h"

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

// The sample scene, attached off screen, and its frames as PNG files; made
// once for all the benchmarks. Null without an OpenGL context.
struct CSampleFrames {
    std::unique_ptr<CSceneManager> scene;
    std::string folder;

    CSampleFrames() {
        RegisterNoEffectPlaceholders();
        RegisterBuiltinFigures();
        scene = std::make_unique<CSceneManager>(SceneSettingsFiles::Ignore);
        BuildSampleProject(*scene);
        if (!scene->AttachWindow(nullptr, kSampleWidth, kSampleHeight)) {
            scene.reset();
            return;
        }
        folder = (fs::temp_directory_path() / ("quorvane-media-bench-" + std::to_string(getpid())))
                     .string();
        fs::create_directories(folder);
        CArgbImage frame(RECT{0, 0, kSampleWidth, kSampleHeight});
        for (int i = 0; i < kSampleFrames; ++i) {
            scene->GetFrameRenderer()->RenderFrame(i, frame);
            char name[32];
            std::snprintf(name, sizeof name, "/f_%03d.png", i);
            CImageFileReader().Save(folder + name, 0, 0, kSampleWidth, kSampleHeight,
                                    frame.Pixels(), 0);
        }
    }
    ~CSampleFrames() {
        if (!folder.empty())
            fs::remove_all(folder);
    }
    std::string Path(const std::string& name) const { return folder + "/" + name; }
};

CSampleFrames& Sample() {
    static CSampleFrames sample;
    return sample;
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ReportOurs(benchmark::State& state, const CExportResult& result, double seconds) {
    const double frames = result.framesWritten > 0 ? result.framesWritten : 1;
    auto perFrame = [&](double s) { return benchmark::Counter(s * 1000.0 / frames); };
    state.counters["ms_per_frame"] = perFrame(seconds);
    state.counters["render_ms"] = perFrame(result.times.render);
    state.counters["convert_ms"] = perFrame(result.times.convert);
    state.counters["encode_ms"] = perFrame(result.times.encode);
    state.counters["write_ms"] = perFrame(result.times.write);
    state.counters["encode_path_ms"] =
        perFrame(result.times.convert + result.times.encode + result.times.write);
    std::error_code ec;
    state.counters["bytes"] = benchmark::Counter(double(fs::file_size(result.path, ec)));
}

// The average PSNR of a movie's frames against the PNG frames.
double PsnrAgainstFrames(const std::string& movie) {
    const CCommandResult run = RunCommand(
        {"ffmpeg", "-v", "info", "-i", movie, "-framerate", "25", "-i", Sample().Path("f_%03d.png"),
         "-lavfi", "[0:v]format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr", "-f", "null", "-"});
    const size_t at = run.err.find("average:");
    return at == std::string::npos ? 0.0 : std::atof(run.err.c_str() + at + 8);
}

using Driver = CExportResult (*)(CSceneManager&, const std::string&);

void RunOurs(benchmark::State& state, Driver driver, const std::string& name) {
    CSampleFrames& sample = Sample();
    if (!sample.scene) {
        state.SkipWithError("no off-screen OpenGL context");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const CExportResult result = driver(*sample.scene, sample.Path(name));
        const double seconds = Seconds(start);
        if (result.status != ExportStatus::Done) {
            state.SkipWithError(result.error.c_str());
            return;
        }
        ReportOurs(state, result, seconds);
        if (name.ends_with(".gif"))
            state.counters["psnr"] = PsnrAgainstFrames(result.path);
    }
}

void RunFfmpeg(benchmark::State& state, std::vector<std::string> encode, const std::string& name) {
    CSampleFrames& sample = Sample();
    if (!sample.scene || !CommandSucceeds({"ffmpeg", "-version"})) {
        state.SkipWithError("no OpenGL context or no ffmpeg");
        return;
    }
    std::vector<std::string> command{"ffmpeg",     "-y", "-v", "error",
                                     "-framerate", "25", "-i", sample.Path("f_%03d.png")};
    command.insert(command.end(), encode.begin(), encode.end());
    command.push_back(sample.Path(name));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const CCommandResult run = RunCommand(command);
        const double seconds = Seconds(start);
        if (run.status != 0) {
            state.SkipWithError(run.err.c_str());
            return;
        }
        state.counters["ms_per_frame"] = benchmark::Counter(seconds * 1000.0 / kSampleFrames);
        state.counters["bytes"] = benchmark::Counter(double(fs::file_size(sample.Path(name))));
        if (name.ends_with(".gif"))
            state.counters["psnr"] = PsnrAgainstFrames(sample.Path(name));
    }
}

CSilentProgress g_silent;

void BM_OursMovLossless(benchmark::State& state) {
    RunOurs(
        state,
        [](CSceneManager& scene, const std::string& path) {
            CQuickTimeSettings settings;
            settings.quality = MovieQuality::Lossless;
            return RenderQuickTimeMovie(scene, path, settings, g_silent);
        },
        "ours-lossless.mov");
}
void BM_FfmpegMovLossless(benchmark::State& state) {
    RunFfmpeg(state,
              {"-c:v", "qtrle", "-pix_fmt", "argb", "-video_track_timescale", "600",
               "-movie_timescale", "600"},
              "ffmpeg-lossless.mov");
}
void BM_OursMovNormal(benchmark::State& state) {
    RunOurs(
        state,
        [](CSceneManager& scene, const std::string& path) {
            return RenderQuickTimeMovie(scene, path, CQuickTimeSettings{}, g_silent);
        },
        "ours-normal.mov");
}
void BM_FfmpegMovNormal(benchmark::State& state) {
    RunFfmpeg(state,
              {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-crf", "23", "-preset", "medium", "-bf",
               "0", "-video_track_timescale", "600", "-movie_timescale", "600"},
              "ffmpeg-normal.mov");
}
void BM_OursAviMjpeg(benchmark::State& state) {
    RunOurs(
        state,
        [](CSceneManager& scene, const std::string& path) {
            return RenderAviMovie(scene, path, CAviSettings{}, g_silent);
        },
        "ours-mjpeg.avi");
}
void BM_FfmpegAviMjpeg(benchmark::State& state) {
    RunFfmpeg(state, {"-c:v", "mjpeg", "-pix_fmt", "yuvj420p", "-q:v", "2"}, "ffmpeg-mjpeg.avi");
}
void BM_OursGif(benchmark::State& state) {
    RunOurs(
        state,
        [](CSceneManager& scene, const std::string& path) {
            return RenderGifAnimation(scene, path, CGifSettings{}, g_silent);
        },
        "ours.gif");
}
void BM_FfmpegGif(benchmark::State& state) {
    RunFfmpeg(state, {"-vf", "split[a][b];[a]palettegen[p];[b][p]paletteuse"}, "ffmpeg.gif");
}
// SWF: a JPEG picture per frame, ours at quality 75 through libjpeg, FFmpeg's
// with its mjpeg encoder at a like quantiser; the goal is at most 1.1 times
// FFmpeg's ms_per_frame for the encode path.
void BM_OursSwf(benchmark::State& state) {
    RunOurs(
        state,
        [](CSceneManager& scene, const std::string& path) {
            return RenderSwfMovie(scene, path, CSwfSettings{}, g_silent);
        },
        "ours.swf");
}
void BM_FfmpegSwf(benchmark::State& state) {
    RunFfmpeg(state, {"-c:v", "mjpeg", "-pix_fmt", "yuvj420p", "-q:v", "5", "-f", "swf"},
              "ffmpeg.swf");
}

// One iteration each: a run is the whole 100-frame sample.
BENCHMARK(BM_OursMovLossless)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FfmpegMovLossless)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_OursMovNormal)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FfmpegMovNormal)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_OursAviMjpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FfmpegAviMjpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_OursGif)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FfmpegGif)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_OursSwf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FfmpegSwf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
