// A star figure made frame by frame: its picture (outline, fill and
// decorations) rendered again and uploaded as its texture, as after every
// edit; and the same followed by the form-effect draw into an output frame.
// The rates are frames per wall-clock second (llvmpipe draws on worker
// threads).
#include "effects/core/no_effect.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/star_object.h"
#include "foundation/gl/frame_request.h"
#include "foundation/gl/gl_renderer.h"

#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;

// A 5-point star of the given radius with a Face and an Edge decoration.
std::unique_ptr<CStarObject> MakeStar(float radius) {
    auto star = std::make_unique<CStarObject>();
    star->radius = radius;
    star->SetStarParams(0.5f, 5, 0.2f, 0.0f, 1);
    auto face = std::make_unique<CFaceAdron>();
    face->fill.SetSolidColour(0xFFE0A020u);
    star->decorations->decorations.push_back(std::move(face));
    auto edge = std::make_unique<CEdgeAdron>();
    edge->fill.SetSolidColour(0xFF202080u);
    star->decorations->decorations.push_back(std::move(edge));
    star->GetTransform().position = CFPoint(kFrameWidth / 2.0f, kFrameHeight / 2.0f);
    star->SetSpan(0, 100);
    return star;
}

void BM_StarPictureAndTexture(benchmark::State& state) {
    RegisterNoEffectPlaceholders();
    CGLRenderer renderer;
    if (!renderer.Create(nullptr, kFrameWidth, kFrameHeight, 0)) {
        state.SkipWithError("no off-screen OpenGL context");
        return;
    }
    SetGLRenderer(&renderer);
    const bool draw = state.range(1) != 0;
    {
        auto star = MakeStar(float(state.range(0)));
        const CFrameRequest request = CFrameRequest::Output(kFrameWidth, kFrameHeight);
        int frame = 0;
        for (auto _ : state) {
            star->SetModified(1);
            star->GetTransform().angle = float(frame++ % 360);
            star->RenderImageIfModified(request);
            star->UpdateTexture(request);
            if (draw) {
                renderer.SetupFrame(request);
                glEnable(GL_TEXTURE_2D);
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                star->UpdateFormEffect(request);
            }
            glFinish();
        }
        state.counters["fps"] =
            benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    }
    SetGLRenderer(nullptr);
}

BENCHMARK(BM_StarPictureAndTexture)
    ->ArgNames({"radius", "draw"})
    ->Args({50, 0})
    ->Args({200, 0})
    ->Args({200, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
