// Building the warp mesh of a Grid Form: a bent 8 x 8 control grid over a
// 1024 x 1024 picture, cut at each project quality's split tolerance. The
// counters give the triangles and vertices each quality draws.
#include "foundation/geometry/bicubic_patch.h"
#include "foundation/mesh/warp_mesh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kCount = 8;
constexpr float kSize = 1024.0f;

// An even grid with a wave through it, as a user's drag leaves one.
std::vector<CFPoint> BentGrid() {
    std::vector<CFPoint> p;
    for (int r = 0; r < kCount; ++r) {
        for (int c = 0; c < kCount; ++c) {
            const float x = kSize * float(c) / float(kCount - 1);
            const float y = kSize * float(r) / float(kCount - 1);
            p.emplace_back(x + 40.0f * std::sin(float(r) * 0.9f),
                           y + 30.0f * std::cos(float(c) * 1.3f));
        }
    }
    return p;
}

void BM_WarpMeshBuild(benchmark::State& state) {
    const int quality = int(state.range(0));
    const std::vector<CFPoint> grid = BentGrid();
    int triangles = 0, vertices = 0;
    for (auto _ : state) {
        CWarpMesh mesh;
        mesh.SetNet(grid.data(), kCount, kCount);
        mesh.SetSplitTolerance(MeshTolerancesForQuality(quality).split);
        mesh.Build();
        triangles = mesh.TotalTriangleCount();
        vertices = mesh.TotalVertexCount();
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["triangles"] = triangles;
    state.counters["vertices"] = vertices;
}
BENCHMARK(BM_WarpMeshBuild)->ArgName("quality")->Arg(0)->Arg(1)->Arg(2);

} // namespace
