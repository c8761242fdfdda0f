// Bringing media in, side by side with the command-line tools on the same
// files in one run:
//  - a 100-frame 640 x 480 movie (MPEG-4 in AVI, written by ffmpeg) played
//    through the movie frame source's ring, against `ffmpeg -f null`
//    decoding the same file (frames_per_second of each);
//  - a 4000 x 3000 run-length RGB PSD read by our reader, against
//    ImageMagick's `convert` decoding it (ms per picture; ImageMagick's time
//    includes starting the program and writing raw pixels to /dev/null);
//  - a 300-frame 320 x 200 FLC played through in order (each frame must
//    cost the same, however far into the file it lies);
//  - a 30-frame 3840 x 2160 H.264 movie decoded in order, as stored and
//    with a display matrix that turns it a quarter (a telephone's upright
//    movie), so that the cost of turning the frames shows.
#include "command_runner.h"
#include "foundation/imagefile/psd_reader.h"
#include "media/flic_file.h"
#include "media/movie_decoder.h"
#include "media/movie_frame_source.h"

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kMovieFrames = 100;
constexpr int kLargeMovieFrames = 30;

struct CImportFiles {
    std::string folder;
    std::string movie;
    std::string psd;
    std::string upright;
    std::string turned;

    CImportFiles() {
        folder = (fs::temp_directory_path() / ("quorvane-import-bench-" + std::to_string(getpid())))
                     .string();
        fs::create_directories(folder);
        movie = folder + "/movie.avi";
        psd = folder + "/large.psd";
        RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc=size=640x480:rate=25", "-frames:v", std::to_string(kMovieFrames),
                    "-c:v", "mpeg4", "-q:v", "3", movie});
        RunCommand({"convert", "-size", "4000x3000", "gradient:red-blue", "-alpha", "off", "-depth",
                    "8", "-compress", "RLE", psd});
        upright = folder + "/upright.mp4";
        turned = folder + "/turned.mp4";
        RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc2=size=3840x2160:rate=30", "-frames:v",
                    std::to_string(kLargeMovieFrames), "-c:v", "libx264", "-preset", "ultrafast",
                    "-pix_fmt", "yuv420p", upright});
        RunCommand({"ffmpeg", "-v", "error", "-y", "-i", upright, "-c", "copy", "-metadata:s:v:0",
                    "rotate=90", turned});
    }
    ~CImportFiles() { fs::remove_all(folder); }
};

CImportFiles& Files() {
    static CImportFiles files;
    return files;
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void MovieThroughRing(benchmark::State& state) {
    std::string error;
    auto source = OpenMovieFrameSource(Files().movie, error);
    if (!source) {
        state.SkipWithError(error.c_str());
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        source->Start(0);
        for (int taken = 0; taken < kMovieFrames;) {
            if (source->TakeNextFrame())
                ++taken;
            else
                std::this_thread::yield();
        }
        source->Stop();
        seconds += Seconds(start);
    }
    state.counters["frames_per_second"] = kMovieFrames * double(state.iterations()) / seconds;
}
BENCHMARK(MovieThroughRing)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void MovieThroughFfmpegNull(benchmark::State& state) {
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const CCommandResult run =
            RunCommand({"ffmpeg", "-v", "error", "-i", Files().movie, "-f", "null", "-"});
        seconds += Seconds(start);
        if (run.status != 0) {
            state.SkipWithError(run.err.c_str());
            return;
        }
    }
    state.counters["frames_per_second"] = kMovieFrames * double(state.iterations()) / seconds;
}
BENCHMARK(MovieThroughFfmpegNull)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Argument 0: the movie as stored; 1: turned by its display matrix.
void LargeMovieInOrder(benchmark::State& state) {
    const std::string& path = state.range(0) ? Files().turned : Files().upright;
    CArgbImage image;
    for (auto _ : state) {
        CMovieDecoder movie;
        if (!movie.Open(path)) {
            state.SkipWithError(movie.GetError().c_str());
            return;
        }
        for (int i = 0; i < kLargeMovieFrames; ++i) {
            if (!movie.GetFrame(i, image)) {
                state.SkipWithError(movie.GetError().c_str());
                return;
            }
        }
        benchmark::DoNotOptimize(image.Pixels());
    }
    state.counters["frames_per_second"] = benchmark::Counter(
        double(kLargeMovieFrames) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(LargeMovieInOrder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void LargePsdOurs(benchmark::State& state) {
    for (auto _ : state) {
        CPsdReader reader;
        if (reader.Load(Files().psd) != CPsdReader::kOk) {
            state.SkipWithError(reader.GetError().c_str());
            return;
        }
        benchmark::DoNotOptimize(reader.Pixels());
    }
}
BENCHMARK(LargePsdOurs)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void LargePsdImageMagick(benchmark::State& state) {
    for (auto _ : state) {
        const CCommandResult run =
            RunCommand({"convert", Files().psd + "[0]", "-depth", "8", "rgba:/dev/null"});
        if (run.status != 0) {
            state.SkipWithError(run.err.c_str());
            return;
        }
    }
}
BENCHMARK(LargePsdImageMagick)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// A standard FLC of full-frame copies: frames x (16-byte frame header,
// 6-byte chunk header, width x height indices).
std::vector<uint8_t> MakeCopyFlc(int width, int height, int frames) {
    std::vector<uint8_t> file(128, 0);
    const auto put = [&file](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
    const size_t picture = size_t(width) * size_t(height);
    const size_t frameSize = 16 + 6 + picture;
    file.resize(128 + frameSize * size_t(frames), 0);
    put(0, uint32_t(file.size()), 4);
    put(4, 0xAF12, 2);
    put(6, uint32_t(frames), 2);
    put(8, uint32_t(width), 2);
    put(10, uint32_t(height), 2);
    put(12, 8, 2);
    put(14, 3, 2); // finished
    put(80, 128, 4);
    for (int f = 0; f < frames; ++f) {
        const size_t at = 128 + frameSize * size_t(f);
        put(at, uint32_t(frameSize), 4);
        put(at + 4, 0xF1FA, 2);
        put(at + 6, 1, 2);
        put(at + 16, uint32_t(6 + picture), 4);
        put(at + 20, 16, 2); // a copy of every index
        for (size_t i = 0; i < picture; ++i)
            file[at + 22 + i] = uint8_t(i + size_t(f));
    }
    return file;
}

void FlcPlayedInOrder(benchmark::State& state) {
    constexpr int kWidth = 320, kHeight = 200, kFrames = 300;
    const std::vector<uint8_t> bytes = MakeCopyFlc(kWidth, kHeight, kFrames);
    std::vector<uint32_t> out(size_t(kWidth) * kHeight);
    for (auto _ : state) {
        CFlicFile flic;
        if (!flic.OpenMemory(bytes.data(), bytes.size(), nullptr)) {
            state.SkipWithError(flic.GetError().c_str());
            return;
        }
        for (int i = 0; i < kFrames; ++i)
            flic.GetFrame(i, out.data(), kWidth);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["frames_per_second"] = benchmark::Counter(
        double(kFrames) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(FlcPlayedInOrder)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
