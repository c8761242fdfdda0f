// Cubic segment flattening: every outline, stroke and motion path goes
// through it, afresh on every call.
#include "foundation/geometry/bezier_chain.h"
#include "foundation/geometry/bezier_curve.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Segments spread over a 1000 x 1000 canvas, sized like figure outlines:
// anchors up to 300 units apart, handles anywhere near them. Seeded, so
// every run measures the same work.
std::vector<CFPoint> CanvasSegments(int count) {
    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> place(0, 1000), reach(-150, 150);
    std::vector<CFPoint> points;
    points.reserve(size_t(count) * 4);
    for (int i = 0; i < count; ++i) {
        const CFPoint start(place(random), place(random));
        for (int k = 0; k < 4; ++k)
            points.push_back(start + CFPoint(reach(random) * k, reach(random) * k));
    }
    return points;
}

void BM_FlattenBezierSegment(benchmark::State& state) {
    const int count = 4096;
    const std::vector<CFPoint> segments = CanvasSegments(count);
    std::vector<CFPoint> out;
    for (int i = 0; i < count; ++i)
        FlattenBezierSegment(&segments[size_t(i) * 4], out);
    state.counters["points_per_segment"] = double(out.size()) / count;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            out.clear();
            FlattenBezierSegment(&segments[size_t(i) * 4], out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}

void BM_GetBezierSegmentLength(benchmark::State& state) {
    const int count = 4096;
    const std::vector<CFPoint> segments = CanvasSegments(count);
    for (auto _ : state) {
        float total = 0;
        for (int i = 0; i < count; ++i)
            total += GetBezierSegmentLength(&segments[size_t(i) * 4]);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}

BENCHMARK(BM_FlattenBezierSegment);
BENCHMARK(BM_GetBezierSegmentLength);

} // namespace
