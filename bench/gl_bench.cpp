// Off-screen OpenGL throughput: a 640 x 480 picture uploaded as a texture,
// drawn into a cleared output frame and read back, as every exported frame
// does.
#include "foundation/gl/frame_request.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/gl/gl_texture.h"
#include "foundation/raster/argb_image.h"

#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

void BM_UploadDrawReadBack(benchmark::State& state) {
    const int width = 640, height = 480;
    CGLRenderer renderer;
    if (!renderer.Create(nullptr, width, height, 0)) {
        state.SkipWithError("no off-screen OpenGL context");
        return;
    }
    SetGLRenderer(&renderer);
    std::mt19937 random(1);
    std::vector<uint32_t> picture(size_t(width) * height);
    for (uint32_t& p : picture)
        p = uint32_t(random());
    CGLTexture texture;
    texture.SetMipmaps(0);
    CArgbImage frame(RECT{0, 0, width, height});
    {
        for (auto _ : state) {
            texture.SetImage(picture.data(), 0, 0, width, height, 1);
            renderer.SetupFrame(CFrameRequest::Output(width, height));
            glEnable(GL_TEXTURE_2D);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            DrawTextureQuad(RECT{0, 0, width, height}, texture);
            ReadFramePixels(frame);
            benchmark::DoNotOptimize(frame.Pixels());
        }
    }
    state.counters["frames"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    texture.Release();
    SetGLRenderer(nullptr);
}

// llvmpipe draws on worker threads: the rate is per wall-clock second.
BENCHMARK(BM_UploadDrawReadBack)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
