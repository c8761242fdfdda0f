// Each paint filter once over a 1920 x 1080 Painter on one core: Process
// (copy of the source into the work picture, then the filter). The goal is
// under 15 ms for every 3 x 3 filter (Emboss, Edge, Soften, Sharpen).
//
//   build/dev/bench/quorvane_bench --benchmark_filter=PaintFilter
#include "imagefx/filters/paint_filter_manager.h"
#include "synthetic_frames.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kFrameWidth = 1920, kFrameHeight = 1080;

void BM_PaintFilter(benchmark::State& state) {
    const int command = CPaintFilterManager::kBaseCommandId + int(state.range(0));
    std::unique_ptr<CPaintFilter> filter = GetPaintFilterManager().Create(command);
    const std::vector<uint32_t> pixels = PhotoLikeFrame(kFrameWidth, kFrameHeight);
    CArgbImage source(RECT{0, 0, kFrameWidth, kFrameHeight});
    std::copy(pixels.begin(), pixels.end(), source.Pixels());
    filter->SetSource(source);
    state.SetLabel(filter->GetName());
    for (auto _ : state) {
        filter->Process();
        benchmark::ClobberMemory();
    }
}
// Fill (1) and Color Emboss (4) render fills; the others are pixel work.
BENCHMARK(BM_PaintFilter)->DenseRange(0, 18)->Unit(benchmark::kMillisecond);

} // namespace
