// Colour reduction of a 640 x 480 frame to 256 colours with full
// Floyd-Steinberg dithering: palette choice, mapping, and both together.
#include "foundation/raster/colour_reduction.h"
#include "synthetic_frames.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Both pictures are built on the first call, whichever kind is asked for, and kept until the
// process ends, so the returned reference stays valid. Callers fetch it before their timing loop,
// which keeps picture generation out of the results. Any kind other than 0 gives the flat picture.
const std::vector<uint32_t>& Frame(int kind) {
    static const std::vector<uint32_t> photo = PhotoLikeFrame(kWidth, kHeight);
    static const std::vector<uint32_t> flat = FlatColourFrame(kWidth, kHeight);
    return kind == 0 ? photo : flat;
}

void BM_ReduceColours(benchmark::State& state) {
    const std::vector<uint32_t>& pixels = Frame(int(state.range(0)));
    for (auto _ : state) {
        // Quantizer, palette and mapper are made anew in each iteration, so their set-up is timed
        // and nothing carries over from the previous pass.
        CMedianCutQuantizer quantizer(256);
        const int count = quantizer.Build(pixels.data(), kWidth, kHeight);
        std::vector<CPaletteEntry> palette;
        quantizer.GetPalette(palette);
        CPaletteMapper mapper;
        // The count that Build returned goes in as the palette size, so Build and GetPalette have
        // to run before this call.
        auto image = mapper.CreatePaletteImage(pixels.data(), kWidth, kHeight, 8, count,
                                               palette.data(), 1.0f);
        benchmark::DoNotOptimize(image.get());
    }
    // Items are pixels, 640 * 480 = 307,200 per iteration; a 32-bit product would overflow after
    // 6,990 iterations, hence the 64-bit arithmetic.
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
    state.SetLabel(state.range(0) == 0 ? "photo-like" : "flat colour");
}

void BM_ChoosePalette(benchmark::State& state) {
    const std::vector<uint32_t>& pixels = Frame(int(state.range(0)));
    for (auto _ : state) {
        CMedianCutQuantizer quantizer(256);
        quantizer.Build(pixels.data(), kWidth, kHeight);
        std::vector<CPaletteEntry> palette;
        benchmark::DoNotOptimize(quantizer.GetPalette(palette));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

void BM_DitherToPalette(benchmark::State& state) {
    const std::vector<uint32_t>& pixels = Frame(int(state.range(0)));
    // The palette is chosen once, ahead of the loop, so that only the mapping is timed.
    CMedianCutQuantizer quantizer(256);
    const int count = quantizer.Build(pixels.data(), kWidth, kHeight);
    std::vector<CPaletteEntry> palette;
    quantizer.GetPalette(palette);
    for (auto _ : state) {
        CPaletteMapper mapper;
        auto image = mapper.CreatePaletteImage(pixels.data(), kWidth, kHeight, 8, count,
                                               palette.data(), 1.0f);
        benchmark::DoNotOptimize(image.get());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

// Argument 0 selects the photo-like picture and 1 the flat one; the same pair throughout lets the
// two stages be compared with the whole.
BENCHMARK(BM_ReduceColours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChoosePalette)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DitherToPalette)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
