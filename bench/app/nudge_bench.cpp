// One arrow-key nudge of 4,000 selected figures on the canvas (run with the
// other window-layer benchmarks under xvfb-run): the key press moves and
// keys every selected figure as one undo step, and the canvas draws the
// frame again with every figure's handles.
#include "app/canvas/canvas_window.h"
#include "app/shell/main_frame.h"
#include "big_project.h"

#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

void BM_NudgeSelectedFigures(benchmark::State& state) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("quorvane-nudge-" + std::to_string(getpid()) + ".QRV"))
                                 .string();
    {
        CSceneManager source(SceneSettingsFiles::Ignore);
        bigproject::Build(source, int(state.range(0)));
        if (!source.SaveFile(path)) {
            state.SkipWithError("the project could not be saved");
            return;
        }
    }
    CAppContext context;
    CSceneManager scene(SceneSettingsFiles::Ignore);
    auto frame = std::make_unique<CMainFrame>(scene, context);
    frame->resize(1200, 980);
    frame->OpenDocumentFile(QString::fromStdString(path));
    std::filesystem::remove(path);
    frame->show();
    (void)QTest::qWaitForWindowExposed(frame.get());
    frame->CanvasArea()->SetActualSize();
    CSceneWnd* canvas = frame->Canvas();
    scene.SelectAll();
    canvas->setFocus();
    (void)canvas->grabFramebuffer();
    int key = 0;
    for (auto _ : state) {
        QTest::keyClick(canvas, key++ % 2 ? Qt::Key_Left : Qt::Key_Right);
        benchmark::DoNotOptimize(canvas->grabFramebuffer());
    }
    frame.reset();
}
BENCHMARK(BM_NudgeSelectedFigures)->Arg(4000)->ArgName("figures")->Unit(benchmark::kMillisecond);

} // namespace
