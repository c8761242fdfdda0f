// The first draw of many figures' form effects, as when a project of
// thousands of figures opens: each effect reserves its display lists in the
// context and compiles its mesh into one. Timed per batch of effects, with
// the heap the batch holds (the driver's records of the reserved list names
// among it) as a counter per effect.
#include "effects/core/no_effect.h"
#include "foundation/gl/frame_request.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/gl/gl_texture.h"

#include <GL/gl.h>
#include <malloc.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

void BM_FirstDrawOfManyFigureEffects(benchmark::State& state) {
    constexpr int kSize = 64;
    const int effects = int(state.range(0));
    CGLRenderer renderer;
    if (!renderer.Create(nullptr, kSize, kSize, 0)) {
        state.SkipWithError("no off-screen OpenGL context");
        return;
    }
    SetGLRenderer(&renderer);
    double heldPerEffect = 0;
    {
        const CFrameRequest request = CFrameRequest::Output(kSize, kSize);
        renderer.SetupFrame(request);
        std::vector<uint32_t> pixels(16 * 16, 0xFF336699u);
        CGLTexture texture;
        texture.SetMipmaps(0);
        texture.SetImage(pixels.data(), 0, 0, 16, 16, 1);
        CFPoint u, v;
        texture.GetTexCoordRange(u, v);
        for (auto _ : state) {
            state.PauseTiming();
            std::vector<std::unique_ptr<CNoFormEffect>> batch;
            for (int i = 0; i < effects; ++i) {
                auto effect = std::make_unique<CNoFormEffect>();
                effect->SetRect(RECT{i % 48, i % 40, i % 48 + 16, i % 40 + 16});
                effect->SetTexCoordRange(u.x, u.y, v.x, v.y);
                effect->SetTexture(unsigned(texture.GetTextureName()));
                batch.push_back(std::move(effect));
            }
            const size_t before = mallinfo2().uordblks;
            state.ResumeTiming();
            for (auto& effect : batch)
                effect->Render(255, request);
            glFinish();
            state.PauseTiming();
            heldPerEffect = double(mallinfo2().uordblks - before) / double(effects);
            state.ResumeTiming();
            batch.clear();
            glFinish();
        }
    }
    SetGLRenderer(nullptr);
    state.counters["heap_bytes_per_effect"] = heldPerEffect;
}
BENCHMARK(BM_FirstDrawOfManyFigureEffects)
    ->Arg(1000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
