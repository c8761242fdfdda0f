// The 2-D form effects on a 512 x 512 picture, one frame per iteration: the
// key changes, so the effect builds its mesh again, compiles its display
// list and draws it off screen (Mesa's llvmpipe on machines without a GPU).
#include "effects/core/effect_registry.h"
#include "effects/core/form_effect.h"
#include "effects/form_effects.h"
#include "effects/skew_effect.h"
#include "foundation/gl/frame_request.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/gl/gl_texture.h"

#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kSize = 512;

// Alternates the key between the stay value and halfway to the entering
// one, so that every frame builds a new mesh.
void SetFrameValue(CFormEffect& effect, int frame) {
    CEffectParam& key = *effect.GetParamKey();
    if (auto* skew = dynamic_cast<CSkewEffect*>(&effect)) {
        skew->Key().skew = CFPoint(float(frame % 2) * 20, 10);
        return;
    }
    const std::unique_ptr<CEffectParam> full = key.CreateNew();
    full->SetPreset(kPresetFull);
    const std::unique_ptr<CEffectParam> enter = key.CreateNew();
    enter->SetPreset(kPresetEnter);
    key.Interpolate(*full, *enter, frame % 2 ? 0.5f : 0.25f);
}

void BM_FormEffectFrame(benchmark::State& state) {
    RegisterFormEffects2D();
    const int id = int(state.range(0));
    CGLRenderer renderer;
    if (!renderer.Create(nullptr, kSize, kSize, 0)) {
        state.SkipWithError("no off-screen OpenGL context");
        return;
    }
    SetGLRenderer(&renderer);
    {
        const CFrameRequest request = CFrameRequest::Output(kSize, kSize);
        renderer.SetupFrame(request);
        std::vector<uint32_t> pixels(size_t(kSize) * kSize);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        CGLTexture texture;
        texture.SetMipmaps(0);
        texture.SetImage(pixels.data(), 0, 0, kSize, kSize, 1);
        CFPoint u, v;
        texture.GetTexCoordRange(u, v);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        std::unique_ptr<CFormEffect> effect = CreateFormEffect(id);
        effect->SetRect(RECT{0, 0, kSize, kSize});
        effect->SetTexCoordRange(u.x, u.y, v.x, v.y);
        effect->SetTexture(unsigned(texture.GetTextureName()));
        int frame = 0;
        for (auto _ : state) {
            glClear(GL_COLOR_BUFFER_BIT);
            SetFrameValue(*effect, frame++);
            effect->SetModified(1);
            effect->Render(255, request);
            glFinish();
        }
        state.SetLabel(effect->GetName());
    }
    SetGLRenderer(nullptr);
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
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
