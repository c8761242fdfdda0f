// The paint tools' heavy steps: a 200-dab Brush-tool stroke of a size-64
// brush across a 1920 x 1080 Painter through the tool, with its undo
// records and the texture's changed rectangle (one drag step per dab, as
// mouse events arrive), and a flood fill of a 4-megapixel area.
#include "builtins/builtins.h"
#include "figures/kinds/painter_object.h"
#include "foundation/io/data_files.h"
#include "scene/scene_manager.h"
#include "scene/undo_manager.h"
#include "tools/canvas_input.h"
#include "tools/paint/paint_kernels.h"
#include "tools/paint/paint_tools.h"
#include "tools/tool_table.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_BrushStroke200Dabs1920x1080(benchmark::State& state) {
    RegisterBuiltins();
    // The tools keep their brushes out of the user's data folder.
    SetUserDataFilesEnabled(false);
    CSceneManager scene(SceneSettingsFiles::Ignore);
    scene.SetCanvasSize(POINT{1920, 1080});
    scene.SetFrameRange(0, 10);
    CToolServices services;
    CToolSite site(scene, services);
    BuildTools(scene.GetToolManager(), site);
    CCanvasInput input(scene);
    scene.CreatePainterObject(0, 0xFFFFFFFFu);
    scene.GetToolManager().SelectToolById(kToolPainter);
    auto& brush = *dynamic_cast<CBrushTool*>(scene.GetToolManager().FindTool(kToolPainter));
    brush.Brush().size = 64;
    brush.Brush().spacing = 14; // about 9 pixels: one dab per move step
    brush.ApplyOptionPanel(nullptr);
    for (auto _ : state) {
        CToolEvent event;
        event.view = site.View();
        event.flags = CToolEvent::kLeftButton;
        event.x = 40;
        event.y = 100;
        input.Press(event);
        for (int i = 1; i <= 200; ++i) {
            event.x = 40 + i * 9;
            event.y = 100 + (i % 90) * 9;
            input.Move(event);
        }
        input.Release(event);
        state.PauseTiming();
        scene.GetUndoManager().Undo();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_BrushStroke200Dabs1920x1080)->Unit(benchmark::kMillisecond);

void BM_FloodFill4Megapixels(benchmark::State& state) {
    const int w = 2048, h = 2048;
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (auto _ : state) {
        state.PauseTiming();
        // A ring of dark pixels every 64 rows keeps the spans short.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[size_t(y) * w + x] =
                    (y % 64 == 0 && x % 128 != 5) ? 0xFF000000u : 0xFFFFFFFFu;
        state.ResumeTiming();
        const RECT r =
            FloodFill(CPixelBlock{pixels.data(), nullptr, w, h}, 10, 10, 0xFFFF0000u, 10);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}
BENCHMARK(BM_FloodFill4Megapixels)->Unit(benchmark::kMillisecond);

} // namespace
