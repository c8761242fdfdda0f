// Kernels of the foundation: the mask blur that shadows and feathering use.
#include "foundation/raster/byte_mask.h"

#include <benchmark/benchmark.h>

#if defined(QUORVANE_HAVE_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A filled disc in a square mask, the typical input of a shadow blur.
std::vector<uint8_t> DiscMask(int size) {
    std::vector<uint8_t> bytes(size_t(size) * size, 0);
    const int c = size / 2, r = size / 3;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if ((x - c) * (x - c) + (y - c) * (y - c) <= r * r)
                bytes[size_t(y) * size + x] = 255;
    return bytes;
}

void BM_GaussianBlurMask(benchmark::State& state) {
    const int size = int(state.range(0));
    const int radius = int(state.range(1));
    const std::vector<uint8_t> disc = DiscMask(size);
    std::vector<uint8_t> work;
    for (auto _ : state) {
        work = disc;
        GaussianBlurMask(work.data(), CByteSize{size, size}, radius);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * size * size);
}

BENCHMARK(BM_GaussianBlurMask)->Args({256, 4})->Args({512, 8})->Args({512, 32});

constexpr int kFrameWidth = 1920, kFrameHeight = 1080;

// A disc of radius 400 in the middle of a 1920x1080 plane.
std::vector<uint8_t> FrameDisc() {
    std::vector<uint8_t> disc(size_t(kFrameWidth) * kFrameHeight, 0);
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x)
            if ((x - kFrameWidth / 2) * (x - kFrameWidth / 2) +
                    (y - kFrameHeight / 2) * (y - kFrameHeight / 2) <=
                400 * 400)
                disc[size_t(y) * kFrameWidth + x] = 255;
    return disc;
}

// One plane of a 1920x1080 picture: radius 3 is a sigma of about 2, 28 of
// about 10, and 32, the largest radius, about 11 (every larger radius,
// a sigma of 40 among them, is blurred as 32). The second argument 1 holds
// the blur to the base vector instructions, 2 to vectors of 256 bits.
void BM_GaussianBlurMaskFrame(benchmark::State& state) {
    const int width = kFrameWidth, height = kFrameHeight, radius = int(state.range(0));
    const std::vector<uint8_t> disc = FrameDisc();
    LimitMaskBlurToBaseInstructions(state.range(1) == 1);
    LimitMaskBlurTo256BitVectors(state.range(1) == 2);
    std::vector<uint8_t> work;
    for (auto _ : state) {
        // The blur works in place; the fresh copy it needs is not its time,
        // as OpenCV's peer below writes to another plane without one.
        state.PauseTiming();
        work = disc;
        state.ResumeTiming();
        GaussianBlurMask(work.data(), CByteSize{width, height}, radius);
        benchmark::DoNotOptimize(work.data());
    }
    LimitMaskBlurToBaseInstructions(false);
    LimitMaskBlurTo256BitVectors(false);
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}

BENCHMARK(BM_GaussianBlurMaskFrame)
    ->ArgsProduct({{3, 28, 32}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

#if defined(QUORVANE_HAVE_OPENCV)
// OpenCV's GaussianBlur of the same plane with the kernel of the radius: the
// same length and the same sigma (the kernel's exponent divides by 2 sigma
// squared), zeros beyond the borders. OpenCV uses its own threads as ours
// does; compare wall times with BM_GaussianBlurMaskFrame/<radius>/0.
void BM_OpenCvGaussianBlurFrame(benchmark::State& state) {
    const int radius = int(state.range(0));
    int weights[33];
    const int length = BuildGaussianKernel(weights, radius);
    const int s = (14 * radius + 48) * (14 * radius + 48) / 961;
    const double sigma = std::sqrt(double(s) / 2.0);
    std::vector<uint8_t> disc = FrameDisc();
    const cv::Mat source(kFrameHeight, kFrameWidth, CV_8UC1, disc.data());
    cv::Mat blurred;
    for (auto _ : state) {
        cv::GaussianBlur(source, blurred, cv::Size(2 * length - 1, 2 * length - 1), sigma, sigma,
                         cv::BORDER_CONSTANT);
        benchmark::DoNotOptimize(blurred.data);
    }
    state.counters["kernel"] = 2 * length - 1;
    state.counters["sigma"] = sigma;
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
}

BENCHMARK(BM_OpenCvGaussianBlurFrame)->Arg(3)->Arg(28)->Arg(32)->Unit(benchmark::kMillisecond);
#endif

} // namespace
