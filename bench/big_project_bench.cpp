// Big projects rendered off screen at 640 x 480 (see big_project.h): the
// first frame, with every figure's picture made, and the later frames of
// playback, which reuse the pictures and move, turn and fade them. Reports
// frames per second and the process's peak resident memory; run one case
// at a time (--benchmark_filter) for a peak that belongs to it alone.
#include "big_project.h"
#include "foundation/raster/argb_image.h"
#include "scene/frame_renderer.h"

#include <sys/resource.h>

#include <benchmark/benchmark.h>

namespace {

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_BigProjectFirstFrame(benchmark::State& state) {
    CArgbImage frame(RECT{0, 0, bigproject::kWidth, bigproject::kHeight});
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<CSceneManager>(SceneSettingsFiles::Ignore);
        bigproject::Build(*scene, int(state.range(0)));
        if (!scene->AttachWindow(nullptr, bigproject::kWidth, bigproject::kHeight)) {
            state.SkipWithError("no off-screen OpenGL context");
            break;
        }
        state.ResumeTiming();
        if (!scene->GetFrameRenderer()->RenderFrame(0, frame)) {
            state.SkipWithError("the frame could not be rendered");
            break;
        }
        benchmark::DoNotOptimize(frame.Pixels());
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_BigProjectFirstFrame)
    ->Arg(1000)
    ->Arg(5000)
    ->ArgName("figures")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_BigProjectLaterFrames(benchmark::State& state) {
    CSceneManager scene(SceneSettingsFiles::Ignore);
    bigproject::Build(scene, int(state.range(0)));
    if (!scene.AttachWindow(nullptr, bigproject::kWidth, bigproject::kHeight)) {
        state.SkipWithError("no off-screen OpenGL context");
        return;
    }
    CFrameRenderer& renderer = *scene.GetFrameRenderer();
    CArgbImage frame(RECT{0, 0, bigproject::kWidth, bigproject::kHeight});
    renderer.RenderFrame(0, frame);
    int n = 1;
    for (auto _ : state) {
        if (!renderer.RenderFrame(n, frame)) {
            state.SkipWithError("the frame could not be rendered");
            break;
        }
        n = n % bigproject::kLast + 1;
        benchmark::DoNotOptimize(frame.Pixels());
    }
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_BigProjectLaterFrames)
    ->Arg(1000)
    ->Arg(5000)
    ->ArgName("figures")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
