// The scene's main jobs timed: the built-in sample rendered off screen at
// 640 x 480 frame after frame (single-threaded on our side; llvmpipe draws
// on worker threads), with the share of each rendering stage; and a project
// of 500 figures saved and opened, against writing the same bytes with one
// fwrite followed by the fsync the save does too, and against reading them
// back with one fread.
#include "effects/core/no_effect.h"
#include "figures/kinds/figure_factory.h"
#include "figures/kinds/star_object.h"
#include "foundation/gl/render_stages.h"
#include "foundation/io/archive.h"
#include "foundation/raster/argb_image.h"
#include "scene/frame_renderer.h"
#include "scene/sample_project.h"
#include "scene/scene_manager.h"

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

// Besides the library's own timing, the loop is timed here with a steady clock, because the stage
// shares need the elapsed seconds as a divisor.
void BM_SampleFrame640x480(benchmark::State& state) {
    RegisterNoEffectPlaceholders();
    RegisterBuiltinFigures();
    CSceneManager scene(SceneSettingsFiles::Ignore);
    BuildSampleProject(scene);
    // The null window asks for off-screen drawing. The renderer is fetched and dereferenced only
    // after this has succeeded.
    if (!scene.AttachWindow(nullptr, kSampleWidth, kSampleHeight)) {
        state.SkipWithError("no off-screen OpenGL context");
        return;
    }
    CFrameRenderer& renderer = *scene.GetFrameRenderer();
    CArgbImage frame(RECT{0, 0, kSampleWidth, kSampleHeight});
    // Reset right before the clock starts, so the stage totals and the elapsed seconds cover the
    // same span. Otherwise time from setup, or from an earlier call of this function while the
    // library settles its iteration count, would inflate the shares.
    ResetRenderStageTimes();
    const auto start = std::chrono::steady_clock::now();
    int n = 0;
    for (auto _ : state) {
        // The modulo starts the sample again after its last frame, so the run can last longer than
        // the project.
        if (!renderer.RenderFrame(n++ % kSampleFrames, frame)) {
            state.SkipWithError("the frame could not be rendered");
            break;
        }
        benchmark::DoNotOptimize(frame.Pixels());
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(state.iterations());
    // A plain counter, not a rate, since the division by time is already done: 120 frames in 2
    // seconds give 60.
    state.counters["fps"] = benchmark::Counter(double(n) / seconds);
    const CRenderStageTimes stages = GetRenderStageTimes();
    for (size_t i = 0; i < kRenderStageCount; ++i) {
        const auto stage = RenderStage(i);
        // Share of the whole loop's wall time: a stage total of 0.5 in a run of 2 seconds shows as
        // 25.
        state.counters[std::string(GetRenderStageName(stage)) + "%"] =
            benchmark::Counter(100.0 * stages[stage] / seconds);
    }
}
// Real time is needed because drawing on worker threads does not count towards the main thread's
// CPU time, which the library uses by default.
BENCHMARK(BM_SampleFrame640x480)->Unit(benchmark::kMillisecond)->UseRealTime();

// 500 decorated stars, each with keys at two frames.
void FillScene(CSceneManager& scene) {
    // The stars fill a grid of 25 columns and 20 rows, 20 units apart. Star 499 has radius 10 + 19
    // = 29, 5 + 3 = 8 as its second star parameter, and stands at (480, 380).
    for (int i = 0; i < 500; ++i) {
        auto star = std::make_unique<CStarObject>();
        star->radius = 10.0f + float(i % 40);
        star->SetStarParams(0.5f, 5 + i % 4, 0.1f, 0.0f, 1);
        star->SetSpan(0, 100);
        star->GetTransform().position = CFPoint(float(i % 25) * 20, float(i / 25) * 20);
        star->ApplyKeys(0, KeyMode::Record);
        // Changed between the two recordings, so that the key at frame 50 is taken with a
        // different opacity from the one at frame 0.
        star->GetOpacity() = 0.5f;
        star->ApplyKeys(50, KeyMode::Record);
        scene.AddObject(std::move(star));
    }
}

// The process id keeps two runs at the same time off each other's files, and the name separates
// the benchmarks within one run. Process 4321 with "save.QRV" gets "quorvane-bench-4321-save.QRV".
std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() /
            (std::string("quorvane-bench-") + std::to_string(getpid()) + "-" + name))
        .string();
}

