// The window layer's speed, on a display (run under xvfb-run): start-up to
// a shown main window with the sample open, and one redraw of the sample on
// the canvas at 100 % zoom (with the read-back of the window's pixels that
// grabbing the canvas adds).
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/dev/bench/quorvane_app_bench
#include "app/canvas/canvas_window.h"
#include "app/shell/main_frame.h"
#include "builtins/builtins.h"
#include "scene/frame_renderer.h"
#include "scene/scene_manager.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

const char* const kSample = QUORVANE_SAMPLE_PROJECT;

std::unique_ptr<CMainFrame> OpenShownWindow(CSceneManager& scene, CAppContext& context) {
    auto frame = std::make_unique<CMainFrame>(scene, context);
    frame->resize(1200, 980);
    frame->OpenDocumentFile(QString::fromLatin1(kSample));
    frame->show();
    (void)QTest::qWaitForWindowExposed(frame.get());
    frame->Canvas()->repaint();
    return frame;
}

void BM_StartUpToShownSample(benchmark::State& state) {
    for (auto _ : state) {
        CAppContext context;
        auto scene = std::make_unique<CSceneManager>(SceneSettingsFiles::Ignore);
        std::unique_ptr<CMainFrame> frame = OpenShownWindow(*scene, context);
        QApplication::processEvents();
        state.PauseTiming();
        frame.reset();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpToShownSample)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CanvasRedrawSample(benchmark::State& state) {
    CAppContext context;
    CSceneManager scene(SceneSettingsFiles::Ignore);
    std::unique_ptr<CMainFrame> frame = OpenShownWindow(scene, context);
    frame->CanvasArea()->SetActualSize();
    CSceneWnd* canvas = frame->Canvas();
    for (auto _ : state) {
        // A figure edit makes every picture render again, as the canvas sees
        // after a change; the plain redraw reuses them.
        if (state.range(0))
            scene.MarkAllModified();
        // Draws the frame at once (and reads the window's pixels back).
        benchmark::DoNotOptimize(canvas->grabFramebuffer());
    }
    frame.reset();
}
BENCHMARK(BM_CanvasRedrawSample)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("rerender")
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char* argv[]) {
    SetCanvasSurfaceFormat();
    QApplication app(argc, argv);
    RegisterBuiltins();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
