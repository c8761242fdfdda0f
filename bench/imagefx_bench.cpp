// The image effects' passes, and the recursive Gaussian blur timed beside
// the plain separable convolution of the same sigma (the reference the
// blur is checked against) on a 1920 x 1080 frame. The goal for the
// recursive blur is 20 ms per frame at every sigma on one core (the vector
// path this processor has; see RecursiveGaussianBlurWith); the ratio
// reference / recursive is the speed-up the recursion buys.
//
//   build/dev/bench/quorvane_bench --benchmark_filter='Gaussian|ImageEffect'
#include "imagefx/blur_effect.h"
#include "imagefx/colour_effects.h"
#include "imagefx/emboss_effect.h"
#include "imagefx/light_effect.h"
#include "imagefx/mosaic_effect.h"
#include "imagefx/recursive_gaussian_blur.h"
#include "synthetic_frames.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <type_traits>

namespace {

constexpr int kFrameWidth = 1920, kFrameHeight = 1080;

// The sigmas of the goal, reached through the radius that gives each.
double RadiusForSigma(double sigma) {
    return sigma * std::sqrt(-2.0 * std::log(1.0 / 255.0)) - 1.0;
}

void BM_RecursiveGaussian(benchmark::State& state) {
    const double sigma = double(state.range(0));
    std::vector<uint32_t> pixels = PhotoLikeFrame(kFrameWidth, kFrameHeight);
    const CGaussianBlurParams params{RadiusForSigma(sigma), 1, 1};
    for (auto _ : state) {
        GaussianBlurImage(pixels.data(), kFrameWidth, kFrameHeight, params);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["sigma"] = sigma;
}
BENCHMARK(BM_RecursiveGaussian)->Arg(2)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

// The same on the plain path every processor has, for the gain of the
// vector path.
void BM_RecursiveGaussianPlainPath(benchmark::State& state) {
    const double sigma = double(state.range(0));
    std::vector<uint32_t> pixels = PhotoLikeFrame(kFrameWidth, kFrameHeight);
    const CGaussianBlurParams params{RadiusForSigma(sigma), 1, 1};
    const CBlurImageDesc picture{kFrameWidth, kFrameHeight, kFrameWidth, pixels.data()};
    for (auto _ : state) {
        RecursiveGaussianBlurWith(&picture, &picture, &params, EGaussianKernel::Portable);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["sigma"] = sigma;
}
BENCHMARK(BM_RecursiveGaussianPlainPath)->Arg(2)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_ReferenceGaussian(benchmark::State& state) {
    const double sigma = double(state.range(0));
    const std::vector<uint32_t> source = PhotoLikeFrame(kFrameWidth, kFrameHeight);
    std::vector<uint32_t> out(source.size());
    for (auto _ : state) {
        ConvolveGaussianReference(source.data(), out.data(), kFrameWidth, kFrameHeight, sigma);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["sigma"] = sigma;
}
BENCHMARK(BM_ReferenceGaussian)->Arg(2)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

// One effect's pass (Prepare and Process) on a 640 x 480 figure picture,
// with its default settings except where a default does nothing.
template <class TEffect> void BM_ImageEffect(benchmark::State& state) {
    const CPixelSize size{640, 480};
    const std::vector<uint32_t> source = PhotoLikeFrame(size.cx, size.cy, 3);
    std::vector<uint32_t> out(source.size());
    TEffect effect;
    if constexpr (std::is_same_v<TEffect, CMosaicEffect> || std::is_same_v<TEffect, CGrayEffect>)
        effect.Key().value = 50;
    for (auto _ : state) {
        effect.Prepare(source.data(), size, 0);
        effect.Process(source.data(), size, out.data(), size);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ImageEffect<CGrayEffect>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageEffect<CBrightContrastEffect>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageEffect<CColorChangeEffect>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageEffect<CNoiseEffect>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageEffect<CFlareEffect>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageEffect<CBlurEffect>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageEffect<CMosaicEffect>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageEffect<CEmbossEffect>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageEffect<CLightEffect>)->Unit(benchmark::kMicrosecond);

// Emboss when its picture changes every pass: the relief is built each time.
void BM_ImageEffectEmbossRebuilt(benchmark::State& state) {
    const CPixelSize size{640, 480};
    std::vector<uint32_t> source = PhotoLikeFrame(size.cx, size.cy, 3);
    std::vector<uint32_t> out(source.size());
    CEmbossEffect effect;
    uint32_t n = 0;
    for (auto _ : state) {
        source[0] = ++n;
        effect.Prepare(source.data(), size, 0);
        effect.Process(source.data(), size, out.data(), size);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ImageEffectEmbossRebuilt)->Unit(benchmark::kMicrosecond);

} // namespace
