// Gradient noise and 4-octave fractal noise over a 1920 x 1080 grid, in
// points per second, beside stb_perlin and libnoise in the same run (their
// 3-D noise at a fixed z, having no 2-D one). Goals: at least 2x
// stb_perlin's rate for the gradient noise and 1.8x for the fractal noise.
// Then each texture's fill of a 640 x 480 picture, once per frame.
//
//   build/dev/bench/quorvane_bench --benchmark_filter='Noise|TextureFill'
//
// A peer that was not installed when the build was configured is left out.
#include "imagefx/cellular_texture.h"
#include "imagefx/gradient_noise.h"
#include "imagefx/metal_texture.h"
#include "imagefx/noise_textures.h"

#include <benchmark/benchmark.h>

#ifdef QUORVANE_HAVE_STB_PERLIN
#define STB_PERLIN_IMPLEMENTATION
#include <stb_perlin.h>
#endif
#ifdef QUORVANE_HAVE_LIBNOISE
#include <noise.h>
#endif

#include <memory>

namespace {

constexpr int kGridWidth = 1920, kGridHeight = 1080;
// Grid spacing in noise units: about 17 points per lattice cell.
constexpr float kStep = 0.0583f;

template <class Noise> void TimeGrid(benchmark::State& state, Noise noise) {
    for (auto _ : state) {
        float sum = 0;
        for (int j = 0; j < kGridHeight; ++j) {
            const float y = float(j) * kStep;
            for (int i = 0; i < kGridWidth; ++i)
                sum += noise(float(i) * kStep, y);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kGridWidth) * kGridHeight);
}

void BM_GradientNoise2D(benchmark::State& state) {
    const CNoiseTables& t = GetNoiseTables();
    TimeGrid(state, [&t](float x, float y) { return GradientNoise(t, x, y); });
}
BENCHMARK(BM_GradientNoise2D)->Unit(benchmark::kMillisecond);

void BM_FractalNoise4Octaves(benchmark::State& state) {
    const CNoiseTables& t = GetNoiseTables();
    // Limit 8: octaves 1, 2, 4 and 8.
    TimeGrid(state, [&t](float x, float y) { return FractalNoise(t, x, y, 8.0f); });
}
BENCHMARK(BM_FractalNoise4Octaves)->Unit(benchmark::kMillisecond);

#ifdef QUORVANE_HAVE_STB_PERLIN
void BM_StbPerlinNoise3D(benchmark::State& state) {
    TimeGrid(state, [](float x, float y) { return stb_perlin_noise3(x, y, 0.5f, 0, 0, 0); });
}
BENCHMARK(BM_StbPerlinNoise3D)->Unit(benchmark::kMillisecond);

void BM_StbPerlinTurbulence4Octaves(benchmark::State& state) {
    TimeGrid(state, [](float x, float y) {
        return stb_perlin_turbulence_noise3(x, y, 0.5f, 2.0f, 0.5f, 4);
    });
}
BENCHMARK(BM_StbPerlinTurbulence4Octaves)->Unit(benchmark::kMillisecond);
#endif

#ifdef QUORVANE_HAVE_LIBNOISE
void BM_LibnoiseGradientNoise3D(benchmark::State& state) {
    TimeGrid(state, [](float x, float y) {
        return float(noise::GradientCoherentNoise3D(x, y, 0.5, 0, noise::QUALITY_STD));
    });
}
BENCHMARK(BM_LibnoiseGradientNoise3D)->Unit(benchmark::kMillisecond);

void BM_LibnoisePerlin4Octaves(benchmark::State& state) {
    noise::module::Perlin perlin;
    perlin.SetOctaveCount(4);
    perlin.SetNoiseQuality(noise::QUALITY_STD);
    TimeGrid(state, [&perlin](float x, float y) { return float(perlin.GetValue(x, y, 0.5)); });
}
BENCHMARK(BM_LibnoisePerlin4Octaves)->Unit(benchmark::kMillisecond);
#endif

template <class Texture> void BM_TextureFill(benchmark::State& state) {
    const Texture texture;
    CArgbImage picture(RECT{0, 0, 640, 480});
    picture.Fill(0xFF806040);
    for (auto _ : state) {
        CArgbImage frame = picture;
        texture.Apply(frame);
        benchmark::DoNotOptimize(frame.Pixels());
    }
    state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_TextureFill<CMarbleTexture>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureFill<CStoneTexture>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureFill<CWoodTexture>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureFill<CCellularTexture>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureFill<CMetalTexture>)->Unit(benchmark::kMillisecond);

} // namespace