void BM_Save500Figures(benchmark::State& state) {
    RegisterNoEffectPlaceholders();
    RegisterBuiltinFigures();
    CSceneManager scene(SceneSettingsFiles::Ignore);
    FillScene(scene);
    const std::string path = TempPath("save.QRV");
    // The scene is filled once beforehand, so only the saving is timed, over the same path each
    // round.
    for (auto _ : state) {
        if (!scene.SaveFile(path)) {
            state.SkipWithError("the project could not be saved");
            break;
        }
    }
    // The size is taken from the saved file, so this has to come before the removal below.
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}
BENCHMARK(BM_Save500Figures)->Unit(benchmark::kMillisecond)->UseRealTime();

// The save without the disk: the project stream into memory.
void BM_Store500FiguresInMemory(benchmark::State& state) {
    RegisterNoEffectPlaceholders();
    RegisterBuiltinFigures();
    CSceneManager scene(SceneSettingsFiles::Ignore);
    FillScene(scene);
    size_t bytes = 0;
    for (auto _ : state) {
        // A new memory file each round makes every store start empty, with the buffer's growth
        // included in the time.
        CMemFile memory;
        CArchive ar(&memory, CArchive::store);
        std::string error;
        scene.SerializeProject(ar, error);
        bytes = memory.Bytes().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_Store500FiguresInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick of the save: the same bytes written with one fwrite and
// flushed to the disk, as the save flushes its temporary file.
void BM_Fwrite500FigureBytes(benchmark::State& state) {
    RegisterNoEffectPlaceholders();
    RegisterBuiltinFigures();
    CSceneManager scene(SceneSettingsFiles::Ignore);
    FillScene(scene);
    CMemFile memory;
    {
        // The inner scope destroys the archive before the bytes are detached from the memory file
        // it writes to.
        CArchive ar(&memory, CArchive::store);
        std::string error;
        scene.SerializeProject(ar, error);
    }
    const std::vector<uint8_t> bytes = memory.Detach();
    const std::string path = TempPath("fwrite.QRV");
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        // The order matters: fflush hands the stdio buffer to the system, and only then can fsync
        // push those bytes to the disk. A failed open stops the chain before the null file is
        // used.
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
            std::fflush(file) != 0 || fsync(fileno(file)) != 0) {
            state.SkipWithError("the bytes could not be written");
            // The file is null when the open itself failed, and fclose must not be given null.
            if (file)
                std::fclose(file);
            break;
        }
        std::fclose(file);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    std::filesystem::remove(path);
}
BENCHMARK(BM_Fwrite500FigureBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Open500Figures(benchmark::State& state) {
    RegisterNoEffectPlaceholders();
    RegisterBuiltinFigures();
    const std::string path = TempPath("open.QRV");
    {
        // The file is written once, untimed, by a separate scene that is gone before the loop
        // starts.
        CSceneManager source(SceneSettingsFiles::Ignore);
        FillScene(source);
        source.SaveFile(path);
    }
    CSceneManager scene(SceneSettingsFiles::Ignore);
    // One scene is reused, so every open after the first runs on a scene that has already opened
    // this file.
    for (auto _ : state) {
        if (!scene.OpenFile(path, RECT{0, 0, 0, 0})) {
            state.SkipWithError("the project could not be opened");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}
BENCHMARK(BM_Open500Figures)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick of the open: the saved project's bytes read with one fread.
void BM_Fread500FigureBytes(benchmark::State& state) {
    RegisterNoEffectPlaceholders();
    RegisterBuiltinFigures();
    const std::string path = TempPath("fread.QRV");
    {
        CSceneManager source(SceneSettingsFiles::Ignore);
        FillScene(source);
        source.SaveFile(path);
    }
    // Sized and allocated before the loop, so the timing holds no allocation of this buffer, and a
    // read shorter than the file counts as a failure.
    std::vector<uint8_t> bytes(std::filesystem::file_size(path));
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file || std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
            state.SkipWithError("the bytes could not be read");
            if (file)
                std::fclose(file);
            break;
        }
        std::fclose(file);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    std::filesystem::remove(path);
}
BENCHMARK(BM_Fread500FigureBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
