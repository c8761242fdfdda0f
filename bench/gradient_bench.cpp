// Filling a 512 x 512 picture with a linear gradient: our renderer (table
// build, then one sample per pixel), and pixman's linear gradient drawn with
// the SRC operator as the yardstick. Both make their gradient afresh for
// every fill, as a figure does when its fill changes.
#include "foundation/fill/gradient_renderer.h"
#include "foundation/raster/argb_image.h"

#include <pixman.h>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSize = 512;

// Five stops across the picture at 45 degrees.
CGradientFill FiveStops() {
    CGradientFill fill;
    fill.stopCount = 5;
    fill.positions[4] = 1.0f;
    fill.angle = 45.0f;
    return fill;
}

void BM_LinearGradient_Ours(benchmark::State& state) {
    const CGradientFill fill = FiveStops();
    CArgbImage image(RECT{0, 0, kSize, kSize});
    for (auto _ : state) {
        CLinearGradientRenderer renderer;
        if (!renderer.Build(fill, kSize, kSize)) {
            state.SkipWithError("the gradient tables were not built");
            return;
        }
        for (int y = 0; y < kSize; ++y) {
            uint32_t* row = image.Row(y);
            for (int x = 0; x < kSize; ++x)
                row[x] = renderer.Sample(x, y);
        }
        benchmark::DoNotOptimize(image.Pixels());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSize * kSize);
}
BENCHMARK(BM_LinearGradient_Ours)->Unit(benchmark::kMicrosecond);

pixman_color_t PixmanColour(uint32_t argb) {
    auto channel = [argb](int shift) { return uint16_t(((argb >> shift) & 0xFF) * 0x101); };
    return pixman_color_t{channel(16), channel(8), channel(0), channel(24)};
}

void BM_LinearGradient_Pixman(benchmark::State& state) {
    const CGradientFill fill = FiveStops();
    pixman_gradient_stop_t stops[5];
    for (int i = 0; i < 5; ++i)
        stops[i] = pixman_gradient_stop_t{pixman_double_to_fixed(fill.positions[size_t(i)]),
                                          PixmanColour(fill.colours[size_t(i)])};
    // From the bottom-left corner to the top-right one: 45 degrees with y up.
    const pixman_point_fixed_t from{pixman_int_to_fixed(0), pixman_int_to_fixed(kSize)};
    const pixman_point_fixed_t to{pixman_int_to_fixed(kSize), pixman_int_to_fixed(0)};
    CArgbImage image(RECT{0, 0, kSize, kSize});
    pixman_image_t* target =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kSize, kSize, image.Pixels(), kSize * 4);
    for (auto _ : state) {
        pixman_image_t* gradient = pixman_image_create_linear_gradient(&from, &to, stops, 5);
        pixman_image_composite32(PIXMAN_OP_SRC, gradient, nullptr, target, 0, 0, 0, 0, 0, 0, kSize,
                                 kSize);
        pixman_image_unref(gradient);
        benchmark::DoNotOptimize(image.Pixels());
        benchmark::ClobberMemory();
    }
    pixman_image_unref(target);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSize * kSize);
}
BENCHMARK(BM_LinearGradient_Pixman)->Unit(benchmark::kMicrosecond);

} // namespace
