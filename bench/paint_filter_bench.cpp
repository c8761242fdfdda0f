// Each paint filter once over a 1920 x 1080 Painter on one core: Process
// (copy of the source into the work picture, then the filter). The goal is
// under 15 ms for every 3 x 3 filter (Emboss, Edge, Soften, Sharpen).
//
// The Saturation/Hue preview is timed as a slider move reaches the Painter:
// the worker's pass at new values, the result handed to the window thread
// and written into the Painter's block (the texture upload is the canvas's
// and is left out). The goal is under 50 ms.
//
//   build/dev/bench/quorvane_bench --benchmark_filter=PaintFilter
#include "figures/kinds/painter_object.h"
#include "imagefx/filters/adjust_filters.h"
#include "imagefx/filters/paint_filter_manager.h"
#include "imagefx/filters/paint_filter_run.h"
#include "scene/scene_manager.h"
#include "synthetic_frames.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kFrameWidth = 1920, kFrameHeight = 1080;

CArgbImage PhotoLikePicture() {
    const std::vector<uint32_t> pixels = PhotoLikeFrame(kFrameWidth, kFrameHeight);
    CArgbImage picture(RECT{0, 0, kFrameWidth, kFrameHeight});
    std::copy(pixels.begin(), pixels.end(), picture.Pixels());
    return picture;
}

void BM_PaintFilter(benchmark::State& state) {
    const int command = CPaintFilterManager::kBaseCommandId + int(state.range(0));
    std::unique_ptr<CPaintFilter> filter = GetPaintFilterManager().Create(command);
    filter->SetSource(PhotoLikePicture());
    state.SetLabel(filter->GetName());
    for (auto _ : state) {
        filter->Process();
        benchmark::ClobberMemory();
    }
}
// Fill (1) and Color Emboss (4) render fills; the others are pixel work.
BENCHMARK(BM_PaintFilter)->DenseRange(0, 18)->Unit(benchmark::kMillisecond);

void BM_PaintFilterHueSatPreview(benchmark::State& state) {
    CSceneManager scene(SceneSettingsFiles::Ignore);
    auto owned = std::make_unique<CPainterObject>();
    const CArgbImage picture = PhotoLikePicture();
    owned->SetPixels(picture.Pixels(), kFrameWidth, kFrameHeight);
    CPainterObject& painter = *owned;
    scene.AddObject(std::move(owned));
    scene.SelectOnly(painter);
    CHueSatPaintFilter filter;
    CPaintFilterRun run(scene, painter, filter);
    if (!run.TakePixels()) {
        state.SkipWithError("the Painter gave no pixels");
        return;
    }
    // The block as the run took it: each preview is written over it.
    const CArgbImage block = *painter.GetBlock();
    // A slider drag: each move one step further.
    float hue = 10;
    for (auto _ : state) {
        hue = hue >= 90 ? 10 : hue + 1;
        filter.SetParams({0, hue, 25, 0});
        filter.ProcessRequested();
        painter.ApplyFilteredPixels(&block, filter.CopyResult());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaintFilterHueSatPreview)->Unit(benchmark::kMillisecond);

} // namespace
