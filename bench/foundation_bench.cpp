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

} // namespace
