// The transitions that cost more than one pass over the pixels.
//
// Ripple on a 640 x 480 picture: a frame when frames are rendered in order
// (one simulation step each), and frame 90 asked cold (the replay of 96
// steps from the figure's first frame that a frame out of order costs).
// Rotate Blur and Zoom Blur at their cap of 255 copies on a 512 x 512
// picture, drawn off screen (Mesa's llvmpipe on machines without a GPU).
//
//   build/dev/bench/quorvane_bench --benchmark_filter='Ripple|BlurCopies'
#include "effects/core/effect_registry.h"
#include "effects/sfx/rotate_zoom_blur.h"
#include "foundation/gl/frame_request.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/gl/gl_texture.h"
#include "imagefx/ripple_effect.h"
#include "synthetic_frames.h"

#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr CPixelSize kRippleSize{640, 480};

void BM_RippleFramesInOrder(benchmark::State& state) {
    const std::vector<uint32_t> source = PhotoLikeFrame(kRippleSize.cx, kRippleSize.cy, 3);
    std::vector<uint32_t> out(source.size());
    CRippleEffect ripple;
    int frame = 0;
    for (auto _ : state) {
        ripple.SetFrame(frame++);
        ripple.Prepare(source.data(), kRippleSize, 0);
        ripple.Process(source.data(), kRippleSize, out.data(), kRippleSize);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_RippleFramesInOrder)->Unit(benchmark::kMillisecond);

void BM_RippleFrame90Cold(benchmark::State& state) {
    const std::vector<uint32_t> source = PhotoLikeFrame(kRippleSize.cx, kRippleSize.cy, 3);
    std::vector<uint32_t> out(source.size());
    for (auto _ : state) {
        CRippleEffect ripple;
        ripple.SetFrame(90);
        ripple.Prepare(source.data(), kRippleSize, 0);
        ripple.Process(source.data(), kRippleSize, out.data(), kRippleSize);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_RippleFrame90Cold)->Unit(benchmark::kMillisecond);

constexpr int kBlurSize = 512;

// One frame per iteration: the effect compiles its copies into its list
// again (the figure marks it modified after every texture update) and
// draws them.
template <class TEffect> void BM_BlurCopiesAtCap(benchmark::State& state) {
    CGLRenderer renderer;
    if (!renderer.Create(nullptr, kBlurSize, kBlurSize, 0)) {
        state.SkipWithError("no off-screen OpenGL context");
        return;
    }
    SetGLRenderer(&renderer);
    {
        const CFrameRequest request = CFrameRequest::Output(kBlurSize, kBlurSize);
        renderer.SetupFrame(request);
        const std::vector<uint32_t> pixels = PhotoLikeFrame(kBlurSize, kBlurSize, 5);
        CGLTexture texture;
        texture.SetMipmaps(0);
        texture.SetImage(pixels.data(), 0, 0, kBlurSize, kBlurSize, 1);
        CFPoint u, v;
        texture.GetTexCoordRange(u, v);
        ApplyDrawState();
        TEffect effect;
        effect.Degree() = 1e6f; // past the cap for both
        effect.SetRect(RECT{0, 0, kBlurSize, kBlurSize});
        effect.SetTexCoordRange(u.x, u.y, v.x, v.y);
        effect.SetTexture(unsigned(texture.GetTextureName()));
        for (auto _ : state) {
            glClear(GL_COLOR_BUFFER_BIT);
            effect.SetModified(1);
            effect.Render(255, request);
            glFinish();
        }
        state.counters["copies"] =
            double(effect.Copies(RECT{0, 0, kBlurSize, kBlurSize}, 255).size());
        RestoreStraightBlend();
    }
    SetGLRenderer(nullptr);
}
// llvmpipe draws on worker threads: the times are wall-clock.
BENCHMARK(BM_BlurCopiesAtCap<CRotateBlurEffect>)
    ->Name("BM_BlurCopiesAtCap/Rotate")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BlurCopiesAtCap<CZoomBlurEffect>)
    ->Name("BM_BlurCopiesAtCap/Zoom")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
