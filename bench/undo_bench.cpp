// Undo and redo timed: one step of a figure snapshot on a project of 500
// figures, and one pixel edit on a 1920 x 1080 Painter; and the memory the
// undo records of 100 small pixel edits on that Painter hold, against the
// 8 MB of the whole picture (the records keep only the touched rectangles).
#include "effects/core/no_effect.h"
#include "figures/kinds/figure_factory.h"
#include "figures/kinds/object_change_cmd.h"
#include "figures/kinds/painter_object.h"
#include "figures/kinds/star_object.h"
#include "scene/paint_edit.h"
#include "scene/scene_manager.h"
#include "scene/settings_records.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A scene whose undo manager keeps levels steps. The settings block is
// written into a folder of its own, never the user's.
std::unique_ptr<CSceneManager> SceneWithLevels(int levels) {
    static const std::string home = [] {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / "quorvane-undo-bench";
        std::filesystem::create_directories(folder);
        setenv("QUORVANE_HOME", folder.c_str(), 1);
        return folder.string();
    }();
    RegisterNoEffectPlaceholders();
    RegisterBuiltinFigures();
    CSystemSettings system;
    SystemSettingsDefaults(system);
    system[SystemWord::UndoLevels] = levels;
    SaveSystemSettings(system);
    return std::make_unique<CSceneManager>(SceneSettingsFiles::Use);
}

CPainterObject* AddPainter(CSceneManager& scene) {
    auto painter = std::make_unique<CPainterObject>();
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, 0xFF336699u);
    painter->SetPixels(pixels.data(), kWidth, kHeight);
    CPainterObject* live = painter.get();
    scene.AddObject(std::move(painter));
    return live;
}

// One dab of side pixels at (x, y), as a tool records it.
void Dab(CSceneManager& scene, CPainterObject& painter, int x, int y, int side, uint32_t colour) {
    auto before = std::make_unique<CPaintEdit>(scene, painter, PaintEditSide::Before, false, false);
    CPaintEdit after(scene, painter, PaintEditSide::After, false, false);
    const RECT r{x, y, x + side, y + side};
    before->AddRect(r);
    CArgbImage& block = *painter.GetBlock();
    for (int row = r.top; row < r.bottom; ++row)
        for (int col = r.left; col < r.right; ++col)
            block.Row(row)[col] = colour;
    after.AddRect(r);
    before.reset();
}

void BM_UndoRedoFigureStepOf500(benchmark::State& state) {
    auto scene = SceneWithLevels(5);
    for (int i = 0; i < 500; ++i) {
        auto star = std::make_unique<CStarObject>();
        star->radius = 20;
        star->SetStarParams(0.5f, 5, 0.0f, 0.0f, 1);
        scene->AddObject(std::move(star));
    }
    CGraph& figure = *scene->GetObjectAt(250);
    { CObjectChangeCmd record(figure, 0, 0); }
    figure.GetOpacity() = 0.5f;
    { CObjectChangeCmd record(figure, 1, 0); }
    for (auto _ : state) {
        scene->GetUndoManager().Undo();
        scene->GetUndoManager().Redo();
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.SetLabel("items = undo or redo steps");
}
BENCHMARK(BM_UndoRedoFigureStepOf500)->Unit(benchmark::kMicrosecond);

void BM_UndoRedoPixelEdit1080p(benchmark::State& state) {
    auto scene = SceneWithLevels(5);
    CPainterObject* painter = AddPainter(*scene);
    Dab(*scene, *painter, 500, 300, int(state.range(0)), 0xFFFF0000u);
    for (auto _ : state) {
        scene->GetUndoManager().Undo();
        scene->GetUndoManager().Redo();
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.SetLabel("dab side " + std::to_string(state.range(0)) + ", items = steps");
}
BENCHMARK(BM_UndoRedoPixelEdit1080p)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_MemoryOf100SmallPixelEdits(benchmark::State& state) {
    size_t held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = SceneWithLevels(100);
        CPainterObject* painter = AddPainter(*scene);
        state.ResumeTiming();
        for (int i = 0; i < 100; ++i)
            Dab(*scene, *painter, (i * 37) % (kWidth - 16), (i * 53) % (kHeight - 16), 16,
                0xFF000000u | uint32_t(i));
        held = scene->GetUndoManager().GetUndoStack().GetByteCount();
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_held"] = double(held);
    state.counters["picture_bytes"] = double(size_t(kWidth) * kHeight * 4);
}
BENCHMARK(BM_MemoryOf100SmallPixelEdits)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
