// Constrained triangulation of 10,000 random points inside a square
// outline: the sweep, the flips and the read-out, in triangles per second.
#include "foundation/io/random_generator.h"
#include "foundation/mesh/triangulator.h"

#include <benchmark/benchmark.h>

namespace {

// Points on a 30-bit grid, so that no two coincide.
CFeatureLines RandomPoints(int count) {
    CRandomGenerator random(2024);
    auto coordinate = [&] {
        const double u = (random.Next() * 32768.0 + random.Next()) / 1073741824.0;
        return float(1 + 998 * u);
    };
    CFeatureLines lines;
    lines.lines.push_back({1, 0, {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}});
    for (int i = 0; i < count; ++i) {
        const float x = coordinate(), y = coordinate();
        lines.lines.push_back({0, 0, {{x, y}}});
    }
    return lines;
}

void BM_TriangulateRandomPoints(benchmark::State& state) {
    const CFeatureLines lines = RandomPoints(int(state.range(0)));
    int64_t triangles = 0;
    for (auto _ : state) {
        CTriangulator triangulator;
        triangulator.SetInput(lines);
        triangulator.Triangulate();
        std::vector<CClipPolygon> out;
        triangulator.GetTriangles(out);
        triangles += int64_t(out.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["triangles/s"] =
        benchmark::Counter(double(triangles), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_TriangulateRandomPoints)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
