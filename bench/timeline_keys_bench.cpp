// The timeline's key commands over many keys: the keys of one position row
// copied and pasted at the current frame (each paste puts every copied key
// into the row and rebuilds its motion path), and the selected keys of
// many figures deleted; the undo bookkeeping of a key drag over many
// figures; and a rubber band over the keys of many figures.
#include "effects/core/no_effect.h"
#include "figures/animation/float_key_track.h"
#include "figures/animation/motion_path_track.h"
#include "figures/kinds/figure_factory.h"
#include "figures/kinds/star_object.h"
#include "scene/clipboard.h"
#include "scene/key_frame_selection.h"
#include "scene/scene_manager.h"
#include "scene/timeline_tree.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

CGraph& AddStar(CSceneManager& scene, int end) {
    auto star = std::make_unique<CStarObject>();
    star->radius = 10;
    star->SetStarParams(0.5f, 5, 0.0f, 0.0f, 1);
    star->SetSpan(0, end);
    scene.AddObject(std::move(star));
    CGraph& figure = *scene.GetObjectAt(scene.GetObjectCount() - 1);
    figure.GetTimelineItem()->expanded = 1;
    return figure;
}

void SelectAllKeys(CKeyTrack& track) {
    for (int i = 0; i < track.GetKeyCount(); ++i)
        track.GetKey(i)->selected = 1;
}

