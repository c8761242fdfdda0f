// Matting of a 1-megapixel picture (1000 x 1000) with an outline pair of
// 2,000 points each: an inner circle of radius 300 and an outer one of
// radius 380 round the picture's centre, so the band holds about 170,000
// unknown pixels. The goal is under 1 s on one core. The nearest-point
// lookups are timed apart, through the grid of segments and by the search
// over every segment that the grid replaces.
//
//   build/dev/bench/quorvane_bench --benchmark_filter='Matting|OutlineNearest'
#include "foundation/raster/argb_image.h"
#include "imagefx/matting/matting.h"
#include "synthetic_frames.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

namespace {

constexpr int kSide = 1000;
constexpr int kOutlinePoints = 2000;

std::vector<POINT> CircleOutline(double radius) {
    std::vector<POINT> points;
    for (int i = 0; i < kOutlinePoints; ++i) {
        const double a = 2 * 3.14159265358979 * i / kOutlinePoints;
        // A little wobble, as a hand-drawn outline has.
        const double r = radius + 6 * std::sin(a * 17);
        points.push_back(
            POINT{int32_t(kSide / 2 + r * std::cos(a)), int32_t(kSide / 2 + r * std::sin(a))});
    }
    return points;
}

void BM_Matting(benchmark::State& state) {
    const std::vector<uint32_t> photo = PhotoLikeFrame(kSide, kSide);
    const std::vector<POINT> inner = CircleOutline(300), outer = CircleOutline(380);
    CArgbImage image(RECT{0, 0, kSide, kSide});
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(image.Pixels(), photo.data(), photo.size() * sizeof(uint32_t));
        state.ResumeTiming();
        ComputeMatting(inner, outer, image);
        benchmark::DoNotOptimize(image.Pixels());
    }
}
BENCHMARK(BM_Matting)->Unit(benchmark::kMillisecond);

void BM_OutlineNearest(benchmark::State& state) {
    const bool indexed = state.range(0) != 0;
    const COutlineIndex index(CircleOutline(380));
    // The band's pixels of one row through the centre.
    for (auto _ : state) {
        CFPoint q;
        for (int x = 120; x < 880; ++x) {
            const CFPoint p(float(x), float(kSide / 2 - 200));
            if (indexed)
                index.Nearest(p, q);
            else
                index.NearestBySearch(p, q);
            benchmark::DoNotOptimize(q);
        }
    }
    state.SetItemsProcessed(state.iterations() * 760);
    state.SetLabel(indexed ? "grid" : "every segment");
}
BENCHMARK(BM_OutlineNearest)->Arg(1)->Arg(0);

} // namespace
