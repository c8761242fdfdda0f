// Kernels of the foundation: the mask blur that shadows and feathering use.
#include "foundation/raster/byte_mask.h"

#include <benchmark/benchmark.h>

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

// One plane of a 1920x1080 picture: radius 3 is a sigma of about 2, 28 of
// about 10, and 32, the largest radius, about 11 (every larger radius,
// a sigma of 40 among them, is blurred as 32). The second argument 1 holds
// the blur to the base vector instructions.
void BM_GaussianBlurMaskFrame(benchmark::State& state) {
    const int width = 1920, height = 1080, radius = int(state.range(0));
    std::vector<uint8_t> disc(size_t(width) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x - width / 2) * (x - width / 2) + (y - height / 2) * (y - height / 2) <=
                400 * 400)
                disc[size_t(y) * width + x] = 255;
    LimitMaskBlurToBaseInstructions(state.range(1) != 0);
    std::vector<uint8_t> work;
    for (auto _ : state) {
        work = disc;
        GaussianBlurMask(work.data(), CByteSize{width, height}, radius);
        benchmark::DoNotOptimize(work.data());
    }
    LimitMaskBlurToBaseInstructions(false);
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}

BENCHMARK(BM_GaussianBlurMaskFrame)
    ->ArgsProduct({{3, 28, 32}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace
