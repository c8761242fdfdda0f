// The 3-D form effects on a 512 x 512 picture, one frame per iteration: the
// key changes, so the effect builds its mesh in the perspective camera and
// draws it off screen (Mesa's llvmpipe on machines without a GPU); and the
// share of the back-to-front face sort in the wrapped meshes' builds.
#include "effects/sfx/cylinder_sphere.h"
#include "effects/sfx/effects_3d.h"
#include "effects/sfx/twist.h"
#include "form_effect_frames.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kSize = 512;

void BM_Effect3DFrame(benchmark::State& state) {
    Register3DFormEffects();
    RunEffectFrames(state, int(state.range(0)), [](CFormEffect& effect, int frame) {
        SetEffectFrameKey(*effect.GetParamKey(), frame);
    });
}

// llvmpipe draws on worker threads: the rates are per wall-clock second.
BENCHMARK(BM_Effect3DFrame)
    ->ArgName("id")
    ->Arg(5)
    ->Arg(10)
    ->Arg(15)
    ->Arg(30)
    ->Arg(200)
    ->Arg(203)
    ->Arg(302)
    ->Arg(303)
    ->Arg(1001)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The wrapped meshes of a 512 x 512 picture: the whole build (shape,
// placement, sort) against the sort alone on the built mesh.
template <class TMesh> void BuildShape(TMesh& mesh);
template <> void BuildShape(CSphereMesh& mesh) {
    mesh.BuildShape(0.5f, CVector3(30, 200, 0));
}
template <> void BuildShape(CTwistMesh& mesh) {
    mesh.BuildShape(0.5f);
}

template <class TMesh> std::unique_ptr<TMesh> NewMesh() {
    auto mesh = std::make_unique<TMesh>(CameraForFrame(CFrameRequest::Output(kSize, kSize)), 1.0f);
    const float range[4] = {0, 1, 0, 1};
    SetUpMesh(*mesh, RECT{0, 0, kSize, kSize}, range, CTransform2D());
    return mesh;
}

template <class TMesh> void BM_WrapMeshBuild(benchmark::State& state) {
    auto mesh = NewMesh<TMesh>();
    for (auto _ : state) {
        BuildShape(*mesh);
        benchmark::DoNotOptimize(mesh->FaceCount());
    }
    state.counters["faces"] = double(mesh->FaceCount());
}

template <class TMesh> void BM_WrapMeshSort(benchmark::State& state) {
    auto mesh = NewMesh<TMesh>();
    BuildShape(*mesh);
    for (auto _ : state) {
        mesh->SortFaces();
        benchmark::DoNotOptimize(mesh->FaceCount());
    }
    state.counters["faces"] = double(mesh->FaceCount());
}

BENCHMARK(BM_WrapMeshBuild<CSphereMesh>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WrapMeshSort<CSphereMesh>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WrapMeshBuild<CTwistMesh>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WrapMeshSort<CTwistMesh>)->Unit(benchmark::kMicrosecond);

} // namespace
