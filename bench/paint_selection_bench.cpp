// The Painter selection area's heavy steps: the feathered mask of a
// full-HD selection (anti-aliased raster, then the feather's blur), and
// tracing the contours of a wand-like mask of a megapixel (many blobs with
// holes and ragged edges), which the magic wand does on every click.
#include "foundation/raster/byte_mask.h"
#include "foundation/raster/mask_fill.h"
#include "tools/painter/paint_selection.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// An ellipse inscribed in the 1920 x 1080 frame,
// feathered by the given radius.
void BM_SelectionMask_Feathered1920x1080(benchmark::State& state) {
    CPaintSelection selection;
    selection.SetFeather(int(state.range(0)));
    selection.SetEllipse(RECT{0, 0, 1920, 1080}, CViewTransform());
    for (auto _ : state) {
        selection.BuildMask(RegionPoints::Keep);
        benchmark::DoNotOptimize(selection.GetMask());
    }
    state.SetItemsProcessed(state.iterations() * 1920 * 1080);
}
BENCHMARK(BM_SelectionMask_Feathered1920x1080)
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond);

// A 1000 x 1000 mask like a magic wand's: a smooth noise field cut at a
// level, so blobs of every size with holes and pinches.
std::vector<uint8_t> WandLikeMask(int size) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> phase(0, 6.2831853f);
    float p[6];
    for (float& v : p)
        v = phase(random);
    std::vector<uint8_t> bytes(size_t(size) * size_t(size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float v =
                std::sin(float(x) * 0.031f + p[0]) + std::sin(float(y) * 0.027f + p[1]) +
                std::sin(float(x + y) * 0.011f + p[2]) +
                0.6f * std::sin(float(x) * 0.13f + p[3]) * std::sin(float(y) * 0.17f + p[4]);
            bytes[size_t(y) * size_t(size) + size_t(x)] =
                v > 0.4f || (random() % 97) == 0 ? 255 : 0;
        }
    }
    return bytes;
}

void BM_TraceMaskContours_Wand1Mpx(benchmark::State& state) {
    const int size = 1000;
    const std::vector<uint8_t> mask = WandLikeMask(size);
    std::vector<uint8_t> work;
    size_t polygons = 0;
    for (auto _ : state) {
        work = mask;
        CIntPolygonList contours;
        TraceMaskContours(work.data(), size, size, contours);
        polygons = contours.size();
        benchmark::DoNotOptimize(contours.data());
    }
    state.counters["polygons"] = double(polygons);
    state.SetItemsProcessed(state.iterations() * size * size);
}
BENCHMARK(BM_TraceMaskContours_Wand1Mpx)->Unit(benchmark::kMillisecond);

} // namespace