void BM_PastePositionRowKeys(benchmark::State& state) {
    RegisterNoEffectPlaceholders();
    RegisterBuiltinFigures();
    const int keys = int(state.range(0));
    CSceneManager scene(SceneSettingsFiles::Ignore);
    scene.SetFrameRange(0, 10 * keys + 10);
    CGraph& figure = AddStar(scene, 10 * keys);
    CMotionPathTrack& position = *figure.GetKeyTracks().GetPositionTrack();
    for (int k = 0; k < keys; ++k) {
        figure.GetTransform().position = CFPoint(float(k % 640), float(k % 480));
        figure.ApplyKeys(10 * k, KeyMode::Record);
    }
    SelectAllKeys(position);
    CTimelineTree tree(scene);
    CKeyFrameSelection selection(tree);
    CMemoryClipboard clipboard;
    if (!selection.CopyKeys(clipboard)) {
        state.SkipWithError("no keys copied");
        return;
    }
    scene.SetCurrentFrame(5, true);
    for (auto _ : state)
        selection.PasteKeys(clipboard);
    state.SetComplexityN(keys);
}
BENCHMARK(BM_PastePositionRowKeys)
    ->RangeMultiplier(10)
    ->Range(100, 10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// Every figure's row expanded, two of its opacity keys selected and deleted
// (and recorded again before the next round).
void BM_DeleteKeysOfManyFigures(benchmark::State& state) {
    RegisterNoEffectPlaceholders();
    RegisterBuiltinFigures();
    const int figures = int(state.range(0));
    CSceneManager scene(SceneSettingsFiles::Ignore);
    for (int i = 0; i < figures; ++i)
        AddStar(scene, 100);
    CTimelineTree tree(scene);
    CKeyFrameSelection selection(tree);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < figures; ++i) {
            CFloatKeyTrack& opacity = *scene.GetObjectAt(i)->GetKeyTracks().GetOpacityTrack();
            for (int frame : {10, 20, 30})
                opacity.AddKeyAt(frame);
            opacity.GetKey(0)->selected = 1;
            opacity.GetKey(2)->selected = 1;
        }
        state.ResumeTiming();
        selection.DeleteSelectedKeys();
    }
    state.SetComplexityN(figures);
}
BENCHMARK(BM_DeleteKeysOfManyFigures)
    ->RangeMultiplier(10)
    ->Range(10, 1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// Figures stars, each with keysPerFigure position keys ten frames apart,
// every key selected.
void AddStarsWithSelectedKeys(CSceneManager& scene, int figures, int keysPerFigure) {
    RegisterNoEffectPlaceholders();
    RegisterBuiltinFigures();
    scene.SetFrameRange(0, 10 * keysPerFigure + 10);
    for (int i = 0; i < figures; ++i) {
        CGraph& figure = AddStar(scene, 10 * keysPerFigure);
        for (int k = 0; k < keysPerFigure; ++k) {
            figure.GetTransform().position = CFPoint(float(i % 640), float(k % 480));
            figure.ApplyKeys(10 * k, KeyMode::Record);
        }
        SelectAllKeys(*figure.GetKeyTracks().GetPositionTrack());
    }
}

// A key drag on the timeline over many figures, each with keysPerFigure
// selected position keys (every row expanded): the figures of the selected
// keys listed at the press, and the undo steps recorded before and after
// the drag from that list (one index per key, so the list is long).
void BM_KeyDragUndoRecordOfManyFigures(benchmark::State& state) {
    const int figures = int(state.range(0));
    const int keysPerFigure = int(state.range(1));
    CSceneManager scene(SceneSettingsFiles::Ignore);
    AddStarsWithSelectedKeys(scene, figures, keysPerFigure);
    CTimelineTree tree(scene);
    CKeyFrameSelection selection(tree);
    if (selection.CountSelectedKeys() != figures * keysPerFigure) {
        state.SkipWithError("the keys are not all selected");
        return;
    }
    for (auto _ : state) {
        CTimelineUndoPair undo(scene);
        undo.Prepare(selection.GetKeyFigureIndices());
        undo.BeginPrepared();
        undo.End();
    }
    state.counters["keys"] = double(figures * keysPerFigure);
}
BENCHMARK(BM_KeyDragUndoRecordOfManyFigures)
    ->Args({1000, 40})
    ->Args({3000, 40})
    ->Unit(benchmark::kMillisecond);

// The figures of the selected keys alone, as the press lists them.
void BM_KeyFigureIndicesOfManyFigures(benchmark::State& state) {
    const int figures = int(state.range(0));
    const int keysPerFigure = int(state.range(1));
    CSceneManager scene(SceneSettingsFiles::Ignore);
    AddStarsWithSelectedKeys(scene, figures, keysPerFigure);
    CTimelineTree tree(scene);
    CKeyFrameSelection selection(tree);
    for (auto _ : state)
        benchmark::DoNotOptimize(selection.GetKeyFigureIndices());
    state.counters["keys"] = double(figures * keysPerFigure);
}
BENCHMARK(BM_KeyFigureIndicesOfManyFigures)
    ->Args({1000, 40})
    ->Args({3000, 40})
    ->Unit(benchmark::kMillisecond);

// A rubber band over one key of each of many figures on the timeline:
// every key is selected, and the figures of the keys in turn (the last one
// stays selected alone).
void BM_TimelineRubberBandOverManyFigures(benchmark::State& state) {
    RegisterNoEffectPlaceholders();
    RegisterBuiltinFigures();
    const int figures = int(state.range(0));
    CSceneManager scene(SceneSettingsFiles::Ignore);
    for (int i = 0; i < figures; ++i)
        AddStar(scene, 100).GetKeyTracks().GetOpacityTrack()->AddKeyAt(10 + i % 80);
    CTimelineTree tree(scene);
    CKeyFrameSelection selection(tree);
    tree.Layout(9, 9);
    const RECT band{0, -(1 << 20), 1 << 20, 1 << 20};
    for (auto _ : state) {
        state.PauseTiming();
        selection.DeselectAllKeys();
        scene.DeselectAll();
        state.ResumeTiming();
        benchmark::DoNotOptimize(selection.RubberSelect(band, 0, 20));
    }
    if (selection.CountSelectedKeys() != figures || !scene.GetObjectAt(figures - 1)->IsSelected())
        state.SkipWithError("the band did not select every key and the last figure");
    state.SetComplexityN(figures);
}
BENCHMARK(BM_TimelineRubberBandOverManyFigures)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond);

} // namespace
