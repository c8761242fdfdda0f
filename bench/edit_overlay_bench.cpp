// The canvas's editing overlay for many selected figures: each figure's
// transform handle squares, pivot circle and motion path with its node
// boxes, as the selection tool draws them on every repaint.
#include "builtins/builtins.h"
#include "figures/editing/figure_edit_state.h"
#include "figures/kinds/curver_object.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/geometry/handle_scale.h"
#include "foundation/gl/frame_request.h"
#include "foundation/gl/gl_renderer.h"

#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

CBezierNode Corner(float x, float y) {
    return CBezierNode{{x, y}, {x, y}, {x, y}, 0, 0};
}

// Small rotated and scaled boxes over the frame, every other one moving
// along a three-key motion path.
std::vector<std::unique_ptr<CCurverObject>> SelectedFigures(int count, int width, int height) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> x(0, float(width)), y(0, float(height));
    std::uniform_real_distribution<float> angle(0, 360), scale(0.5f, 2);
    std::vector<std::unique_ptr<CCurverObject>> figures;
    for (int i = 0; i < count; ++i) {
        CBezierPath path;
        path.SetRelativeNodes({Corner(-10, -8), Corner(12, -8), Corner(12, 9), Corner(-10, 9)});
        path.SetClosed(1);
        auto figure = std::make_unique<CCurverObject>(path, 1);
        CTransform2D& t = figure->GetTransform();
        t.angle = angle(random);
        t.scale = CFPoint(scale(random), scale(random));
        t.position = CFPoint(x(random), y(random));
        if (i % 2) {
            for (int frame : {0, 10, 20}) {
                t.position = CFPoint(x(random), y(random));
                figure->ApplyKeys(frame, KeyMode::Record);
            }
            figure->GetEditState()->LoadMotionPath();
        }
        figure->SetSelected(1);
        figures.push_back(std::move(figure));
    }
    return figures;
}

void BM_SelectedFigureHandles(benchmark::State& state) {
    const int width = 1024, height = 768;
    RegisterBuiltins();
    CGLRenderer renderer;
    if (!renderer.Create(nullptr, width, height, 0)) {
        state.SkipWithError("no off-screen OpenGL context");
        return;
    }
    SetGLRenderer(&renderer);
    const auto figures = SelectedFigures(int(state.range(0)), width, height);
    const CEditOverlayContext arrow;
    for (auto _ : state) {
        renderer.SetupFrame(CFrameRequest::Output(width, height));
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        for (const auto& figure : figures)
            figure->GetEditState()->DrawHandles(arrow);
        glFinish();
    }
    state.counters["figures"] = benchmark::Counter(
        double(state.iterations()) * double(state.range(0)), benchmark::Counter::kIsRate);
    SetGLRenderer(nullptr);
}

// llvmpipe draws on worker threads: the rate is per wall-clock second.
BENCHMARK(BM_SelectedFigureHandles)
    ->Arg(400)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
