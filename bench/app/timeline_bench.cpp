// The timeline and playback in the window (run with the other window-layer
// benchmarks under xvfb-run): one repaint of the timeline pane with 200
// figures, and playback of the sample in the main window, counting the
// frames shown per second and the frames shown late (one frame time or
// more behind the clock). No frame is ever skipped; a late frame is the
// sign of a repaint slower than the frame rate.
#include "app/shell/main_frame.h"
#include "app/sound/player_controller.h"
#include "app/timeline/frame_edit_bar.h"
#include "app/timeline/timeline_pane.h"
#include "figures/animation/float_key_track.h"
#include "figures/kinds/star_object.h"
#include "scene/clipboard.h"
#include "scene/scene_manager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_TimelineRepaint200Figures(benchmark::State& state) {
    CSceneManager scene(SceneSettingsFiles::Ignore);
    scene.SetFrameRange(0, 500);
    for (int i = 0; i < 200; ++i) {
        auto star = std::make_unique<CStarObject>();
        star->radius = 10;
        star->SetSpan(i, i + 100);
        star->GetTimelineItem()->expanded = i % 2;
        scene.AddObject(std::move(star));
        for (int k = 0; k < 5; ++k)
            scene.GetObjectAt(i)->GetKeyTracks().GetOpacityTrack()->AddKeyAt(i + 10 * k);
    }
    CMemoryClipboard clipboard;
    CTimelineDlg pane(scene, clipboard);
    pane.resize(1200, 400);
    pane.show();
    (void)QTest::qWaitForWindowExposed(&pane);
    for (auto _ : state)
        pane.repaint();
}
BENCHMARK(BM_TimelineRepaint200Figures)->Unit(benchmark::kMillisecond);

void BM_PlaySample(benchmark::State& state) {
    CAppContext context;
    CSceneManager scene(SceneSettingsFiles::Ignore);
    auto frame = std::make_unique<CMainFrame>(scene, context);
    frame->resize(1200, 980);
    frame->OpenDocumentFile(QString::fromLatin1(QUORVANE_SAMPLE_PROJECT));
    frame->show();
    (void)QTest::qWaitForWindowExposed(frame.get());
    int shown = 0, late = 0;
    double seconds = 0;
    for (auto _ : state) {
        scene.SetCurrentFrame(0, true);
        QSignalSpy stopped(frame->Player(), &CPlayerController::stopped);
        QElapsedTimer clock;
        clock.start();
        frame->Play();
        stopped.wait(120000);
        seconds += double(clock.elapsed()) / 1000.0;
        shown += frame->Player()->Player().GetShownCount();
        late += frame->Player()->Player().GetLateCount();
    }
    state.counters["frames_per_s"] = seconds > 0 ? shown / seconds : 0;
    state.counters["frames_late"] = late;
    frame.reset();
}
BENCHMARK(BM_PlaySample)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
