// The 2-D form effects on a 512 x 512 picture, one frame per iteration: the
// key changes, so the effect builds its mesh again, compiles its display
// list and draws it off screen (Mesa's llvmpipe on machines without a GPU).
#include "effects/form_effects.h"
#include "effects/skew_effect.h"
#include "form_effect_frames.h"

#include <benchmark/benchmark.h>

namespace {

// Sets the key of each frame so that every frame builds a new mesh.
void SetFrameValue(CFormEffect& effect, int frame) {
    if (auto* skew = dynamic_cast<CSkewEffect*>(&effect)) {
        skew->Key().skew = CFPoint(float(frame % 2) * 20, 10);
        return;
    }
    SetEffectFrameKey(*effect.GetParamKey(), frame);
}

void BM_FormEffectFrame(benchmark::State& state) {
    RegisterFormEffects2D();
    RunEffectFrames(state, int(state.range(0)), SetFrameValue);
}

// llvmpipe draws on worker threads: the rates are per wall-clock second.
BENCHMARK(BM_FormEffectFrame)
    ->ArgName("id")
    ->Arg(3008)
    ->Arg(20)
    ->Arg(204)
    ->Arg(3007)
    ->Arg(3010)
    ->Arg(1200)
    ->Arg(1201)
    ->Arg(3009)
    ->Arg(36)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
