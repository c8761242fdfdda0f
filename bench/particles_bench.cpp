// Particles and fire, one project frame per iteration: 10,000 particles
// updated alone and updated and drawn off screen; Fire at its default key
// (1024 flames) drawn; and a cold frame 90 (replayed from the first frame)
// against playing forward to it frame by frame.
#include "effects/sfx/fire_effect.h"
#include "effects/sfx/particle_effect.h"
#include "foundation/gl/frame_request.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/raster/argb_image.h"

#include <GL/gl.h>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSize = 512;

// An effect that keeps about 10,000 particles alive: 250 made per frame,
// each living 40 frames.
std::unique_ptr<CParticleEffect> TenThousand() {
    auto effect = std::make_unique<CParticleEffect>();
    CParticleEmitter& e = effect->GetParticleSet().emitters[0];
    e.Channel(EParticleChannel::Number).curve.SetPoints({{0, 10000}});
    e.Channel(EParticleChannel::Life).curve.SetPoints({{0, 40}});
    e.Channel(EParticleChannel::MotionRand).curve.SetPoints({{0, 20}});
    effect->GetParams().shape = kEmitRectangle;
    effect->SetRect(RECT{-200, -100, 200, 100});
    CTransform2D t;
    t.position = CFPoint(256, 256);
    effect->SetTransform(t);
    return effect;
}

void BM_ParticleUpdate10k(benchmark::State& state) {
    auto effect = TenThousand();
    int frame = 0;
    for (; frame < 60; ++frame)
        effect->AdvanceTo(frame);
    for (auto _ : state)
        benchmark::DoNotOptimize(effect->AdvanceTo(frame++).list.particles.size());
    state.counters["particles"] = double(effect->AdvanceTo(frame - 1).list.particles.size());
}
BENCHMARK(BM_ParticleUpdate10k)->Unit(benchmark::kMillisecond);

// Runs fn(frame) once per iteration with an off-screen frame set up.
template <class Fn> void OffScreenFrames(benchmark::State& state, Fn fn) {
    CGLRenderer renderer;
    if (!renderer.Create(nullptr, kSize, kSize, 0)) {
        state.SkipWithError("no off-screen OpenGL context");
        return;
    }
    SetGLRenderer(&renderer);
    {
        const CFrameRequest request = CFrameRequest::Output(kSize, kSize);
        renderer.SetupFrame(request);
        ApplyDrawState();
        int frame = 0;
        for (auto _ : state) {
            glClear(GL_COLOR_BUFFER_BIT);
            CFrameRequest at = request;
            at.frame = frame++;
            fn(at);
            glFinish();
        }
    }
    SetGLRenderer(nullptr);
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ParticleUpdateAndDraw10k(benchmark::State& state) {
    auto effect = TenThousand();
    effect->hideObject = 1;
    for (int frame = 0; frame < 60; ++frame)
        effect->AdvanceTo(frame);
    OffScreenFrames(state, [&](CFrameRequest& request) {
        request.frame += 60;
        effect->Render(255, request);
    });
}
BENCHMARK(BM_ParticleUpdateAndDraw10k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FireFrame(benchmark::State& state) {
    // A 256 x 128 picture with an opaque block: colour edges all round.
    CArgbImage picture(RECT{-128, -64, 128, 64});
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 256; ++x) {
            const bool in = x >= 32 && x < 224 && y >= 24 && y < 104;
            picture.Row(y)[x] = in ? 0xFFE08020u : 0u;
        }
    }
    CFireEffect fire;
    fire.SetSourceImage(&picture);
    fire.SetRect(picture.rect);
    CTransform2D t;
    t.position = CFPoint(256, 300);
    fire.SetTransform(t);
    for (int frame = 0; frame < 40; ++frame)
        fire.AdvanceTo(frame);
    OffScreenFrames(state, [&](CFrameRequest& request) {
        request.frame += 40;
        fire.Render(255, request);
    });
    state.counters["flames"] = double(fire.AdvanceTo(40).particles.size());
}
BENCHMARK(BM_FireFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frame 90 of a fresh effect: 91 steps replayed at once.
void BM_ParticleColdFrame90(benchmark::State& state) {
    for (auto _ : state) {
        auto effect = TenThousand();
        benchmark::DoNotOptimize(effect->AdvanceTo(90).steps);
    }
}
BENCHMARK(BM_ParticleColdFrame90)->Unit(benchmark::kMillisecond);

// The same frames asked one after the other, as playback asks them.
void BM_ParticlePlayForwardTo90(benchmark::State& state) {
    for (auto _ : state) {
        auto effect = TenThousand();
        for (int frame = 0; frame <= 90; ++frame)
            benchmark::DoNotOptimize(effect->AdvanceTo(frame).steps);
    }
}
BENCHMARK(BM_ParticlePlayForwardTo90)->Unit(benchmark::kMillisecond);

} // namespace
