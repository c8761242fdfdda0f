// The water effects, Lens Form, Illusion and PathForm on a 512 x 512
// picture, one frame per iteration beside the other form effects: the key
// changes every frame, so each builds its mesh again and draws it.
#include "effects/form_effects.h"
#include "effects/lens_form.h"
#include "effects/path_form.h"
#include "effects/sfx/water_effects.h"
#include "form_effect_frames.h"

#include <benchmark/benchmark.h>

namespace {

void SetFrameValue(CFormEffect& effect, int frame) {
    const float step = float(frame % 2);
    if (auto* lens = dynamic_cast<CLensFormEffect*>(&effect)) {
        // Two lenses over the picture, one moving a pixel each frame.
        CLensTracker enlarge, shrink;
        enlarge.rect.SetRect(40 + step, 60, 280 + step, 300);
        shrink.rect.SetRect(250, 200, 470, 480);
        shrink.mode = kLensShrink;
        lens->lenses.lenses = {enlarge, shrink};
        return;
    }
    if (auto* path = dynamic_cast<CPathFormEffect*>(&effect)) {
        // An arch twice as long as the picture, the window sliding along.
        CBezierNode a{}, b{};
        a.anchor = a.inHandle = CFPoint(0, 400);
        a.outHandle = CFPoint(40, -300);
        b.anchor = b.outHandle = CFPoint(512, 400);
        b.inHandle = CFPoint(472, -300);
        path->Key().nodes = {a, b};
        path->Key().position = 40 + 20 * step;
        return;
    }
    SetEffectFrameKey(*effect.GetParamKey(), frame);
}

void BM_WaterLensPathFrame(benchmark::State& state) {
    RegisterFormEffects2D();
    RegisterWaterEffects();
    RunEffectFrames(state, int(state.range(0)), SetFrameValue);
}

BENCHMARK(BM_WaterLensPathFrame)
    ->ArgName("id")
    ->Arg(3)
    ->Arg(7)
    ->Arg(6)
    ->Arg(4)
    ->Arg(1000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
