// The 3-D form effects on a 512 x 512 picture, one frame per iteration: the
// key changes, so the effect builds its mesh in the perspective camera and
// draws it off screen (Mesa's llvmpipe on machines without a GPU); and the
// share of the back-to-front face sort in the wrapped meshes' builds.
#include "effects/core/effect_registry.h"
#include "effects/core/form_effect.h"
#include "effects/special/cylinder_sphere.h"
#include "effects/special/effects_3d.h"
#include "effects/special/twist.h"
#include "foundation/gl/frame_request.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/gl/gl_texture.h"

#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kSize = 512;

// Alternates the key between two points of its way in, so that every
// frame builds a new mesh.
void SetFrameValue(CFormEffect& effect, int frame) {
    CEffectParam& key = *effect.GetParamKey();
    const std::unique_ptr<CEffectParam> full = key.CreateNew();
    full->SetPreset(kPresetFull);
    const std::unique_ptr<CEffectParam> enter = key.CreateNew();
    enter->SetPreset(kPresetEnter);
    key.Interpolate(*full, *enter, frame % 2 ? 0.5f : 0.25f);
}

void BM_Effect3DFrame(benchmark::State& state) {
    Register3DFormEffects();
    const int id = int(state.range(0));
    CGLRenderer renderer;
    if (!renderer.Create(nullptr, kSize, kSize, 0)) {
        state.SkipWithError("no off-screen OpenGL context");
        return;
    }
    SetGLRenderer(&renderer);
    {
        const CFrameRequest request = CFrameRequest::Output(kSize, kSize);
        renderer.SetupFrame(request);
        std::vector<uint32_t> pixels(size_t(kSize) * kSize);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        CGLTexture texture;
        texture.SetPremultiplied(true);
        texture.SetMipmaps(0);
        texture.SetImage(pixels.data(), 0, 0, kSize, kSize, 1);
        CFPoint u, v;
        texture.GetTexCoordRange(u, v);
        ApplyDrawState();
        std::unique_ptr<CFormEffect> effect = CreateFormEffect(id);
        effect->SetRect(RECT{0, 0, kSize, kSize});
        effect->SetTexCoordRange(u.x, u.y, v.x, v.y);
        effect->SetTexture(unsigned(texture.GetTextureName()));
        int frame = 0;
        for (auto _ : state) {
            glClear(GL_COLOR_BUFFER_BIT);
            SetFrameValue(*effect, frame++);
            effect->SetModified(1);
            effect->Render(255, request);
            glFinish();
        }
        state.SetLabel(effect->GetName());
        RestoreStraightBlend();
    }
    SetGLRenderer(nullptr);
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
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
